/*
 * Checks a leader-line text: a group whose first child is an open polyline and whose second is a
 * text box hung on the line's last point. The helpers build such a group and read back the box,
 * the last point and the visible frame handles. Several tests change the line through vertex
 * drags, frame drags or added points, then expect box, handles and end point to agree after
 * EndTrack or Recalc. The others cover tool modes, paint order and cloning.
 */
#include "LeaderBalloonTestSupport.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoViewport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace leaderballoon;

namespace {

constexpr DWORD kNew = 0x311;

std::unique_ptr<kvoLineText> Leader(std::initializer_list<POINT> points, kvoViewport* vp = nullptr)
{
    auto leader = std::make_unique<kvoLineText>();
    const std::vector<POINT> pts(points);
    EXPECT_TRUE(leader->SetPoints(pts.data(), int(pts.size()), vp, kNew));
    return leader;
}

RECT TextBox(kvoLineText& leader)
{
    RECT r;
    leader.GetText()->GetOutline()->GetBoundRect(&r);
    return r;
}

POINT LastPoint(kvoLineText& leader)
{
    POINT p;
    // The point is copied into the return value before the local p goes away.
    return *leader.GetLine()->GetPoint(&p, leader.GetLine()->GetPointCount() - 1);
}

std::vector<int> ShownFrameHandles(kvoLineText& leader)
{
    std::vector<int> shown;
    for (int j = 0; j < leader.GetFrameHandleCount(); ++j)
        if (leader.GetFrameHandle(j)->GetFlags() & KVO_VISIBLE)
            shown.push_back(j);
    return shown;
}

} // namespace

TEST(kvoLineText, TheBoxSitsLeftOfALeftmostEndAndRightOfAnyOther)
{
    struct Case {
        std::vector<POINT> line;
        bool left;
    };
    // The line's end decides the side. With (300, 200) after (0, 0) it is not leftmost, so the box
    // runs from 300 to 1100 in x and from 150 to 250 in y; with the points swapped the end is (0,
    // 0) and the box runs from -800 to 0.
    const Case cases[] = {
        {{{0, 0}, {300, 200}}, false},
        {{{300, 200}, {0, 0}}, true},
        // Equal x: the first of the leftmost points is the line's start.
        {{{100, 0}, {100, 300}}, false},
        {{{500, 500}, {200, 100}, {300, 400}}, false},
        {{{500, 500}, {300, 400}, {200, 100}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.line.back()));
        kvoLineText leader;
        ASSERT_TRUE(leader.SetPoints(c.line.data(), int(c.line.size()), nullptr, kNew));
        const RECT box = TextBox(leader);
        const POINT end = c.line.back();
        EXPECT_EQ(box.bottom - box.top, 100);
        EXPECT_EQ(box.right - box.left, 800);
        EXPECT_EQ((box.top + box.bottom) / 2, end.y);
        EXPECT_EQ(c.left ? box.right : box.left, end.x);
        // Handle 1 is the left side, 3 the bottom, 5 the right and 7 the top. The side that
        // touches the line's end shows no handle, so the list depends on the side of the box.
        EXPECT_EQ(ShownFrameHandles(leader), (std::vector<int>{c.left ? 1 : 3, c.left ? 3 : 5, 7}));
        EXPECT_EQ(leader.GetVertexHandleCount(), int(c.line.size()));
        EXPECT_EQ(leader.GetText()->GetFillDraw(), nullptr);
        EXPECT_EQ(leader.GetLine()->GetFlags() & KVO_OPEN, KVO_OPEN);
        // The group's outline holds line and box.
        RECT b;
        leader.GetOutline()->GetBoundRect(&b);
        LONG lo = box.left, hi = box.right;
        for (const POINT& p : c.line) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        EXPECT_EQ(b.left, lo);
        EXPECT_EQ(b.right, hi);
    }
}

