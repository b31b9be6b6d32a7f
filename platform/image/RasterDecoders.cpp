// JPEG through libjpeg, TIFF through libtiff, PNG through Qt with the pHYs
// chunk read here (Qt reports 96 dpi for a PNG that states none).

#include "platform/image/ImageIO.h"

#include "platform/io/CFile.h"

#include <QImage>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <tiffio.h>

namespace ImageIO {

namespace {

// Turns JPEG, TIFF and PNG data into bottom-up DIBs, with the stated resolution for whole
// pictures, or writes a JPEG's rows straight into memory the caller supplies. For JPEG, libjpeg's
// error handler jumps back to the setjmp of the function that owns the decoder, so a broken file
// ends as a false return with the decoder destroyed. TIFF bytes reach libtiff through callbacks
// over one TiffSource, and PNG pixels come from DecodeWithQt with the density added afterwards.
// The DIB decoders build a local picture and move it out at the end, so a failed call leaves the
// caller's as it was.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo)
{
    // libjpeg requires that error_exit not return. cinfo->err points at mgr, the first member of
    // JpegError, so the cast reaches the jump buffer behind it; mgr must stay first.
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void JpegSilent(j_common_ptr, int) {}

// Errors jump to err's jump buffer; warnings (a file cut short, whose rest
// the decoder fills) are not reported.
void CreateDecompressor(jpeg_decompress_struct& cinfo, JpegError& err)
{
    // jpeg_std_error fills in every handler, so the two replacements have to follow it. cinfo
    // keeps the pointer, which means err must live as long as cinfo does.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilent;
    jpeg_create_decompress(&cinfo);
}

// Fills dib from an open decompressor; the caller's setjmp catches errors.
bool ReadJpegRows(jpeg_decompress_struct& cinfo, CDib& dib)
{
    bool cmyk = cinfo.out_color_space == JCS_CMYK;
    bool grey = cinfo.out_color_space == JCS_GRAYSCALE;
    int w = int(cinfo.output_width), h = int(cinfo.output_height);
    if (!dib.Create(w, h, grey ? 8 : 24))
        return false;
    int stride = dib.GetStride();
    // From libjpeg's pool, so that an error jumping out of here leaks nothing.
    JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                JDIMENSION(w * cinfo.output_components), 1);
    BYTE* bits = dib.GetBits();
    while (cinfo.output_scanline < cinfo.output_height) {
        int y = int(cinfo.output_scanline);
        if (jpeg_read_scanlines(&cinfo, line, 1) != 1)
            return false;
        // A DIB stores its bottom row first: with h = 100, scanline 0 goes to row 99 and scanline
        // 99 to row 0.
        BYTE* out = bits + size_t(h - 1 - y) * size_t(stride);
        if (grey) {
            std::memcpy(out, line[0], size_t(w));
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const JSAMPLE* s = line[0] + x * cinfo.output_components;
            int r = s[0], g = s[1], b = s[2];
            if (cmyk) {
                // Adobe writes CMYK inverted: the samples are already 255 - ink.
                int k = s[3];
                // k = 255 means no black and leaves the sample as it is; 200 with k = 128 gives
                // 200 * 128 / 255 = 100.
                r = s[0] * k / 255, g = s[1] * k / 255, b = s[2] * k / 255;
            }
            out[x * 3] = BYTE(b), out[x * 3 + 1] = BYTE(g), out[x * 3 + 2] = BYTE(r);
        }
    }
    return true;
}

} // namespace

namespace {

// The decoder over bytes in memory or an open file. minW x minH (0 x 0 for
// the whole picture) is what the decoder's own scaling must still cover:
// each side as given, or with fitted the picture fitted into that box.
// Only a whole picture states its resolution. stated, when given, gets the
// header the whole picture's DIB has.
bool DecodeJpegScaled(const BYTE* data, size_t size, FILE* file, int minW, int minH, bool fitted, CDib& dib,
                      int& width, int& height, BITMAPINFOHEADER* stated = nullptr)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    CDib out;
    CreateDecompressor(cinfo, err);
    // A libjpeg error from here on returns to this point with 1. The jump runs no destructors, so
    // objects that need one must be declared above, as out is.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (file)
        jpeg_stdio_src(&cinfo, file);
    else
        jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || !SizeAcceptable(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // libjpeg turns YCCK into CMYK but neither into RGB, so ReadJpegRows does that last step; grey
    // stays at one byte a pixel.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)
        cinfo.out_color_space = JCS_CMYK;
    else if (cinfo.jpeg_color_space == JCS_GRAYSCALE)
        cinfo.out_color_space = JCS_GRAYSCALE;
    else
        cinfo.out_color_space = JCS_RGB;
    LONG xRes = 0, yRes = 0;
    // Density unit 0 gives an aspect ratio alone and leaves both at 0. Units 1 and 2 are dots an
    // inch and a centimetre, the same numbers DecodeTiff passes to PelsPerMeter.
    if (cinfo.saw_JFIF_marker && cinfo.density_unit != 0) {
        xRes = PelsPerMeter(cinfo.X_density, cinfo.density_unit == 1 ? 1 : 2);
        yRes = PelsPerMeter(cinfo.Y_density, cinfo.density_unit == 1 ? 1 : 2);
    }
    const int w = int(cinfo.image_width), h = int(cinfo.image_height);
    unsigned denom = 1;
    if (minW > 0 || minH > 0) {
        // The smallest picture that still covers what is wanted.
        int needW = std::min(minW, w), needH = std::min(minH, h);
        if (fitted) {
            // For a 4000 x 3000 picture and a 400 x 400 box, fit is 0.1 and the need is 400 x 300,
            // so an eighth, 500 x 375, will do. Without fitted the need is 400 x 400, and a
            // quarter, 1000 x 750, is the first to cover it.
            const double fit = std::min({1.0, double(minW) / w, double(minH) / h});
            needW = int(w * fit), needH = int(h * fit);
        }
        // Strongest reduction first; sizes round up as libjpeg rounds its output. If even a half
        // is too small, denom stays 1.
        for (unsigned d : {8u, 4u, 2u})
            if ((w + int(d) - 1) / int(d) >= needW && (h + int(d) - 1) / int(d) >= needH) {
                denom = d;
                break;
            }
    }
    cinfo.scale_num = 1;
    cinfo.scale_denom = denom;
    jpeg_start_decompress(&cinfo);
    const bool ok = ReadJpegRows(cinfo, out);
    // jpeg_finish_decompress raises an error while rows are still unread, so after a failed read
    // the decoder is just destroyed.
    if (ok)
        jpeg_finish_decompress(&cinfo);
    const bool grey = cinfo.out_color_space == JCS_GRAYSCALE;
    jpeg_destroy_decompress(&cinfo);
    if (!ok)
        return false;
    // A reduced picture has fewer pixels over the same paper, so the file's density would give it
    // the wrong physical size.
    if (minW <= 0 && minH <= 0) {
        out.GetBI()->biXPelsPerMeter = xRes;
        out.GetBI()->biYPelsPerMeter = yRes;
        CompleteResolution(out);
    }
    if (stated) {
        *stated = BITMAPINFOHEADER{};
        stated->biSize = sizeof(BITMAPINFOHEADER);
        stated->biWidth = w;
        stated->biHeight = h;
        stated->biPlanes = 1;
        stated->biBitCount = grey ? 8 : 24;
        stated->biXPelsPerMeter = xRes;
        // A missing vertical density takes the horizontal one: x = 11811 and y = 0 give 11811 for
        // both.
        stated->biYPelsPerMeter = yRes > 0 || xRes <= 0 ? yRes : xRes;
    }
    // The size handed back is the whole picture's, even when dib holds a reduced one.
    width = w;
    height = h;
    dib = std::move(out);
    return true;
}

} // namespace

bool DecodeJpeg(const BYTE* data, size_t size, CDib& dib)
{
    int w = 0, h = 0;
    return data && size >= 4 && size <= kMaxFileSize && DecodeJpegScaled(data, size, nullptr, 0, 0, false, dib, w, h);
}

bool DecodeJpegReduced(const BYTE* data, size_t size, int minWidth, int minHeight, CDib& dib)
{
    int w = 0, h = 0;
    return data && size >= 4 && size <= kMaxFileSize && minWidth > 0 && minHeight > 0 &&
           DecodeJpegScaled(data, size, nullptr, minWidth, minHeight, false, dib, w, h);
}

bool ReadJpegForShowing(const char* path, JpegForShowing& out)
{
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(path, bytes) || bytes.size() < 4)
        return false;
    int w = 0, h = 0;
    // A need of 1 x 1 is met by an eighth whatever the size, so 4000 x 3000 gives a preview of 500
    // x 375 while stated keeps the full size.
    CDib preview;
    BITMAPINFOHEADER stated;
    // An eighth decodes every coefficient as the whole size does: a file
    // that passes here decodes whole later.
    if (!DecodeJpegScaled(bytes.data(), bytes.size(), nullptr, 1, 1, false, preview, w, h, &stated))
        return false;
    out.bytes = std::move(bytes);
    out.stated = stated;
    out.preview = std::move(preview);
    return true;
}

