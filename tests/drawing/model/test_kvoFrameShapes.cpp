#include "ModelTestDoubles.h"

#include "drawing/model/kvoArc.h"
#include "drawing/model/kvoChord.h"
#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoPie.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr DWORD kNew = 0x311; // visible, live, fill drawn, handles built
const RECT kFrame{0, 0, 200, 100};

std::string Show(const POINT& p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

::testing::AssertionResult Near(const POINT& got, const POINT& want, int tolerance = 1)
{
    if (std::abs(got.x - want.x) <= tolerance && std::abs(got.y - want.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Show(got) << ", want " << Show(want);
}

const POINT& First(kvoGraphicObjectEx& o)
{
    return o.GetShape().GetAt(0);
}

const POINT& Last(kvoGraphicObjectEx& o)
{
    return o.GetShape().GetAt(o.GetShape().GetCount() - 1);
}

// --- generated outlines -------------------------------------------------------------

TEST(kvoFrameShapeOutline, SegmentCountOfTheAngleSpan)
{
    struct Case {
        int start, end, n;
    };
    const Case cases[] = {
        {0, 180, 60},  // more than 62 degrees
        {90, 90, 60},  // a full turn
        {300, 60, 60}, // passes 12 o'clock: the span is negative
        {10, 40, 30},  {10, 11, 60}, {0, 3, 3}, {0, 62, 60}, {0, 63, 60}, {0, 5, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvoGraphicObjectEx::GetSegmentCount(c.start, c.end), c.n) << c.start << ".." << c.end;
}

TEST(kvoFrameShapeOutline, ChordPieAndArcFollowTheClockAngles)
{
    struct Case {
        int start, end;
        POINT first, last;
        int n;
    };
    const Case cases[] = {
        // The right half: from 12 o'clock clockwise through 3 to 6 o'clock.
        {0, 180, {100, 0}, {100, 100}, 60},
        // Equal angles are a full turn.
        {90, 90, {200, 50}, {200, 50}, 60},
        // Through 12 o'clock, from 10 to 2 o'clock.
        {300, 60, {13, 25}, {186, 25}, 60},
        {10, 40, {117, 0}, {164, 11}, 30},
        {10, 11, {117, 0}, {119, 0}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        kvoChord chord(&kFrame, nullptr, kNew, c.start, c.end);
        kvoPie pie(&kFrame, nullptr, kNew, c.start, c.end);
        kvoArc arc(&kFrame, nullptr, kNew | KVO_OPEN, c.start, c.end);
        EXPECT_EQ(chord.GetKind(), 0x12003u);
        EXPECT_EQ(pie.GetKind(), 0x14003u);
        EXPECT_EQ(arc.GetKind(), 0x18003u);
        const int n = chord.GetShape().GetCount();
        EXPECT_LE(n, c.n);
        EXPECT_GE(n, c.n - 1);
        EXPECT_TRUE(Near(First(chord), c.first, 2));
        EXPECT_TRUE(Near(Last(chord), c.last, 2));
        // The arc runs along the same curve; the pie adds the centre.
        EXPECT_TRUE(arc.GetShape() == chord.GetShape());
        ASSERT_EQ(pie.GetShape().GetCount(), n + 1);
        EXPECT_EQ(Show(Last(pie)), "(100,50)");
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(Show(pie.GetShape().GetAt(i)), Show(chord.GetShape().GetAt(i)));
    }

    // The right half stays right of the centre line.
    kvoChord half(&kFrame, nullptr, kNew, 0, 180);
    for (int i = 0; i < half.GetShape().GetCount(); ++i)
        EXPECT_GE(half.GetShape().GetAt(i).x, 99) << i;
}

TEST(kvoFrameShapeOutline, AnglesNormalisedBySettersOnlyAndStoredAsGivenOtherwise)
{
    kvoChord chord(&kFrame, nullptr, kNew, 0, 180);
    chord.SetStartAngle(-30);
    EXPECT_EQ(chord.GetStartAngle(), 330);
    chord.SetEndAngle(360);
    EXPECT_EQ(chord.GetEndAngle(), 0);
    kvoArc arc(&kFrame, nullptr, kNew | KVO_OPEN, 0, 180);
    arc.SetEndAngle(725);
    EXPECT_EQ(arc.GetEndAngle(), 5);
    kvoPie pie(&kFrame, nullptr, kNew, 0, 180);
    pie.SetStartAngle(-720);
    EXPECT_EQ(pie.GetStartAngle(), 0);

    kvoChord given(&kFrame, nullptr, kNew, -90, 400);
    EXPECT_EQ(given.GetStartAngle(), -90);
    EXPECT_EQ(given.GetEndAngle(), 400);
    kvoChord fresh;
    EXPECT_EQ(fresh.GetStartAngle(), 0);
    EXPECT_EQ(fresh.GetEndAngle(), 180);

    // A setter regenerates the shape: a quarter from 12 to 3 o'clock.
    chord.SetStartAngle(0);
    chord.SetEndAngle(90);
    EXPECT_TRUE(Near(First(chord), {100, 0}, 2));
    EXPECT_TRUE(Near(Last(chord), {200, 50}, 2));
}

TEST(kvoFrameShapeOutline, EllipseIs120PointsAndFollowsTheCorners)
{
    kvoEllipse e(&kFrame, nullptr, kNew);
    EXPECT_EQ(e.GetKind(), 0x11003u);
    ASSERT_EQ(e.GetShape().GetCount(), 120);
    RECT b;
    e.GetShape().GetBoundRect(&b);
    EXPECT_NEAR(b.left, 0, 1);
    EXPECT_NEAR(b.right, 200, 1);
    EXPECT_NEAR(b.top, 0, 1);
    EXPECT_NEAR(b.bottom, 100, 1);

    // Regenerated from the corners on a move, and turned with the object.
    const SIZE d{50, 20};
    e.MoveBy(&d);
    e.GetShape().GetBoundRect(&b);
    EXPECT_NEAR(b.left, 50, 1);
    EXPECT_NEAR(b.top, 20, 1);
    e.Rotate(90);
    e.GetShape().GetBoundRect(&b);
    EXPECT_NEAR(b.right - b.left, 100, 2);
    EXPECT_NEAR(b.bottom - b.top, 200, 2);
    POINT c;
    e.GetCenter(&c);
    EXPECT_EQ(Show(c), "(150,70)");
}

TEST(kvoFrameShapeOutline, RoundedRectangleCornerSizes)
{
    struct Case {
        RECT rc;
        int corner; // -1: automatic; else SetCornerRadius
        int expected;
    };
    const Case cases[] = {
        {{0, 0, 100, 50}, -1, 25},    // half the shorter side
        {{0, 0, 30, 15}, -1, 15},     // short side up to 20: fully round ends
        {{0, 0, 41, 21}, -1, 10},     // 21 / 2, integer division
        {{0, 0, 100, 20}, -1, 20},
        {{0, 0, 100, 50}, 1000, 50},  // clamped to the shorter side
        {{0, 0, 100, 50}, 12, 12},
        {{100, 50, 0, 0}, -1, 25},    // a frame given reversed
    };
    for (const Case& c : cases) {
        kvoRoundRect r(&c.rc, nullptr, kNew);
        if (c.corner >= 0)
            r.SetCornerRadius(c.corner);
        EXPECT_EQ(r.GetCornerWidth(), c.expected) << c.rc.right << "x" << c.rc.bottom << " " << c.corner;
        EXPECT_EQ(r.GetCornerHeight(), c.expected);
        EXPECT_EQ(r.GetKind(), 0x10803u);
        ASSERT_EQ(r.GetShape().GetCount(), 120);
        RECT b;
        r.GetShape().GetBoundRect(&b);
        EXPECT_GE(b.left, 0);
        EXPECT_LE(b.right, 100);
    }

    // An automatic size is fixed by the first recalculation: a larger frame
    // keeps it, a smaller one clamps it.
    const RECT small{0, 0, 100, 50}, large{0, 0, 400, 300}, tiny{0, 0, 30, 12};
    kvoRoundRect r(&small, nullptr, kNew);
    r.SetRect(&large, nullptr, kNew);
    EXPECT_EQ(r.GetCornerWidth(), 25);
    r.SetRect(&tiny, nullptr, kNew);
    EXPECT_EQ(r.GetCornerWidth(), 12);
    EXPECT_EQ(r.GetCornerHeight(), 12);
}

TEST(kvoFrameShapeOutline, FlipMirrorsTheCurveAndKeepsItClockwise)
{
    struct Case {
        int mode, start, end;
        int newStart, newEnd;
        double rotation;
        POINT first, last;
    };
    const Case cases[] = {
        // From 12 to 3 o'clock becomes 9 to 12 o'clock on the screen.
        {1, 0, 90, 90, 180, 180.0, {0, 50}, {100, 0}},
        // ... or 3 to 6 o'clock.
        {2, 0, 90, 90, 180, 360.0, {200, 50}, {100, 100}},
        {1, 30, 100, 80, 150, 180.0, {1, 58}, {50, 6}},
        // Any other mode changes nothing.
        {3, 30, 100, 30, 100, 0.0, {150, 6}, {198, 58}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " " + std::to_string(c.start) + ".." + std::to_string(c.end));
        kvoArc arc(&kFrame, nullptr, kNew | KVO_OPEN, c.start, c.end);
        kvoChord chord(&kFrame, nullptr, kNew, c.start, c.end);
        EXPECT_TRUE(arc.Flip(c.mode));
        EXPECT_TRUE(chord.Flip(c.mode));
        kvoGraphicObjectEx* const both[2] = {&arc, &chord};
        for (kvoGraphicObjectEx* o : both) {
            EXPECT_EQ(o->GetRotationAngle(), c.rotation);
            EXPECT_TRUE(Near(First(*o), c.first, 3));
            EXPECT_TRUE(Near(Last(*o), c.last, 3));
        }
        EXPECT_EQ(arc.GetStartAngle(), c.newStart);
        EXPECT_EQ(arc.GetEndAngle(), c.newEnd);
        EXPECT_EQ(chord.GetStartAngle(), c.newStart);
        EXPECT_EQ(chord.GetEndAngle(), c.newEnd);
    }
}

} // namespace

namespace {

TEST(kvoFrameShapeOutline, WithoutHandlesTheSetUpShapeStaysAndIsStillDrawn)
{
    // Generation order from 12 o'clock, not the reversed order of a recalculation.
    kvoEllipse bare(&kFrame, nullptr, 0x301);
    kvoEllipse full(&kFrame, nullptr, kNew);
    full.Recalc();
    ASSERT_EQ(bare.GetShape().GetCount(), 120);
    EXPECT_EQ(Show(bare.GetShape().GetAt(1)), Show(full.GetShape().GetAt(118)));
    const SIZE d{40, 0};
    bare.MoveBy(&d);
    EXPECT_EQ(Show(First(bare)), "(100,0)");
    POINT c;
    EXPECT_EQ(Show(*bare.GetCenter(&c)), "(140,50)");

    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    bare.OnDraw(&dc);
    EXPECT_LT(qGray(image.pixel(100, 0)), 128);
}

TEST(kvoFrameShapeOutline, HandleDragRegeneratesTheShape)
{
    kvoPie pie(&kFrame, nullptr, kNew, 0, 90);
    kvoHandle* h = pie.GetFrameHandle(4);
    POINT from{200, 100}, to{300, 300};
    pie.BeginTrack(3, h);
    pie.Track(&from, &to, 0x5, h, nullptr);
    pie.EndTrack(3, h);
    EXPECT_TRUE(Near(First(pie), {150, 0}, 2));
    EXPECT_TRUE(Near(pie.GetShape().GetAt(pie.GetShape().GetCount() - 2), {300, 150}, 2));
    EXPECT_EQ(Show(Last(pie)), "(150,150)");
    POINT c;
    EXPECT_EQ(Show(*pie.GetFrameHandle(4)->GetCenter(&c)), "(300,300)");
}

} // namespace

namespace {

// A recalculation with nothing changed leaves the shape as it is (a record
// of the page recalculates every object, and a shape rewritten is a change
// to every cache and hit index holding it); anything that shapes it builds
// it anew, as a fresh object with the same set-up has it.
TEST(kvoFrameShapeOutline, AShapeIsBuiltAgainOnlyWhenWhatShapesItChanged)
{
    QImage image(400, 300, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    struct Case {
        const char* what;
        void (*change)(kvoGraphicObjectEx&);
        bool changes;
    };
    const Case cases[] = {
        {"recalculated", [](kvoGraphicObjectEx& o) { o.Recalc(); }, false},
        {"drawn", nullptr, false},
        {"moved", [](kvoGraphicObjectEx& o) { const SIZE d{7, -3}; o.MoveBy(&d); }, true},
        {"turned", [](kvoGraphicObjectEx& o) { o.Rotate(30); }, true},
        {"corners", [](kvoGraphicObjectEx& o) {
             if (auto* r = dynamic_cast<kvoRoundRect*>(&o))
                 r->SetCornerRadius(12);
             else
                 o.Rotate(45);
         }, true},
    };
    auto make = [](bool rounded) -> std::unique_ptr<kvoGraphicObjectEx> {
        if (rounded) {
            auto r = std::make_unique<kvoRoundRect>(&kFrame, nullptr, kNew);
            r->SetCornerRadius(30);
            return r;
        }
        return std::make_unique<kvoEllipse>(&kFrame, nullptr, kNew);
    };
    for (const bool rounded : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(rounded ? "rounded rectangle " : "ellipse ") + c.what);
            auto o = make(rounded), twin = make(rounded);
            o->Recalc();
            const uint64_t before = o->GetShape().GetStamp(o.get());
            if (c.change) {
                c.change(*o);
                c.change(*twin);
            } else {
                o->OnDraw(&dc);
            }
            o->Recalc();
            EXPECT_EQ(o->GetShape().GetStamp(o.get()) != before, c.changes);
            twin->Recalc();
            EXPECT_TRUE(o->GetShape() == twin->GetShape());
        }
    }
}

} // namespace
