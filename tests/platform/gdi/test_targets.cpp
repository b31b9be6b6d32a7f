// The other targets: a window's back buffer and the print preview.
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct FakeWindow : GdiWindowSurface {
    QImage buffer{50, 40, QImage::Format_RGB32};
    int repaints = 0;
    FakeWindow() { buffer.fill(Qt::white); }
    QImage* BackBuffer() override { return &buffer; }
    void ScheduleRepaint(const QRect&) override { ++repaints; }
};

TEST(Targets, ClientDCDrawsIntoTheBackBufferAndAsksForARepaint)
{
    FakeWindow window;
    CClientDC dc(&window);
    dc.SetROP2(R2_NOT);
    dc.MoveTo(5, 5);
    dc.LineTo(20, 5);
    EXPECT_GE(window.repaints, 1);
    // Nothing is held between calls: the window may swap its buffer.
    EXPECT_EQ(window.buffer.pixel(10, 5) & 0xFFFFFF, 0x000000u);
    window.buffer = QImage(60, 60, QImage::Format_RGB32);
    window.buffer.fill(Qt::black);
    dc.MoveTo(5, 50);
    dc.LineTo(20, 50);
    EXPECT_EQ(window.buffer.pixel(10, 50) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Targets, PreviewDrawsPrinterUnitsScaledOntoTheScreen)
{
    DeviceCaps caps;
    caps.technology = DT_RASPRINTER;
    caps.horzRes = 1000, caps.vertRes = 1000, caps.horzSize = 100, caps.vertSize = 100;
    caps.logPixelsX = caps.logPixelsY = 254;
    QImage screen(120, 120, QImage::Format_RGB32);
    screen.fill(Qt::white);
    CPreviewDC dc(caps, &screen, CSize(1, 1), CSize(10, 10), CPoint(10, 20));
    dc.SetMapMode(MM_LOMETRIC); // one printer pixel per unit, y upwards
    dc.FillSolidRect(0, 0, 200, -100, RGB(255, 0, 0));
    dc.Flush();
    // 200 x 100 printer pixels are 20 x 10 screen pixels at the page origin.
    EXPECT_EQ(screen.pixel(10, 20) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(screen.pixel(29, 29) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(screen.pixel(30, 29) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(screen.pixel(9, 20) & 0xFFFFFF, 0xFFFFFFu);
    // The attribute side stays the printer's.
    POINT p{200, -100};
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 100);
    // Clip regions of the preview are screen pixels, as a painter saves them.
    CRgn clip;
    clip.CreateRectRgn(10, 20, 15, 25);
    dc.SelectClipRgn(&clip);
    CRgn saved;
    EXPECT_EQ(dc.GetClipRgn(&saved), 1);
    EXPECT_TRUE(saved.PtInRegion(14, 24));
    CRect box;
    dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 50, -50));
}

TEST(Targets, HatchedAndPatternBrushes)
{
    ImageDC t(16, 16);
    CBrush hatch(HS_CROSS, RGB(255, 0, 0));
    t.dc.SetBkColor(RGB(0, 0, 255));
    RECT r{0, 0, 16, 16};
    t.dc.FillRect(&r, &hatch);
    EXPECT_EQ(t.At(0, 0), 0xFF0000u);
    EXPECT_EQ(t.At(3, 0), 0xFF0000u);
    EXPECT_EQ(t.At(3, 3), 0x0000FFu); // opaque background shows between the lines
    EXPECT_EQ(t.At(8, 3), 0xFF0000u);

    // A monochrome pattern takes the text colour for 0 and the background for 1.
    CBitmap bits;
    const BYTE rows[] = {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bits.CreateBitmap(8, 8, 1, 1, rows);
    CBrush pattern;
    ASSERT_TRUE(pattern.CreatePatternBrush(&bits));
    t.dc.SetTextColor(RGB(0, 255, 0));
    t.dc.SetBkColor(RGB(255, 255, 0));
    t.dc.FillRect(&r, &pattern);
    EXPECT_EQ(t.At(0, 0), 0xFFFF00u);
    EXPECT_EQ(t.At(8, 8), 0xFFFF00u);
    EXPECT_EQ(t.At(1, 0), 0x00FF00u);
}

} // namespace
