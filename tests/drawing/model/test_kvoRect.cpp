/*
 * Checks a rectangle object through set-up, turning, resizing, hit testing, drawing and its saved
 * record. Two views of the same object run through the tests: the four stored corners, which a
 * turn leaves alone, and the eight-point frame outline, which is laid out from the corners and the
 * angle and on which the frame handles sit. Point lists are turned into text and compared as
 * strings. Drags go through BeginTrack, Track and EndTrack in that order, and the corners are read
 * after the last of these. Record tests write into memory, compare bytes, and read back from just
 * behind the kind word.
 */
#include "ModelTestDoubles.h"

#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"
#include "platform/io/CMemFile.h"

#include <QBuffer>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The points keep their stored order, so one string comparison covers count, order and
// coordinates, and a failure prints both lists. Without points the result is an empty string.
std::string Show(const kvoGeometryData& g)
{
    std::string s;
    for (int i = 0; i < g.GetCount(); ++i)
        s += "(" + std::to_string(g.GetAt(i).x) + "," + std::to_string(g.GetAt(i).y) + ")";
    return s;
}

// Gives the stored corners, which stay unturned whatever the angle; a test that wants the turned
// shape has to ask GetOutline or HandleCentres instead.
std::string Corners(kvoGraphicObject& o)
{
    return Show(*o.GetGeometry());
}

// Goes through the handles by index and formats their centres with Show, so the result can be
// compared directly with a frame outline in the same order.
std::string HandleCentres(kvoGraphicObject& o)
{
    kvoGeometryData centres;
    for (int i = 0; i < o.GetFrameHandleCount(); ++i) {
        POINT c;
        centres.Add(o.GetFrameHandle(i)->GetCenter(&c));
    }
    return Show(centres);
}

// A failed Write is reported without stopping, so the caller still gets the bytes written so far.
// They are copied out because the memory file ends with this function.
Bytes WriteToBytes(kvoGraphicObject& o)
{
    CMemFile f;
    EXPECT_TRUE(o.Write(&f, nullptr));
    return Bytes(f.GetData(), f.GetData() + f.GetLength());
}

// Shifting puts the lowest byte first whatever the byte order of the host: 0x311 becomes 11 03 00
// 00.
void Le32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

// The bit pattern is taken with memcpy, as reading a double through an integer pointer is
// undefined in C++. 90.0 is 0x4056800000000000 and so ends up as 00 00 00 00 00 80 56 40.
void LeDouble(Bytes& b, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        b.push_back(BYTE(bits >> (8 * i)));
}

// A fill that paints the object's region, so that tests can see whether it ran.
class PaintingFill : public FakeFill {
public:
    explicit PaintingFill(COLORREF c) : m_color(c) {}
    kvoFillDraw* Clone() override { return new PaintingFill(*this); }
    void Paint(CDC* dc, kvoGraphicObject* object) override
    {
        CRgn rgn;
        // The area comes from the object itself, so a turned object is filled in its turned shape.
        // If it has no region to give, nothing is painted.
        if (object->GetRegion(dc, &rgn)) {
            CBrush brush(m_color);
            dc->FillRgn(&rgn, &brush);
        }
    }
    COLORREF m_color;
};

// --- set-up -----------------------------------------------------------------------

TEST(kvoRectSetup, SetRectNormalisesACopy)
{
    struct Case {
        RECT rc;
        const char* corners;
    };
    // The corners run top left, bottom left, bottom right, top right. {30, 40, 10, 20} has both
    // axes swapped and {30, 20, 10, 40} only the horizontal one; the last case has no width, and
    // still yields four points, in coinciding pairs.
    const Case cases[] = {
        {{30, 40, 10, 20}, "(10,20)(10,40)(30,40)(30,20)"},
        {{10, 20, 30, 40}, "(10,20)(10,40)(30,40)(30,20)"},
        {{30, 20, 10, 40}, "(10,20)(10,40)(30,40)(30,20)"},
        {{-5, 7, -5, -7}, "(-5,-7)(-5,7)(-5,7)(-5,-7)"},
    };
    for (const Case& c : cases) {
        // SetRect gets the address of this copy, so an implementation that swapped the edges in
        // place would show up when it is compared with c.rc below.
        const RECT given = c.rc;
        kvoRect r;
        EXPECT_TRUE(r.SetRect(&given, nullptr, 0x311));
        EXPECT_EQ(Corners(r), c.corners);
        EXPECT_EQ(given.left, c.rc.left);
        EXPECT_EQ(given.top, c.rc.top);
        EXPECT_EQ(given.right, c.rc.right);
        EXPECT_EQ(given.bottom, c.rc.bottom);
        // There are eight types for four corners because they match the points of the frame
        // outline in number.
        EXPECT_EQ(r.GetPointTypes(), (std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2}));
        EXPECT_EQ(r.GetVertexHandleCount(), 0);
        EXPECT_EQ(r.GetFrameHandleCount(), 8);
        EXPECT_EQ(r.GetKind(), 3u);
        // Frame handle i sits on frame point i.
        EXPECT_EQ(HandleCentres(r), Show(r.GetFrameOutline()));
    }

    kvoRect fresh;
    // The default flags differ from the 0x311 used in most tests by the bit 0x10. With that bit
    // set the rectangle has eight frame handles, without it none.
    EXPECT_EQ(fresh.GetFlags(), 0x301u);
    EXPECT_EQ(fresh.GetKind(), 3u);
    EXPECT_EQ(fresh.GetPointCount(), 0);
    EXPECT_FALSE(fresh.IsFreeResize());

    // Without handles the frame outline still follows the corners: it is what
    // the rectangle draws and is hit on.
    const RECT rc{0, 0, 40, 20};
    kvoRect bare(&rc, nullptr, 0x301);
    EXPECT_EQ(bare.GetFrameHandleCount(), 0);
    // Corners sit at the even indices and edge middles at the odd ones: 0 top left, 1 left, 2
    // bottom left, 3 bottom, 4 bottom right, 5 right, 6 top right, 7 top. The frame handles share
    // this numbering, which the drag tests rely on.
    EXPECT_EQ(Show(bare.GetFrameOutline()), "(0,0)(0,10)(0,20)(20,20)(40,20)(40,10)(40,0)(20,0)");
    const SIZE d{5, 5};
    bare.MoveBy(&d);
    EXPECT_EQ(Show(bare.GetFrameOutline()), "(5,5)(5,15)(5,25)(25,25)(45,25)(45,15)(45,5)(25,5)");
}

