#include "output/JpegWriter.h"

#include "platform/io/SafeSave.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// libjpeg's C header lacks its own extern "C".
extern "C" {
#include <jpeglib.h>
}

namespace {

const char kInvalidInput[] = "Invalid input data";
const char kInvalidBitCount[] = "Invalid bitmap bit count";

// libjpeg's standard error handler ends the process; ours jumps back to the
// writer with the library's message instead.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->back, 1);
}

// Five bits to eight: 0 and 31 are the ends, the rest 8 x (v + 1).
inline BYTE expand5(unsigned v)
{
    return v == 0 ? 0 : v == 31 ? 255 : BYTE(8 * (v + 1));
}

inline BYTE expand6(unsigned v)
{
    return BYTE((v * 255 + 31) / 63);
}

// Converts the DIB into top-down RGB rows; an empty text on success.
const char* convertRows(const BITMAPINFOHEADER* dib, std::vector<BYTE>& rgb)
{
    if (!dib || dib->biHeight < 1 || dib->biWidth < 1)
        return kInvalidInput;
    const int bits = dib->biBitCount;
    int tableSize;
    switch (bits) {
    case 1: tableSize = 2; break;
    case 4: tableSize = 16; break;
    case 8: tableSize = 256; break;
    case 16:
    case 24:
    case 32: tableSize = 0; break;
    default: return kInvalidBitCount;
    }
    // A header that states a shorter table is believed, as every DIB reader does.
    if (tableSize && dib->biClrUsed > 0 && int(dib->biClrUsed) < tableSize)
        tableSize = int(dib->biClrUsed);
    const BYTE* base = reinterpret_cast<const BYTE*>(dib) + dib->biSize;
    const bool bitfields = dib->biCompression == BI_BITFIELDS && (bits == 16 || bits == 32);
    DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bitfields) {
        std::memcpy(masks, base, sizeof masks);
        base += sizeof masks;
    }
    const auto* table = reinterpret_cast<const RGBQUAD*>(base);
    const BYTE* pixels = base + tableSize * sizeof(RGBQUAD);
    const int width = dib->biWidth, height = dib->biHeight;
    const int stride = DibStride(width, bits);
    const bool green6 = bitfields && bits == 16 && masks[1] == 0x07E0;

    rgb.resize(size_t(width) * 3 * size_t(height));
    for (int y = 0; y < height; ++y) {
        const BYTE* src = pixels + size_t(height - 1 - y) * size_t(stride);
        BYTE* out = rgb.data() + size_t(y) * size_t(width) * 3;
        // One loop per depth: the export calls this for pages of tens of
        // millions of pixels.
        switch (bits) {
        case 1:
        case 4:
        case 8: {
            const int perByte = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (int x = 0; x < width; ++x, out += 3) {
                const unsigned shift = unsigned(8 - bits * (x % perByte + 1));
                const unsigned index = (src[x / perByte] >> shift) & mask;
                const RGBQUAD q = int(index) < tableSize ? table[index] : RGBQUAD{};
                out[0] = q.rgbRed;
                out[1] = q.rgbGreen;
                out[2] = q.rgbBlue;
            }
            break;
        }
        case 16:
            for (int x = 0; x < width; ++x, out += 3) {
                const unsigned v = unsigned(src[2 * x]) | (unsigned(src[2 * x + 1]) << 8);
                if (green6) {
                    out[0] = expand5((v >> 11) & 0x1F);
                    out[1] = expand6((v >> 5) & 0x3F);
                } else {
                    out[0] = expand5((v >> 10) & 0x1F);
                    out[1] = expand5((v >> 5) & 0x1F);
                }
                out[2] = expand5(v & 0x1F);
            }
            break;
        case 24:
        case 32: {
            const int n = bits / 8;
            for (int x = 0; x < width; ++x, out += 3, src += n) {
                out[0] = src[2];
                out[1] = src[1];
                out[2] = src[0];
            }
            break;
        }
        }
    }
    return "";
}

// The libjpeg part, kept apart so that nothing with a destructor lives in the
// frame that longjmp may leave.
bool compress(FILE* out, JSAMPROW* rows, int width, int height, int quality, char* message)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.message[0] = 0;
    if (setjmp(err.back)) {
        jpeg_destroy_compress(&cinfo);
        std::strcpy(message, err.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    JDIMENSION done = 0;
    while (done < JDIMENSION(height))
        done += jpeg_write_scanlines(&cinfo, rows + done, JDIMENSION(height) - done);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

BOOL WriteJpegFile(const BITMAPINFOHEADER* dib, int quality, CString fileName, CString* error)
{
    if (!error)
        return FALSE;
    if (quality > 100 || !dib || fileName.IsEmpty()) {
        *error = kInvalidInput;
        return FALSE;
    }
    error->Empty();

    CSafeSaveFile file(fileName);
    if (!file.IsOpen() || !file.Stream()) {
        *error = CString("Cannot open ") + fileName;
        return FALSE;
    }
    std::vector<BYTE> rgb;
    const char* converted;
    try {
        converted = convertRows(dib, rgb);
    } catch (const std::bad_alloc&) {
        converted = "Not enough memory";
    }
    if (*converted) {
        *error = converted;
        return FALSE;
    }
    // The whole picture goes in one call, as rows pointing into one block.
    std::vector<JSAMPROW> rows(size_t(dib->biHeight));
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = rgb.data() + y * size_t(dib->biWidth) * 3;
    char message[JMSG_LENGTH_MAX] = {};
    if (!compress(file.Stream(), rows.data(), dib->biWidth, dib->biHeight, quality, message)) {
        *error = message;
        return FALSE;
    }
    if (!file.Commit()) {
        *error = CString("Cannot write ") + fileName;
        return FALSE;
    }
    return error->IsEmpty();
}
