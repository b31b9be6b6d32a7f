/*
 * Tests the polygon object from its vertex list to its stored record. The fixture holds a view, a
 * viewport and one polygon; most tests load the same quadrilateral, act on it through a handle, a
 * flag or a tool mode, and compare points, bounds or whole images. A drag runs as BeginTrack, then
 * Track calls that each start where the last one ended, then EndTrack. Handles mirror the points
 * and the bounding box, so several tests also check that they followed a change.
 */
#include "ModelTestDoubles.h"

#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"
#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Comparing as text makes a failed check print readable coordinates.
std::string Show(const POINT& p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

std::string Show(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

std::string Points(kvoGraphicObject& o)
{
    std::string s;
    for (int i = 0; i < o.GetPointCount(); ++i) {
        POINT p;
        s += Show(*o.GetPoint(&p, i));
    }
    return s;
}

RECT Bounds(kvoGraphicObject& o)
{
    RECT b;
    o.GetGeometry()->GetBoundRect(&b);
    return b;
}

Bytes WriteToBytes(kvoGraphicObject& o)
{
    CMemFile f;
    EXPECT_TRUE(o.Write(&f, nullptr));
    return Bytes(f.GetData(), f.GetData() + f.GetLength());
}

// Appends v with the lowest byte first, whatever the host's byte order: 0x351 becomes 51 03 00 00.
void Le32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

kvoDrawLineEnd LineEnd(int id)
{
    return kvoDrawLineEnd(kvoDrawLineEnd::FindLineEndRecord(id));
}

// A 200 x 100 quadrilateral: its bounds (100, 100)-(300, 200), ratio 0.5.
// Vertex 1 is the only point on the right edge.
const POINT kQuad[4] = {{100, 100}, {300, 150}, {200, 200}, {100, 180}};

class PolygonTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so poly already holds the viewport's address when
    // the viewport gets its view. The order view, vp, poly also means that poly is destroyed
    // before the viewport it uses.
    PolygonTest() { vp.m_pOwnerView = &view; }

    void SetUpQuad(DWORD flags = 0x311 | KVO_SELECTED) { poly.SetPoints(kQuad, 4, &vp, flags); }

    // One drag from the handle's position to cur, in one step.
    void Drag(kvoHandle* h, POINT to, UINT keyFlags = 0x1, int dragMode = 3)
    {
        POINT from;
        // Starting at the handle's current centre makes the movement exactly the distance from
        // there to the target.
        h->GetCenter(&from);
        poly.BeginTrack(dragMode, h);
        poly.Track(&from, &to, keyFlags, h, nullptr);
        poly.EndTrack(dragMode, h);
    }

    FakeView view{1, 1};
    kvoViewport vp;
    kvoPolygon poly{&vp};
};

// --- set-up and vertices ---------------------------------------------------------------

TEST_F(PolygonTest, FreshPolygonAndItsLists)
{
    kvoPolygon fresh(&vp);
    EXPECT_EQ(fresh.GetKind(), 5u);
    EXPECT_EQ(fresh.GetFlags(), 0x301u);
    EXPECT_EQ(fresh.GetViewport(), &vp);
    EXPECT_EQ(fresh.GetFirstLineEnd()->nId, 0);
    EXPECT_EQ(fresh.GetLastLineEnd()->nId, 0);
    EXPECT_TRUE(fresh.IsOpen());

    const POINT a{10, 10}, b{50, 10}, c{30, 40}, front{0, 0}, back{99, 99}, middle{40, 5};
    fresh.AddVertex(&a, 1);
    fresh.AddVertex(&b, 2);
    EXPECT_TRUE(fresh.IsOpen()) << "two points are a line";
    fresh.AddVertex(&c, 2);
    EXPECT_FALSE(fresh.IsOpen());
    fresh.SetFlags(fresh.GetFlags() | KVO_OPEN);
    EXPECT_TRUE(fresh.IsOpen());

    // The new point goes in behind the given index, so -1 puts it at the front and count - 1 at
    // the end. The last call places middle behind (10,10), which has index 1 once front is in.
    fresh.InsertVertex(-1, &front, 1);
    fresh.InsertVertex(fresh.GetPointCount() - 1, &back, 4);
    fresh.InsertVertex(1, &middle, 12);
    EXPECT_EQ(Points(fresh), "(0,0)(10,10)(40,5)(50,10)(30,40)(99,99)");
    EXPECT_EQ(fresh.GetPointTypes(), (std::vector<int>{1, 1, 12, 2, 2, 4}));
    ASSERT_EQ(fresh.GetVertexHandleCount(), 6);
    for (int i = 0; i < 6; ++i) {
        POINT p, h;
        EXPECT_EQ(Show(*fresh.GetVertexHandle(i)->GetCenter(&h)), Show(*fresh.GetPoint(&p, i))) << i;
        EXPECT_EQ(fresh.GetVertexHandle(i)->GetKind() & KVO_VERTEX_HANDLE, KVO_VERTEX_HANDLE);
    }

    // The higher index goes first, so the point at index 0 is still front when its turn comes. The
    // handles shrink with the points.
    fresh.RemoveVertex(2);
    fresh.RemoveVertex(0);
    EXPECT_EQ(Points(fresh), "(10,10)(50,10)(30,40)(99,99)");
    EXPECT_EQ(fresh.GetPointTypes(), (std::vector<int>{1, 2, 2, 4}));
    ASSERT_EQ(fresh.GetVertexHandleCount(), 4);
    POINT h;
    EXPECT_EQ(Show(*fresh.GetVertexHandle(3)->GetCenter(&h)), "(99,99)");
}

TEST_F(PolygonTest, ToolModeChoosesVerticesOrFrame)
{
    SetUpQuad();
    struct Case {
        int tool;
        bool vertices;
    };
    // Vertex handles and frame handles are not shown together: 3011, 3008 and 3001 show the
    // vertices, 0 and 1 the frame.
    for (const Case& c : {Case{0, false}, Case{3011, true}, Case{1, false}, Case{3008, true}, Case{3001, true}}) {
        poly.SetToolMode(c.tool);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bool(poly.GetVertexHandle(i)->GetFlags() & KVO_VISIBLE), c.vertices) << c.tool;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(bool(poly.GetFrameHandle(i)->GetFlags() & KVO_VISIBLE), !c.vertices) << c.tool;
    }

    // A straight line always shows its end points, never its frame.
    kvoPolygon line(&vp);
    line.SetPoints(kQuad, 2, &vp, 0x311 | KVO_OPEN);
    for (int tool : {0, 3011}) {
        line.SetToolMode(tool);
        EXPECT_TRUE(line.GetVertexHandle(0)->GetFlags() & KVO_VISIBLE);
        EXPECT_FALSE(line.GetFrameHandle(0)->GetFlags() & KVO_VISIBLE);
    }

    // A paint follows the view's current tool.
    QImage image(400, 300, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    view.m_toolId = 3011;
    // This puts the frame back while the view reports 3011, so OnDraw has to notice the difference
    // and switch to the vertices.
    poly.SetToolMode(0);
    poly.OnDraw(&dc);
    EXPECT_TRUE(poly.GetVertexHandle(0)->GetFlags() & KVO_VISIBLE);
}

// --- frame drags --------------------------------------------------------------------------

TEST_F(PolygonTest, CornerDragKeepsTheRatioAndTheLargerCandidateWins)
{
    struct Case {
        int handle;
        POINT to;
        const char* bounds;
        bool mirroredX, mirroredY;
    };
    // Widths are measured from the opposite corner: w1 comes from the horizontal movement, w2 = v
    // / 0.5 from the vertical one, and the one lying farther outward wins. In the last row the
    // anchor is (300, 100) and the outward widths are -100 and -200, so -100 wins and the box is
    // 100 x 50, to the right of the anchor and above it.
    const Case cases[] = {
        // Bottom-right from (300, 200): w1 = 300, v = 130 -> w2 = 260; w1 wins.
        {4, {400, 230}, "(100,100)-(400,250)", false, false},
        // w1 = 240, v = 200 -> w2 = 400 wins.
        {4, {340, 300}, "(100,100)-(500,300)", false, false},
        // Top-left: w1 = -240, v = -160 -> w2 = -320 lies farther out and wins.
        {0, {60, 40}, "(-20,40)-(300,200)", false, false},
        {2, {0, 210}, "(0,100)-(300,250)", false, false},
        {6, {500, 90}, "(100,0)-(500,200)", false, false},
        // Past the anchor: the right-hand corners mirror ...
        {4, {0, 50}, "(100,100)-(200,150)", true, true},
        {6, {0, 250}, "(100,250)-(200,300)", true, true},
        // ... the left-hand ones do not.
        {0, {400, 250}, "(300,200)-(400,250)", false, false},
        {2, {400, 0}, "(300,50)-(400,100)", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("handle " + std::to_string(c.handle) + " to " + Show(c.to));
        // Each row starts from the original quadrilateral, as the previous drag changed it.
        poly.SetPoints(kQuad, 4, &vp, 0x311 | KVO_SELECTED);
        Drag(poly.GetFrameHandle(c.handle), c.to);
        const RECT b = Bounds(poly);
        EXPECT_EQ(Show(b), c.bounds);
        EXPECT_DOUBLE_EQ(double(b.bottom - b.top) / double(b.right - b.left), 0.5);
        // Vertex 1 was the only point on the right edge, vertex 0 the top one.
        POINT v0, v1;
        poly.GetPoint(&v0, 0);
        poly.GetPoint(&v1, 1);
        // Vertex 1 ends on the left edge only if the outline was flipped sideways, and vertex 0 on
        // the bottom edge only if it was flipped upside down. The bounds alone would not show
        // that.
        EXPECT_EQ(v1.x == b.left, c.mirroredX);
        EXPECT_EQ(v0.y == b.bottom, c.mirroredY);
        // The handles followed.
        POINT h;
        EXPECT_EQ(Show(*poly.GetVertexHandle(1)->GetCenter(&h)), Show(v1));
        EXPECT_EQ(Show(*poly.GetFrameHandle(4)->GetCenter(&h)), Show(POINT{b.right, b.bottom}));
    }
}

TEST_F(PolygonTest, ShiftAndEdgeHandlesResizeEachSideOnItsOwn)
{
    struct Case {
        int handle;
        POINT to;
        UINT keys;
        const char* bounds;
    };
    // Key flags 0x5 are 0x1 plus 0x4, the Win32 Shift bit, which frees a corner from the ratio. An
    // edge handle takes only its own axis: handle 5 dragged to (350, 500) moves the right side to
    // 350 and leaves the bottom at 200. The minimum holds per axis: handle 4 to (105, 230) drops
    // the width of 5 but keeps the height of 130.
    const Case cases[] = {
        {4, {400, 210}, 0x5, "(100,100)-(400,210)"},
        {0, {150, 90}, 0x5, "(150,90)-(300,200)"},
        {5, {350, 500}, 0x1, "(100,100)-(350,200)"},
        {7, {0, 50}, 0x1, "(100,50)-(300,200)"},
        {1, {120, 0}, 0x1, "(120,100)-(300,200)"},
        {3, {0, 260}, 0x1, "(100,100)-(300,260)"},
        // Never under 10 units: the step is ignored.
        {5, {105, 150}, 0x1, "(100,100)-(300,200)"},
        {4, {105, 230}, 0x5, "(100,100)-(300,230)"},
        {7, {200, 195}, 0x1, "(100,100)-(300,200)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("handle " + std::to_string(c.handle) + " to " + Show(c.to));
        poly.SetPoints(kQuad, 4, &vp, 0x311 | KVO_SELECTED);
        POINT from;
        poly.GetFrameHandle(c.handle)->GetCenter(&from);
        Drag(poly.GetFrameHandle(c.handle), c.to, c.keys, 3);
        EXPECT_EQ(Show(Bounds(poly)), c.bounds);
    }
}

TEST_F(PolygonTest, FitToRectAndFlatOutlines)
{
    SetUpQuad();
    const RECT target{0, 0, 100, 50};
    // The 200 x 100 bounds are halved: vertex 1 lies (200, 50) from the top-left corner and lands
    // at (100, 25).
    poly.FitToRect(&target);
    EXPECT_EQ(Points(poly), "(0,0)(100,25)(50,50)(0,40)");

    // A flat polyline has no height to scale or keep in proportion.
    kvoPolygon flat(&vp);
    const POINT line[3] = {{0, 100}, {50, 100}, {200, 100}};
    flat.SetPoints(line, 3, &vp, 0x311 | KVO_OPEN);
    // With height 0, a vertical scale or a ratio would divide by zero. All three ways of resizing
    // therefore leave the points alone, the horizontal part included.
    flat.FitToRect(&target);
    flat.ResizeBottomEdge(50);
    flat.BeginTrack(3, flat.GetFrameHandle(4));
    POINT from{200, 100}, to{300, 180};
    flat.Track(&from, &to, 0x1, flat.GetFrameHandle(4), nullptr);
    EXPECT_EQ(Points(flat), "(0,100)(50,100)(200,100)");
}

// --- drag feedback -----------------------------------------------------------------------

QImage White()
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST_F(PolygonTest, VertexDragLeavesOnlyTheLastFeedback)
{
    struct Case {
        bool open;
        int vertex;
        int segments; // 1: from the next point only, 2: both, -1: from the previous only
    };
    // An end point of an open line has one neighbour, so its feedback is one segment; the other
    // vertices have two.
    const Case cases[] = {{false, 0, 2}, {false, 3, 2}, {true, 0, 1}, {true, 3, -1}, {true, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open ? "open" : "closed") + " vertex " + std::to_string(c.vertex));
        poly.SetPoints(kQuad, 4, &vp, 0x311 | KVO_SELECTED | (c.open ? KVO_OPEN : 0));
        kvoHandle* h = poly.GetVertexHandle(c.vertex);
        POINT p0 = kQuad[c.vertex];
        const POINT p1{p0.x + 13, p0.y + 7}, p2{p0.x + 31, p0.y - 17};

        QImage image = White();
        CDC dc;
        ASSERT_TRUE(dc.CreateForImage(&image));
        poly.BeginTrack(9, h);
        // Each step wipes the lines of the step before and draws its own. The step from p1 to p1
        // must draw nothing, or it would disturb the lines that the last step has to erase.
        poly.Track(&p0, &p1, 0x1, h, &dc);
        poly.Track(&p1, &p1, 0x1, h, &dc); // no movement, no drawing
        poly.Track(&p1, &p2, 0x1, h, &dc);
        poly.EndTrack(9, h);
        POINT moved;
        EXPECT_EQ(Show(*poly.GetPoint(&moved, c.vertex)), Show(p2));

        QImage expected = White();
        CDC ref;
        ASSERT_TRUE(ref.CreateForImage(&expected));
        // Neighbours wrap around the four points: for vertex 3 they are (3 + 3) % 4 = 2 and (3 +
        // 1) % 4 = 0.
        const POINT before = kQuad[(c.vertex + 3) % 4], after = kQuad[(c.vertex + 1) % 4];
        if (c.segments >= 1)
            kvoFeedbackLine.DrawLine(&ref, &after, &p2);
        if (c.segments == 2 || c.segments == -1)
            kvoFeedbackLine.DrawLine(&ref, &before, &p2);
        EXPECT_EQ(image, expected);
        // Two blank images would also be equal, so this makes sure that something was drawn.
        EXPECT_NE(image, White());
    }
}

TEST_F(PolygonTest, FrameDragFeedbackIsErasedStepByStep)
{
    SetUpQuad();
    poly.SetToolMode(0);
    kvoHandle* h = poly.GetFrameHandle(5);
    QImage image = White();
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    const POINT p0{300, 150}, p1{320, 150}, p2{350, 150};
    poly.BeginTrack(3, h);
    poly.Track(&p0, &p1, 0x1, h, &dc);
    poly.Track(&p1, &p2, 0x1, h, &dc);
    poly.EndTrack(3, h);
    EXPECT_EQ(Show(Bounds(poly)), "(100,100)-(350,200)");
    // The feedback line is a shared object, and its colour has to be black again after the grey
    // outline.
    EXPECT_EQ(kvoFeedbackLine.GetColor(), 0u);

    // What stays is the grey outline and the black frame of the last step.
    QImage expected = White();
    CDC ref;
    ASSERT_TRUE(ref.CreateForImage(&expected));
    kvoFeedbackLine.SetColor(0xA6A6A6);
    // The polygon already has its final size here, so drawing it once gives what the last step
    // drew.
    poly.DrawLine(&ref, &kvoFeedbackLine);
    kvoFeedbackLine.SetColor(0);
    poly.DrawFrame(&ref, &kvoFeedbackLine);
    EXPECT_EQ(image, expected);
    EXPECT_NE(image, White());
}

// --- drawing and hits ---------------------------------------------------------------------

QImage Painted(kvoPolygon& p)
{
    QImage image = White();
    CDC dc;
    EXPECT_TRUE(dc.CreateForImage(&image));
    p.OnDrawContent(&dc);
    return image;
}

TEST_F(PolygonTest, LineEndsOnOpenPolylinesOnly)
{
    SetUpQuad(0x311);
    poly.GetLineDraw()->SetWidth(2);
    const QImage closedPlain = Painted(poly);
    poly.GetFirstLineEnd()->Assign(LineEnd(3));
    poly.GetLastLineEnd()->Assign(LineEnd(8));
    EXPECT_EQ(Painted(poly), closedPlain) << "a closed polygon never draws line ends";

    poly.SetFlags(poly.GetFlags() | KVO_OPEN);
    const QImage openEnds = Painted(poly);
    // Id 0 is what a fresh polygon has at both ends. The two open pictures thus differ by the line
    // ends alone, and openPlain differs from closedPlain by the edge from the last point to the
    // first.
    poly.GetFirstLineEnd()->Assign(LineEnd(0));
    poly.GetLastLineEnd()->Assign(LineEnd(0));
    const QImage openPlain = Painted(poly);
    EXPECT_NE(openEnds, openPlain);
    EXPECT_NE(openPlain, closedPlain) << "no closing edge";
}

TEST_F(PolygonTest, HitsInsideOnlyWhenFilledAndNeverOnAnOpenClosingEdge)
{
    SetUpQuad(0x311);
    const POINT inside{180, 150}, closing{100, 140}, away{350, 50};
    EXPECT_EQ(poly.HitTest(&inside), nullptr) << "no fill";
    EXPECT_EQ(poly.HitTest(&closing), &poly);
    poly.SetFillDraw(new FakeFill);
    EXPECT_EQ(poly.HitTest(&inside), &poly);
    // The fill object is still set, but without KVO_DRAW_FILL it does not count for hits.
    poly.SetFlags(poly.GetFlags() & ~KVO_DRAW_FILL);
    EXPECT_EQ(poly.HitTest(&inside), nullptr);
    EXPECT_EQ(poly.HitTest(&away), nullptr);

    // This sets the fill flag again, so the inside now misses because the line is open. The second
    // point lies on the edge from vertex 3 back to vertex 0, which an open line lacks.
    poly.SetFlags(0x311 | KVO_OPEN);
    EXPECT_EQ(poly.HitTest(&inside), nullptr);
    EXPECT_EQ(poly.HitTest(&closing), nullptr);
    // Without KVO_LIVE even (200, 125), the middle of the first edge, is not hit.
    poly.SetFlags(0x311 & ~KVO_LIVE);
    const POINT edge{200, 125};
    EXPECT_EQ(poly.HitTest(&edge), nullptr);
}

// --- record ---------------------------------------------------------------------------------

TEST_F(PolygonTest, RecordWithBothLineEndsAndHandlesRebuilt)
{
    SetUpQuad(0x311 | KVO_OPEN);
    poly.GetFirstLineEnd()->Assign(LineEnd(3));
    poly.GetLastLineEnd()->Assign(LineEnd(6));

    Bytes expected;
    Le32(expected, 5);
    // These are the flags 0x311 with KVO_OPEN, 0x40, added.
    Le32(expected, 0x351);
    Le32(expected, 4);
    for (const POINT& p : kQuad) {
        Le32(expected, uint32_t(p.x));
        Le32(expected, uint32_t(p.y));
    }
    for (uint32_t v : {0u, 1u, 1u, 0u, 0u})
        Le32(expected, v);
    Le32(expected, 0);
    for (int i = 0; i < 8; ++i)
        expected.push_back(0);
    Le32(expected, 3); // first point
    Le32(expected, 6); // last point
    const Bytes written = WriteToBytes(poly);
    EXPECT_EQ(written, expected);

    CMemFile in;
    // Read expects the stream to stand behind the kind, so the first four bytes are left out.
    in.Write(written.data() + 4, UINT(written.size() - 4));
    in.SeekToBegin();
    kvoPolygon back(&vp);
    ASSERT_TRUE(back.Read(&in, nullptr));
    EXPECT_EQ(WriteToBytes(back), written);
    EXPECT_EQ(back.GetFirstLineEnd()->nId, 3);
    EXPECT_EQ(back.GetLastLineEnd()->nId, 6);
    // Read rebuilds the handles from the points: the centre handle sits in the middle of the
    // bounds (100, 100)-(300, 200), and at first only the frame shows.
    ASSERT_EQ(back.GetVertexHandleCount(), 4);
    ASSERT_EQ(back.GetFrameHandleCount(), 8);
    ASSERT_NE(back.GetCenterHandle(), nullptr);
    EXPECT_FALSE(back.GetVertexHandle(2)->GetFlags() & KVO_VISIBLE);
    EXPECT_TRUE(back.GetFrameHandle(2)->GetFlags() & KVO_VISIBLE);
    EXPECT_FALSE(back.GetCenterHandle()->GetFlags() & KVO_VISIBLE);
    POINT c;
    EXPECT_EQ(Show(*back.GetCenterHandle()->GetCenter(&c)), "(200,150)");
    EXPECT_EQ(Show(*back.GetFrameHandle(4)->GetCenter(&c)), "(300,200)");
    EXPECT_EQ(back.GetVertexHandle(0)->GetParent(), &back);

    // A clone writes the same; a record cut in the last line end fails.
    std::unique_ptr<kvoGraphicObject> copy(poly.Clone());
    EXPECT_EQ(WriteToBytes(*copy), written);
    CMemFile cut;
    // Four bytes fall off the front and two off the end, so the last line end's id has only two of
    // its four bytes.
    cut.Write(written.data() + 4, UINT(written.size() - 6));
    cut.SeekToBegin();
    kvoPolygon damaged(&vp);
    EXPECT_FALSE(damaged.Read(&cut, nullptr));
}

} // namespace

TEST_F(PolygonTest, NearZoneEndsATolerancePastTheOutlineBox)
{
    // Shallow edges: a point in an edge's span and near its line used to hit
    // far past the end of the edge. At 1:1 the near zone is 16 units wide.
    const POINT sliver[] = {{0, 0}, {1000, 10}, {0, 20}};
    // At x = 1200 the upper edge's line is at y = 12, only 7 from the point tested there; at x =
    // -300 the lower edge's line is at 23, 6 from its point. Both are near enough to a line, so
    // only the limit on the box, 1000 + 16 on the right and 0 - 16 on the left, rejects them.
    // (500, 40) lies 25 below the lower edge and misses by distance.
    poly.SetPoints(sliver, 3, &vp, 0x311);
    struct Case {
        POINT p;
        bool hit;
    } const cases[] = {
        {{500, 5}, true},    // on the upper edge
        {{1005, 9}, true},   // just past its end, inside the near zone
        {{1200, 5}, false},  // 200 units along the upper edge's line
        {{-300, 17}, false}, // 300 units back along the lower edge's line
        {{500, 40}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(poly.HitTest(&c.p) == &poly, c.hit) << Show(c.p);
}