TEST(kvoLineText, AVertexDragCarriesTheBoxAndMaySwitchItsSide)
{
    auto leader = Leader({{0, 0}, {300, 0}});
    kvoHandle* end = leader->GetVertexHandle(1);
    leader->BeginTrack(9, end);
    struct Step {
        POINT to;
        bool left;
    };
    POINT prev = CentreOf(end);
    // The start stays at x = 0. An end at 200 is right of it, -100 makes the end leftmost and
    // flips the box, and 50 flips it back, so the switch is tried both ways.
    for (const Step s : {Step{{200, 100}, false}, Step{{-100, 100}, true}, Step{{50, -40}, false}}) {
        SCOPED_TRACE(Show(s.to));
        leader->Track(&prev, &s.to, 0, end, nullptr);
        // BeginTrack ran once for all steps, so each Track has to start where the previous one
        // ended.
        prev = s.to;
        leader->EndTrack(0, nullptr);
        EXPECT_EQ(Show(LastPoint(*leader)), Show(s.to));
        const RECT box = TextBox(*leader);
        EXPECT_EQ(s.left ? box.right : box.left, s.to.x);
        EXPECT_EQ((box.top + box.bottom) / 2, s.to.y);
        EXPECT_EQ(Show(CentreOf(leader->GetVertexHandle(1))), Show(s.to));
    }
}

TEST(kvoLineText, TopAndBottomHandlesMoveTheEndByHalfTheDragSideHandlesLeaveIt)
{
    struct Case {
        int handle;
        SIZE drag;
        int endDy;
    };
    // The box starts at y 150 to 250. Pulling its top up by 20 gives 130 to 250 with the middle at
    // 190, so the end moves from 200 by -10. The half is cut toward zero: -21 gives -10, not -11.
    // In the last case the side handle ignores the 15 units of vertical movement.
    for (const Case c : {Case{7, {0, -20}, -10}, Case{7, {0, 20}, 10}, Case{3, {0, 20}, 10}, Case{3, {0, -21}, -10},
                         Case{5, {30, 0}, 0}, Case{5, {40, 15}, 0}}) {
        SCOPED_TRACE(c.handle);
        auto leader = Leader({{0, 0}, {300, 200}});
        const POINT before = LastPoint(*leader);
        kvoHandle* h = leader->GetFrameHandle(c.handle);
        const POINT from = CentreOf(h);
        const POINT to{from.x + c.drag.cx, from.y + c.drag.cy};
        leader->BeginTrack(7, h);
        leader->Track(&from, &to, 0, h, nullptr);
        leader->EndTrack(7, h);
        const POINT after = LastPoint(*leader);
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y - before.y, c.endDy);
        // The box stays centred on the end and beside it.
        const RECT box = TextBox(*leader);
        EXPECT_EQ(box.left, after.x);
        // An odd height, as after the drag by -21, has no whole-number middle, so one unit of
        // difference is allowed.
        EXPECT_LE(std::abs((box.top + box.bottom) / 2 - after.y), 1);
    }
}

TEST(kvoLineText, TheVertexToolDisablesTheFrameHandlesOnly)
{
    FakeView view{1, 1};
    kvoViewport vp;
    vp.m_pOwnerView = &view;
    auto leader = Leader({{0, 0}, {300, 200}}, &vp);
    leader->SetFlags(leader->GetFlags() | KVO_SELECTED);
    // The vertex tool comes first so that the later modes must also clear the disabled flag it
    // set.
    for (const int tool : {KVO_TOOL_VERTEX, 0, KVO_TOOL_ROTATE}) {
        SCOPED_TRACE(tool);
        leader->SetToolMode(tool);
        for (int j = 0; j < leader->GetFrameHandleCount(); ++j)
            EXPECT_EQ(leader->GetFrameHandle(j)->GetFlags() & KVO_HANDLE_DISABLED,
                      tool == KVO_TOOL_VERTEX ? KVO_HANDLE_DISABLED : 0u);
        for (int i = 0; i < leader->GetVertexHandleCount(); ++i)
            EXPECT_EQ(leader->GetVertexHandle(i)->GetFlags() & KVO_HANDLE_DISABLED, 0u);
        const POINT top = CentreOf(leader->GetFrameHandle(7));
        kvoGraphicObject* hit = leader->HitTest(&top);
        // The hit test passes over a disabled handle but may still find something beneath it, so
        // the check only rules out the handle itself.
        if (tool == KVO_TOOL_VERTEX)
            EXPECT_NE(hit, leader->GetFrameHandle(7));
        else
            EXPECT_EQ(hit, leader->GetFrameHandle(7));
        const POINT start{0, 0};
        EXPECT_EQ(leader->HitTest(&start), leader->GetVertexHandle(0));
    }
}

