// Writing page records to files: a bitmap or a JPEG of the first page, or a
// PDF of all pages, one JPEG picture page each at the page's resolution.
#include "quarrix/Quarrix.h"
#include "quarrix/QuarrixJpegPdf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define QUARRIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The facts of a page record's DIB; false for a record the writers do not
// take (only the 24-bit DIBs the module makes itself).
struct DibView {
    // Both pointers lead into the page's own DIB and own nothing, so the page must outlive the
    // view.
    const uint8_t* header = nullptr;
    const uint8_t* rows = nullptr; // bottom row first
    uint32_t width = 0, height = 0;
    size_t rowBytes = 0;
    int xDpi = 0, yDpi = 0;
};

// Fills the view only for a record whose rows fit into dibSize; the row functions below rely on
// that and check nothing themselves.
bool ViewOf(const QuarrixPageInfo* page, DibView* v)
{
    if (!page || !page->hDib || page->dibSize < 40)
        return false;
    const auto* h = static_cast<const uint8_t*>(page->hDib);
    // This also turns away the 8-bit pages that QUARRIX_ChangeColor makes.
    if (Get32(h) != 40 || h[14] != 24)
        return false;
    v->header = h;
    v->width = Get32(h + 4);
    v->height = Get32(h + 8);
    // Rounds up to a multiple of 4: 5 pixels are 15 bytes and take 16.
    v->rowBytes = (size_t(v->width) * 3 + 3) & ~size_t(3);
    // A height above 0x7FFFFFFF is a negative one, the mark of a top-down DIB, which RowTopDown
    // would read upside down.
    if (v->width == 0 || v->height == 0 || v->height > 0x7FFFFFFF ||
        40 + v->rowBytes * v->height > size_t(page->dibSize))
        return false;
    v->rows = h + 40;
    // The resolution comes from the record, not the DIB header, and 96 stands in where none is
    // known.
    v->xDpi = int(page->xDpi > 0 ? page->xDpi : 96);
    v->yDpi = int(page->yDpi > 0 ? page->yDpi : 96);
    return true;
}

// Top row first, as the writers want them.
const uint8_t* RowTopDown(const DibView& v, uint32_t y)
{
    // y must be below the height, or the unsigned subtraction wraps.
    return v.rows + v.rowBytes * (v.height - 1 - y);
}

bool WriteBmp(const char* path, const DibView& v)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const size_t pixels = v.rowBytes * v.height;
    uint8_t head[54] = {};
    head[0] = 'B';
    head[1] = 'M';
    Put32(head + 2, uint32_t(54 + pixels));
    Put32(head + 10, 54);
    // The copied header comes first, and the lines after it replace its image size, resolution and
    // plane count. Swapping the order would bring the old values back.
    std::memcpy(head + 14, v.header, 40);
    Put32(head + 14 + 20, uint32_t(pixels));
    Put32(head + 14 + 24, uint32_t(v.xDpi * 10000.0 / 254 + 0.5));
    Put32(head + 14 + 28, uint32_t(v.yDpi * 10000.0 / 254 + 0.5));
    Put16(head + 14 + 12, 1);
    bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head &&
              std::fwrite(v.rows, 1, pixels, f) == pixels;
    ok = std::fflush(f) == 0 && ok;
    // fclose stands on the left so that it runs even when ok is already false; a write error that
    // shows up on closing counts too.
    return std::fclose(f) == 0 && ok;
}

// The page's row y as RGB bytes.
void RgbRow(const DibView& v, uint32_t y, uint8_t* out)
{
    const uint8_t* src = RowTopDown(v, y);
    for (uint32_t x = 0; x < v.width; ++x) {
        out[x * 3] = src[x * 3 + 2];
        out[x * 3 + 1] = src[x * 3 + 1];
        out[x * 3 + 2] = src[x * 3];
    }
}

bool WriteJpeg(const char* path, const DibView& v, int quality)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    // The encoder pulls each row through the first callback, while the second directs its output
    // to f.
    bool ok = quarrix::CompressRows(
        v.width, 0, v.height, v.xDpi, v.yDpi, quality, false, [&v](uint32_t y, uint8_t* out) { RgbRow(v, y, out); },
        [f](j_compress_ptr c) { jpeg_stdio_dest(c, f); });
    ok = std::fflush(f) == 0 && !std::ferror(f) && ok;
    return std::fclose(f) == 0 && ok;
}

bool WritePdf(const char* path, const QuarrixPageInfo* pages, int count)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = true;
    {
        // The inner block ends the life of pdf before f is flushed and closed.
        quarrix::JpegPdf pdf(f);
        std::vector<uint8_t> jpeg;
        // The first page that cannot be viewed or encoded ends the loop and fails the whole
        // document. The jpeg buffer is reused between pages.
        for (int i = 0; i < count && ok; ++i) {
            DibView v;
            ok = ViewOf(&pages[i], &v) &&
                 quarrix::EncodeJpegInBands(
                     v.width, v.height, v.xDpi, v.yDpi, [&v](uint32_t y, uint8_t* out) { RgbRow(v, y, out); }, jpeg);
            if (ok)
                pdf.AddPage(jpeg, v.width, v.height, quarrix::PagePoints(v.width, v.height, v.xDpi, v.yDpi));
        }
        ok = ok && pdf.Finish();
    }
    ok = std::fflush(f) == 0 && !std::ferror(f) && ok;
    return std::fclose(f) == 0 && ok;
}

} // namespace

QUARRIX_EXPORT int QUARRIX_WriteFileFromDIB(const char* path, const uint16_t* params, const QuarrixPageInfo* pages,
                                            int, int, int, int* error)
{
    // Failure is reported in advance, so the early returns need not set it; only the end clears
    // it.
    if (error)
        *error = 1;
    if (!path || !*path || !params || !pages)
        return 0;
    const int type = params[0];
    // Just the PDF uses the count to walk pages; the other types write the first page, but still
    // need a count of at least 1.
    const int count = params[4];
    if (count < 1)
        return 0;
    DibView v;
    bool ok = false;
    switch (type) {
    case QUARRIX_WRITE_BMP:
        ok = ViewOf(&pages[0], &v) && WriteBmp(path, v);
        break;
    case QUARRIX_WRITE_JPEG:
        ok = ViewOf(&pages[0], &v) && WriteJpeg(path, v, 90);
        break;
    case QUARRIX_WRITE_PDF:
        ok = WritePdf(path, pages, count);
        break;
    // An unknown type returns before the removal below, as nothing has been opened at the path.
    default:
        return 0;
    }
    if (!ok) {
        // Nothing half-written stays behind.
        std::remove(path);
        return 0;
    }
    if (error)
        *error = 0;
    return 1;
}
