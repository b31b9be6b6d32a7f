#pragma once

// The host's device context as the drawing paths see it: a QPainter of the
// host or a buffer of 32-bit pixels, with the printing flag, the resolution
// and the colour count the host states.

#include "imagedraw/MetafileTable.h"
#include "imagedraw/ostrel.h"

#include <QImage>
#include <QRect>

class QPainter;

namespace ostrel {

class DrawTarget {
public:
    explicit DrawTarget(const OSTREL_DC& dc) : m_dc(dc) {}

    // An active painter, or a buffer whose size and stride hold together.
    bool Usable() const;
    bool Printing() const { return m_dc.printing != 0; }
    int DpiX() const { return m_dc.dpiX ? m_dc.dpiX : 1; }
    int DpiY() const { return m_dc.dpiY ? m_dc.dpiY : 1; }
    int NumColors() const { return m_dc.numColors; }
    // The part of the device units that reaches pixels.
    QRect Bounds() const;
    // Raster operations work on the target's pixels (not on PDF).
    bool HasRasterOps() const;

    // Plays the metafile into dest; straight into the pixels of a buffer.
    void Play(const Metafile& metafile, const RECT& dest, bool smooth);
    // A premultiplied picture over what is there.
    void DrawPicture(const QPoint& at, const QImage& picture);
    // (target AND andMask) OR orMask, or where raster operations do not
    // work, the one picture with transparency that gives the same.
    void DrawMasks(const QPoint& at, const QImage& andMask, const QImage& orMask);

private:
    QPainter* HostPainter() const;
    QImage Buffer() const;

    const OSTREL_DC& m_dc;
};

// The part visible of dest, a metafile played into it: an image the size of
// visible, filled with background first.
QImage Render(const Metafile& metafile, const RECT& dest, const QRect& visible, QImage::Format format,
              QRgb background, bool smooth);

// dest normalised into a rectangle of pixels.
QRect PixelRect(const RECT& dest);

// One picture with transparency from the same drawing on black (orMask)
// and on white (andMask).
QImage MaskPicture(const QImage& andMask, const QImage& orMask);

} // namespace ostrel