bool DecodeJpegFileReduced(const char* path, int minWidth, int minHeight, CDib& dib, int& width, int& height)
{
    FILE* file = path && *path ? std::fopen(OsPath(path).c_str(), "rb") : nullptr;
    if (!file)
        return false;
    const bool ok = DecodeJpegScaled(nullptr, 0, file, minWidth, minHeight, true, dib, width, height);
    std::fclose(file);
    return ok;
}

// Hands the picture's size to place, which returns where the top row goes and sets the distance
// between rows; null declines the picture. Rows are written top down, and after a false return
// that memory may be partly filled.
bool DecodeJpegFileBgr(const char* path, const std::function<BYTE*(int width, int height, size_t& stride)>& place)
{
    FILE* file = path && *path ? std::fopen(OsPath(path).c_str(), "rb") : nullptr;
    if (!file)
        return false;
    jpeg_decompress_struct cinfo;
    JpegError err;
    CreateDecompressor(cinfo, err);
    // Changed after setjmp and read after a possible jump back, when a plain local's value would
    // be indeterminate.
    volatile bool done = false;
    // place is the caller's code and may throw; the decoder and the file are released before the
    // exception goes on.
    try {
        if (!setjmp(err.jump)) {
            jpeg_stdio_src(&cinfo, file);
            if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK && cinfo.num_components == 3 &&
                (cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_RGB) &&
                SizeAcceptable(cinfo.image_width, cinfo.image_height)) {
                // The decoder's colour conversion writes the bytes in this order itself.
                cinfo.out_color_space = JCS_EXT_BGR;
                jpeg_start_decompress(&cinfo);
                size_t stride = 0;
                if (BYTE* bits = place(int(cinfo.output_width), int(cinfo.output_height), stride)) {
                    JSAMPROW rows[16];
                    while (cinfo.output_scanline < cinfo.output_height) {
                        const JDIMENSION y = cinfo.output_scanline;
                        // libjpeg may deliver fewer rows than asked for, so each round starts
                        // again from output_scanline; at row 96 of 100, n is 4.
                        const JDIMENSION n = std::min<JDIMENSION>(16, cinfo.output_height - y);
                        for (JDIMENSION i = 0; i < n; ++i)
                            rows[i] = bits + size_t(y + i) * stride;
                        if (jpeg_read_scanlines(&cinfo, rows, n) == 0)
                            break;
                    }
                    if (cinfo.output_scanline == cinfo.output_height) {
                        jpeg_finish_decompress(&cinfo);
                        done = true;
                    }
                }
            }
        }
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
        throw;
    }
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return done;
}