TEST(kvoRectSetup, CopiesKeepTheFrameAndOnlySimpleRectsTheFreeResize)
{
    const RECT rc{0, 0, 40, 20};
    kvoRect r(&rc, nullptr, 0x311);
    // Turned before cloning, so that a copy which took over the corners but lost the angle would
    // have a different frame: point 0 is at (30,-10) here, not at (0,0).
    r.Rotate(90);
    r.SetFreeResize(TRUE);
    std::unique_ptr<kvoGraphicObject> copy(r.Clone());
    auto* rcopy = static_cast<kvoRect*>(copy.get());
    EXPECT_EQ(rcopy->GetKind(), 3u);
    EXPECT_FALSE(rcopy->IsFreeResize()) << "subclasses copy it themselves";
    EXPECT_EQ(Show(rcopy->GetFrameOutline()), Show(r.GetFrameOutline()));
    EXPECT_EQ(HandleCentres(*rcopy), HandleCentres(r));

    kvoSimpleRect s(&rc, nullptr, 0x311);
    s.SetFreeResize(TRUE);
    std::unique_ptr<kvoGraphicObject> scopy(s.Clone());
    EXPECT_TRUE(static_cast<kvoRect*>(scopy.get())->IsFreeResize());
    EXPECT_EQ(scopy->GetKind(), 0x23u);
    // Compared with 5 rather than tested for non-zero, since both bits, 1 and 4, have to be set.
    EXPECT_EQ(scopy->IsTextContainer() & 5, 5);
}

// --- turning ------------------------------------------------------------------------

TEST(kvoRectTurning, QuarterTurnsAreExact)
{
    // A quarter turn takes an offset (dx, dy) from the centre to (-dy, dx). Point (0,0) has the
    // offset (-20,-10), which becomes (10,-20) and lands on (30,-10), the first point of the 90
    // degree case. As y grows downwards, this is clockwise on the screen. Point order stays tied
    // to the unturned frame, so handle 0 remains the handle of the same corner.
    struct Case {
        int degrees;
        const char* frame;
    };
    // The frame (0, 0)-(40, 20) about its centre (20, 10).
    const Case cases[] = {
        {0, "(0,0)(0,10)(0,20)(20,20)(40,20)(40,10)(40,0)(20,0)"},
        {90, "(30,-10)(20,-10)(10,-10)(10,10)(10,30)(20,30)(30,30)(30,10)"},
        {180, "(40,20)(40,10)(40,0)(20,0)(0,0)(0,10)(0,20)(20,20)"},
        {270, "(10,30)(20,30)(30,30)(30,10)(30,-10)(20,-10)(10,-10)(10,10)"},
        {360, "(0,0)(0,10)(0,20)(20,20)(40,20)(40,10)(40,0)(20,0)"},
        {450, "(30,-10)(20,-10)(10,-10)(10,10)(10,30)(20,30)(30,30)(30,10)"},
        {-90, "(10,30)(20,30)(30,30)(30,10)(30,-10)(20,-10)(10,-10)(10,10)"},
    };
    for (const Case& c : cases) {
        const RECT rc{0, 0, 40, 20};
        kvoRect r(&rc, nullptr, 0x311);
        r.Rotate(c.degrees);
        EXPECT_EQ(Show(*r.GetOutline()), c.frame) << c.degrees;
        EXPECT_EQ(Corners(r), "(0,0)(0,20)(40,20)(40,0)") << "the corners never turn";
        EXPECT_EQ(HandleCentres(r), c.frame) << c.degrees;
        // The angle is kept as it was given: 450 lays the frame out like 90 but is still reported
        // as 450, and -90 is not turned into 270.
        EXPECT_EQ(r.GetRotationAngle(), double(c.degrees));
    }
}

