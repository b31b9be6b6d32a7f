/*
 * Draws canvases and pages into an in-memory image and reads single pixels back. Surface sets the
 * scale, mostly 0.4 pixel to a logical unit, and every expected coordinate follows from it. The
 * grid tests vary style, pitch and zoom; the page tests use a probe object that counts its own
 * draw calls, which tells a picture drawn as itself from one replaced by a placeholder. The image
 * display mode is set outside any page, so the tests that change it share a fixture that resets
 * it.
 */
#include "GroupTestHelpers.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoImagePool.h"
#include "platform/gdi/CDC.h"
#include "platform/image/CDibImage.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace grouptest;

namespace {

constexpr COLORREF kGridColour = RGB(255, 0, 0);

// An image DC mapped at `pixels` device pixels for every `units` logical units.
struct Surface {
    // Declared before the DC that draws into it, so it is built first and destroyed last.
    QImage image;
    CDC dc;
    Surface(int w, int h, int units, int pixels) : image(w, h, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        EXPECT_TRUE(dc.CreateForImage(&image));
        // Comes before the extents, which GDI takes into account only in a scalable mapping mode.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(units, units);
        dc.SetViewportExt(pixels, pixels);
    }
    bool IsGrid(int x, int y) const { return image.pixel(x, y) == qRgb(255, 0, 0); }
};

struct GridCanvas {
    kvoCanvas canvas{nullptr};
    GridCanvas(int style)
    {
        canvas.SetGridColor(kGridColour);
        canvas.SetGridStyle(style);
    }
};

TEST(kvoCanvasGrid, DotsOfPitch50AtZoom100AreTenMillimetresApart)
{
    // 0.4 pixel a unit: the 100-unit spacing is 40 pixels.
    Surface s(130, 130, 10, 4);
    GridCanvas g(1);
    // The pitch is still the default of 50, and marks stand two pitches apart: 100 units * 0.4 =
    // 40 pixels.
    g.canvas.DrawGrid(&s.dc);
    for (int x : {40, 80, 120})
        for (int y : {40, 80, 120}) {
            // A dot is two pixels wide and high and ends at its grid point: the one at 40 covers
            // 39 and 40, and 41 stays white.
            EXPECT_TRUE(s.IsGrid(x, y) && s.IsGrid(x - 1, y - 1)) << x << "," << y;
            EXPECT_FALSE(s.IsGrid(x + 1, y + 1)) << x << "," << y;
        }
    EXPECT_FALSE(s.IsGrid(20, 40));
    EXPECT_FALSE(s.IsGrid(60, 60));
    EXPECT_FALSE(s.IsGrid(0, 0)); // the page corner is not inside the client area
}

TEST(kvoCanvasGrid, MarksStayTwoPixelsApartWhenZoomedFarOut)
{
    // 2 x pitch is a tenth of a pixel here.
    Surface s(16, 16, 1000, 1);
    GridCanvas g(1);
    // 100 units shrink to 0.1 pixel, so the step is held at 2 pixels; two-pixel dots at that step
    // join into a solid area.
    g.canvas.DrawGrid(&s.dc);
    // Dots at 2, 4, 6 ... cover the pixels from 1 on; a finer step would
    // have put one at 0 too.
    for (int x = 1; x < 8; ++x)
        EXPECT_TRUE(s.IsGrid(x, 1)) << x;
    EXPECT_FALSE(s.IsGrid(0, 1));
    EXPECT_FALSE(s.IsGrid(1, 0));
}

TEST(kvoCanvasGrid, LinesAndCrosses)
{
    {
        Surface s(130, 130, 10, 4);
        GridCanvas g(0);
        g.canvas.DrawGrid(&s.dc);
        // Style 0 draws full lines, so one coordinate on a multiple of 40 is enough, whatever the
        // other is.
        EXPECT_TRUE(s.IsGrid(40, 7));
        EXPECT_TRUE(s.IsGrid(93, 80));
        EXPECT_FALSE(s.IsGrid(60, 61));
    }
    {
        Surface s(130, 130, 10, 4);
        GridCanvas g(2);
        g.canvas.DrawGrid(&s.dc);
        // Style 2 draws a cross at each grid point: its arms reach 4 pixels out, and 6 is already
        // clear.
        EXPECT_TRUE(s.IsGrid(36, 40));
        EXPECT_TRUE(s.IsGrid(44, 40));
        EXPECT_TRUE(s.IsGrid(40, 44));
        EXPECT_FALSE(s.IsGrid(46, 40));
        EXPECT_FALSE(s.IsGrid(60, 60));
    }
    Surface s(130, 130, 10, 4);
    GridCanvas g(1);
    // A pitch of zero gives no step to advance by, so nothing is drawn and the device pitch is 0
    // as well.
    g.canvas.SetGridPitch(0);
    g.canvas.DrawGrid(&s.dc);
    EXPECT_FALSE(s.IsGrid(40, 40));
    EXPECT_EQ(g.canvas.GetGridDevicePitch(), 0);
}

// Stands in for a picture: remembers whether it was drawn as itself.
class PictureProbe : public kvoRect {
public:
    PictureProbe(LONG l, LONG t, LONG r, LONG b)
    {
        const RECT rc{l, t, r, b};
        SetRect(&rc, nullptr, 0x301);
        // Makes the page treat this rectangle as a picture.
        m_dwKind = 0x103;
    }
    // Paints nothing, so any grey or icon pixels found later come from the page and not from the
    // probe.
    void OnDraw(CDC*) override { ++drawn; }
    int drawn = 0;
};

class DisplayModes : public testing::Test {
protected:
    // The mode outlasts the test's objects; left set, it would change how later tests draw.
    void TearDown() override { SetImageDisplayMode(0); }
};

TEST_F(DisplayModes, PicturesBecomeGreyPlaceholdersUnlessSmallInThumbnails)
{
    struct Case {
        const char* what;
        int mode;
        LONG widthUnits; // at 0.4 pixel a unit
        bool drawnAsItself;
    };
    // At 0.4 pixel a unit, 250 units are 100 pixels and 50 are 20. The picture is 100 pixels high
    // in each case, so in the thumbnail mode a narrow width alone makes it small.
    const Case cases[] = {
        {"normal", 0, 250, true},
        {"thumbnail, 100 pixels", 1, 250, false},
        {"thumbnail, 20 pixels", 1, 50, true},
        {"grey, 20 pixels", 2, 50, false},
    };
    for (const Case& c : cases) {
        SetImageDisplayMode(c.mode);
        Surface s(200, 200, 10, 4);
        const RECT r{0, 0, 4000, 4000};
        kvoPaper page(&r, nullptr);
        auto* picture = new PictureProbe(100, 100, 100 + c.widthUnits, 350);
        auto* group = new kvoGroup;
        // 100 units a side, or 40 pixels, which is too large to pass as small in the thumbnail
        // mode.
        auto* inGroup = new PictureProbe(300, 300, 400, 400);
        group->AddChild(inGroup);
        group->SetFlags(0x301);
        page.AddChild(picture);
        page.AddChild(group);
        page.OnDraw(&s.dc);
        EXPECT_EQ(picture->drawn == 1, c.drawnAsItself) << c.what;
        if (!c.drawnAsItself)
            EXPECT_EQ(s.image.pixel(42, 50), qRgb(240, 240, 240)) << c.what;
        // The 40-pixel picture inside a group follows the same rule.
        EXPECT_EQ(inGroup->drawn == 1, c.mode == 0) << c.what;
    }
}

TEST_F(DisplayModes, TheThumbnailModeShowsThePictureAsAnIconInItsGreyBox)
{
    SetImageDisplayMode(1);
    Surface s(200, 200, 10, 4);
    const RECT r{0, 0, 4000, 4000};
    // Before the page: the picture's fill gives its picture back to the pool.
    kvoImagePool pool;
    kvoPaper page(&r, nullptr);
    auto* picture = new PictureProbe(100, 100, 350, 350);
    auto* image = new CDibImage;
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    image->GetDib()->CreateFromImage(red, 24);
    auto* fill = new kvoImageDraw;
    ASSERT_TRUE(fill->SetImage(image, &pool));
    picture->SetFillDraw(fill);
    page.AddChild(picture);
    page.OnDraw(&s.dc);
    s.dc.Flush();
    // A 100-pixel box at (40, 40): the 30-pixel icon in its middle.
    EXPECT_EQ(s.image.pixel(90, 90), qRgb(255, 0, 0));
    // The box runs from 40 to 140, so its centre is 90 and the icon spans about 75 to 105: 76 is
    // just inside, 70 just outside.
    EXPECT_EQ(s.image.pixel(76, 90), qRgb(255, 0, 0));
    EXPECT_EQ(s.image.pixel(70, 90), qRgb(240, 240, 240));
    EXPECT_EQ(s.image.pixel(50, 50), qRgb(240, 240, 240));
    // The icon is made from the picture's fill; the object's own drawing is not called.
    EXPECT_EQ(picture->drawn, 0);
}

TEST(kvoPaperDraw, BorderIsOneBlackPixelAroundThePage)
{
    Surface s(120, 120, 10, 4);
    const RECT r{0, 0, 250, 250};
    kvoPaper page(&r, nullptr);
    page.OnDraw(&s.dc);
    EXPECT_EQ(s.image.pixel(50, 0), qRgb(0, 0, 0));
    EXPECT_EQ(s.image.pixel(0, 50), qRgb(0, 0, 0));
    EXPECT_EQ(s.image.pixel(50, 1), qRgb(255, 255, 255));
    // The page ends at 250 * 0.4 = 100 pixels, so 105 lies beyond its border.
    EXPECT_EQ(s.image.pixel(105, 50), qRgb(255, 255, 255));
}

} // namespace