namespace {

uint32_t BigEndian32(const BYTE* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The pHYs chunk before the first IDAT, in pixels per metre; 0 without one.
void PngResolution(const BYTE* d, size_t n, LONG& x, LONG& y)
{
    x = y = 0;
    size_t at = 8;
    while (at + 12 <= n) {
        // A chunk is length, type, data and checksum, 12 bytes plus the data: after the 8-byte
        // signature an IHDR of 13 bytes puts the next chunk at 8 + 25 = 33.
        uint32_t length = BigEndian32(d + at);
        const BYTE* type = d + at + 4;
        if (length > n - at - 12)
            return;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            return;
        if (std::memcmp(type, "pHYs", 4) == 0 && length == 9) {
            // The unit byte follows two 4-byte densities; 1 means per metre, and any other value
            // leaves both at 0. The cap keeps the values positive in a LONG.
            if (d[at + 16] == 1) {
                x = LONG(std::min<uint32_t>(BigEndian32(d + at + 8), 100000000));
                y = LONG(std::min<uint32_t>(BigEndian32(d + at + 12), 100000000));
            }
            return;
        }
        at += 12 + length;
    }
}

} // namespace

bool DecodePng(const BYTE* data, size_t size, CDib& dib)
{
    if (!data || size < 8 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0)
        return false;
    CDib out;
    if (!DecodeWithQt(data, size, out))
        return false;
    LONG x, y;
    PngResolution(data, size, x, y);
    // Both are overwritten even with 0, so that Qt's assumed density does not pass for one the
    // file states.
    out.GetBI()->biXPelsPerMeter = x;
    out.GetBI()->biYPelsPerMeter = y;
    CompleteResolution(out);
    dib = std::move(out);
    return true;
}

namespace {

struct TiffSource {
    const BYTE* data;
    toff_t size;
    toff_t pos;
};

tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* s = static_cast<TiffSource*>(h);
    // TiffSeek may leave pos beyond the end, so this test also keeps size - pos from wrapping.
    if (n <= 0 || s->pos >= s->size)
        return 0;
    toff_t k = std::min<toff_t>(toff_t(n), s->size - s->pos);
    std::memcpy(buf, s->data + s->pos, size_t(k));
    s->pos += k;
    return tmsize_t(k);
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t TiffSeek(thandle_t h, toff_t off, int whence)
{
    auto* s = static_cast<TiffSource*>(h);
    toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
    if (off > UINT64_MAX - base)
        return toff_t(-1);
    s->pos = base + off;
    return s->pos;
}

int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffSource*>(h)->size; }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}
// A result of 1 tells libtiff the message is handled, so its global handler is not called.
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

} // namespace

