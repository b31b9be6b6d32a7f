/*
 * Checks how a view passes input on. Mouse events must reach the current tool as logical points,
 * which are compared with a mapping worked out here on its own and with the one a prepared DC
 * uses. Keys must reach both the tool and the key manager, each of which is replaced by a
 * recorder. The last tests change the tool and check what is reset, the drag mode and the mouse
 * capture, and what stays, the command to repeat.
 */
#include "ViewTestSupport.h"

#include "drawing/model/kvoKeyManager.h"

#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace {

// logical = (pixel + scroll) / scale - offset, per axis, with the page
// centred in its margins: the mapping written out on its own.
struct Expected {
    double scale; // pixels per logical unit
    int offsetX, offsetY;
    // Rounds to whole logical units before taking off the whole offset. At zoom 100 with no
    // scroll, pixel 100 on a page 2100 wide gives 100 / 0.4 = 250, then 250 - 2625 = -2375, a
    // point left of the page.
    int Lx(int px, int scroll) const { return int(std::lround((px + scroll) / scale)) - offsetX; }
    int Ly(int py, int scroll) const { return int(std::lround((py + scroll) / scale)) - offsetY; }
};

Expected ExpectedFor(double zoom, int clientW, int clientH, int pageW, int pageH)
{
    // 1280 pixels over 320 mm: 0.4 pixel per 0.1 mm at zoom 100.
    const double scale = 0.4 * zoom / 100.0;
    // The margin on each side is 1.25 pages, cut to a whole number: 2970 gives 3712, not 3713.
    const int marginX = int(pageW * 1.25), marginY = int(pageH * 1.25);
    const int lw = int(std::lround(clientW / scale)), lh = int(std::lround(clientH / scale));
    // Centring takes over only once the window shows more than the page and both margins, 3.5 page
    // widths or 7350 units for 2100. At zoom 50, 800 pixels show 4000 units, so the margin of 2625
    // wins over (4000 - 2100) / 2 = 950.
    return Expected{scale, std::max((lw - pageW) / 2, marginX), std::max((lh - pageH) / 2, marginY)};
}

} // namespace

class ViewMouse : public ViewFixture, public testing::WithParamInterface<std::tuple<double, bool>> {};

TEST_P(ViewMouse, ToolReceivesLogicalPointsOfPixels)
{
    const auto [zoom, scrolled] = GetParam();
    Show(800, 600, 2100, 2970);
    view->SetZoom(zoom);
    auto* tool = new RecordingTool(view.get());
    view->SetCurrentTool(tool);
    if (scrolled)
        view->ScrollToPosition(CPoint(view->horizontalScrollBar()->maximum() / 3, view->verticalScrollBar()->maximum() / 2));
    // Read back from the view, so the expected points rest on where it really scrolled to, not on
    // what was asked for.
    const CPoint scroll = view->GetScrollPosition();
    // Without a real scroll on both axes this case would only repeat the unscrolled one.
    if (scrolled)
        ASSERT_TRUE(scroll.x > 0 && scroll.y > 0);
    const QSize client = view->viewport()->size();
    const Expected e = ExpectedFor(zoom, client.width(), client.height(), 2100, 2970);

    QWidget* vp = view->viewport();
    // Press and release differ in place and modifier, so a point or flag carried over from the
    // press would show in the release.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(100, 60));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 200));
    QTest::mousePress(vp, Qt::RightButton, Qt::ControlModifier, QPoint(40, 20));
    QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, QPoint(40, 20));

    // A button's own bit is set while it goes down and is gone when it comes up, so the left
    // release carries MK_SHIFT alone.
    const std::vector<ToolCall> expected{
        {"LDown", MK_LBUTTON, e.Lx(100, scroll.x), e.Ly(60, scroll.y)},
        {"LUp", MK_SHIFT, e.Lx(300, scroll.x), e.Ly(200, scroll.y)},
        {"RDown", MK_RBUTTON | MK_CONTROL, e.Lx(40, scroll.x), e.Ly(20, scroll.y)},
        {"RUp", 0, e.Lx(40, scroll.x), e.Ly(20, scroll.y)},
    };
    std::vector<ToolCall> buttons;
    // Moves are left out, so it does not matter whether a press or release brings one along.
    for (const ToolCall& c : tool->calls)
        if (std::string(c.what) != "Move")
            buttons.push_back(c);
    EXPECT_EQ(buttons, expected);
}

INSTANTIATE_TEST_SUITE_P(Zooms, ViewMouse,
                         testing::Combine(testing::Values(50.0, 100.0, 200.0), testing::Bool()));

