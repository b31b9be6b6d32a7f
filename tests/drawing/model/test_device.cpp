// The point list and the bitmap helpers against real device contexts.
#include "drawing/model/kvoGeometryData.h"
#include "drawing/model/kvoLibrary.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"

#include <gtest/gtest.h>

#include <QImage>

#include <initializer_list>
#include <vector>

namespace {

kvoGeometryData List(std::initializer_list<POINT> pts)
{
    return kvoGeometryData(pts.begin(), int(pts.size()));
}

TEST(kvoGeometryDataDevice, RegionOfThePolygon)
{
    const kvoGeometryData square = List({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    CRgn rgn;
    ASSERT_TRUE(square.CreateRegion(&rgn));
    EXPECT_TRUE(rgn.PtInRegion(50, 50));
    EXPECT_FALSE(rgn.PtInRegion(150, 50));

    // Under three points the old region is gone and nothing takes its place.
    const kvoGeometryData two = List({{0, 0}, {100, 0}});
    EXPECT_FALSE(two.CreateRegion(&rgn));
    EXPECT_FALSE(rgn.Exists());

    // A self-overlapping outline fills by winding: the doubled middle stays inside.
    const kvoGeometryData twice =
        List({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {100, 0}, {100, 100}, {0, 100}});
    ASSERT_TRUE(twice.CreateRegion(&rgn));
    EXPECT_TRUE(rgn.PtInRegion(50, 50));
}

TEST(kvoGeometryDataDevice, DrawPathFollowsThePointTypes)
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));

    struct Case {
        const char* what;
        kvoGeometryData g;
        std::vector<int> types;
        POINT inside, outside;
    };
    const Case cases[] = {
        {"lines", List({{10, 10}, {110, 10}, {110, 110}, {10, 110}}), {1, 2, 2, 2}, {60, 60}, {150, 60}},
        {"lines with the 0x8 bit", List({{10, 10}, {110, 10}, {110, 110}, {10, 110}}), {1, 10, 10, 10}, {60, 60},
         {150, 60}},
        // A Bezier bulging right from (10,10) to (10,110): x reaches about 85 at y 60.
        {"bezier", List({{10, 10}, {110, 10}, {110, 110}, {10, 110}}), {1, 4, 4, 4}, {70, 60}, {100, 60}},
        {"bezier with the 0x8 bit", List({{10, 10}, {110, 10}, {110, 110}, {10, 110}}), {1, 12, 12, 12}, {70, 60},
         {100, 60}},
        // Unknown types draw nothing: only the closing line remains, no area.
        {"unknown types", List({{10, 10}, {110, 10}, {110, 110}, {10, 110}}), {1, 7, 7, 7}, {-1, -1}, {60, 60}},
    };
    for (const Case& c : cases) {
        kvoGeometryData g = c.g;
        CRgn rgn;
        ASSERT_TRUE(g.DrawPath(&dc, &rgn, &c.types)) << c.what;
        if (c.inside.x >= 0) {
            EXPECT_TRUE(rgn.PtInRegion(c.inside)) << c.what;
        }
        EXPECT_FALSE(rgn.PtInRegion(c.outside)) << c.what;
        EXPECT_FALSE(dc.InPath()) << c.what;
    }

    // Without a DC the region is the plain polygon; under 3 points there is none.
    kvoGeometryData g = List({{10, 10}, {110, 10}, {110, 110}, {10, 110}});
    const std::vector<int> types{1, 4, 4, 4};
    CRgn rgn;
    ASSERT_TRUE(g.DrawPath(nullptr, &rgn, &types));
    EXPECT_TRUE(rgn.PtInRegion(100, 60));
    kvoGeometryData two = List({{0, 0}, {1, 1}});
    EXPECT_FALSE(two.DrawPath(&dc, &rgn, &types));
    EXPECT_FALSE(rgn.Exists());
    // A Bezier run cut short by the end of the list neither reads past it nor fails.
    kvoGeometryData cut = List({{10, 10}, {110, 10}, {110, 110}, {10, 110}});
    const std::vector<int> cutTypes{1, 2, 2, 4};
    EXPECT_TRUE(cut.DrawPath(&dc, &rgn, &cutTypes));
    EXPECT_TRUE(rgn.PtInRegion(80, 30));
}

TEST(kvoGeometryDataDevice, ToDeviceMapsThroughTheDC)
{
    QImage image(100, 100, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(10, 10);
    dc.SetViewportExt(4, 4);
    dc.SetWindowOrg(-50, -50);
    kvoGeometryData g = List({{0, 0}, {100, 25}, {-50, -50}});
    kvoGeometryData out = List({{9, 9}});
    ASSERT_TRUE(g.ToDevice(&dc, &out));
    ASSERT_EQ(out.GetCount(), 3);
    const POINT expected[] = {{20, 20}, {60, 30}, {0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out.GetAt(i).x, expected[i].x) << i;
        EXPECT_EQ(out.GetAt(i).y, expected[i].y) << i;
    }

    // On a preview the printer pixels are scaled onto the screen and the
    // page's position on screen is added.
    DeviceCaps caps;
    caps.technology = DT_RASPRINTER;
    caps.horzRes = 1000;
    caps.vertRes = 1000;
    caps.horzSize = 100;
    caps.vertSize = 100;
    QImage screen(200, 200, QImage::Format_RGB32);
    CPreviewDC preview(caps, &screen, CSize(1, 1), CSize(10, 10), CPoint(5, 7));
    kvoGeometryData p = List({{100, 200}});
    ASSERT_TRUE(p.ToDevice(&preview, &out));
    POINT viaDC{100, 200};
    preview.LPtoDP(&viaDC);
    preview.PrinterDPtoScreenDP(&viaDC);
    EXPECT_EQ(out.GetAt(0).x, viaDC.x + preview.GetOutputViewportOrg().x);
    EXPECT_EQ(out.GetAt(0).y, viaDC.y + preview.GetOutputViewportOrg().y);
    EXPECT_EQ(out.GetAt(0).x, 15);
    EXPECT_EQ(out.GetAt(0).y, 27);
}

TEST(kvoLibraryDevice, TransparentBitmapLeavesTheBackgroundWhereItsKeyColourIs)
{
    const QRgb blue = qRgb(0, 0, 255), red = qRgb(255, 0, 0), magenta = qRgb(255, 0, 255);
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(red);
    picture.setPixel(0, 0, magenta);
    picture.setPixel(3, 2, magenta);
    picture.setPixel(1, 1, magenta);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromImage(picture));

    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(blue);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&target));
    kvoLibrary::DrawTransparentBitmap(&dc, bitmap, 5, 6, RGB(255, 0, 255));
    dc.Flush();

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool covered = x >= 5 && x < 9 && y >= 6 && y < 9;
            const bool key = covered && picture.pixel(x - 5, y - 6) == magenta;
            const QRgb expected = covered && !key ? red : blue;
            EXPECT_EQ(target.pixel(x, y), expected) << x << "," << y;
        }
    // The picture comes back as it was.
    EXPECT_EQ(bitmap.Bitmap()->image.convertToFormat(QImage::Format_RGB32), picture);
}

} // namespace
