/*
 * These tests follow a page from zoom and screen metrics to pixels: first the extents that set the
 * scale, then the margins that centre the page, then conversions through a prepared DC. The scale
 * comes from global screen metrics, which the fixture sets before each of its tests and resets
 * afterwards. A viewport takes its client size from an owner window if it has one and otherwise
 * uses the stored size. The expected numbers depend on rounding at each step.
 */
#include "drawing/model/kvoViewport.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// A screen of 320 x 240 mm at 1280 x 1024 pixels: 0.4 pixel per logical
// unit at zoom 100.
class kvoViewportTest : public testing::Test {
protected:
    void SetUp() override
    {
        ScreenMetrics m;
        // Horizontally this is 1280 / 320 = 4 pixels per millimetre, vertically about 4.27. The
        // smaller one applies to both axes, hence 0.4 pixel per unit of a tenth of a millimetre.
        m.horzRes = 1280;
        m.vertRes = 1024;
        m.horzSizeMM = 320;
        m.vertSizeMM = 240;
        SetScreenMetrics(m);
        image = QImage(64, 64, QImage::Format_RGB32);
        ASSERT_TRUE(dc.CreateForImage(&image));
    }
    // The metrics are shared by the whole process, so they are put back to defaults to keep later
    // tests independent of this fixture.
    void TearDown() override { SetScreenMetrics(ScreenMetrics{}); }

    // The image is declared before the DC that draws on it, so it is destroyed after it.
    QImage image;
    CDC dc;
};

// A window whose client area is its back buffer.
class FakeWindow : public GdiWindowSurface {
public:
    FakeWindow(int w, int h) : m_buffer(w, h, QImage::Format_RGB32) {}
    QImage* BackBuffer() override { return &m_buffer; }
    void ScheduleRepaint(const QRect&) override {}

private:
    QImage m_buffer;
};

