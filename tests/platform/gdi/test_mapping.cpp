// Mapping modes and conversions: the view's page mapping at a zoom, the
// printer's centimetre mapping, MM_LOMETRIC, and saved states.
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The page view's mapping, step by step as the view sets it up.
struct PageMapping {
    int offX = 0, offY = 0;
};

PageMapping SetPageMapping(CDC& dc, double zoom, int cw, int ch, int pw, int ph, int mx, int my)
{
    double z = zoom / 100.0;
    dc.SetMapMode(MM_ANISOTROPIC);
    int hs = dc.GetDeviceCaps(HORZSIZE), vs = dc.GetDeviceCaps(VERTSIZE);
    int hr = dc.GetDeviceCaps(HORZRES), vr = dc.GetDeviceCaps(VERTRES);
    double m = std::max({0.0, hs * 10.0, vs * 10.0, hr * z, vr * z});
    if (m < 1.0)
        m = 1.0;
    int k = int(32760.0 / m);
    int winX = hs * k * 10, winY = vs * k * 10;
    int vpX = int(double(hr * k) * z), vpY = int(double(vr * k) * z);
    if (double(vpY) / winY > double(vpX) / winX) {
        dc.SetWindowExt(winX, winX);
        dc.SetViewportExt(vpX, vpX);
    } else {
        dc.SetWindowExt(winY, winY);
        dc.SetViewportExt(vpY, vpY);
    }
    CSize l(cw, ch);
    dc.DPtoLP(&l);
    PageMapping r;
    r.offX = std::max((l.cx - pw) / 2, mx);
    r.offY = std::max((l.cy - ph) / 2, my);
    dc.SetWindowOrg(-r.offX, -r.offY);
    return r;
}

class MappingTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The screen of the worked example: 320 x 240 mm, 1280 x 1024 pixels.
        ScreenMetrics m;
        m.horzRes = 1280, m.vertRes = 1024, m.horzSizeMM = 320, m.vertSizeMM = 240;
        SetScreenMetrics(m);
    }
    void TearDown() override { SetScreenMetrics(ScreenMetrics{}); }
};

TEST_F(MappingTest, WorkedExampleGivesFourPixelsPerMillimetre)
{
    ImageDC t(64, 64);
    SetPageMapping(t.dc, 100.0, 800, 600, 2100, 2970, 100, 100);
    EXPECT_EQ(t.dc.GetWindowExt(), CSize(32000, 32000));
    EXPECT_EQ(t.dc.GetViewportExt(), CSize(12800, 12800));
    CSize s(100, 100); // 1 cm
    t.dc.LPtoDP(&s);
    EXPECT_EQ(s, CSize(40, 40));
}

TEST_F(MappingTest, PageAtZoomConvertsPointsRectsAndSizes)
{
    struct Case {
        double zoom;
        POINT logical;
        POINT device;
    };
    // Zoom 125 gives half a pixel per unit, so the halves show the rounding
    // away from zero; window origin is minus the 100-unit margin.
    const Case cases[] = {
        {125.0, {0, 0}, {50, 50}},
        {125.0, {1, 1}, {51, 51}},      // 50.5 rounds up
        {125.0, {-101, -103}, {-1, -2}}, // -0.5 and -1.5 round away from zero
        {125.0, {2100, 2970}, {1100, 1535}},
        {100.0, {0, 0}, {40, 40}},
        {100.0, {3, 2}, {41, 41}},      // 41.2 and 40.8
        {100.0, {2100, 2970}, {880, 1228}},
        {250.0, {10, 10}, {110, 110}},
    };
    for (const Case& c : cases) {
        ImageDC t(64, 64);
        PageMapping m = SetPageMapping(t.dc, c.zoom, 200, 200, 2100, 2970, 100, 100);
        ASSERT_EQ(m.offX, 100);
        POINT p = c.logical;
        t.dc.LPtoDP(&p);
        EXPECT_EQ(p.x, c.device.x) << "zoom " << c.zoom << " x " << c.logical.x;
        EXPECT_EQ(p.y, c.device.y) << "zoom " << c.zoom << " y " << c.logical.y;
    }
}

