/*
 * Checks how the select tool edits leaders, which are a line with a text box at its end, and
 * balloons, which are a body with a tail. The fixture's helpers turn a gesture into a press, four
 * moves and a release, then fetch the one live object that results. The tests compare the parts
 * with each other, since line end, box, handles and outline must still agree after a drag. Each
 * edit is then undone and the saved bytes must match those from before it.
 */
#include "SelectTestSupport.h"

#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoText.h"

namespace {

POINT Centre(kvoGraphicObject* o)
{
    POINT c{0, 0};
    o->GetCenter(&c);
    return c;
}

// The result is read through the pointer that GetPoint returns, so i must be an index the object
// has.
POINT PointOf(kvoGraphicObject* o, int i)
{
    POINT p;
    return *o->GetPoint(&p, i);
}

// Comparing points as text checks both coordinates at once and prints them when a test fails.
std::string PointText(const POINT& p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

} // namespace

class SelectLeaderBalloon : public SelectFixture {
protected:
    // ASSERT cannot be used in a function that returns a value, so an empty page gives null and
    // callers check for it. The cast is unchecked: T must match the object that the test added.
    template <class T> T* OnlyLive()
    {
        EXPECT_EQ(Live().size(), 1u);
        return Live().empty() ? nullptr : static_cast<T*>(Live()[0]);
    }

    // Moves in steps, as a hand does, so the move leaves its dead zone.
    void DragInSteps(POINT from, POINT to, UINT flags = 0)
    {
        // Multiplying before dividing keeps the steps even, and k = 4 lands exactly on the target.
        // From 1000 to 1200 the stops are 1050, 1100, 1150 and 1200.
        for (int k = 1; k <= 4; ++k)
            Drag(from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4, flags);
    }

    void Move(POINT from, POINT to, UINT flags = 0)
    {
        Press(from.x, from.y, flags);
        DragInSteps(from, to, flags);
        Release(to.x, to.y, flags);
    }
};

TEST_F(SelectLeaderBalloon, AMoveStartedOnTheBoxDragsOnlyTheLeadersEnd)
{
    struct Case {
        const char* what;
        POINT grab;
        bool onBox;
    };
    for (const Case c : {Case{"on the box", {800, 480}, true}, Case{"on the line", {400, 350}, false}}) {
        SCOPED_TRACE(c.what);
        // The leader of the previous pass stays on the page but loses its live flag, so that
        // OnlyLive finds a single object in this pass.
        for (kvoGraphicObject* o : Live())
            o->SetFlags(o->GetFlags() & ~KVO_LIVE);
        kvoLineText* leader = AddLeader({{200, 200}, {600, 500}});
        Click(c.grab.x, c.grab.y);
        ASSERT_TRUE(Selected(leader));
        const auto before = Saved();
        Move(c.grab, POINT{c.grab.x + 100, c.grab.y + 60});
        auto* moved = OnlyLive<kvoLineText>();
        ASSERT_TRUE(moved && moved != leader);
        EXPECT_FALSE(moved->IsTextGrabbed());
        const POINT start = PointOf(moved->GetLine(), 0), end = PointOf(moved->GetLine(), 1);
        // Both cases move by (100,60). Grabbed on the box, the start stays at (200,200); grabbed
        // on the line, it goes along to (300,260). The end reaches (700,560) either way.
        EXPECT_EQ(PointText(start), c.onBox ? "(200,200)" : "(300,260)");
        EXPECT_EQ(PointText(end), "(700,560)");
        RECT box;
        moved->GetText()->GetOutline()->GetBoundRect(&box);
        // The line meets the box at the middle of its left side, so the box must have followed the
        // end.
        EXPECT_EQ(box.left, 700);
        EXPECT_EQ((box.top + box.bottom) / 2, 560);
        GetCareTaker().Undo();
        EXPECT_EQ(Saved(), before);
    }
}

TEST_F(SelectLeaderBalloon, LeaderHandlesThroughTheSelectTool)
{
    kvoLineText* leader = AddLeader({{200, 200}, {600, 500}});
    Click(800, 480);
    ASSERT_TRUE(Selected(leader));
    const auto before = Saved();

    // The top handle of the box, 40 up: the end follows by half.
    const POINT top = Centre(leader->GetFrameHandle(7));
    Move(top, POINT{top.x, top.y - 40});
    auto* resized = OnlyLive<kvoLineText>();
    ASSERT_TRUE(resized);
    // Raising the top by 40 raises the middle of the box by 20, and the line's end stays at that
    // middle: 500 - 20 = 480.
    EXPECT_EQ(PointText(PointOf(resized->GetLine(), 1)), "(600,480)");
    GetCareTaker().Undo();
    EXPECT_EQ(Saved(), before);

    // The end vertex with Shift lines up with the point before it.
    leader = OnlyLive<kvoLineText>();
    ASSERT_TRUE(leader);
    if (!Selected(leader))
        Click(800, 480);
    Press(600, 500);
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_VERTEX);
    DragInSteps(POINT{600, 500}, POINT{900, 260}, MK_SHIFT);
    Release(900, 260, MK_SHIFT);
    auto* dragged = OnlyLive<kvoLineText>();
    ASSERT_TRUE(dragged);
    // Seen from (200,200) the pointer is 700 across and 60 down, so the nearer axis is the
    // horizontal one and y becomes 200.
    EXPECT_EQ(PointText(PointOf(dragged->GetLine(), 1)), "(900,200)");
    EXPECT_EQ(PointText(Centre(dragged->GetVertexHandle(1))), "(900,200)");
    RECT box;
    dragged->GetText()->GetOutline()->GetBoundRect(&box);
    EXPECT_EQ(box.left, 900);
    GetCareTaker().Undo();
    EXPECT_EQ(Saved(), before);
}