TEST(kvoViewportMapping, OneScaleForBothAxesFromTheSmallerRatio)
{
    struct Case {
        const char* what;
        int hs, vs, hr, vr;
        double zoom;
        int windowExt, viewportExt;
    };
    // Both extents are multiplied by how many whole times the largest of the sizes in tenths of a
    // millimetre and the zoomed pixels fits into 32760. At zoom 500 that largest value is 1280 x 5
    // = 6400, which fits 5 times: 3200 x 5 = 16000 and 6400 x 5 = 32000. In the 1920 x 1080 row,
    // 1080 / 286 is just below 1920 / 508, so the y values are used.
    const Case cases[] = {
        {"worked example", 320, 240, 1280, 1024, 1.0, 32000, 12800},
        {"zoom 200", 320, 240, 1280, 1024, 2.0, 32000, 25600},
        {"zoom 500: the pixels set the factor", 320, 240, 1280, 1024, 5.0, 16000, 32000},
        {"x ratio smaller wins over y", 508, 286, 1920, 1080, 1.0, 17160, 6480},
        {"equal ratios take the y extents", 200, 100, 800, 400, 1.0, 16000, 6400},
        // Past 32760 pixels the factor would be 0 and nothing would map; it stays 1.
        {"zoom 5000", 320, 240, 1280, 1024, 50.0, 3200, 64000},
    };
    for (const Case& c : cases) {
        kvoViewportMapping m;
        m.horzSize = c.hs;
        m.vertSize = c.vs;
        m.horzRes = c.hr;
        m.vertRes = c.vr;
        // The zoom is a factor here, 1.0 for full size, whereas the viewport's m_zoom is in
        // percent.
        m.Compute(c.zoom, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(m.windowExt, c.windowExt) << c.what;
        EXPECT_EQ(m.viewportExt, c.viewportExt) << c.what;
    }
}

TEST_F(kvoViewportTest, MarginsAndCentring)
{
    struct Case {
        const char* what;
        int clientCx, clientCy, marginX, marginY;
        int offsetX, offsetY;
        CSize extent;
    };
    // A4 page, 2100 x 2970 units; the window is 0.4 pixel per unit.
    const Case cases[] = {
        {"window smaller than the page", 400, 300, 100, 100, 100, 100, {2300, 3170}},
        {"window larger than page and margins", 1280, 1400, 100, 100, 550, 265, {3200, 3500}},
        // 1281 px is 3202.5 units, rounded to 3203; half of the 1103 spare truncates to 551.
        {"odd free space", 1281, 1400, 100, 100, 551, 265, {3202, 3500}},
        {"large in x only", 1280, 300, 100, 100, 550, 100, {3200, 3170}},
        {"page view margins of 1.25 pages", 2000, 2000, 2625, 3712, 2625, 3712, {7350, 10394}},
        {"no client area", 0, 0, 0, 0, 0, 0, {2100, 2970}},
    };
    for (const Case& c : cases) {
        kvoViewport vp;
        vp.m_zoom = 100.0;
        vp.m_clientCx = c.clientCx;
        vp.m_clientCy = c.clientCy;
        vp.m_pageCx = 2100;
        vp.m_pageCy = 2970;
        vp.m_minMarginX = c.marginX;
        vp.m_minMarginY = c.marginY;
        // One DC serves all the rows, so the scroll position is set again before each call.
        dc.SetViewportOrg(-30, -40); // a scroll position, which the mapping keeps
        ASSERT_TRUE(vp.PrepareDC(&dc));
        EXPECT_EQ(vp.m_offsetX, c.offsetX) << c.what;
        EXPECT_EQ(vp.m_offsetY, c.offsetY) << c.what;
        CSize extent;
        EXPECT_EQ(vp.GetExtent(&extent), &extent);
        // The extent is the page plus the offset on both sides. For the odd width that is 2100 + 2
        // x 551 = 3202, one less than the 3203 units of the window.
        EXPECT_EQ(extent, c.extent) << c.what;

        EXPECT_EQ(dc.GetMapMode(), MM_ANISOTROPIC);
        // The negative window origin is what moves logical (0, 0) to the offset, and the viewport
        // origin stays free for scrolling.
        EXPECT_EQ(dc.GetWindowOrg(), CPoint(-c.offsetX, -c.offsetY)) << c.what;
        EXPECT_EQ(dc.GetViewportOrg(), CPoint(-30, -40)) << c.what;
        EXPECT_EQ(dc.GetWindowExt(), CSize(32000, 32000));
        EXPECT_EQ(dc.GetViewportExt(), CSize(12800, 12800));
        // The page's top-left corner lies at the offset, in pixels, less the scroll.
        POINT corner{0, 0};
        dc.LPtoDP(&corner);
        // 2/5 is the 0.4 pixel per unit: an offset of 550 is 220 pixels, less the 30 scrolled
        // gives 190.
        EXPECT_EQ(corner.x, MulDiv(c.offsetX, 2, 5) - 30) << c.what;
        EXPECT_EQ(corner.y, MulDiv(c.offsetY, 2, 5) - 40) << c.what;
        // Without an owner the stored client size stays as it was.
        EXPECT_EQ(vp.m_clientCx, c.clientCx);
        EXPECT_EQ(vp.m_clientCy, c.clientCy);
    }
}

TEST_F(kvoViewportTest, ClientSizeComesFromTheOwnerWindow)
{
    FakeWindow window(1280, 1400);
    kvoViewport vp(&window);
    // The stored size is deliberately wrong. With an owner, PrepareDC replaces it with the
    // window's size before centring, so 1280 pixels are 3200 units and (3200 - 2100) / 2 = 550.
    vp.m_clientCx = 10;
    vp.m_clientCy = 10;
    vp.m_pageCx = 2100;
    vp.m_pageCy = 2970;
    vp.m_minMarginX = vp.m_minMarginY = 100;
    ASSERT_TRUE(vp.PrepareDC(&dc));
    EXPECT_EQ(vp.m_clientCx, 1280);
    EXPECT_EQ(vp.m_clientCy, 1400);
    EXPECT_EQ(vp.m_offsetX, 550);
    EXPECT_EQ(vp.m_offsetY, 265);
}

TEST_F(kvoViewportTest, ZoomReportsWholePercentsOfAtLeastOne)
{
    // Fractions are cut off, not rounded, so 250.9 reports 250. Anything below one reports 1, and
    // the exact zoom stays stored.
    const double zooms[][2] = {{0.5, 1}, {250.9, 250}, {100.0, 100}, {1.0, 1}, {1.99, 1}};
    for (const auto& z : zooms) {
        kvoViewport vp;
        vp.m_zoom = z[0];
        EXPECT_EQ(vp.GetZoom(), int(z[1])) << z[0];
        EXPECT_EQ(vp.m_zoom, z[0]);
    }
}

TEST_F(kvoViewportTest, ConversionsThroughTheClientDC)
{
    struct Case {
        double zoom;
        int logical, pixels;
    };
    const Case cases[] = {
        {100.0, 1000, 400}, {250.0, 1000, 1000}, {50.0, 1000, 200}, {100.0, 3, 1}, {100.0, 4, 2},
    };
    for (const Case& c : cases) {
        FakeWindow window(800, 600);
        // The same conversions run with and without an owner window. The stored size equals the
        // window's, so both must agree.
        for (kvoViewport vp : {kvoViewport(&window), kvoViewport()}) {
            vp.m_zoom = c.zoom;
            vp.m_clientCx = 800;
            vp.m_clientCy = 600;
            vp.m_pageCx = 2100;
            vp.m_pageCy = 2970;
            vp.m_minMarginX = vp.m_minMarginY = 100;
            EXPECT_EQ(vp.LogicalToDeviceX(c.logical), c.pixels) << c.zoom << " " << c.logical;
            SIZE s{c.pixels, 2 * c.pixels};
            CSize out;
            // The size is converted in place and also copied to the output. Rounding makes the way
            // back inexact: 4 units become 2 pixels, and those become 5 units.
            EXPECT_EQ(vp.DeviceToLogicalSize(&out, &s), &out);
            EXPECT_EQ(out.cx, s.cx);
            EXPECT_EQ(out.cx, MulDiv(c.pixels, 100, int(c.zoom * 0.4)));
        }
    }

    // A rectangle is converted with the page's offset and no scrolling.
    kvoViewport vp;
    // The client area is 1000 units wide and 750 high, smaller than the page, so the offsets are
    // just the margins. The right edge is (1000 + 100) x 0.4 = 440 and the bottom (500 + 200) x
    // 0.4 = 280.
    vp.m_clientCx = 400;
    vp.m_clientCy = 300;
    vp.m_pageCx = 2100;
    vp.m_pageCy = 2970;
    vp.m_minMarginX = 100;
    vp.m_minMarginY = 200;
    RECT r{0, 0, 1000, 500};
    vp.LogicalToDeviceRect(&r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.right, 440);
    EXPECT_EQ(r.bottom, 280);
}

} // namespace