TEST_F(MappingTest, DeviceToLogicalAndBack)
{
    ImageDC t(64, 64);
    SetPageMapping(t.dc, 125.0, 200, 200, 2100, 2970, 100, 100);
    // Two units a pixel: device 50 is logical 0, the way back is exact.
    POINT p{51, 60};
    t.dc.DPtoLP(&p);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 20);
    t.dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 51);
    EXPECT_EQ(p.y, 60);

    CRect r(0, 0, 2100, 2970);
    t.dc.LPtoDP(&r);
    EXPECT_EQ(r, CRect(50, 50, 1100, 1535));
    t.dc.DPtoLP(&r);
    EXPECT_EQ(r, CRect(0, 0, 2100, 2970));

    // Sizes ignore the origins; a handle square of 8 pixels is 16 units.
    CSize s(8, 8);
    t.dc.DPtoLP(&s);
    EXPECT_EQ(s, CSize(16, 16));
    CSize grid(100, 0);
    t.dc.LPtoDP(&grid);
    EXPECT_EQ(grid, CSize(50, 0));
}

TEST_F(MappingTest, WindowLargerThanPageCentresIt)
{
    ImageDC t(64, 64);
    // 1280 pixels at 0.4 px/unit are 3200 units: (3200 - 2100) / 2 = 550.
    PageMapping m = SetPageMapping(t.dc, 100.0, 1280, 400, 2100, 2970, 100, 100);
    EXPECT_EQ(m.offX, 550);
    EXPECT_EQ(m.offY, 100);
    POINT p{0, 0};
    t.dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 220);
}

TEST_F(MappingTest, ScrolledViewportOriginShiftsDevicePoints)
{
    ImageDC t(64, 64);
    t.dc.SetViewportOrg(-30, -70); // scrolled right by 30 and down by 70 pixels
    SetPageMapping(t.dc, 100.0, 200, 200, 2100, 2970, 100, 100);
    POINT p{0, 0};
    t.dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, -30);
    t.dc.DPtoLP(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

TEST(Mapping, LometricUsesNominalSizeAndFlipsY)
{
    ImageDC t(64, 64); // 96 dpi: 1920 pixels on 508 mm
    t.dc.SetMapMode(MM_LOMETRIC);
    EXPECT_EQ(t.dc.GetWindowExt(), CSize(5080, 2860));
    EXPECT_EQ(t.dc.GetViewportExt(), CSize(1920, -1080));
    POINT p{100, 100};
    t.dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 38);  // 37.8
    EXPECT_EQ(p.y, -38); // -37.76
    CSize s(1000, 1000);
    t.dc.LPtoDP(&s); // size form: absolute extents, positive
    EXPECT_EQ(s, CSize(378, 378));
    // Extents are fixed in this mode; MM_ANISOTROPIC keeps them.
    t.dc.SetWindowExt(1, 1);
    EXPECT_EQ(t.dc.GetWindowExt(), CSize(5080, 2860));
    t.dc.SetMapMode(MM_ANISOTROPIC);
    EXPECT_EQ(t.dc.GetWindowExt(), CSize(5080, 2860));
    t.dc.SetMapMode(MM_TEXT);
    EXPECT_EQ(t.dc.GetWindowExt(), CSize(1, 1));
}

TEST(Mapping, PrinterCentimetreMapping)
{
    // A 600-dpi printer with a 4760 x 6779 pixel printable area of 201 x 287 mm.
    DeviceCaps caps;
    caps.technology = DT_RASPRINTER;
    caps.horzRes = 4760, caps.vertRes = 6779, caps.horzSize = 201, caps.vertSize = 287;
    caps.logPixelsX = caps.logPixelsY = 600;
    caps.physicalOffsetX = caps.physicalOffsetY = 100;
    QImage screen(200, 200, QImage::Format_RGB32);
    screen.fill(Qt::white);
    // Preview at a tenth: 1 screen pixel per 10 printer pixels.
    CPreviewDC dc(caps, &screen, CSize(1, 1), CSize(10, 10), CPoint(5, 7));
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_TRUE(dc.IsPreviewDC());
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(dc.GetDeviceCaps(HORZRES) * 10 / dc.GetDeviceCaps(HORZSIZE),
                      dc.GetDeviceCaps(VERTRES) * 10 / dc.GetDeviceCaps(VERTSIZE));
    EXPECT_EQ(dc.GetViewportExt(), CSize(236, 236));
    dc.SetWindowOrg(42, 42); // printable offset in 0.1 mm
    POINT p{142, 242};
    dc.LPtoDP(&p); // printer pixels
    EXPECT_EQ(p.x, 236);
    EXPECT_EQ(p.y, 472);
    dc.PrinterDPtoScreenDP(&p);
    EXPECT_EQ(p.x, 24); // 23.6
    EXPECT_EQ(p.y, 47); // 47.2
    EXPECT_EQ(dc.GetOutputViewportOrg(), CPoint(5, 7));
}

