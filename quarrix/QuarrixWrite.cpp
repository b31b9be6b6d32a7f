// Writing page records to files: a bitmap or a JPEG of the first page, or a
// PDF of all pages, one picture page each at the page's resolution.
#include "quarrix/Quarrix.h"
#include "quarrix/QuarrixRows.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <setjmp.h>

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
    const uint8_t* header = nullptr;
    const uint8_t* rows = nullptr; // bottom row first
    uint32_t width = 0, height = 0;
    size_t rowBytes = 0;
    int xDpi = 0, yDpi = 0;
};

bool ViewOf(const QuarrixPageInfo* page, DibView* v)
{
    if (!page || !page->hDib || page->dibSize < 40)
        return false;
    const auto* h = static_cast<const uint8_t*>(page->hDib);
    if (Get32(h) != 40 || h[14] != 24)
        return false;
    v->header = h;
    v->width = Get32(h + 4);
    v->height = Get32(h + 8);
    v->rowBytes = (size_t(v->width) * 3 + 3) & ~size_t(3);
    if (v->width == 0 || v->height == 0 || v->height > 0x7FFFFFFF ||
        40 + v->rowBytes * v->height > size_t(page->dibSize))
        return false;
    v->rows = h + 40;
    v->xDpi = int(page->xDpi > 0 ? page->xDpi : 96);
    v->yDpi = int(page->yDpi > 0 ? page->yDpi : 96);
    return true;
}

// Top row first, as the writers want them.
const uint8_t* RowTopDown(const DibView& v, uint32_t y)
{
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
    std::memcpy(head + 14, v.header, 40);
    Put32(head + 14 + 20, uint32_t(pixels));
    Put32(head + 14 + 24, uint32_t(v.xDpi * 10000.0 / 254 + 0.5));
    Put32(head + 14 + 28, uint32_t(v.yDpi * 10000.0 / 254 + 0.5));
    Put16(head + 14 + 12, 1);
    bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head &&
              std::fwrite(v.rows, 1, pixels, f) == pixels;
    ok = std::fflush(f) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void OnJpegError(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

bool WriteJpeg(const char* path, const DibView& v, int quality)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    jpeg_compress_struct c;
    JpegError err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    uint8_t* row = static_cast<uint8_t*>(std::malloc(size_t(v.width) * 3));
    if (!row || setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(row);
        std::fclose(f);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = v.width;
    c.image_height = v.height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    c.density_unit = 1; // dots per inch
    c.X_density = UINT16(v.xDpi);
    c.Y_density = UINT16(v.yDpi);
    jpeg_start_compress(&c, TRUE);
    for (uint32_t y = 0; y < v.height; ++y) {
        const uint8_t* src = RowTopDown(v, y);
        for (uint32_t x = 0; x < v.width; ++x) {
            row[x * 3] = src[x * 3 + 2];
            row[x * 3 + 1] = src[x * 3 + 1];
            row[x * 3 + 2] = src[x * 3];
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::free(row);
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}

// The page as a 32-bit picture, top row first: the form the PDF writer
// takes as it is (any other it converts whole, and scans for transparency).
QImage ImageOf(const DibView& v)
{
    QImage image(int(v.width), int(v.height), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // The rows' memory taken once: scanLine() detaches the picture at every
    // call, which the threads must not do at once.
    uchar* const bits = image.bits();
    const size_t line = size_t(image.bytesPerLine());
    quarrix::ForRowRanges(v.height, [&](uint32_t from, uint32_t to) {
        for (uint32_t y = from; y < to; ++y) {
            const uint8_t* src = RowTopDown(v, y);
            auto* dst = reinterpret_cast<QRgb*>(bits + line * y);
            for (uint32_t x = 0; x < v.width; ++x, src += 3)
                dst[x] = qRgb(src[2], src[1], src[0]);
        }
    });
    return image;
}

bool WritePdf(const char* path, const QuarrixPageInfo* pages, int count)
{
    DibView first;
    if (!ViewOf(&pages[0], &first))
        return false;
    QPdfWriter pdf(QString::fromUtf8(path));
    pdf.setCreator(QStringLiteral("Tolbreck Brinkelt 3"));
    auto sizeOf = [](const DibView& v) {
        // A page a hair off a standard size is that size.
        return QPageSize(QSizeF(double(v.width) / v.xDpi, double(v.height) / v.yDpi), QPageSize::Inch, QString(),
                         QPageSize::FuzzyMatch);
    };
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setPageSize(sizeOf(first));
    pdf.setResolution(first.xDpi);
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    for (int i = 0; i < count; ++i) {
        DibView v;
        if (!ViewOf(&pages[i], &v)) {
            painter.end();
            return false;
        }
        if (i > 0) {
            pdf.setPageSize(sizeOf(v));
            if (!pdf.newPage()) {
                painter.end();
                return false;
            }
        }
        const QRect target = pdf.pageLayout().fullRectPixels(pdf.resolution());
        const QImage image = ImageOf(v);
        if (image.isNull()) {
            painter.end();
            return false;
        }
        painter.drawImage(target, image);
    }
    return painter.end();
}

} // namespace

QUARRIX_EXPORT int QUARRIX_WriteFileFromDIB(const char* path, const uint16_t* params, const QuarrixPageInfo* pages,
                                            int, int, int, int* error)
{
    if (error)
        *error = 1;
    if (!path || !*path || !params || !pages)
        return 0;
    const int type = params[0];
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
