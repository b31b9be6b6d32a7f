/*
 * Drives the zoom tool with presses, moves and releases in logical units and checks the zoom the
 * view ends up with. A click, or a rectangle too small to use, moves to the neighbouring zoom
 * step; a larger rectangle is scaled to fill the window. Both stop at the maximum and minimum
 * given to the tool's constructor. The expected numbers rest on the fixture's 800 x 600 pixel
 * client area and its list of steps.
 */
#include "ViewTestSupport.h"

#include "drawing/view/kvoToolPicker.h"
#include "drawing/view/kvoZoomTool.h"

namespace {

// In ascending order; the ends match the limits 10 and 800 that most of the tools below are given.
const std::vector<int> kSteps = {10, 25, 50, 100, 150, 400, 800};

class ZoomToolTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // A client area of exactly 800 x 600 pixels.
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Show(800, 600, 2100, 2970);
        view->SetZoomSteps(kSteps);
        view->SetZoom(100.0);
    }
    // The result depends on the zoom and scroll position at the time of the call, so ask for it
    // after SetZoom, not before.
    POINT Logical(int px, int py)
    {
        POINT d{px, py};
        CPoint l;
        view->DeviceToLogical(&l, &d);
        return l;
    }
    // A press at a, a move to b and the release there, logical units.
    void Drag(kvoZoomTool* tool, POINT la, POINT lb)
    {
        tool->OnLButtonDown(0, la.x, la.y);
        tool->OnMouseMove(1, lb.x, lb.y);
        tool->OnLButtonUp(0, lb.x, lb.y);
    }
};

} // namespace

TEST_F(ZoomToolTest, IsTheZoomToolOfItsVariant)
{
    kvoZoomTool in(view.get(), TRUE, 800, 10), out(view.get(), FALSE, 800, 10);
    EXPECT_EQ(in.GetToolId(), KVO_TOOL_ZOOM);
    // Nothing has been pressed yet: constructing the tools must be enough to put the view into
    // zoom dragging.
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_ZOOM);
    EXPECT_EQ(in.GetCaption(), "ズーム"_sj);
    EXPECT_FALSE(in.IsOneShot());
    EXPECT_EQ(in.GetCursor(nullptr), kvoResource::CursorZoomIn);
    EXPECT_EQ(out.GetCursor(nullptr), kvoResource::CursorZoomOut);
}

TEST_F(ZoomToolTest, ClicksStepAboutTheClickAndStopAtTheLimits)
{
    struct Case {
        BOOL zoomIn;
        // From 100 a click goes to the next step, 150 or 50; at 800 or 10 there is no step left
        // within the limits and the zoom stays.
        double from;
        double to;
    } cases[] = {{TRUE, 100, 150}, {TRUE, 400, 800}, {TRUE, 800, 800}, {FALSE, 100, 50}, {FALSE, 10, 10}};
    for (const Case& c : cases) {
        view->SetZoom(c.from);
        kvoZoomTool tool(view.get(), c.zoomIn, 800, 10);
        const POINT at = Logical(300, 200);
        tool.OnLButtonDown(0, at.x, at.y);
        tool.OnLButtonUp(0, at.x, at.y);
        EXPECT_EQ(view->GetZoom(), c.to) << c.zoomIn << " " << c.from;
        if (c.to != c.from) {
            // The click's point is now in the middle of the window.
            EXPECT_NEAR(view->GetCenterPoint().x, at.x, 30);
            EXPECT_NEAR(view->GetCenterPoint().y, at.y, 30);
        }
        EXPECT_FALSE(tool.IsDragging());
    }
}

TEST_F(ZoomToolTest, ADraggedRectangleFillsTheWindow)
{
    // 500 x 250 units are 200 x 100 pixels at zoom 100.
    ASSERT_EQ(view->viewport()->size(), QSize(800, 600));
    view->SetFitToWindow(TRUE);
    // Set on the viewport itself, so that the drag starts from a known scale of 100 after
    // fit-to-window was switched on; the drag must then switch that off.
    view->GetViewport()->m_zoom = 100.0;
    kvoZoomTool tool(view.get(), TRUE, 800, 10);
    Drag(&tool, POINT{1000, 1000}, POINT{1500, 1250});
    // The width would allow 800 / 200 = 4 times and the height 600 / 100 = 6 times; the smaller
    // factor wins so that the whole rectangle fits, giving 400.
    EXPECT_EQ(view->GetZoom(), 400.0);
    EXPECT_FALSE(view->GetFitToWindow());

    // Limited to the maximum.
    view->SetZoom(100.0);
    kvoZoomTool capped(view.get(), TRUE, 300, 10);
    Drag(&capped, POINT{1000, 1000}, POINT{1500, 1250});
    // The same drag asks for 400 and is cut to 300, which is not in the step list: a dragged zoom
    // is not rounded to a step.
    EXPECT_EQ(view->GetZoom(), 300.0);
}

TEST_F(ZoomToolTest, ThinOrPixellessRectanglesStepLikeAClick)
{
    struct Case {
        double zoom;
        POINT a, b; // logical
        double expected;
    } cases[] = {
        {100, {1000, 1000}, {1300, 1008}, 150}, // under 1 mm high
        {100, {1000, 1000}, {1005, 1400}, 150}, // under 1 mm wide
        {10, {1000, 1000}, {1012, 1012}, 25},   // over 1 mm, no whole pixel
    };
    for (const Case& c : cases) {
        view->SetZoom(c.zoom);
        kvoZoomTool tool(view.get(), TRUE, 800, 10);
        tool.OnLButtonDown(0, c.a.x, c.a.y);
        tool.OnMouseMove(1, c.b.x, c.b.y);
        tool.OnLButtonUp(0, c.b.x, c.b.y);
        EXPECT_EQ(view->GetZoom(), c.expected) << c.zoom << " " << c.b.x;
    }
}

TEST_F(ZoomToolTest, KeysPickBothVariants)
{
    ASSERT_TRUE(kvoPickToolForKey(view.get(), 'Z'));
    auto* in = dynamic_cast<kvoZoomTool*>(view->GetCurrentTool());
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->IsZoomIn());
    ASSERT_TRUE(kvoPickToolForKey(view.get(), 'X'));
    // The current tool is fetched again because the second key replaces the first choice.
    auto* out = dynamic_cast<kvoZoomTool*>(view->GetCurrentTool());
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(out->IsZoomIn());
}