TEST(Mapping, SaveAndRestoreTheWholeState)
{
    ImageDC t(40, 40);
    CDC& dc = t.dc;
    CPen red(PS_SOLID, 0, RGB(255, 0, 0));
    CPen* oldPen = dc.SelectObject(&red);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(10, 10);
    dc.SetViewportExt(20, 20);
    dc.SetTextColor(RGB(1, 2, 3));
    dc.SetROP2(R2_XORPEN);
    int level = dc.SaveDC();
    EXPECT_EQ(level, 1);

    CPen blue(PS_SOLID, 0, RGB(0, 0, 255));
    dc.SelectObject(&blue);
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(5, 5);
    dc.SetTextColor(RGB(9, 9, 9));
    dc.SetROP2(R2_COPYPEN);
    dc.SetBkMode(TRANSPARENT);
    EXPECT_EQ(dc.SaveDC(), 2);
    dc.SetTextColor(RGB(7, 7, 7));

    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetTextColor(), RGB(9, 9, 9));
    EXPECT_TRUE(dc.RestoreDC(level));
    EXPECT_EQ(dc.GetMapMode(), MM_ANISOTROPIC);
    EXPECT_EQ(dc.GetWindowExt(), CSize(10, 10));
    EXPECT_EQ(dc.GetViewportExt(), CSize(20, 20));
    EXPECT_EQ(dc.GetWindowOrg(), CPoint(0, 0));
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetROP2(), R2_XORPEN);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetCurrentPen(), &red);
    // Nothing is left to restore.
    EXPECT_FALSE(dc.RestoreDC(-1));
    EXPECT_FALSE(dc.RestoreDC(3));
    EXPECT_EQ(dc.SelectObject(oldPen), &red);
}

TEST(Mapping, DeletedWrapperIsNeverHandedBack)
{
    ImageDC t(10, 10);
    CPen* old = nullptr;
    {
        CPen temp(PS_SOLID, 0, RGB(0, 255, 0));
        old = t.dc.SelectObject(&temp);
    } // deleted while selected
    CPen other(PS_SOLID, 0, RGB(0, 0, 255));
    CPen* prev = t.dc.SelectObject(&other);
    ASSERT_NE(prev, nullptr);
    LOGPEN lp;
    ASSERT_EQ(prev->GetLogPen(&lp), int(sizeof(LOGPEN)));
    EXPECT_EQ(lp.lopnColor, RGB(0, 255, 0)); // a wrapper of ours with the same data
    t.dc.SelectObject(old);
}

TEST(DeviceCapsTest, ScreenMetricsAreInjectable)
{
    ImageDC t(10, 10);
    EXPECT_EQ(t.dc.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(t.dc.GetDeviceCaps(HORZRES), 1920);
    EXPECT_EQ(t.dc.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    ScreenMetrics m;
    m.logPixelsX = m.logPixelsY = 120;
    SetScreenMetrics(m);
    CDC dc2;
    QImage img(4, 4, QImage::Format_RGB32);
    dc2.CreateForImage(&img);
    EXPECT_EQ(dc2.GetDeviceCaps(LOGPIXELSY), 120);
    SetScreenMetrics(ScreenMetrics{});
    // A 9-point font is 12 pixels at 96 dpi.
    CFont f;
    f.CreatePointFont(90, "Arial", &t.dc);
    LOGFONTA lf;
    f.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -12);
}

} // namespace