TEST(kvoRectTurning, OtherAnglesTruncateAndStayOnTheCentre)
{
    const RECT rc{0, 0, 40, 20};
    kvoRect r(&rc, nullptr, 0x311);
    r.Rotate(45);
    kvoGeometryData frame(const_cast<RECT*>(&rc)), expected;
    // Turned by 45 degrees, (0,0) comes to about (12.93,-11.21), and cutting off the fractions
    // gives (12,-11). MoveCenterTo then shifts the points by one unit on both axes, which gives
    // the (13,-10) at the head of the literal below. The comparison with this computed frame ties
    // the rectangle to the geometry class, the literal ties both to fixed numbers.
    frame.GetRotated(20, 10, 45, &expected);
    const POINT centre{20, 10};
    expected.MoveCenterTo(&centre);
    EXPECT_EQ(Show(*r.GetOutline()), Show(expected));
    EXPECT_EQ(Show(*r.GetOutline()), "(13,-10)(6,-3)(0,3)(13,18)(28,32)(35,25)(42,18)(28,3)");
    // Rotate takes an absolute angle and the frame is laid out afresh from the unturned corners,
    // so the fractions lost at 45 degrees do not pile up and the exact frame returns.
    r.Rotate(0);
    EXPECT_EQ(Show(*r.GetOutline()), "(0,0)(0,10)(0,20)(20,20)(40,20)(40,10)(40,0)(20,0)");
}

TEST(kvoRectTurning, FlipTurnsInsteadOfMirroring)
{
    struct Case {
        int angle, mode;
        double result;
    };
    // Mode 1 gives 180 minus the angle, mode 2 gives 360 minus the angle: 30 becomes 150 or 330.
    // Results are not brought into the range 0 to 360, so 0 in mode 2 ends at 360 and 270 in mode
    // 1 at -90.
    const Case cases[] = {{30, 1, 150}, {30, 2, 330}, {0, 1, 180}, {0, 2, 360}, {270, 1, -90}};
    for (const Case& c : cases) {
        const RECT rc{0, 0, 40, 20};
        kvoRect r(&rc, nullptr, 0x311);
        r.Rotate(c.angle);
        EXPECT_TRUE(r.Flip(c.mode));
        EXPECT_EQ(r.GetRotationAngle(), c.result) << c.angle << " mode " << c.mode;
        EXPECT_EQ(Corners(r), "(0,0)(0,20)(40,20)(40,0)");
    }
    // A flip of a frame at 270 degrees lays it out as a turn by 270, not by
    // 90: before the fix its handles sat where the other quarter turn puts them.
    const RECT rc{0, 0, 40, 20};
    // Flipped from 270 the angle is -90, which is the same direction, so the handles of both
    // rectangles must coincide.
    kvoRect flipped(&rc, nullptr, 0x311), turned(&rc, nullptr, 0x311);
    flipped.Rotate(270);
    flipped.Flip(1);
    turned.Rotate(270);
    EXPECT_EQ(HandleCentres(flipped), HandleCentres(turned));
}

// --- resizing -----------------------------------------------------------------------

// One drag of frame handle `handle` of the 200 x 100 rectangle at the origin
// (ratio 0.5), by the given steps from the handle's centre.
std::string Drag(int handle, std::vector<SIZE> steps, BOOL freeResize, UINT keyFlags)
{
    const RECT rc{0, 0, 200, 100};
    kvoRect r(&rc, nullptr, 0x311);
    r.SetFreeResize(freeResize);
    // The drag starts at the handle's centre, so a step equals the distance the edge itself is
    // pulled, with no offset from where the handle was grabbed.
    kvoHandle* h = r.GetFrameHandle(handle);
    POINT prev;
    h->GetCenter(&prev);
    r.BeginTrack(3, h);
    for (const SIZE& s : steps) {
        const POINT cur{prev.x + s.cx, prev.y + s.cy};
        // Bit 0x1 stands for the held mouse button, without which a drag moves nothing; keyFlags
        // adds Shift where a case asks for it. Each call covers only the way from the last
        // position to the new one, hence prev moves along.
        r.Track(&prev, &cur, 0x1 | keyFlags, h, nullptr);
        prev = cur;
    }
    // The corners are read only after EndTrack. A drag may pull one edge past the opposite one,
    // and the crossed-edges case expects them in normal order again by then.
    r.EndTrack(3, h);
    return Corners(r);
}

