/*
 * Checks that a balloon keeps its outline, tail handles, text box and frame in step with its body
 * through drags, flips, moves, resizes and tool changes. Balloon() builds the object over a
 * rectangle, round rectangle or ellipse, DragHandle() and PointTail() move the tail through the
 * BeginTrack, Track, EndTrack sequence, and ExpectOutlineOf() then compares the balloon's own
 * points with the body's outline plus three tail points. Angles throughout are clock angles about
 * the body's centre, 0 straight up and growing clockwise. Each test builds its own balloons, so
 * the tests may run in any order.
 */
#include "LeaderBalloonTestSupport.h"

#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CRgn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace leaderballoon;

namespace {

constexpr DWORD kNew = 0x311;

// Returns a bare new object, so the caller has to place it at once: the tests wrap it in a
// unique_ptr or hand it to SetBody. A kind other than round rectangle or ellipse falls through to
// a plain rectangle.
kvoGraphicObject* MakeBody(DWORD kind, const RECT& r)
{
    switch (kind) {
    case kvoRoundRect::KIND: return new kvoRoundRect(&r, nullptr, kNew);
    case kvoEllipse::KIND: return new kvoEllipse(&r, nullptr, kNew);
    default: return new kvoRect(&r, nullptr, kNew);
    }
}

// A refused body is reported but does not stop the test, as EXPECT_TRUE carries on and the balloon
// is returned all the same. No handle is dragged here, so the tail is where SetBody puts it.
std::unique_ptr<kvoBalloon> Balloon(DWORD bodyKind, const RECT& r)
{
    auto b = std::make_unique<kvoBalloon>(nullptr);
    EXPECT_TRUE(b->SetBody(MakeBody(bodyKind, r), nullptr, kNew));
    return b;
}

// Whole degrees: the fraction is cut off, so two points less than a degree apart as seen from c
// can compare equal. With c at (0,0), the point (100,-100) is at 45.
int Clock(const POINT& c, const POINT& p)
{
    return int(kvoLibrary::GetLineAngle(c, p));
}

// Drags a tail handle the way the select tool does.
void DragHandle(kvoBalloon& b, kvoHandle* h, POINT to)
{
    // The start is the handle's present centre, so the handle moves by exactly to - from.
    const POINT from = CentreOf(h);
    b.BeginTrack(9, h);
    b.Track(&from, &to, 0, h, nullptr);
    b.EndTrack(0, nullptr);
}

// Aims the tail at a clock direction: the tip goes length units from the body's centre, and the
// base points go where rays 12 degrees to either side leave the body. For direction 350 those rays
// are at 2 and 338.
void PointTail(kvoBalloon& b, int direction, int length = 400)
{
    const POINT c = CentreOf(b.GetBody());
    DragHandle(b, b.GetTipHandle(), kvoLibrary::GetPolarPoint(c.x, c.y, direction, length));
    // The target is far outside the body on purpose: a base handle dropped outside lands on the
    // outline, so just the angle of the target counts.
    const POINT target = kvoLibrary::GetPolarPoint(c.x, c.y, (direction + 12) % 360, 1000);
    DragHandle(b, b.GetBaseHandle1(), target);
    // The drag may have exchanged the two: the other one goes next.
    POINT placed;
    int edge;
    // Finds where the handle just dragged must have landed, so that it can be recognised by
    // position. A failed ASSERT leaves this helper alone; the calling test goes on.
    ASSERT_TRUE(GetOutlinePointAtAngle(b.GetBody(), int(kvoLibrary::GetLineAngle(c, target)), &placed, &edge));
    auto far = [&](kvoHandle* h) { return std::hypot(CentreOf(h).x - placed.x, CentreOf(h).y - placed.y); };
    // The handle further from the landing point is the one not yet placed. Always taking handle 2
    // here could move the placed point again after an exchange and leave the other one behind.
    kvoHandle* next = far(b.GetBaseHandle1()) > far(b.GetBaseHandle2()) ? b.GetBaseHandle1() : b.GetBaseHandle2();
    // Adding 348 is the same as going back 12 degrees, and keeps the operand of % from turning
    // negative for small directions.
    DragHandle(b, next, kvoLibrary::GetPolarPoint(c.x, c.y, (direction + 348) % 360, 1000));
}

// Shortest distance from p to the closed polygon through the outline's points. With no points the
// start value 1e18 comes back, which fails any of the upper limits used here.
double DistanceToOutline(kvoGeometryData* g, const POINT& p)
{
    double best = 1e18;
    const int n = g->GetCount();
    for (int i = 0; i < n; ++i) {
        // The modulo joins the last point to the first, so the closing edge is measured too.
        const POINT a = g->GetAt(i), b = g->GetAt((i + 1) % n);
        const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
        // t is the position of p's foot along the edge, 0 at a and 1 at b. Two equal neighbouring
        // points give a zero length, and t = 0 then avoids the division and measures to a.
        double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
        // Keeps the foot on the edge. For the edge (0,0) to (10,0) and p = (15,0), t would be 1.5;
        // cut to 1 it gives the distance 5 instead of 0.
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return best;
}

// Copies an object's points in index order, so that they can still be compared after the object
// has been changed.
std::vector<POINT> OwnPoints(kvoGraphicObject& o)
{
    std::vector<POINT> v(size_t(o.GetPointCount()));
    for (int i = 0; i < o.GetPointCount(); ++i)
        o.GetPoint(&v[size_t(i)], i);
    return v;
}

bool Same(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

// The outline is the body's, point for point, with F, T and S in one run at
// the three indices; F is the base point of the larger clock angle.
void ExpectOutlineOf(kvoBalloon& b)
{
    kvoGeometryData* G = b.GetBody()->GetOutline();
    const std::vector<POINT> own = OwnPoints(b);
    // Has to be an ASSERT: the code below indexes own by positions derived from the body's count,
    // and a shorter list would be read past its end.
    ASSERT_EQ(own.size(), size_t(G->GetCount() + 3));
    const int f = b.GetBase1Index();
    EXPECT_EQ(b.GetTipIndex(), f + 1);
    EXPECT_EQ(b.GetBase2Index(), f + 2);
    EXPECT_TRUE(Same(own[size_t(b.GetTipIndex())], CentreOf(b.GetTipHandle())));
    const POINT c = CentreOf(b.GetBody());
    const POINT F = own[size_t(f)], S = own[size_t(f + 2)];
    EXPECT_GT(Clock(c, F), Clock(c, S));
    const POINT h1 = CentreOf(b.GetBaseHandle1()), h2 = CentreOf(b.GetBaseHandle2());
    // Either handle may sit on F, so both pairings are accepted; what counts is that the two base
    // handles and the two base points are the same pair.
    EXPECT_TRUE((Same(F, h1) && Same(S, h2)) || (Same(F, h2) && Same(S, h1)));
    // Counter-clockwise on the screen: a body outline that runs the other
    // way is taken backwards.
    double area = 0.0;
    // The sum below is twice the signed area. With y growing downwards a positive result means
    // clockwise on the screen: (0,0), (10,0), (10,10), (0,10) gives 200, so that body would be
    // read from its last point to its first.
    const int n = G->GetCount();
    for (int i = 0; i < n; ++i)
        area += double(G->GetAt(i).x) * G->GetAt((i + 1) % n).y - double(G->GetAt((i + 1) % n).x) * G->GetAt(i).y;
    // i walks the body's points and j the balloon's; on reaching the tail run j skips its three
    // entries. With f = 2, body points 0, 1, 2 are matched with own points 0, 1, 5. If the run
    // stands at the very end, j never reaches f and nothing is skipped.
    for (int i = 0, j = 0; i < n; ++i, ++j) {
        if (j == f)
            j += 3;
        EXPECT_TRUE(Same(own[size_t(j)], G->GetAt(area > 0 ? n - 1 - i : i))) << i;
    }
    // F lies on the edge the run replaces, so the outline goes out to the
    // tip between F and S.
    const POINT before = own[size_t(f - 1 >= 0 ? f - 1 : own.size() - 1)];
    // When the run ends the list, the next body point is the first one, as the outline is closed.
    const POINT after = own[size_t(f + 3 < int(own.size()) ? f + 3 : 0)];
    // An outline of just these two points is a single edge walked both ways, which lets
    // DistanceToOutline measure against that edge alone. The limit of 2 leaves room for rounding
    // to whole coordinates.
    kvoGeometryData edge;
    edge.Add(&before);
    edge.Add(&after);
    EXPECT_LT(DistanceToOutline(&edge, F), 2.0);
}

} // namespace

TEST(kvoBalloon, TheTipStartsBelowTheBodyRightOfItsCentre)
{
    auto b = Balloon(KVO_KIND_RECT, RECT{0, 0, 300, 150});
    // That is 100 right of the centre at x = 150 and 50 below the bottom edge at y = 150.
    EXPECT_EQ(Show(CentreOf(b->GetTipHandle())), "(250,200)");
    EXPECT_EQ(b->GetVertexHandleCount(), 3);
    EXPECT_EQ(b->GetFrameHandleCount(), 8);
    // The tail handles exist from the start but stay hidden until SetToolMode is called for the
    // vertex tool.
    for (kvoHandle* h : {b->GetTipHandle(), b->GetBaseHandle1(), b->GetBaseHandle2()})
        EXPECT_EQ(h->GetFlags() & KVO_VISIBLE, 0u);
    // Both base points start on the body's bottom edge, either side of the
    // tip's direction.
    for (kvoHandle* h : {b->GetBaseHandle1(), b->GetBaseHandle2()}) {
        EXPECT_EQ(CentreOf(h).y, 150);
        EXPECT_GT(CentreOf(h).x, 150);
        EXPECT_LT(CentreOf(h).x, 300);
    }
    ExpectOutlineOf(*b);
    EXPECT_EQ(b->GetKind(), kvoBalloon::KIND);
    EXPECT_EQ(b->GetText()->GetKind(), KVO_KIND_TEXT);
    // The text object brings no fill and a null pen, so no box of its own shows on top of the
    // balloon.
    EXPECT_EQ(b->GetText()->GetFillDraw(), nullptr);
    EXPECT_EQ(b->GetText()->GetLineDraw()->GetStyle(), UINT(PS_NULL));
}

TEST(kvoBalloon, TheTextBoxFollowsTheBodyKind)
{
    const RECT r{0, 0, 300, 150};
    for (DWORD kind : {DWORD(KVO_KIND_RECT), kvoRoundRect::KIND, kvoEllipse::KIND}) {
        SCOPED_TRACE(kind);
        auto b = Balloon(kind, r);
        RECT o;
        // The expected box is worked out from the outline's bounds and not from r, as the two need
        // not agree to the unit for each kind of body.
        b->GetBody()->GetOutline()->GetBoundRect(&o);
        RECT want = o;
        if (kind == kvoRoundRect::KIND) {
            // A round rectangle's box is drawn in by a quarter of the corner width on all four
            // sides. A width below 4 would give q = 0 and make this case the same as the plain
            // rectangle, hence the check that follows.
            const int q = static_cast<kvoRoundRect*>(b->GetBody())->GetCornerWidth() / 4;
            EXPECT_GT(q, 0);
            want = RECT{o.left + q, o.top + q, o.right - q, o.bottom - q};
        } else if (kind == kvoEllipse::KIND) {
            const LONG cx = (o.left + o.right) / 2, cy = (o.top + o.bottom) / 2;
            // An ellipse's box reaches a third of the width and height from the centre. For bounds
            // of 300 by 150 the centre is (150,75), the thirds are 100 and 50, and the box is
            // (50,25) to (250,125).
            const LONG w3 = (o.right - o.left) / 3, h3 = (o.bottom - o.top) / 3;
            want = RECT{cx - w3, cy - h3, cx + w3, cy + h3};
            if (o.left == 0 && o.right == 300 && o.top == 0 && o.bottom == 150)
                EXPECT_EQ(want.left, 50);
        }
        RECT got;
        b->GetText()->GetGeometry()->GetBoundRect(&got);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.right, want.right);
        EXPECT_EQ(got.bottom, want.bottom);
    }
}

TEST(kvoBalloon, OutlinePointAtAngleOnASquareRectangle)
{
    // A square about the origin puts its corners at exactly 45, 135, 225 and 315 degrees, so the
    // change from one edge to the next can be tested to the degree.
    auto square = std::unique_ptr<kvoGraphicObject>(MakeBody(KVO_KIND_RECT, RECT{-100, -100, 100, 100}));
    struct Case {
        int from, to;
        int edge;
        int xSign; // -1 left half, 0 the middle, 1 right half of the top edge
        const char* exact;
    };
    // The top side is two edges, 6 to the right of the middle and 7 to the left. A ray that meets
    // a point exactly is given one fixed edge: the middle at 0 degrees counts as 7, the right
    // corner as 5 and the left corner as 0.
    for (const Case c : {Case{0, 0, 7, 0, "(0,-100)"}, Case{1, 44, 6, 1, nullptr}, Case{45, 45, 5, 1, "(100,-100)"},
                         Case{315, 315, 0, -1, "(-100,-100)"}, Case{316, 359, 7, -1, nullptr}}) {
        for (int a = c.from; a <= c.to; ++a) {
            SCOPED_TRACE(a);
            POINT p;
            // Starts at a value no case expects, so an edge that was never written shows up as a
            // failure.
            int edge = -1;
            ASSERT_TRUE(GetOutlinePointAtAngle(square.get(), a, &p, &edge));
            EXPECT_EQ(edge, c.edge);
            if (c.exact) {
                EXPECT_EQ(Show(p), c.exact);
                continue;
            }
            EXPECT_EQ(p.y, -100);
            EXPECT_EQ(p.x > 0 ? 1 : p.x < 0 ? -1 : 0, c.xSign);
        }
    }
    POINT p;
    int edge;
    EXPECT_FALSE(GetOutlinePointAtAngle(nullptr, 0, &p, &edge));
}

TEST(kvoBalloon, OutlinePointAtAngleLiesOnTheRayAndTheOutlineOfEveryBody)
{
    // The body lies well away from the origin and is twice as wide as high, so a mix-up of centre
    // and origin or of the two axes would be noticed.
    const RECT r{1000, 1000, 1600, 1300};
    for (DWORD kind : {DWORD(KVO_KIND_RECT), kvoRoundRect::KIND, kvoEllipse::KIND}) {
        std::unique_ptr<kvoGraphicObject> body(MakeBody(kind, r));
        const POINT c = CentreOf(body.get());
        for (int a = 0; a < 360; a += 1) {
            SCOPED_TRACE(std::to_string(kind) + " at " + std::to_string(a));
            POINT p;
            int edge = -1;
            ASSERT_TRUE(GetOutlinePointAtAngle(body.get(), a, &p, &edge));
            ASSERT_GE(edge, 0);
            // Angles are compared in whole degrees, so near a corner the
            // point may lie a little off the edge it belongs to.
            EXPECT_LT(DistanceToOutline(body->GetOutline(), p), 8.0);
            const int got = Clock(c, p);
            // The difference is taken the short way round the circle: 359 against 1 is 358 one way
            // and 2 the other, and passes as 2.
            EXPECT_LE(std::min(std::abs(got - a), 360 - std::abs(got - a)), 2) << Show(p);
        }
    }
}

TEST(kvoBalloon, TailsInEveryDirectionMakeOneOutlineThatFillsAndHitsAlike)
{
    // The view and viewport are declared before the loops because the balloons hold on to the
    // viewport; this way they outlive every balloon.
    FakeView view{1, 1};
    kvoViewport vp;
    vp.m_pOwnerView = &view;
    const RECT r{300, 300, 700, 500};
    for (DWORD kind : {DWORD(KVO_KIND_RECT), kvoRoundRect::KIND, kvoEllipse::KIND}) {
        for (int direction : {0, 90, 135, 180, 270, 350}) {
            SCOPED_TRACE(std::to_string(kind) + " towards " + std::to_string(direction));
            auto b = Balloon(kind, r);
            b->SetOwnerViewport(&vp);
            PointTail(*b, direction);
            ExpectOutlineOf(*b);
            const POINT c = CentreOf(b->GetBody());
            // The body is 400 by 200 about (500,400), so its corners are about 224 from the
            // centre. A point at 260 is therefore outside the body in any direction yet well short
            // of the tip at 400, and can be hit or filled only through the tail.
            const POINT inTail = kvoLibrary::GetPolarPoint(c.x, c.y, direction, 260);
            const POINT outside = kvoLibrary::GetPolarPoint(c.x, c.y, (direction + 180) % 360, 360);
            // The inside counts with or without a fill.
            EXPECT_EQ(b->HitTest(&inTail), b.get());
            EXPECT_EQ(b->HitTest(&c), b.get());
            EXPECT_EQ(b->HitTest(&outside), nullptr);
            // The fill covers the tail too.
            b->SetFillDraw(new kvoBrushDraw(RGB(0, 0, 255)));
            QImage image = WhiteImage(1000, 1000);
            CDC dc;
            ASSERT_TRUE(dc.CreateForImage(&image));
            b->GetText()->SetText("");
            b->OnDraw(&dc);
            // Drawing is flushed before the image is read, so that the pixels below show the
            // finished balloon.
            dc.Flush();
            EXPECT_EQ(PixelAt(image, inTail.x, inTail.y), RGB(0, 0, 255));
            EXPECT_EQ(PixelAt(image, outside.x, outside.y), RGB(255, 255, 255));
        }
    }
}

TEST(kvoBalloon, ABaseHandleDraggedOutsideLandsOnTheOutline)
{
    auto b = Balloon(KVO_KIND_RECT, RECT{0, 0, 300, 150});
    struct Case {
        POINT to;
        const char* lands;
    };
    // Straight above the centre is clock angle 0, compared as 360.
    for (const Case c : {Case{{150, -500}, "(150,0)"}, Case{{1000, 75}, "(300,75)"}, Case{{-400, 75}, "(0,75)"}}) {
        SCOPED_TRACE(c.lands);
        // One balloon serves all three cases, so each drag starts from where the last one left the
        // base points. The handle is fetched anew each time, though it may have changed places
        // with the other.
        kvoHandle* h = b->GetBaseHandle2();
        const POINT from = CentreOf(h);
        // Spelled out instead of calling DragHandle, because the landing point is read between
        // Track and EndTrack.
        b->BeginTrack(9, h);
        b->Track(&from, &c.to, 0, h, nullptr);
        EXPECT_EQ(Show(CentreOf(h)), c.lands);
        b->EndTrack(0, nullptr);
        ExpectOutlineOf(*b);
    }
}

TEST(kvoBalloon, BaseHandlesExchangeWhenADragReversesTheirOrder)
{
    auto b = Balloon(KVO_KIND_RECT, RECT{0, 0, 300, 150});
    const POINT c = CentreOf(b->GetBody());
    kvoHandle* first = b->GetBaseHandle1();
    kvoHandle* second = b->GetBaseHandle2();
    const POINT wasFirst = CentreOf(first);
    ASSERT_GT(Clock(c, wasFirst), Clock(c, CentreOf(second)));
    // Base 2 goes round to the left side, past base 1.
    DragHandle(*b, second, POINT{-500, 100});
    EXPECT_GT(Clock(c, CentreOf(b->GetBaseHandle1())), Clock(c, CentreOf(b->GetBaseHandle2())));
    EXPECT_EQ(CentreOf(b->GetBaseHandle1()).x, 0);
    // Base 2 takes over the position that base 1 had, so no base point is lost in the exchange.
    EXPECT_EQ(Show(CentreOf(b->GetBaseHandle2())), Show(wasFirst));
    // The handles themselves stay in their places in the list.
    EXPECT_EQ(b->GetBaseHandle1(), first);
    ExpectOutlineOf(*b);
}

TEST(kvoBalloon, FlipMirrorsTheTailAboutTheBodyAndKeepsTheText)
{
    struct Case {
        int mode;
        bool mirrored;
    };
    // Mode 1 mirrors left to right. Mode 3 leaves the three tail points where they are and swaps
    // which base handle sits on which base point.
    for (const Case c : {Case{1, true}, Case{3, false}}) {
        SCOPED_TRACE(c.mode);
        auto b = Balloon(KVO_KIND_RECT, RECT{0, 0, 300, 150});
        PointTail(*b, 90);
        const POINT tip = CentreOf(b->GetTipHandle());
        const POINT b1 = CentreOf(b->GetBaseHandle1()), b2 = CentreOf(b->GetBaseHandle2());
        // The text's whole record is kept, so a change in any written property would show, not
        // just one in its position.
        const Bytes text = RecordOf(*b->GetText());
        ASSERT_GT(tip.x, 300);
        EXPECT_TRUE(b->Flip(c.mode));
        const POINT tipAfter = CentreOf(b->GetTipHandle());
        if (c.mirrored) {
            // The mirror axis is the body's centre at x = 150, so x becomes 300 - x: a tip near
            // (550,75) goes to (-250,75).
            EXPECT_EQ(Show(tipAfter), Show(POINT{300 - tip.x, tip.y}));
        } else {
            EXPECT_EQ(Show(tipAfter), Show(tip));
            EXPECT_EQ(Show(CentreOf(b->GetBaseHandle1())), Show(b2));
            EXPECT_EQ(Show(CentreOf(b->GetBaseHandle2())), Show(b1));
        }
        EXPECT_EQ(RecordOf(*b->GetText()), text);
        ExpectOutlineOf(*b);
    }
}

TEST(kvoBalloon, MoveByRebuildsEvenForNoOffset)
{
    auto b = Balloon(kvoEllipse::KIND, RECT{0, 0, 300, 150});
    const std::vector<POINT> built = OwnPoints(*b);
    const POINT stray{5000, 5000};
    // Spoils one outline point behind the balloon's back. If MoveBy returned early for a zero
    // offset, the stray point would stay and the records below would differ.
    b->SetPoint(3, &stray);
    const SIZE none{0, 0};
    b->MoveBy(&none);
    // A freshly built balloon is the reference, so the rebuild must restore the complete record
    // and not only the spoiled point.
    EXPECT_EQ(RecordOf(*b), [&] {
        auto fresh = Balloon(kvoEllipse::KIND, RECT{0, 0, 300, 150});
        return RecordOf(*fresh);
    }());
    const SIZE d{40, -20};
    b->MoveBy(&d);
    const std::vector<POINT> moved = OwnPoints(*b);
    ASSERT_EQ(moved.size(), built.size());
    // The points are compared with those taken before the spoiling, each shifted by the same
    // (40,-20).
    for (size_t i = 0; i < moved.size(); ++i)
        EXPECT_EQ(Show(moved[i]), Show(POINT{built[i].x + 40, built[i].y - 20}));
}

TEST(kvoBalloon, InsertedAndAddedVerticesLeaveTheOutlineAndTheTailHandles)
{
    auto b = Balloon(KVO_KIND_RECT, RECT{0, 0, 300, 150});
    const Bytes before = RecordOf(*b);
    kvoHandle* tail[3] = {b->GetTipHandle(), b->GetBaseHandle1(), b->GetBaseHandle2()};
    const POINT p{10, 10};
    // The positions cover one before the first vertex, two inside and one beyond the three tail
    // handles; each has to be ignored.
    for (int after : {-1, 0, 1, 5}) {
        b->InsertVertex(after, &p, 2);
        b->AddVertex(&p, 2);
    }
    EXPECT_EQ(RecordOf(*b), before);
    EXPECT_EQ(b->GetVertexHandleCount(), 3);
    // Compared by pointer: the handles must be the same objects, not new ones in the same place.
    EXPECT_EQ(b->GetTipHandle(), tail[0]);
    EXPECT_EQ(b->GetBaseHandle1(), tail[1]);
    EXPECT_EQ(b->GetBaseHandle2(), tail[2]);
    // A clone must write the same record too, so the attempted vertices cannot survive in some
    // state that only copying brings out.
    std::unique_ptr<kvoGraphicObject> copy(b->Clone());
    EXPECT_EQ(RecordOf(*copy), before);
}

TEST(kvoBalloon, AFrameHandleDragResizesTheBodyAndKeepsTheTail)
{
    auto b = Balloon(KVO_KIND_RECT, RECT{0, 0, 300, 150});
    const POINT tail[3] = {CentreOf(b->GetTipHandle()), CentreOf(b->GetBaseHandle1()), CentreOf(b->GetBaseHandle2())};
    // Frame handle 5 is the middle of the right side, here (300,75).
    kvoHandle* right = b->GetFrameHandle(5);
    const POINT from = CentreOf(right);
    const POINT to{from.x + 100, from.y};
    b->BeginTrack(3, right);
    b->Track(&from, &to, 0, right, nullptr);
    b->EndTrack(3, nullptr);
    RECT body;
    b->GetBody()->GetOutline()->GetBoundRect(&body);
    EXPECT_EQ(body.right, 400);
    EXPECT_EQ(body.left, 0);
    // The tail can stay where it is because its base points lie on the bottom edge, which becomes
    // longer but does not move. They are still on the outline of the widened body, as the final
    // check confirms.
    EXPECT_EQ(Show(CentreOf(b->GetTipHandle())), Show(tail[0]));
    EXPECT_EQ(Show(CentreOf(b->GetBaseHandle1())), Show(tail[1]));
    EXPECT_EQ(Show(CentreOf(b->GetBaseHandle2())), Show(tail[2]));
    EXPECT_EQ(Show(CentreOf(b->GetFrameHandle(5))), "(400,75)");
    RECT text;
    b->GetText()->GetGeometry()->GetBoundRect(&text);
    EXPECT_EQ(text.right, 400);
    ExpectOutlineOf(*b);
}

TEST(kvoBalloon, SetToolModeShowsTheTailForTheVertexToolAndTheFrameOtherwise)
{
    auto b = Balloon(KVO_KIND_RECT, RECT{0, 0, 300, 150});
    struct Case {
        int tool;
        bool tail;
        bool disabled;
    };
    // The cases run on one balloon, so each must also undo the one before: tool 0 hides the tail
    // shown for the vertex tool. The rotate tool shows the frame but disables all eleven handles.
    for (const Case c : {Case{KVO_TOOL_VERTEX, true, false}, Case{0, false, false}, Case{KVO_TOOL_ROTATE, false, true}}) {
        SCOPED_TRACE(c.tool);
        b->SetToolMode(c.tool);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bool(b->GetVertexHandle(i)->GetFlags() & KVO_VISIBLE), c.tail);
            EXPECT_EQ(bool(b->GetVertexHandle(i)->GetFlags() & KVO_HANDLE_DISABLED), c.disabled);
        }
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(bool(b->GetFrameHandle(i)->GetFlags() & KVO_VISIBLE), !c.tail);
            EXPECT_EQ(bool(b->GetFrameHandle(i)->GetFlags() & KVO_HANDLE_DISABLED), c.disabled);
        }
    }
}