TEST_F(ViewFixture, ConversionsRoundTripAndAgreeWithAPreparedDC)
{
    Show(640, 480, 2970, 4200);
    view->SetZoom(150);
    view->ScrollToPosition(CPoint(123, 457));
    QImage image(640, 480, QImage::Format_RGB32);
    CDC dc;
    dc.CreateForImage(&image);
    view->OnPrepareDC(&dc);
    // DPtoLP converts in place, so each route starts from its own copy of the pixel; both must
    // agree exactly.
    for (POINT p : {POINT{0, 0}, POINT{17, 33}, POINT{639, 479}, POINT{320, 1}}) {
        POINT viaDc = p;
        dc.DPtoLP(&viaDc);
        POINT viaView = p;
        CPoint out;
        view->DeviceToLogical(&out, &viaView);
        EXPECT_EQ(out, CPoint(viaDc)) << p.x << "," << p.y;
        POINT back = viaView;
        view->LogicalToDevice(&out, &back);
        EXPECT_LE(std::abs(back.x - p.x), 1);
        EXPECT_LE(std::abs(back.y - p.y), 1);
    }
    // The single-axis conversions are for lengths: 1000 units at 0.6 pixel each are 600 pixels,
    // with neither the scroll nor the page offset in it.
    EXPECT_EQ(view->LogicalToDeviceX(1000), 600);
    EXPECT_EQ(view->DeviceToLogicalY(600), 1000);
}

TEST_F(ViewFixture, MouseWithoutPageReachesTheToolOnly)
{
    view->resize(300, 200);
    view->SetDocument(nullptr);
    auto* tool = new RecordingTool(view.get());
    view->SetCurrentTool(tool);
    view->DispatchMouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(10, 20));
    view->DispatchMouse(WM_LBUTTONDBLCLK, MK_LBUTTON, CPoint(10, 20));
    ASSERT_EQ(tool->calls.size(), 2u);
    // Without a page the mapping is plain pixels.
    EXPECT_EQ(tool->calls[0], (ToolCall{"LDown", MK_LBUTTON, 10, 20}));
    EXPECT_STREQ(tool->calls[1].what, "LDbl");
}

namespace {

// Only notes key codes and does not call the base class, so no key sets off a command here.
class RecordingKeys : public kvoKeyManager {
public:
    std::vector<UINT> downs, ups;
    void OnKeyDown(UINT c, UINT, UINT) override { downs.push_back(c); }
    void OnKeyUp(UINT c, UINT, UINT) override { ups.push_back(c); }
};

} // namespace

TEST_F(ViewFixture, KeysGoToTheToolThenToTheKeyManager)
{
    Show(300, 200, 2100, 2970);
    auto* tool = new RecordingTool(view.get());
    view->SetCurrentTool(tool);
    RecordingKeys keys;
    view->SetKeyManager(&keys);
    QTest::keyPress(view.get(), Qt::Key_Delete);
    QTest::keyRelease(view.get(), Qt::Key_Delete);
    // This key is never released, hence three tool calls and a single entry in ups.
    QTest::keyPress(view.get(), Qt::Key_A);
    ASSERT_EQ(tool->calls.size(), 3u);
    // For keys the record holds the key code where a mouse call has its x.
    EXPECT_EQ(tool->calls[0], (ToolCall{"KeyDown", 0, int(VK_DELETE), 1}));
    EXPECT_EQ(tool->calls[1], (ToolCall{"KeyUp", 0, int(VK_DELETE), 1}));
    EXPECT_EQ(tool->calls[2], (ToolCall{"KeyDown", 0, 'A', 1}));
    EXPECT_EQ(keys.downs, (std::vector<UINT>{VK_DELETE, 'A'}));
    EXPECT_EQ(keys.ups, (std::vector<UINT>{VK_DELETE}));
}

TEST_F(ViewFixture, ReplacingAToolResetsDragModeAndKeepsTheRepeatCommand)
{
    Show(300, 200, 2100, 2970);
    view->SetCurrentTool(new RecordingTool(view.get(), KVO_TOOL_ELLIPSE));
    view->SetDragMode(1005);
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_ELLIPSE);
    view->SetCurrentTool(new RecordingTool(view.get(), KVO_TOOL_ZOOM));
    EXPECT_EQ(view->GetDragMode(), 0);
    EXPECT_EQ(view->GetLastToolCommandId(), 32852u);
    EXPECT_TRUE(view->OnUpdateRepeatTool());
    // A tool without a command leaves the last one in place.
    view->SetCurrentTool(new RecordingTool(view.get(), KVO_TOOL_SELECT));
    EXPECT_EQ(view->GetLastToolCommandId(), 32852u);
    // Starts at 0, so a repeat that posts nothing fails the check below.
    unsigned posted = 0;
    QObject::connect(view.get(), &kvoView::commandPosted, [&](unsigned id) { posted = id; });
    view->OnRepeatTool();
    EXPECT_EQ(posted, 32852u);
}

TEST_F(ViewFixture, DeletingAToolDuringADragReleasesTheMouse)
{
    Show(300, 200, 2100, 2970);
    view->SetCurrentTool(new RecordingTool(view.get(), KVO_TOOL_LINE));
    // Drag mode and capture are set by hand to put the view in the state of a drag under way when
    // its tool goes.
    view->SetDragMode(1001);
    view->SetMouseCapture();
    view->SetCurrentTool(nullptr);
    EXPECT_EQ(view->GetDragMode(), 0);
    EXPECT_NE(QWidget::mouseGrabber(), view->viewport());
}
