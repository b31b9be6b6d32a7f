/*
 * Raster pictures read, drawn, printed and passed through the clipboard, all around one CDib
 * member, m_dib. A path read loads the whole file and hands the bytes to a decoder, fixed by the
 * class or picked from the content, while a CFile read takes the packed form directly. Drawing
 * starts from the QImage that m_dib converts to, and goes out in device pixels on a raster target
 * or through StretchImage elsewhere.
 */
#include "platform/image/CDibImage.h"

#include "platform/gdi/CDC.h"
#include "platform/image/ImageIO.h"
#include "platform/io/CFile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

#include <cstdlib>

namespace {

// The cast gives null both without an application object and under a plain QCoreApplication, so
// the clipboard calls below return FALSE there instead of asking for a clipboard that needs a GUI
// application.
QClipboard* Clipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

BOOL RasterImage::Read(CFile* file, int size)
{
    CDib dib;
    if (!dib.Read(file, size))
        return FALSE;
    // Reached only after a complete read, so a short, damaged or throwing one leaves the old
    // picture in place.
    m_dib = std::move(dib);
    return TRUE;
}

BOOL RasterImage::ReadForBox(const char* path, CSize box, CSize& full)
{
    // Readers that cannot scale hold the whole picture for a moment: a
    // header that states more than a box ever needs is refused unread.
    constexpr qint64 kMaxBoxPixels = qint64(48) << 20;
    const QSize stated = QImageReader(QString::fromStdString(OsPath(path ? path : ""))).size();
    // The limit is 50,331,648 pixels: 8000 x 6000 passes, 8000 x 7000 is refused. The width is
    // widened first because the product of two ints could overflow. A reader that cannot tell the
    // size gives an invalid one, and the file goes on to the base class.
    if (stated.isValid() && qint64(stated.width()) * stated.height() > kMaxBoxPixels)
        return FALSE;
    return CBaseImage::ReadForBox(path, box, full);
}

BOOL RasterImage::Write(CFile* file)
{
    return m_dib.Write(file);
}

BOOL RasterImage::ReadFile(const char* path, bool (*decode)(const BYTE*, size_t, CDib&))
{
    std::vector<BYTE> bytes;
    if (!ImageIO::ReadWholeFile(path, bytes))
        return FALSE;
    // The decoder fills m_dib itself, not a scratch copy, so keeping the old picture on failure
    // depends on each decoder leaving its target alone until it has succeeded.
    return decode(bytes.data(), bytes.size(), m_dib) ? TRUE : FALSE;
}

BOOL RasterImage::Draw(CDC* dc, CPoint point, CSize size)
{
    if (!dc || m_dib.IsEmpty())
        return FALSE;
    QImage image = m_dib.ToImage();
    int old = dc->SetStretchBltMode(FENNICK_GetDrawImageOLDMode() ? COLORONCOLOR : HALFTONE);
    POINT corners[2] = {{point.x, point.y}, {point.x + size.cx, point.y + size.cy}};
    // Must come before the mapping is reset below, since it needs the caller's mapping. A flipped
    // axis can swap the corners, hence the absolute values in the other branch.
    dc->LPtoDP(corners, 2);
    BOOL ok;
    if (dc->RasterTarget()) {
        int saved = dc->SaveDC();
        // The corners are device pixels by now; with the caller's mapping still set they would be
        // mapped a second time.
        dc->SetMapMode(MM_TEXT);
        dc->SetWindowOrg(0, 0);
        dc->SetViewportOrg(0, 0);
        // The bitmap's own conversion: nothing draws into it.
        ok = ImageIO::StretchVisible(dc, corners[0], corners[1], image, image.rect(), SRCCOPY, true);
        dc->RestoreDC(saved);
    } else {
        int w = std::abs(corners[1].x - corners[0].x), h = std::abs(corners[1].y - corners[0].y);
        // Shrinks each axis on its own and enlarges none: 3000 x 2000 pixels for a 1500 x 2500
        // area become 1500 x 2000, and StretchImage does the rest. Only the local image is
        // replaced, not m_dib.
        if (FENNICK_GetDrawImagePrintMode() && !FENNICK_GetDrawImageEPSMode() && dc->IsPrinting() && w > 0 &&
            h > 0 && (w < image.width() || h < image.height()))
            image = image.scaled(std::min(w, image.width()), std::min(h, image.height()), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        ok = dc->StretchImage(point.x, point.y, size.cx, size.cy, image, image.rect(), SRCCOPY);
    }
    dc->SetStretchBltMode(old);
    return ok;
}

BOOL RasterImage::CreateFromClipboard()
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return FALSE;
    QImage image = clipboard->image();
    CDib dib;
    if (image.isNull() || !ImageIO::SizeAcceptable(image.width(), image.height()) || !dib.CreateFromImage(image, 24))
        return FALSE;
    // A pasted bitmap states no physical size.
    dib.GetBI()->biXPelsPerMeter = 0;
    dib.GetBI()->biYPelsPerMeter = 0;
    m_dib = std::move(dib);
    return TRUE;
}

BOOL RasterImage::SetClipboard()
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard || m_dib.IsEmpty())
        return FALSE;
    clipboard->setImage(m_dib.ToImage());
    return TRUE;
}

BOOL RasterImage::IsClipboardFormatAvailable()
{
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasImage();
}

BOOL RasterImage::CreateFromHandle(const void* packedDib, size_t size)
{
    return m_dib.CreateFromPacked(packedDib, size);
}

BOOL RasterImage::CreateFromBitmap(HBITMAP bitmap)
{
    return m_dib.CreateFromBitmap(bitmap);
}

BOOL CDibImage::Read(const char* path)
{
    // By content, so that a file named for another format still loads.
    return ReadFile(path, [](const BYTE* d, size_t n, CDib& dib) {
        // The vector formats are refused by name so that they do not fall through to the Qt
        // decoder.
        switch (ImageIO::Sniff(d, n)) {
        case ImageIO::Format::Bmp: return dib.CreateFromBmp(d, n) != FALSE;
        case ImageIO::Format::Jpeg: return ImageIO::DecodeJpeg(d, n, dib);
        case ImageIO::Format::Png: return ImageIO::DecodePng(d, n, dib);
        case ImageIO::Format::Tiff: return ImageIO::DecodeTiff(d, n, dib);
        case ImageIO::Format::Emf:
        case ImageIO::Format::Wmf:
        case ImageIO::Format::Dxf: return false;
        default: return ImageIO::DecodeWithQt(d, n, dib);
        }
    });
}

BOOL CJpegImage::Read(const char* path)
{
    return ReadFile(path, ImageIO::DecodeJpeg);
}

BOOL CJpegImage::ReadBytes(const BYTE* data, size_t size)
{
    return ImageIO::DecodeJpeg(data, size, m_dib) ? TRUE : FALSE;
}

BOOL CJpegImage::ReadForBox(const char* path, CSize box, CSize& full)
{
    CDib dib;
    int w = 0, h = 0;
    if (!ImageIO::DecodeJpegFileReduced(path, box.cx, box.cy, dib, w, h))
        return FALSE;
    // The picture and full change together, and only on success. This override does not pass
    // through the pixel limit of RasterImage::ReadForBox.
    m_dib = std::move(dib);
    full = CSize(w, h);
    return TRUE;
}

BOOL CPngImage::Read(const char* path)
{
    return ReadFile(path, ImageIO::DecodePng);
}

BOOL CTiffImage::Read(const char* path)
{
    return ReadFile(path, ImageIO::DecodeTiff);
}
