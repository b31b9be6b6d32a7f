// A stand-in for the outside z-buffer renderer: the "rendering" of a view is
// a bitmap of the asked size in the background colour, and every call is
// written to the log the test names in FAKE_KELT_LOG.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Declared apart from the definition because GCC does not accept the attribute there; with it the
// compiler checks the arguments against the format.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Opens, appends one line and closes on each call, so the log can be read between calls. Without
// the variable nothing is written.
void Log(const char* format, ...)
{
    const char* path = std::getenv("FAKE_KELT_LOG");
    if (!path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        va_list args;
        va_start(args, format);
        std::vfprintf(f, format, args);
        va_end(args);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

// Writes the low byte first, as bitmap headers need: 54 becomes 36 00 00 00 in hex. The caller
// must leave four bytes from at.
void Put32(std::vector<unsigned char>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
}

} // namespace

extern "C" __attribute__((visibility("default"))) int Kelti_SaveImageByZBuffer(const char* scene, const char* bitmap,
                                                                                int width, int height, int view,
                                                                                int red, int green, int blue,
                                                                                const char* background, int flag)
{
    // Logged before the size check, so a refused call shows up too.
    Log("save %s|%s|%d|%d|%d|%d|%d|%d|%s|%d", scene, bitmap, width, height, view, red, green, blue, background, flag);
    if (width <= 0 || height <= 0 || width > 10000 || height > 10000)
        return 0;
    // Bitmap rows are padded to a multiple of four bytes: width 5 gives 15 bytes, and (15 + 3) &
    // ~3 makes 16.
    const size_t row = (size_t(width) * 3 + 3) & ~size_t(3);
    // 54 is the 14-byte file header plus the 40-byte info header; the pixels start right after
    // them.
    const size_t size = 54 + row * size_t(height);
    std::vector<unsigned char> out(size, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, uint32_t(size));
    Put32(out, 10, 54);
    Put32(out, 14, 40);
    Put32(out, 18, uint32_t(width));
    Put32(out, 22, uint32_t(height));
    out[26] = 1;
    out[28] = 24;
    Put32(out, 34, uint32_t(row * size_t(height)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &out[54 + size_t(y) * row + size_t(x) * 3];
            // A 24-bit bitmap stores blue first and red last.
            p[0] = static_cast<unsigned char>(blue);
            p[1] = static_cast<unsigned char>(green);
            p[2] = static_cast<unsigned char>(red);
        }
    FILE* f = std::fopen(bitmap, "wb");
    if (!f)
        return 0;
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    return 1;
}