TEST_F(SelectLeaderBalloon, ABaseHandleDragEndsOnTheOutline)
{
    kvoBalloon* balloon = AddBalloon(RECT{400, 400, 1000, 800});
    Click(700, 600);
    ASSERT_TRUE(Selected(balloon));
    // The base handles are wanted here, so the balloon is put into vertex mode by hand after the
    // click.
    balloon->SetToolMode(KVO_TOOL_VERTEX);
    const auto before = Saved();
    const POINT base = Centre(balloon->GetBaseHandle1());
    Press(base.x, base.y);
    ASSERT_EQ(view->GetDragMode(), KVO_DRAG_VERTEX);
    // Far above the body, a little right of its centre.
    DragInSteps(base, POINT{760, -400});
    Release(760, -400);
    auto* edited = OnlyLive<kvoBalloon>();
    ASSERT_TRUE(edited && edited != balloon);
    bool onTop = false;
    // Either base handle may be the one that ends up on the top edge at y 400, so both are tried.
    for (kvoHandle* h : {edited->GetBaseHandle1(), edited->GetBaseHandle2()}) {
        const POINT p = Centre(h);
        onTop = onTop || (p.y == 400 && p.x > 700 && p.x < 800);
    }
    EXPECT_TRUE(onTop) << PointText(Centre(edited->GetBaseHandle1())) << PointText(Centre(edited->GetBaseHandle2()));
    // The handles and the outline's base points are separate data, and an edit has to keep them
    // equal.
    EXPECT_EQ(PointText(PointOf(edited, edited->GetBase1Index())), PointText(Centre(edited->GetBaseHandle1())));
    EXPECT_EQ(PointText(PointOf(edited, edited->GetBase2Index())), PointText(Centre(edited->GetBaseHandle2())));
    GetCareTaker().Undo();
    EXPECT_EQ(Saved(), before);
}

TEST_F(SelectLeaderBalloon, AFrameHandleDragResizesTheBodyAndKeepsTheTail)
{
    kvoBalloon* balloon = AddBalloon(RECT{400, 400, 1000, 800});
    Click(700, 600);
    ASSERT_TRUE(Selected(balloon));
    balloon->SetToolMode(0);
    const auto before = Saved();
    const POINT tail[3] = {Centre(balloon->GetTipHandle()), Centre(balloon->GetBaseHandle1()),
                           Centre(balloon->GetBaseHandle2())};
    Press(1000, 600);
    EXPECT_EQ(view->GetDragMode(), 3);
    DragInSteps(POINT{1000, 600}, POINT{1200, 600});
    Release(1200, 600);
    auto* resized = OnlyLive<kvoBalloon>();
    ASSERT_TRUE(resized && resized != balloon);
    RECT body;
    resized->GetBody()->GetOutline()->GetBoundRect(&body);
    EXPECT_EQ(body.left, 400);
    EXPECT_EQ(body.right, 1200);
    // The tail must stay where it was while the right side of the body moves 200 units.
    EXPECT_EQ(PointText(Centre(resized->GetTipHandle())), PointText(tail[0]));
    EXPECT_EQ(PointText(Centre(resized->GetBaseHandle1())), PointText(tail[1]));
    EXPECT_EQ(PointText(Centre(resized->GetBaseHandle2())), PointText(tail[2]));
    EXPECT_EQ(PointText(Centre(resized->GetFrameHandle(5))), "(1200,600)");
    GetCareTaker().Undo();
    EXPECT_EQ(Saved(), before);
}
