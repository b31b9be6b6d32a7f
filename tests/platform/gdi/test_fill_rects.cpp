// Rectangles filled together give the pixels of filling them one by one:
// the order, the clip, the mapping and the picture's edges all as before.
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <QRegion>

#include <vector>

namespace {

constexpr int kSize = 96;

struct Strip {
    RECT rect;
    COLORREF colour;
};

// Strips one unit wide in both directions over a box, overlapping where
// they cross, as a corner gradient lays them; some reach past the picture.
std::vector<Strip> CrossingStrips(int left, int top, int width, int height)
{
    std::vector<Strip> strips;
    for (int i = 0; i < width; ++i)
        strips.push_back({RECT{left + i, top, left + i + 1, top + 1 + i * height / width},
                          RGB(i * 7 & 255, 40, 200 - i % 100)});
    for (int j = 0; j < height; ++j)
        strips.push_back({RECT{left, top + j, left + 1 + j * width / height, top + j + 1},
                          RGB(10, j * 5 & 255, 90)});
    strips.push_back({RECT{left + width, top + height, left, top}, RGB(1, 2, 3)}); // turned corners
    strips.push_back({RECT{left, top, left, top + height}, RGB(250, 0, 0)});     // no width
    return strips;
}

struct Case {
    const char* what;
    QImage::Format format;
    int zoom;    // viewport units per 100 window units
    int clip;    // 0 none, 1 a rectangle, 2 an ellipse
    bool large;  // few large rectangles rather than many small ones
};

QImage Draw(const Case& c, const std::vector<Strip>& strips, bool together)
{
    QImage image(kSize, kSize, c.format);
    PaintNoise(image);
    CDC dc;
    dc.CreateForImage(&image);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(c.zoom, c.zoom);
    dc.SetViewportOrg(-3, 5);
    if (c.clip) {
        CRgn clip;
        if (c.clip == 1)
            clip.CreateRectRgn(10, 12, 70, 81);
        else
            clip.CreateEllipticRgn(8, 4, 90, 77);
        dc.SelectClipRgn(&clip);
    }
    if (together) {
        std::vector<RECT> rects;
        std::vector<COLORREF> colours;
        for (const Strip& s : strips) {
            rects.push_back(s.rect);
            colours.push_back(s.colour);
        }
        dc.FillRectsColor(rects.data(), colours.data(), int(rects.size()));
    } else {
        for (const Strip& s : strips)
            dc.FillRectColor(&s.rect, s.colour);
    }
    dc.Flush();
    return image;
}

TEST(FillRects, TogetherGiveThePixelsOfOneByOne)
{
    const Case cases[] = {
        {"one unit a pixel, no clip", QImage::Format_RGB32, 100, 0, false},
        {"strips narrower than a pixel, ellipse clip", QImage::Format_RGB32, 37, 2, false},
        {"strips wider than a pixel, rectangle clip", QImage::Format_ARGB32_Premultiplied, 250, 1, false},
        {"narrow strips on a clear-capable picture", QImage::Format_ARGB32, 61, 2, false},
        {"a few large bands", QImage::Format_RGB32, 100, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Strip> strips =
            c.large ? std::vector<Strip>{{RECT{0, 0, 150, 300}, RGB(9, 9, 9)}, {RECT{40, 20, 300, 90}, RGB(200, 9, 9)}}
                    : CrossingStrips(-20, 6, 160, 130);
        const QImage one = Draw(c, strips, false), together = Draw(c, strips, true);
        // Byte for byte, alpha included.
        EXPECT_TRUE(one == together) << CountDifferent(one, together, 0) << " pixels differ";
        // And the strips drew something, so that the comparison means it.
        QImage ground(kSize, kSize, c.format);
        PaintNoise(ground);
        EXPECT_GT(CountDifferent(one, ground, 0), 100);
    }
}

} // namespace