TEST(kvoRectResize, CornerHandlesKeepOrFreeTheProportions)
{
    constexpr UINT shift = 0x4;
    // freeResize reverses what Shift means. A corner drag keeps the proportions when both are off
    // or both are on, and is free when just one of them is on.
    struct Case {
        const char* what;
        int handle;
        std::vector<SIZE> steps;
        BOOL freeResize;
        UINT keys;
        const char* corners;
    };
    // With the ratio of 0.5 a height change counts double when expressed as width, and the axis
    // asking for more growth wins. Bottom right by (40,40): 40 / 0.5 = 80 exceeds 40, so the frame
    // becomes 280 x 140. By (40,10): 10 / 0.5 = 20 is less than 40, so the width leads and the
    // height grows by 40 * 0.5 = 20, giving 240 x 120. In the crossed case the left edge goes from
    // 0 to 250, past the right edge at 200, which leaves 200 to 250.
    const Case cases[] = {
        // ex = trunc(-40 / 0.5) = -80, not greater than -40: ey = -40.
        {"top-left kept", 0, {{-40, -40}}, FALSE, 0, "(-80,-40)(-80,100)(200,100)(200,-40)"},
        {"top-left, Shift frees", 0, {{-40, -40}}, FALSE, shift, "(-40,-40)(-40,100)(200,100)(200,-40)"},
        {"text: free without Shift", 0, {{-40, -40}}, TRUE, 0, "(-40,-40)(-40,100)(200,100)(200,-40)"},
        {"text: Shift keeps", 0, {{-40, -40}}, TRUE, shift, "(-80,-40)(-80,100)(200,100)(200,-40)"},
        {"top-left, the x axis asks less", 0, {{-40, -10}}, FALSE, 0, "(-40,-20)(-40,100)(200,100)(200,-20)"},
        {"bottom-right follows y", 4, {{40, 40}}, FALSE, 0, "(0,0)(0,140)(280,140)(280,0)"},
        {"bottom-right follows x", 4, {{40, 10}}, FALSE, 0, "(0,0)(0,120)(240,120)(240,0)"},
        {"bottom-left", 2, {{-40, 10}}, FALSE, 0, "(-40,0)(-40,120)(200,120)(200,0)"},
        {"bottom-left, y asks more", 2, {{-10, 40}}, FALSE, 0, "(-80,0)(-80,140)(200,140)(200,0)"},
        {"top-right", 6, {{40, -10}}, FALSE, 0, "(0,-20)(0,100)(240,100)(240,-20)"},
        {"top-right, y asks more", 6, {{10, -40}}, FALSE, 0, "(0,-40)(0,100)(280,100)(280,-40)"},
        {"proportions from the start, not step by step", 4, {{20, 0}, {20, 0}}, FALSE, 0,
         "(0,0)(0,120)(240,120)(240,0)"},
        {"middle handles are always free", 5, {{30, 50}}, FALSE, 0, "(0,0)(0,100)(230,100)(230,0)"},
        {"top middle", 7, {{30, -25}}, FALSE, 0, "(0,-25)(0,100)(200,100)(200,-25)"},
        {"free steps add up", 0, {{-10, -5}, {-10, -5}}, FALSE, shift, "(-20,-10)(-20,100)(200,100)(200,-10)"},
        {"a step back onto the start changes nothing", 5, {{30, 0}, {-30, 0}}, FALSE, 0,
         "(0,0)(0,100)(230,100)(230,0)"},
        {"crossed edges are normal again at the end", 1, {{250, 0}}, FALSE, 0,
         "(200,0)(200,100)(250,100)(250,0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Drag(c.handle, c.steps, c.freeResize, c.keys), c.corners) << c.what;
}

TEST(kvoRectResize, FlatFrameResizesFreely)
{
    // A frame without height has no ratio to keep: the drag must not run the
    // edges off to the ends of the coordinate range.
    const RECT rc{0, 50, 200, 50};
    kvoRect r(&rc, nullptr, 0x311);
    kvoHandle* h = r.GetFrameHandle(0);
    POINT prev;
    h->GetCenter(&prev);
    r.BeginTrack(3, h);
    // Neither Shift nor free resizing is on, yet both edges simply follow the mouse: left 0 - 40 =
    // -40, top 50 - 30 = 20.
    const POINT cur{prev.x - 40, prev.y - 30};
    r.Track(&prev, &cur, 0x1, h, nullptr);
    r.EndTrack(3, h);
    EXPECT_EQ(Corners(r), "(-40,20)(-40,50)(200,50)(200,20)");
}

TEST(kvoRectResize, TurnedFrameLandsWhereTheFeedbackShowedIt)
{
    // Turned by 90, the right middle handle of (0, 0)-(200, 100) sits at the
    // bottom, (100, 150). Dragged 40 down, the frame grows downwards on the
    // screen and its top edge stays where it was.
    const RECT rc{0, 0, 200, 100};
    kvoRect r(&rc, nullptr, 0x311);
    r.Rotate(90);
    kvoHandle* h = r.GetFrameHandle(5);
    POINT prev;
    h->GetCenter(&prev);
    ASSERT_EQ(prev.x, 100);
    ASSERT_EQ(prev.y, 150);
    r.BeginTrack(5, h);
    const POINT cur{100, 190};
    r.Track(&prev, &cur, 0x1, h, nullptr);
    r.EndTrack(5, h);
    RECT b;
    // Pulling the right edge alone would give corners (0,0)-(240,100) with the centre (120,50),
    // and turning about that centre would move the frame to x 70..170, y -70..170. To keep the top
    // at -50 the corners have to be shifted as well, so that the centre comes to (100,70). One
    // unit of tolerance allows for whole-number coordinates.
    r.GetOutline()->GetBoundRect(&b);
    EXPECT_NEAR(b.left, 50, 1);
    EXPECT_NEAR(b.right, 150, 1);
    EXPECT_NEAR(b.top, -50, 1);
    EXPECT_NEAR(b.bottom, 190, 1);
}

TEST(kvoRectResize, CentreHandleFollowsTheMouse)
{
    const RECT rc{0, 0, 200, 100};
    kvoRect r(&rc, nullptr, 0x311);
    auto* centre = new kvoHandle;
    const POINT at{100, 50};
    ASSERT_TRUE(centre->Create(&at, nullptr, &r, KVO_CENTER_HANDLE));
    r.SetCenterHandle(centre);
    r.BeginTrack(8, centre);
    const POINT to{130, 20};
    // The mouse goes by (30,-30), which takes the handle from (100,50) to (130,20). The corners
    // must not follow, as this handle moves the centre mark and not the frame.
    r.Track(&at, &to, 0x1, centre, nullptr);
    EXPECT_EQ(centre->GetPosition().x, 130);
    EXPECT_EQ(centre->GetPosition().y, 20);
    EXPECT_EQ(Corners(r), "(0,0)(0,100)(200,100)(200,0)");
    // Without the button held nothing moves.
    const POINT away{0, 0};
    r.Track(&to, &away, 0, centre, nullptr);
    EXPECT_EQ(centre->GetPosition().x, 130);
    // A handle of another object changes nothing.
    kvoRect other(&rc, nullptr, 0x311);
    const POINT far{-50, -50};
    // The handle passed in belongs to the other rectangle, although it sits at the same place as
    // one of r's own; r has to go by the handle's identity and leave its corners alone.
    r.Track(&at, &far, 0x1, other.GetFrameHandle(0), nullptr);
    EXPECT_EQ(Corners(r), "(0,0)(0,100)(200,100)(200,0)");
}

// --- hits and regions ------------------------------------------------------------------

class RectHit : public testing::Test {
protected:
    void SetUp() override { vp.m_pOwnerView = &view; }
    // 16 pixels times 5 / 2 makes the 40 units. Declared before the viewport that points to it,
    // the view also outlives it.
    FakeView view{2, 5}; // 16 pixels are 40 units: 20 on each side of an edge
    kvoViewport vp;
};

TEST_F(RectHit, TurnedFrameLineStyleAndFill)
{
    // Probes 5 units from an edge are well within the reach of 20, and the others lie more than 20
    // away from the edges, so an inside hit can only come from the fill. Turned about (200,100),
    // the left edge moves to x = 100: (105,0) now hits it, while (5,100) is 95 units off.
    // (350,100) is still inside the stored corners but 50 units to the right of the turned frame.
    struct Case {
        const char* what;
        int angle;
        bool fill;
        UINT style;
        int width;
        POINT at;
        bool hit;
    };
    // (0, 0)-(400, 200); turned by 90 it covers x 100..300, y -100..300.
    const Case cases[] = {
        {"unturned left edge", 0, false, PS_SOLID, 1, {5, 100}, true},
        {"unturned inside without fill", 0, false, PS_SOLID, 1, {200, 100}, false},
        {"unturned inside with fill", 0, true, PS_SOLID, 1, {200, 100}, true},
        {"line style none is never hit on the outline", 0, false, PS_NULL, 1, {5, 100}, false},
        {"line width 0 is never hit on the outline", 0, false, PS_SOLID, 0, {5, 100}, false},
        {"a filled rectangle without line is still hit inside", 0, true, PS_NULL, 1, {200, 100}, true},
        {"turned: its left edge", 90, false, PS_SOLID, 1, {105, 0}, true},
        {"turned: the unturned left edge is no edge", 90, false, PS_SOLID, 1, {5, 100}, false},
        {"turned: inside the turned frame", 90, true, PS_SOLID, 1, {150, -50}, true},
        {"turned: inside the corners but not the frame", 90, true, PS_SOLID, 1, {350, 100}, false},
    };
    for (const Case& c : cases) {
        const RECT rc{0, 0, 400, 200};
        // The flags 0x301 build no handles, so the result depends on outline and fill alone.
        kvoRect r(&rc, &vp, 0x301);
        r.Rotate(c.angle);
        if (c.fill)
            r.SetFillDraw(new FakeFill);
        r.GetLineDraw()->SetStyle(c.style);
        r.GetLineDraw()->SetWidth(c.width);
        EXPECT_EQ(r.HitTest(&c.at), c.hit ? &r : nullptr) << c.what;
    }
}

TEST_F(RectHit, OpenFrameHasNoClosingEdge)
{
    const RECT rc{0, 0, 400, 200};
    // 0x341 is 0x301 plus the bit 0x40, which leaves the outline open. Both probes are 5 units
    // from an edge, so distance is not what separates them: the left edge is part of the open
    // line, the top is not.
    kvoRect r(&rc, &vp, 0x341);
    const POINT top{200, 5}, left{5, 100};
    EXPECT_FALSE(r.HitTestOutline(top.x, top.y));
    EXPECT_TRUE(r.HitTestOutline(left.x, left.y));
}

TEST(kvoRectRegion, RectangleOnScreenPolygonWhenPrintingOrTurned)
{
    const RECT rc{10, 20, 110, 70};
    QImage image(200, 200, QImage::Format_RGB32);
    CDC screen;
    ASSERT_TRUE(screen.CreateForImage(&image));
    // Buffer, writer and device context are declared in this order so that they are destroyed in
    // reverse, each before the one it works on.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    CDC printer;
    ASSERT_TRUE(printer.CreateForPdf(&pdf));
    ASSERT_TRUE(printer.IsPrinting());

    kvoRect r(&rc, nullptr, 0x311);
    CRgn plain, expected;
    ASSERT_TRUE(r.GetRegion(&screen, &plain));
    expected.CreateRectRgn(10, 20, 110, 70);
    EXPECT_TRUE(plain.EqualRgn(&expected));

    CRgn printed, polygon;
    ASSERT_TRUE(r.GetRegion(&printer, &printed));
    r.GetOutline()->CreateRegion(&polygon);
    EXPECT_TRUE(printed.EqualRgn(&polygon));

    r.Rotate(90);
    CRgn turned;
    ASSERT_TRUE(r.GetRegion(&screen, &turned));
    // About the centre (60,45) the 100 x 50 frame turns into x 35..85, y -5..95. (60,0) is above
    // the stored top of 20 yet inside; (15,45) is inside the stored corners but left of 35.
    EXPECT_TRUE(turned.PtInRegion(60, 0)) << "above the corners, inside the turned frame";
    EXPECT_FALSE(turned.PtInRegion(15, 45));
}

// --- handles ---------------------------------------------------------------------------

TEST(kvoRectHandles, HitAreaIsEightPixelsAtEveryZoom)
{
    RecordingWindow window(800, 600);
    kvoViewport vp(&window);
    vp.m_pageCx = 2100, vp.m_pageCy = 2970;
    for (double zoom : {25.0, 100.0, 400.0}) {
        // The zoom has to be in place before the rectangle is created, as its handles are sized
        // for the zoom of that moment.
        vp.m_zoom = zoom;
        const RECT rc{300, 300, 700, 500};
        kvoRect r(&rc, &vp, 0x311 | KVO_SELECTED);
        CDC dc;
        ASSERT_TRUE(dc.CreateForWindow(&window));
        vp.PrepareDC(&dc);
        kvoHandle* h = r.GetFrameHandle(0);
        POINT p = h->GetPosition();
        // The probes are chosen in pixels and converted back to units one by one, because the hit
        // area is fixed in pixels while HitTestHandle expects logical coordinates.
        dc.LPtoDP(&p);
        // Pixels p - 4 .. p + 3 belong to the handle. At zoom 400 a unit is
        // about 1.5 pixels, so the probes keep clear of the last pixel inside
        // and the first outside, which may round onto the same unit.
        auto hitAt = [&](int dx, int dy) {
            POINT q{p.x + dx, p.y + dy};
            dc.DPtoLP(&q);
            return r.HitTestHandle(q.x, q.y) == h;
        };
        for (int d : {-4, 0, 2}) {
            EXPECT_TRUE(hitAt(d, 0)) << "zoom " << zoom << " dx " << d;
            EXPECT_TRUE(hitAt(0, d)) << "zoom " << zoom << " dy " << d;
        }
        for (int d : {-6, 5}) {
            EXPECT_FALSE(hitAt(d, 0)) << "zoom " << zoom << " dx " << d;
            EXPECT_FALSE(hitAt(0, d)) << "zoom " << zoom << " dy " << d;
        }
        // The logical size is 8 pixels at this zoom.
        RECT b;
        h->GetGeometry()->GetBoundRect(&b);
        // Converting a size rather than a point leaves the origin out, so this is purely the
        // length of 8 pixels in units.
        SIZE eight{8, 8};
        dc.DPtoLP(&eight);
        EXPECT_NEAR(b.right - b.left, eight.cx, 1) << "zoom " << zoom;
        EXPECT_NEAR(b.bottom - b.top, eight.cy, 1) << "zoom " << zoom;
    }

    // Drawn at another zoom, the handles take that zoom's square.
    vp.m_zoom = 25.0;
    const RECT rc{300, 300, 700, 500};
    kvoRect r(&rc, &vp, 0x311 | KVO_SELECTED);
    RECT before;
    r.GetFrameHandle(0)->GetGeometry()->GetBoundRect(&before);
    vp.m_zoom = 400.0;
    CDC dc;
    ASSERT_TRUE(dc.CreateForWindow(&window));
    vp.PrepareDC(&dc);
    r.DrawHandle(&dc);
    RECT after;
    r.GetFrameHandle(0)->GetGeometry()->GetBoundRect(&after);
    // From zoom 25 to 400 the square shrinks by a factor of 16, to roughly 5 units. Rounding to
    // whole units weighs heavily at that size, so only a factor of 10 is demanded.
    EXPECT_GT(before.right - before.left, 10 * (after.right - after.left));
}

TEST(kvoRectHandles, VertexToolsDisableTheFrameHandles)
{
    QImage image(100, 100, QImage::Format_RGB32);
    FakeView view(1, 1);
    FakeControlKit kit(&view);
    const QRgb green = qRgb(0, 255, 0), grey = qRgb(0xA6, 0xA6, 0xA6), cyan = qRgb(0, 255, 255);
    // Colour and hit are checked apart because they do not go together in each case: under the
    // rotate tool the simple rectangle draws its handles grey but still answers on them.
    struct Case {
        const char* what;
        bool simple;
        int toolMode;   // told through SetToolMode
        int activeTool; // the view's current tool when drawing
        QRgb colour;
        bool hit;
    };
    const Case cases[] = {
        {"select tool", false, 1, 1, green, true},
        {"vertex tool", false, KVO_TOOL_VERTEX, KVO_TOOL_VERTEX, grey, false},
        {"insert-vertex tool", false, KVO_TOOL_INSERT_VERTEX, KVO_TOOL_INSERT_VERTEX, grey, false},
        {"rotate tool", false, KVO_TOOL_ROTATE, KVO_TOOL_ROTATE, cyan, true},
        {"simple: vertex tool", true, KVO_TOOL_VERTEX, KVO_TOOL_VERTEX, grey, false},
        {"simple: insert-vertex tool keeps them", true, KVO_TOOL_INSERT_VERTEX, KVO_TOOL_INSERT_VERTEX, green, true},
        {"simple: grey under the rotate tool, yet hit", true, KVO_TOOL_ROTATE, KVO_TOOL_ROTATE, grey, true},
    };
    for (const Case& c : cases) {
        const RECT rc{20, 20, 80, 70};
        std::unique_ptr<kvoRect> r(c.simple ? new kvoSimpleRect(&rc, nullptr, 0x311 | KVO_SELECTED)
                                            : new kvoRect(&rc, nullptr, 0x311 | KVO_SELECTED));
        // The vertex tool comes first in each case, so a case that expects a hit also proves that
        // the following SetToolMode undoes the disabling.
        r->SetToolMode(KVO_TOOL_VERTEX);
        r->SetToolMode(c.toolMode); // switching back enables them again
        view.m_toolId = c.activeTool;
        image.fill(Qt::white);
        CDC dc;
        ASSERT_TRUE(dc.CreateForImage(&image));
        r->DrawHandle(&dc);
        dc.Flush();
        // Frame handle 1, left middle, at (20, 45).
        EXPECT_EQ(image.pixel(20, 45) & 0xFFFFFF, c.colour & 0xFFFFFF) << c.what;
        EXPECT_EQ(r->HitTestHandle(20, 45) == r->GetFrameHandle(1), c.hit) << c.what;
    }
}

// --- drawing ----------------------------------------------------------------------------

TEST(kvoRectDrawing, FillLineAndHandles)
{
    QImage image(120, 120, QImage::Format_RGB32);
    FakeView view(1, 1);
    FakeControlKit kit(&view);
    const QRgb red = qRgb(255, 0, 0), black = qRgb(0, 0, 0), white = qRgb(255, 255, 255),
               green = qRgb(0, 255, 0);
    // Against 0x301, the flags 0x101 lack the fill bit 0x200 and 0x300 lacks the visibility bit
    // 0x1. The case without fill is also not selected, which is why its handle pixel stays white
    // although the edge is drawn.
    struct Case {
        const char* what;
        bool simple;
        DWORD flags;
        bool content; // OnDrawContent instead of OnDraw
        QRgb inside, edge, handle;
    };
    const Case cases[] = {
        {"filled, selected", false, 0x301 | KVO_SELECTED, false, red, black, green},
        {"content leaves the handles out", false, 0x301 | KVO_SELECTED, true, red, black, white},
        {"fill flag off", false, 0x101, false, white, black, white},
        {"hidden", false, 0x300 | KVO_SELECTED, false, white, white, white},
        {"simple rectangle draws no fill", true, 0x301 | KVO_SELECTED, false, white, black, green},
    };
    for (const Case& c : cases) {
        const RECT rc{20, 20, 100, 80};
        std::unique_ptr<kvoRect> r(c.simple ? new kvoSimpleRect(&rc, nullptr, 0x311)
                                            : new kvoRect(&rc, nullptr, 0x311));
        r->SetFillDraw(new PaintingFill(RGB(255, 0, 0)));
        // The handles are built in each case, so a white handle pixel means that they were not
        // drawn, not that there were none.
        r->SetFlags(c.flags | KVO_BUILD_HANDLES);
        image.fill(Qt::white);
        CDC dc;
        ASSERT_TRUE(dc.CreateForImage(&image));
        if (c.content)
            r->OnDrawContent(&dc);
        else
            r->OnDraw(&dc);
        dc.Flush();
        // (60,50) is the middle of the frame. (40,20) lies on the top edge halfway between the
        // handles at (20,20) and (60,20), so it shows the line and not a handle.
        EXPECT_EQ(image.pixel(60, 50), c.inside) << c.what;
        EXPECT_EQ(image.pixel(40, 20), c.edge) << c.what;
        // Frame handle 3, bottom middle, at (60, 80); probed off the edge line.
        EXPECT_EQ(image.pixel(62, 82), c.handle) << c.what;
    }
}

// --- record -------------------------------------------------------------------------------

TEST(kvoRectRecord, BaseRecordWithFourCornersAndHandlesRebuiltOnRead)
{
    const RECT rc{10, 20, 50, 40};
    kvoRect r(&rc, nullptr, 0x311);
    r.GetLineDraw()->SetAttributes(3, 0x0000FF, PS_SOLID, FALSE, 0, nullptr);
    r.Rotate(90);

    // The record is kind, flags, point count, the corners as x and y, the line and fill words, and
    // the angle as a double. The corners are written unturned with the 90 degrees kept apart, and
    // the eight frame points are not written at all. The 0xFF is the value handed to SetAttributes
    // above.
    Bytes expected;
    Le32(expected, 3);
    Le32(expected, 0x311);
    Le32(expected, 4);
    for (int v : {10, 20, 10, 40, 50, 40, 50, 20})
        Le32(expected, uint32_t(v));
    for (uint32_t v : {0u, 3u, 3u, 0xFFu, 0u})
        Le32(expected, v);
    Le32(expected, 0);
    LeDouble(expected, 90.0);
    const Bytes written = WriteToBytes(r);
    EXPECT_EQ(written, expected);

    // The reader takes the record after the kind word.
    CMemFile in;
    in.Write(written.data() + 4, UINT(written.size() - 4));
    in.SeekToBegin();
    kvoRect back;
    ASSERT_TRUE(back.Read(&in, nullptr));
    EXPECT_EQ(Corners(back), "(10,20)(10,40)(50,40)(50,20)");
    // The frame is not in the record, so equality here means that Read laid it out again from
    // corners and angle.
    EXPECT_EQ(Show(*back.GetOutline()), Show(*r.GetOutline()));
    EXPECT_EQ(back.GetPointTypes(), (std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(back.GetVertexHandleCount(), 0);
    ASSERT_EQ(back.GetFrameHandleCount(), 8);
    EXPECT_EQ(back.GetFrameHandle(0)->GetParent(), &back);
    EXPECT_EQ(back.GetFrameHandle(0)->GetKind(), 0x10u | KVO_FRAME_HANDLE);
    // Writing the object that was read must give the same bytes, which also covers the fields not
    // compared one by one above.
    EXPECT_EQ(WriteToBytes(back), written);
}

TEST(kvoRectRecord, ReadCentresTheCentreHandleAndRefusesDamage)
{
    const RECT rc{10, 20, 50, 40};
    kvoRect r(&rc, nullptr, 0x311);
    const Bytes written = WriteToBytes(r);

    kvoRect back;
    auto* centre = new kvoHandle;
    const POINT somewhere{999, 999};
    // Placed far away on purpose, so that the expected (30,30), the middle of (10,20)-(50,40), can
    // only come from Read moving the handle.
    centre->Create(&somewhere, nullptr, &back, KVO_CENTER_HANDLE);
    back.SetCenterHandle(centre);
    CMemFile in;
    in.Write(written.data() + 4, UINT(written.size() - 4));
    in.SeekToBegin();
    ASSERT_TRUE(back.Read(&in, nullptr));
    EXPECT_EQ(centre->GetPosition().x, 30);
    EXPECT_EQ(centre->GetPosition().y, 30);

    // Cut short inside the angle, and a record without points.
    CMemFile cut;
    // Starting 4 bytes in and taking 8 fewer than the total drops the last 4 bytes, half of the
    // double that holds the angle.
    cut.Write(written.data() + 4, UINT(written.size() - 8));
    cut.SeekToBegin();
    kvoRect damaged;
    EXPECT_FALSE(damaged.Read(&cut, nullptr));

    // Apart from the point count of 0 this record is complete, angle included, so Read has to
    // refuse it for the missing points and not because the data ran out. It begins with the flags,
    // as the reader expects no kind word.
    Bytes empty;
    Le32(empty, 0x311);
    Le32(empty, 0);
    for (uint32_t v : {0u, 1u, 1u, 0u, 0u})
        Le32(empty, v);
    Le32(empty, 0);
    LeDouble(empty, 0.0);
    CMemFile none;
    none.Write(empty.data(), UINT(empty.size()));
    none.SeekToBegin();
    kvoRect nothing;
    EXPECT_FALSE(nothing.Read(&none, nullptr));
}

TEST(kvoRectRecord, SimpleRectangleWritesItsKind)
{
    const RECT rc{0, 0, 30, 30};
    kvoSimpleRect s(&rc, nullptr, 0x311);
    EXPECT_EQ(s.GetFillDraw(), nullptr);
    const Bytes b = WriteToBytes(s);
    ASSERT_GE(b.size(), 4u);
    // The kind is stored lowest byte first, so its first byte is already the whole value 0x23. The
    // size check before it keeps the index valid.
    EXPECT_EQ(b[0], 0x23);
    EXPECT_FALSE(s.CanEditMode(8));
    EXPECT_FALSE(s.CanEditMode(9));
    EXPECT_TRUE(s.CanEditMode(10));
    kvoRect r(&rc, nullptr, 0x311);
    EXPECT_TRUE(r.CanEditMode(8));
    EXPECT_FALSE(r.CanEditMode(9));
    EXPECT_FALSE(r.CanEditMode(10));

    // The frame rectangle as given, handles on the new frame.
    RECT fr;
    s.GetFrameRect(&fr);
    EXPECT_EQ(fr.right, 30);
    kvoViewport vp;
    kvoSimpleRect placed(&rc, &vp, 0x311);
    const RECT to{100, 100, 160, 140};
    // Left and bottom are compared afterwards, one from each corner of the new rectangle, and the
    // handles must have moved along with the frame.
    placed.SetFrameRect(&to);
    placed.GetFrameRect(&fr);
    EXPECT_EQ(fr.left, 100);
    EXPECT_EQ(fr.bottom, 140);
    EXPECT_EQ(HandleCentres(placed), Show(placed.GetFrameOutline()));
    s.SetFrameRect(&to);
    s.GetFrameRect(&fr);
    EXPECT_EQ(fr.left, 0) << "without a viewport the frame stays";
}

} // namespace