bool DecodeTiff(const BYTE* data, size_t size, CDib& dib)
{
    if (!data || size < 8 || size > kMaxFileSize)
        return false;
    TiffSource src{data, toff_t(size), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMaxPixels * 4));
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
    TIFF* tif = TIFFClientOpenExt("picture", "rm", &src, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                  TiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tif)
        return false;
    uint32_t w = 0, h = 0;
    bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) == 1 && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) == 1 &&
              SizeAcceptable(w, h);
    std::vector<uint32_t> raster;
    if (ok) {
        raster.resize(size_t(w) * size_t(h));
        ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) == 1;
    }
    // The tags are fetched before TIFFClose, while tif is still valid, and ok is judged after it
    // so that a bad picture closes too.
    float xRes = 0, yRes = 0;
    uint16_t unit = RESUNIT_INCH;
    bool hasX = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xRes) == 1;
    bool hasY = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yRes) == 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFClose(tif);
    CDib out;
    if (!ok || !out.Create(int(w), int(h), 24))
        return false;
    int stride = out.GetStride();
    BYTE* bits = out.GetBits();
    for (uint32_t y = 0; y < h; ++y) {
        BYTE* row = bits + size_t(h - 1 - y) * size_t(stride);
        const uint32_t* in = raster.data() + size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t p = in[x];
            // Premultiplied samples over the white paper.
            int a = int(TIFFGetA(p));
            // The white showing through is 255 - a: black at alpha 128 becomes 127, an opaque 200
            // stays 200. The min holds samples larger than their alpha at 255.
            row[x * 3] = BYTE(std::min(255, int(TIFFGetB(p)) + 255 - a));
            row[x * 3 + 1] = BYTE(std::min(255, int(TIFFGetG(p)) + 255 - a));
            row[x * 3 + 2] = BYTE(std::min(255, int(TIFFGetR(p)) + 255 - a));
        }
    }
    // Unit "none" gives an aspect ratio only, no physical size.
    int u = unit == RESUNIT_CENTIMETER ? 2 : unit == RESUNIT_INCH ? 1 : 0;
    out.GetBI()->biXPelsPerMeter = hasX ? PelsPerMeter(xRes, u) : 0;
    out.GetBI()->biYPelsPerMeter = hasY ? PelsPerMeter(yRes, u) : 0;
    CompleteResolution(out);
    dib = std::move(out);
    return true;
}

} // namespace ImageIO
