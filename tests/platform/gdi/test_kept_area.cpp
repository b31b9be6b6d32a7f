// A DC with a kept area, as a band of a page drawn in bands, writes nothing
// outside it, whatever clip a drawing selects, and what it keeps are the
// pixels of the same drawing made without one.
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 160, kHeight = 120;

void SelectEllipseClip(CDC& dc)
{
    CRgn clip;
    clip.CreateEllipticRgn(6, 4, 150, 116);
    dc.SelectClipRgn(&clip);
}

// A slanted band outlined with a one-pixel pen through the ellipse, as a
// diagonal gradient draws its bands through its shape.
void OutlinedPolygon(CDC& dc)
{
    SelectEllipseClip(dc);
    CPen pen(PS_SOLID, 1, RGB(200, 30, 30));
    CBrush brush(RGB(30, 160, 60));
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    const POINT band[4] = {{0, 2}, {70, 2}, {158, 110}, {158, 118}};
    dc.Polygon(band, 4);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

// Narrow strips filled together through the ellipse, as a box gradient.
void StripsThroughAClip(CDC& dc)
{
    SelectEllipseClip(dc);
    std::vector<RECT> rects;
    std::vector<COLORREF> colours;
    for (int i = 0; i < 60; ++i) {
        rects.push_back(RECT{i, i, kWidth - i, kHeight - i});
        colours.push_back(RGB(i * 4, 255 - i * 3, 90));
    }
    dc.FillRectsColor(rects.data(), colours.data(), int(rects.size()));
}

void RegionThroughAClip(CDC& dc)
{
    SelectEllipseClip(dc);
    CRgn shape;
    const POINT star[5] = {{80, 0}, {110, 119}, {5, 40}, {155, 40}, {50, 119}};
    shape.CreatePolygonRgn(star, 5, ALTERNATE);
    CBrush brush(RGB(20, 20, 180));
    dc.FillRgn(&shape, &brush);
}

void ThickLineUnclipped(CDC& dc)
{
    CPen pen(PS_SOLID, 7, RGB(90, 40, 140));
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(3, 115);
    dc.LineTo(150, 6);
    dc.SelectObject(old);
}

TEST(KeptArea, NothingOutsideItIsWrittenAndItHoldsTheWholeDrawingsPixels)
{
    const struct {
        const char* what;
        std::function<void(CDC&)> draw;
    } drawings[] = {
        {"a polygon with a one-pixel outline through an ellipse", OutlinedPolygon},
        {"strips filled together through an ellipse", StripsThroughAClip},
        {"a region filled through an ellipse", RegionThroughAClip},
        {"a thick line, no clip", ThickLineUnclipped},
    };
    const struct {
        int top, bottom;
    } bands[] = {{0, 30}, {37, 61}, {60, 61}, {100, kHeight}};
    for (const auto& drawing : drawings) {
        ImageDC whole(kWidth, kHeight);
        PaintNoise(whole.image);
        const QImage background = whole.image.copy();
        whole.dc.CreateForImage(&whole.image);
        drawing.draw(whole.dc);
        whole.dc.Flush();
        ASSERT_GT(CountDifferent(whole.image, background, 0), 500) << drawing.what;
        for (const auto& band : bands) {
            SCOPED_TRACE(testing::Message() << drawing.what << ", rows " << band.top << "-" << band.bottom);
            ImageDC kept(kWidth, kHeight);
            kept.image = background.copy();
            kept.dc.CreateForImage(&kept.image);
            kept.dc.SetKeptArea(QRect(0, band.top, kWidth, band.bottom - band.top));
            drawing.draw(kept.dc);
            kept.dc.Flush();
            int wrongInside = 0, writtenOutside = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const QRgb got = kept.image.pixel(x, y);
                    if (y >= band.top && y < band.bottom)
                        wrongInside += got != whole.image.pixel(x, y);
                    else
                        writtenOutside += got != background.pixel(x, y);
                }
            EXPECT_EQ(wrongInside, 0);
            EXPECT_EQ(writtenOutside, 0);
        }
    }
}

} // namespace
