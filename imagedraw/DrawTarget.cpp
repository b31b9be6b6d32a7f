/*
 * Draws metafiles and pictures on a target that is either the host's QPainter or a raw buffer of
 * 32-bit pixels. Play, DrawPicture and DrawMasks each check Usable first and then take one of the
 * two branches. For a buffer, Play runs the player straight in the host's memory; for a painter,
 * it goes through Render and hands the resulting picture to DrawPicture. No pixels are kept
 * between calls, since a buffer is wrapped afresh each time.
 */
#include "imagedraw/DrawTarget.h"

#include "platform/gdi/CDC.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>

namespace ostrel {

QPainter* DrawTarget::HostPainter() const
{
    return m_dc.target == OSTREL_TARGET_PAINTER ? static_cast<QPainter*>(m_dc.painter) : nullptr;
}

QImage DrawTarget::Buffer() const
{
    // The image wraps the host's memory without copying it, so painting into it changes the host's
    // pixels. It must not outlive that memory.
    return QImage(reinterpret_cast<uchar*>(m_dc.pixels), m_dc.width, m_dc.height, m_dc.stride,
                  QImage::Format_RGB32);
}

bool DrawTarget::Usable() const
{
    if (m_dc.target == OSTREL_TARGET_PAINTER)
        return m_dc.painter && HostPainter()->isActive();
    // Dividing the stride avoids multiplying the width, which could overflow. A width of 100
    // passes with a stride of 400, while 396 gives 99 and is refused, as is a negative stride.
    if (m_dc.target == OSTREL_TARGET_PIXELS)
        return m_dc.pixels && m_dc.width > 0 && m_dc.height > 0 && m_dc.stride / 4 >= m_dc.width;
    return false;
}

QRect DrawTarget::Bounds() const
{
    if (!Usable())
        return QRect();
    if (QPainter* p = HostPainter()) {
        QPaintDevice* device = p->device();
        bool invertible = false;
        // The device rectangle is mapped back into the painter's coordinates, in which drawing
        // positions are given. A painter scaled by 2 on an 800 by 600 device yields 400 by 300.
        QTransform back = p->combinedTransform().inverted(&invertible);
        QRect all(0, 0, device->width(), device->height());
        return invertible ? back.mapRect(all) : all;
    }
    return QRect(0, 0, m_dc.width, m_dc.height);
}

bool DrawTarget::HasRasterOps() const
{
    // The PDF engine claims raster operations it cannot carry out: only
    // pixels of our own raster engine take them.
    if (QPainter* p = HostPainter())
        return p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Raster;
    return Usable();
}

QRect PixelRect(const RECT& dest)
{
    // QRect takes its second corner as inclusive, hence the minus 1: left 10 and right 30 cover
    // pixels 10 to 29, a width of 20. Mirrored edges give the same rectangle, and equal edges give
    // an empty one.
    return QRect(QPoint(std::min(dest.left, dest.right), std::min(dest.top, dest.bottom)),
                 QPoint(std::max(dest.left, dest.right) - 1, std::max(dest.top, dest.bottom) - 1));
}

QImage Render(const Metafile& metafile, const RECT& dest, const QRect& visible, QImage::Format format,
              QRgb background, bool smooth)
{
    if (visible.isEmpty())
        return QImage();
    QImage image(visible.size(), format);
    if (image.isNull())
        return image;
    image.fill(background);
    CDC dc;
    dc.CreateForImage(&image);
    dc.SetStretchBltMode(smooth ? HALFTONE : COLORONCOLOR);
    // Moves dest so that the corner of visible falls on pixel 0,0 of the image. With dest from 100
    // to 300 and visible starting at 150, local runs from -50 to 150; extent and mirroring stay
    // unchanged.
    RECT local{dest.left - visible.left(), dest.top - visible.top(), dest.right - visible.left(),
               dest.bottom - visible.top()};
    Emf::Play(metafile.bytes.data(), metafile.header, &dc, local);
    dc.Flush();
    return image;
}

void DrawTarget::Play(const Metafile& metafile, const RECT& dest, bool smooth)
{
    if (!Usable())
        return;
    if (m_dc.target == OSTREL_TARGET_PIXELS) {
        QImage buffer = Buffer();
        CDC dc;
        dc.CreateForImage(&buffer);
        dc.SetStretchBltMode(smooth ? HALFTONE : COLORONCOLOR);
        Emf::Play(metafile.bytes.data(), metafile.header, &dc, dest);
        dc.Flush();
        return;
    }
    // A painter's device may be a printer or a PDF file: only the part that
    // lands on the page is drawn, as a picture with transparency.
    QRect visible = PixelRect(dest) & Bounds();
    // Background 0 is fully transparent. When nothing lands on the page, Render returns a null
    // image and DrawPicture ignores it.
    QImage picture = Render(metafile, dest, visible, QImage::Format_ARGB32_Premultiplied, 0, smooth);
    DrawPicture(visible.topLeft(), picture);
}

void DrawTarget::DrawPicture(const QPoint& at, const QImage& picture)
{
    if (picture.isNull() || !Usable())
        return;
    if (QPainter* p = HostPainter()) {
        p->drawImage(at, picture);
        return;
    }
    QImage buffer = Buffer();
    QPainter p(&buffer);
    p.drawImage(at, picture);
}

QImage MaskPicture(const QImage& andMask, const QImage& orMask)
{
    // Both masks are brought to 32 bits so that their rows can be read as QRgb. The loops take
    // their limits from orMask, so andMask must be at least as large.
    QImage a = orMask.convertToFormat(QImage::Format_RGB32), b = andMask.convertToFormat(QImage::Format_RGB32);
    QImage out(a.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* onBlack = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* onWhite = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // What shows through on white but not on black is the page.
            int through = std::max({qRed(onWhite[x]) - qRed(onBlack[x]), qGreen(onWhite[x]) - qGreen(onBlack[x]),
                                    qBlue(onWhite[x]) - qBlue(onBlack[x]), 0});
            // With 80 on black and 200 on white in the widest channel, 120 shows through and alpha
            // is 135. Equal values give 255, and 0 against 255 gives 0. Capping the colours at
            // alpha keeps the pixel validly premultiplied.
            int alpha = 255 - through;
            row[x] = qRgba(std::min(qRed(onBlack[x]), alpha), std::min(qGreen(onBlack[x]), alpha),
                           std::min(qBlue(onBlack[x]), alpha), alpha);
        }
    }
    return out;
}

void DrawTarget::DrawMasks(const QPoint& at, const QImage& andMask, const QImage& orMask)
{
    if (andMask.isNull() || orMask.isNull() || !Usable())
        return;
    if (!HasRasterOps()) {
        DrawPicture(at, MaskPicture(andMask, orMask));
        return;
    }
    // Where nothing was painted, the white AND mask keeps the target and the black OR mask adds
    // nothing. Where a colour is the same in both masks, the two steps leave exactly that colour.
    auto apply = [&](QPainter& p) {
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        p.drawImage(at, andMask);
        p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        p.drawImage(at, orMask);
    };
    if (QPainter* p = HostPainter()) {
        // The composition mode is changed on the host's own painter, so its state is put back
        // afterwards.
        p->save();
        apply(*p);
        p->restore();
        return;
    }
    QImage buffer = Buffer();
    QPainter p(&buffer);
    apply(p);
}

} // namespace ostrel
