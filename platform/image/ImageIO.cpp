/*
 * Loads picture files into memory, recognises their format from the first bytes, decodes raster
 * data into a CDib and draws part of an image onto a DC. Bytes from the two read functions can go
 * to Sniff, and DecodeWithQt turns such bytes into a DIB, keeping a colour table where it can. The
 * functions share no state and report failure by their return value. StretchVisible stands apart
 * from loading and scales just what the clip box shows.
 */
#include "platform/image/ImageIO.h"

#include "platform/gdi/CDC.h"
#include "platform/image/DxfPicture.h"
#include "platform/image/WmfPicture.h"
#include "platform/io/CFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ImageIO {

bool ReadWholeFile(const char* path, std::vector<BYTE>& out, size_t limit)
{
    if (!path || !*path)
        return false;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        ULONGLONG length = file.GetLength();
        // The limit is tested before the buffer is allocated, and out is replaced once the whole
        // file has arrived, so a failed read leaves it as it was. An empty file succeeds with no
        // bytes.
        if (length > limit)
            return false;
        std::vector<BYTE> bytes(static_cast<size_t>(length));
        if (length && file.Read(bytes.data(), UINT(length)) != UINT(length))
            return false;
        out = std::move(bytes);
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

bool ReadHead(const char* path, BYTE* buffer, size_t capacity, size_t& read)
{
    read = 0;
    if (!path || !*path)
        return false;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        // A file shorter than capacity is no failure: read tells how much of buffer is filled.
        read = file.Read(buffer, UINT(capacity));
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

bool SizeAcceptable(int64_t width, int64_t height)
{
    // The sides are bounded before they are multiplied, so the product fits. 10000 x 10000 passes;
    // 20000 x 10000 is 200,000,000, above the 134,217,728 of kMaxPixels.
    return width > 0 && height > 0 && width <= 65535 && height <= 65535 && width * height <= kMaxPixels;
}

LONG PelsPerMeter(double value, int unit)
{
    if (!(value > 0) || !std::isfinite(value))
        return 0;
    // An unknown unit yields 0 and so no resolution. 300 per inch is 300 / 0.0254 = 11811.02,
    // which rounds to 11811.
    double perMeter = unit == 1 ? value / 0.0254 : unit == 2 ? value * 100.0 : unit == 3 ? value : 0.0;
    if (perMeter < 1 || perMeter > 1e8)
        return 0;
    return LONG(std::lround(perMeter));
}

void CompleteResolution(CDib& dib)
{
    BITMAPINFOHEADER* bi = dib.GetBI();
    if (bi && bi->biXPelsPerMeter > 0 && bi->biYPelsPerMeter <= 0)
        bi->biYPelsPerMeter = bi->biXPelsPerMeter;
}

namespace {

// An opaque picture of at most 256 colours keeps its colour table: a third
// of the memory of the 24-bit copy, and no colour lost.
bool KeepIndexed(const QImage& image, CDib& out)
{
    if (image.format() != QImage::Format_Indexed8 || image.colorCount() < 1 || image.colorCount() > 256)
        return false;
    std::vector<RGBQUAD> palette;
    for (QRgb c : image.colorTable()) {
        // RGBQUAD carries no alpha here, so a translucent entry sends the picture to the 24-bit
        // copy.
        if (qAlpha(c) != 255)
            return false;
        palette.push_back(RGBQUAD{BYTE(qBlue(c)), BYTE(qGreen(c)), BYTE(qRed(c)), 0});
    }
    if (!out.Create(image.width(), image.height(), 8, palette.data(), int(palette.size())))
        return false;
    const int h = image.height(), stride = out.GetStride();
    BYTE* bits = out.GetBits();
    // The DIB's rows run bottom-up: of 3 rows, image row 0 goes to row 2. Copying width bytes
    // leaves the padding of either stride out of it.
    for (int y = 0; y < h; ++y)
        std::memcpy(bits + size_t(h - 1 - y) * size_t(stride), image.constScanLine(y), size_t(image.width()));
    return true;
}

} // namespace

bool DecodeWithQt(const BYTE* data, size_t size, CDib& dib)
{
    if (!data || !size || size > kMaxFileSize)
        return false;
    // fromRawData does not copy, so data must stay valid until the reader is done.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A top-down bitmap states its height negative.
    const QSize s = reader.size();
    // A reader that cannot tell the size gives -1 x -1, which passes here as 1 x 1; the decoded
    // image is therefore tested again below.
    const int64_t w = std::llabs(int64_t(s.width())), h = std::llabs(int64_t(s.height()));
    if (w > 0 && h > 0 && !SizeAcceptable(w, h))
        return false;
    // Qt counts this limit in megabytes: 128 Mi pixels of 4 bytes are 512, plus one. It is static
    // in QImageReader, so it holds for other readers too.
    reader.setAllocationLimit(int(kMaxPixels * 4 >> 20) + 1);
    QImage image = reader.read();
    if (image.isNull() || !SizeAcceptable(image.width(), image.height()))
        return false;
    CDib out;
    if (!KeepIndexed(image, out) && !out.CreateFromImage(image, 24))
        return false;
    out.GetBI()->biXPelsPerMeter = 0;
    out.GetBI()->biYPelsPerMeter = 0;
    dib = std::move(out);
    return true;
}

BOOL StretchVisible(CDC* dc, POINT a, POINT b, const QImage& image, const QRect& source, DWORD rop, bool unchanging)
{
    // QRect's corner points are inclusive. Corners 10 and 20 first cover 10 to 20; the adjustment
    // makes that 10 to 19, ten pixels.
    QRect dest = QRect(QPoint(a.x, a.y), QPoint(b.x, b.y)).normalized().adjusted(0, 0, -1, -1);
    RECT box;
    dc->GetClipBox(&box);
    QRect visible = dest & QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1));
    if (dest.isEmpty() || visible.isEmpty() || source.isEmpty())
        return TRUE;
    if (visible == dest)
        return dc->StretchImage(a.x, a.y, b.x - a.x, b.y - a.y, image, source, rop, unchanging);
    // The visible part, rendered at its size, goes out pixel for pixel. It is
    // made from the few source pixels that show, placed in coordinates near
    // the part, which Qt's fixed-point image drawing keeps exact.
    bool mirrorX = b.x < a.x, mirrorY = b.y < a.y;
    // Source pixels per device pixel. 100 source pixels over a destination 1000 wide from 0 give
    // 0.1, so device x 200 is source x 20. The toPart functions run the other way and count from
    // the corner of visible.
    double sx = double(source.width()) / dest.width(), sy = double(source.height()) / dest.height();
    auto toSourceX = [&](double u) { return source.x() + (mirrorX ? dest.x() + dest.width() - u : u - dest.x()) * sx; };
    auto toSourceY = [&](double v) { return source.y() + (mirrorY ? dest.y() + dest.height() - v : v - dest.y()) * sy; };
    auto toPartX = [&](double s) {
        double u = (s - source.x()) / sx;
        return (mirrorX ? dest.x() + dest.width() - u : dest.x() + u) - visible.x();
    };
    auto toPartY = [&](double s) {
        double v = (s - source.y()) / sy;
        return (mirrorY ? dest.y() + dest.height() - v : dest.y() + v) - visible.y();
    };
    double x0 = toSourceX(visible.x()), x1 = toSourceX(visible.x() + visible.width());
    double y0 = toSourceY(visible.y()), y1 = toSourceY(visible.y() + visible.height());
    // One more source pixel on either side gives smooth scaling its neighbours at the cut edges,
    // held within source.
    int ix0 = std::max(source.left(), int(std::floor(std::min(x0, x1))) - 1);
    int ix1 = std::min(source.left() + source.width(), int(std::ceil(std::max(x0, x1))) + 1);
    int iy0 = std::max(source.top(), int(std::floor(std::min(y0, y1))) - 1);
    int iy1 = std::min(source.top() + source.height(), int(std::ceil(std::max(y0, y1))) + 1);
    QRect sub(ix0, iy0, ix1 - ix0, iy1 - iy0);
    QRectF target = QRectF(QPointF(toPartX(ix0), toPartY(iy0)), QPointF(toPartX(ix1), toPartY(iy1))).normalized();
    QImage part(visible.size(), QImage::Format_RGB32);
    part.fill(Qt::white);
    constexpr double kExact = 30000;
    if (std::abs(target.left()) < kExact && std::abs(target.right()) < kExact && std::abs(target.top()) < kExact &&
        std::abs(target.bottom()) < kExact) {
        QPainter p(&part);
        p.setRenderHint(QPainter::SmoothPixmapTransform, dc->GetStretchBltMode() == HALFTONE);
        // The whole picture showing is drawn uncopied: a large picture is
        // held no more often than it must.
        QImage piece = sub == image.rect() ? image : image.copy(sub);
        // target was normalized and no longer shows the direction, so the piece itself is
        // mirrored.
        if (mirrorX || mirrorY)
            piece = std::move(piece).mirrored(mirrorX, mirrorY);
        p.drawImage(target, piece);
    } else {
        // Each source pixel covers more than the surface: the nearest one.
        QImage src = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < part.height(); ++y) {
            // The + 0.5 samples at the device pixel's centre, and the clamp keeps rounding from
            // leaving source.
            int row = std::clamp(int(std::floor(toSourceY(visible.y() + y + 0.5))), source.top(), source.bottom());
            const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(row));
            QRgb* out = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                out[x] = in[std::clamp(int(std::floor(toSourceX(visible.x() + x + 0.5))), source.left(), source.right())];
        }
    }
    return dc->StretchImage(visible.x(), visible.y(), visible.width(), visible.height(), part, part.rect(), rop);
}

// The length is tested before bytes are read; EMF needs 44 because its signature stands at offset
// 40. The fixed signatures are tried before the WMF and DXF checks.
Format Sniff(const BYTE* d, size_t n)
{
    if (n >= 2 && d[0] == 'B' && d[1] == 'M')
        return Format::Bmp;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
        return Format::Jpeg;
    if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0)
        return Format::Png;
    if (n >= 4 && ((d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0) ||
                   (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42)))
        return Format::Tiff;
    if (n >= 44 && d[0] == 1 && d[1] == 0 && d[2] == 0 && d[3] == 0 && std::memcmp(d + 40, " EMF", 4) == 0)
        return Format::Emf;
    if (Wmf::LooksLikeWmf(d, n))
        return Format::Wmf;
    if (Dxf::LooksLikeDxf(d, n))
        return Format::Dxf;
    return Format::Unknown;
}

} // namespace ImageIO