TEST(kvoBalloon, TheFactorysBalloonOnAnEmptyRectangleLiesAtTheOrigin)
{
    std::unique_ptr<kvoGraphicObject> o(kvoObjectFactory::GetInstance()->CreateObjectOfKind(kvoBalloon::KIND));
    ASSERT_TRUE(o);
    ASSERT_EQ(o->GetKind(), kvoBalloon::KIND);
    // The cast is valid because the kind was asserted just before.
    auto* b = static_cast<kvoBalloon*>(o.get());
    ASSERT_TRUE(b->GetBody());
    EXPECT_EQ(b->GetBody()->GetKind(), DWORD(KVO_KIND_RECT));
    // With no extent there is no direction from the centre to an edge, so body, tail and text box
    // all have to collapse to the origin instead of taking arbitrary values.
    for (const POINT& p : OwnPoints(*b))
        EXPECT_EQ(Show(p), "(0,0)");
    for (const POINT& p : OwnPoints(*b->GetBody()))
        EXPECT_EQ(Show(p), "(0,0)");
    EXPECT_EQ(Show(CentreOf(b->GetTipHandle())), "(0,0)");
    RECT text;
    b->GetText()->GetGeometry()->GetBoundRect(&text);
    EXPECT_EQ(Show(POINT{text.left, text.top}) + Show(POINT{text.right, text.bottom}), "(0,0)(0,0)");
}