TEST(kvoLineText, PointsAddedToTheLineAddGroupHandlesAtTheNextRecalc)
{
    auto leader = Leader({{0, 0}, {300, 200}});
    ASSERT_EQ(leader->GetVertexHandleCount(), 2);
    const POINT more[2] = {{400, 100}, {600, 300}};
    for (const POINT& p : more)
        leader->GetLine()->AddVertex(&p, 2);
    // AddVertex goes straight to the child line; the group matches its own vertex handles to the
    // line's points only here.
    leader->Recalc();
    ASSERT_EQ(leader->GetVertexHandleCount(), 4);
    for (int i = 0; i < 4; ++i) {
        POINT p;
        leader->GetLine()->GetPoint(&p, i);
        EXPECT_EQ(Show(CentreOf(leader->GetVertexHandle(i))), Show(p));
        EXPECT_EQ(leader->GetVertexHandle(i)->GetParent(), leader.get());
        // The line's own handles never show.
        EXPECT_EQ(leader->GetLine()->GetVertexHandle(i)->GetFlags() & KVO_VISIBLE, 0u);
    }
    // The last added point (600, 300) is now the end, and with the start at x = 0 it is not
    // leftmost.
    EXPECT_EQ(TextBox(*leader).left, 600);
}

TEST(kvoLineText, TheBoxShowsTheGroupsFillOverTheLineAndNeverTheTextsOwn)
{
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    struct Case {
        bool groupFill;
        bool textFill;
        COLORREF inBoxOnLine;
        COLORREF inBoxOffLine;
    };
    // The box spans 150 to 950 in x and 50 to 150 in y. Pixel (400, 100) lies in it on the first
    // segment: black while the group has no fill, blue once that fill is painted over the line.
    // Red appears in no row, as the text's own fill must stay unseen.
    for (const Case c : {Case{false, false, 0, 0xFFFFFF}, Case{false, true, 0, 0xFFFFFF},
                         Case{true, false, blue, blue}, Case{true, true, blue, blue}}) {
        SCOPED_TRACE(std::to_string(c.groupFill) + std::to_string(c.textFill));
        // The line runs back under the box before it ends at its left side.
        auto leader = Leader({{600, 100}, {100, 100}, {150, 100}});
        // With no letters in the box, the sampled pixels depend on line and fill alone.
        leader->GetText()->SetText("");
        if (c.groupFill)
            leader->SetFillDraw(new kvoBrushDraw(blue));
        if (c.textFill)
            leader->GetText()->SetFillDraw(new kvoBrushDraw(red));
        QImage image = WhiteImage(1000, 200);
        CDC dc;
        ASSERT_TRUE(dc.CreateForImage(&image));
        leader->OnDraw(&dc);
        dc.Flush();
        EXPECT_EQ(PixelAt(image, 400, 100), c.inBoxOnLine);
        EXPECT_EQ(PixelAt(image, 500, 80), c.inBoxOffLine);
        // Left of the box the line shows in any case.
        EXPECT_EQ(PixelAt(image, 120, 100), 0u);
    }
}

TEST(kvoLineText, CloneKeepsBothPartsAsItsOwnChildren)
{
    auto leader = Leader({{0, 0}, {300, 200}, {500, 100}});
    leader->SetFillDraw(new kvoBrushDraw(RGB(1, 2, 3)));
    std::unique_ptr<kvoGraphicObject> copy(leader->Clone());
    auto* c = static_cast<kvoLineText*>(copy.get());
    ASSERT_EQ(c->GetKind(), kvoLineText::KIND);
    ASSERT_TRUE(c->GetLine() && c->GetText());
    EXPECT_NE(c->GetLine(), leader->GetLine());
    EXPECT_EQ(c->GetChild(0), c->GetLine());
    EXPECT_EQ(c->GetChild(1), c->GetText());
    EXPECT_EQ(c->GetLine()->GetParent(), c);
    EXPECT_EQ(c->GetVertexHandleCount(), 3);
    EXPECT_EQ(RecordOf(*c), RecordOf(*leader));
}
