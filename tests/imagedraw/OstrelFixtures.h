#pragma once

// What the metafile-drawing library's tests share: metafiles of shapes and
// fills written record by record, and pixel buffers to draw them on.

#include "imagedraw/ostrel.h"

#include "EmfWriter.h"

#include <QColor>
#include <QImage>

#include <string>

namespace ostrel_test {

constexpr COLORREF kRed = RGB(220, 30, 30), kBlue = RGB(30, 40, 210), kGreen = RGB(30, 170, 60);
constexpr QRgb kWhite = 0xFFFFFFFF, kGrey = 0xFF808080;

inline Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// 100 x 100 pixels: a red rectangle, a blue ellipse, a green triangle and a
// black line, on nothing; comments first when given.
inline Bytes ShapesEmf(std::initializer_list<Bytes> comments = {})
{
    EmfWriter w;
    for (const Bytes& c : comments)
        w.Comment(c);
    w.Stock(NULL_PEN)
        .Brush(1, kRed)
        .Select(1)
        .Rect(5, 5, 45, 45)
        .Brush(2, kBlue)
        .Select(2)
        .Rec(Emf::DELETEOBJECT, {1})
        .Rec(Emf::ELLIPSE, {55, 5, 95, 45})
        .Brush(1, kGreen)
        .Select(1)
        .Poly16(Emf::POLYGON16, {{5, 55}, {45, 55}, {5, 95}})
        .Pen(3, PS_SOLID, 1, RGB(0, 0, 0))
        .Select(3)
        .Poly32(Emf::POLYLINE, {{55, 75}, {95, 75}});
    return w.Finish();
}

// Fills: a framed square, a framed pentagon and an outlined ellipse.
inline Bytes FillsEmf()
{
    EmfWriter w;
    w.Comment(Text("Fills"))
        .Brush(1, kBlue)
        .Select(1)
        .Pen(2, PS_SOLID, 1, kRed)
        .Select(2)
        .Rect(10, 10, 45, 45)
        .Brush(3, RGB(240, 180, 20))
        .Select(3)
        .Poly16(Emf::POLYGON16, {{10, 70}, {40, 55}, {90, 60}, {90, 95}, {15, 95}})
        .Brush(4, kGreen)
        .Select(4)
        .Pen(5, PS_SOLID, 1, RGB(0, 0, 0))
        .Select(5)
        .Rec(Emf::ELLIPSE, {55, 10, 95, 45});
    return w.Finish();
}

// The whole frame in one colour, edge to edge.
inline Bytes SolidEmf(COLORREF c)
{
    EmfWriter w;
    w.Stock(NULL_PEN).Brush(1, c).Select(1).Rect(0, 0, 101, 101);
    return w.Finish();
}

// A buffer of pixels and the device context over it.
struct PixelTarget {
    QImage image;
    OSTREL_DC dc{};

    PixelTarget(int width, int height, QRgb fill, int dpi = 96, bool printing = false, int colors = -1)
        : image(width, height, QImage::Format_RGB32)
    {
        image.fill(fill);
        dc.target = OSTREL_TARGET_PIXELS;
        dc.pixels = reinterpret_cast<uint32_t*>(image.bits());
        dc.width = width;
        dc.height = height;
        dc.stride = int32_t(image.bytesPerLine());
        dc.printing = printing;
        dc.dpiX = dc.dpiY = dpi;
        dc.numColors = colors;
    }

    // The box of the pixels that are no longer the fill.
    QRect Painted(QRgb fill) const
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != fill)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

inline OSTREL_RECT Rect(int l, int t, int r, int b)
{
    return OSTREL_RECT{l, t, r, b};
}

} // namespace ostrel_test