TEST(kvoBalloon, AnEmptyBodyLeavesNoTail)
{
    kvoBalloon b(nullptr);
    // A plain graphic object without points has no outline to attach a tail to. SetBody reports
    // this with false, and the later Recalc and MoveBy must cope with a balloon that has no tail
    // points.
    EXPECT_FALSE(b.SetBody(new kvoGraphicObject(nullptr, 0, nullptr, 0), nullptr, kNew));
    EXPECT_EQ(b.GetVertexHandleCount(), 0);
    EXPECT_EQ(b.GetFrameHandleCount(), 0);
    b.Recalc();
    const SIZE d{5, 5};
    b.MoveBy(&d);
    EXPECT_EQ(b.GetPointCount(), 0);
}

// A sheet of balloons of each body kind with tails to four sides, and leader
// texts on either side of their lines, filled and unfilled. With
// BRINKELT_SHOTS set the sheet is also saved there for a look.
TEST(kvoBalloon, ASheetOfBalloonsAndLeadersDrawsEveryTailAndBox)
{
    QImage sheet = WhiteImage(2600, 1400);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&sheet));
    const COLORREF fill = RGB(255, 240, 160);
    std::vector<POINT> tips;
    const DWORD kinds[3] = {DWORD(KVO_KIND_RECT), kvoRoundRect::KIND, kvoEllipse::KIND};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            const int x = 120 + col * 470, y = 110 + row * 330;
            auto b = Balloon(kinds[row], RECT{x, y, x + 260, y + 150});
            // Tails go to 45, 135, 225 and 315 degrees across a row. A corner of the 260 by 150
            // body is about 150 from its centre, so a tip at 190 stands clear of the body.
            PointTail(*b, col * 90 + 45, 190);
            b->SetFillDraw(new kvoBrushDraw(fill));
            b->GetText()->SetText("吹き出し"_sj.GetString());
            b->OnDraw(&dc);
            // The balloon is gone at the end of this pass, so its tip is noted now for the check
            // after all drawing is done.
            tips.push_back(CentreOf(b->GetTipHandle()));
        }
    for (int k = 0; k < 4; ++k) {
        // k / 2 picks the row, y = 1120 or 1290, and k % 2 the side. The second row is the filled
        // one.
        const int y = 1120 + (k / 2) * 170;
        const bool left = k % 2 == 1;
        kvoLineText leader;
        const POINT pts[2] = {{left ? 2500 : 100, y - 80}, {left ? 2200 : 400, y}};
        leader.SetPoints(pts, 2, nullptr, kNew);
        if (k / 2 == 1)
            leader.SetFillDraw(new kvoBrushDraw(fill));
        leader.GetText()->SetText("引出し"_sj.GetString());
        leader.OnDraw(&dc);
    }
    dc.Flush();
    // The outline reaches every tip.
    for (const POINT& t : tips) {
        bool inked = false;
        // Searches a 7 by 7 square for a black pixel, because the pen need not cover the exact tip
        // point.
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                inked = inked || PixelAt(sheet, t.x + dx, t.y + dy) == 0;
        EXPECT_TRUE(inked) << Show(t);
    }
    // Balloon insides take their fill.
    EXPECT_EQ(PixelAt(sheet, 125, 255), fill);
    if (const char* shots = std::getenv("BRINKELT_SHOTS"))
        sheet.save(QString::fromLocal8Bit(shots) + "/balloons-and-leaders.png");
}
