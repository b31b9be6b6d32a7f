#include "output/JpegWriter.h"

#include "platform/io/SafeSave.h"

#include <algorithm>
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

// Rows converted at a time for the depths libjpeg cannot take as they are.
constexpr int kBand = 16;

// Where the rows of a DIB lie and how to read them. 24- and 32-bit rows go
// to libjpeg straight from the bitmap as BGR and BGRX; the other depths are
// turned into RGB a band at a time.
struct RowSource {
    const BYTE* pixels = nullptr;
    const RGBQUAD* table = nullptr;
    int tableSize = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bits = 0;
    bool green6 = false;
    BYTE* band = nullptr; // kBand rows of width x 3 bytes, for converted rows

    bool Direct() const { return bits == 24 || bits == 32; }
    // Row y counted from the top.
    const BYTE* Row(int y) const { return pixels + size_t(height - 1 - y) * size_t(stride); }
};

// An empty text when the DIB can be written, else why not.
const char* describeRows(const BITMAPINFOHEADER* dib, RowSource& source)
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
    source.table = reinterpret_cast<const RGBQUAD*>(base);
    source.tableSize = tableSize;
    source.pixels = base + tableSize * sizeof(RGBQUAD);
    source.width = dib->biWidth;
    source.height = dib->biHeight;
    source.stride = DibStride(dib->biWidth, bits);
    source.bits = bits;
    source.green6 = bitfields && bits == 16 && masks[1] == 0x07E0;
    return "";
}

// Rows first .. first + count - 1 (from the top) as RGB into the band.
void convertBand(const RowSource& s, int first, int count)
{
    const int width = s.width;
    for (int i = 0; i < count; ++i) {
        const BYTE* src = s.Row(first + i);
        BYTE* out = s.band + size_t(i) * size_t(width) * 3;
        if (s.bits == 16) {
            for (int x = 0; x < width; ++x, out += 3) {
                const unsigned v = unsigned(src[2 * x]) | (unsigned(src[2 * x + 1]) << 8);
                if (s.green6) {
                    out[0] = expand5((v >> 11) & 0x1F);
                    out[1] = expand6((v >> 5) & 0x3F);
                } else {
                    out[0] = expand5((v >> 10) & 0x1F);
                    out[1] = expand5((v >> 5) & 0x1F);
                }
                out[2] = expand5(v & 0x1F);
            }
            continue;
        }
        const int bits = s.bits, perByte = 8 / bits;
        const unsigned mask = (1u << bits) - 1;
        for (int x = 0; x < width; ++x, out += 3) {
            const unsigned shift = unsigned(8 - bits * (x % perByte + 1));
            const unsigned index = (src[x / perByte] >> shift) & mask;
            const RGBQUAD q = int(index) < s.tableSize ? s.table[index] : RGBQUAD{};
            out[0] = q.rgbRed;
            out[1] = q.rgbGreen;
            out[2] = q.rgbBlue;
        }
    }
}

// The libjpeg part, kept apart so that nothing with a destructor lives in the
// frame that longjmp may leave.
bool compress(FILE* out, const RowSource& source, int quality, char* message)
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
    cinfo.image_width = JDIMENSION(source.width);
    cinfo.image_height = JDIMENSION(source.height);
    // BGR and BGRX make the same colour conversion as RGB, so the bytes
    // written are the same.
    cinfo.input_components = source.bits == 32 ? 4 : 3;
    cinfo.in_color_space = source.bits == 24 ? JCS_EXT_BGR : source.bits == 32 ? JCS_EXT_BGRX : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPROW rows[kBand];
    while (cinfo.next_scanline < cinfo.image_height) {
        const int first = int(cinfo.next_scanline);
        const int count = std::min(kBand, source.height - first);
        if (source.Direct()) {
            for (int i = 0; i < count; ++i)
                rows[i] = const_cast<JSAMPROW>(source.Row(first + i));
        } else {
            convertBand(source, first, count);
            for (int i = 0; i < count; ++i)
                rows[i] = source.band + size_t(i) * size_t(source.width) * 3;
        }
        jpeg_write_scanlines(&cinfo, rows, JDIMENSION(count));
    }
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
    RowSource source;
    if (const char* refused = describeRows(dib, source); *refused) {
        *error = refused;
        return FALSE;
    }
    std::vector<BYTE> band;
    if (!source.Direct()) {
        try {
            band.resize(size_t(kBand) * size_t(source.width) * 3);
        } catch (const std::bad_alloc&) {
            *error = "Not enough memory";
            return FALSE;
        }
        source.band = band.data();
    }
    char message[JMSG_LENGTH_MAX] = {};
    if (!compress(file.Stream(), source, quality, message)) {
        *error = message;
        return FALSE;
    }
    if (!file.Commit()) {
        *error = CString("Cannot write ") + fileName;
        return FALSE;
    }
    return error->IsEmpty();
}
