/*
 * Checks the base drawing object: the bytes of its record, hit testing, moving and turning, set-up
 * and cloning, repainting and the colours of its handles. Write emits the kind word first, while
 * Read expects its caller to have consumed it, so the read tests skip four bytes before calling
 * Read. Hit testing combines the object's flags with the scale of the view that owns the viewport,
 * and tries the handles before the object itself. The flag words recur throughout: 0x301 gives a
 * visible object that draws its fill, and adding 0x10 makes set-up build handles.
 */
#include "ModelTestDoubles.h"

#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"
#include "platform/io/CArchive.h"
#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Exposes the rotation angle so that a record can carry one without turning points.
class TestObject : public kvoGraphicObject {
public:
    using kvoGraphicObject::kvoGraphicObject;
    void SetAngle(double a) { m_dRotation = a; }
};

// GetPoint fills p and returns a pointer to it, so the value is copied into the vector before p
// goes out of scope.
std::vector<POINT> Points(kvoGraphicObject& o)
{
    std::vector<POINT> out;
    for (int i = 0; i < o.GetPointCount(); ++i) {
        POINT p;
        out.push_back(*o.GetPoint(&p, i));
    }
    return out;
}

// The sizes are compared first because the loop indexes b with the length of a.
bool Same(const std::vector<POINT>& a, const std::vector<POINT>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

// Gives a point list as text such as "(50,10)(50,30)", so that one string comparison checks all
// points and a failure prints them.
std::string Show(const std::vector<POINT>& pts)
{
    std::string s;
    for (const POINT& p : pts)
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

Bytes WriteToBytes(kvoGraphicObject& o)
{
    CMemFile f;
    EXPECT_TRUE(o.Write(&f, nullptr));
    return Bytes(f.GetData(), f.GetData() + f.GetLength());
}

void Le32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

// --- record ------------------------------------------------------------------

TEST(kvoGraphicObjectRecord, HeadIsLaidOutByteForByte)
{
    FakeFillFactory factory;
    const POINT pts[2] = {{1, 2}, {-3, 4}};
    // The angle is set directly on the member further down. Rotate would turn the points as well,
    // and they would no longer match the bytes expected here.
    TestObject o(pts, 2, nullptr, 0x301);
    o.GetLineDraw()->SetAttributes(5, 0x0000FF, 1, FALSE, 0, nullptr);
    o.SetAngle(90.0);

    Bytes head;
    Le32(head, 1);     // kind word of the base
    Le32(head, 0x301); // flags
    Le32(head, 2);
    Le32(head, 1), Le32(head, 2), Le32(head, uint32_t(-3)), Le32(head, 4);
    // Five words: style 1, width 5, then 5 again, colour 0x0000FF and 0.
    const Bytes line = {1, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0};
    head.insert(head.end(), line.begin(), line.end());
    const Bytes angle = {0, 0, 0, 0, 0, 0x80, 0x56, 0x40}; // 90.0

    struct Case {
        const char* what;
        // The raw pointer is handed to o in the loop, which replaces the previous fill. After that
        // it is only tested for null.
        kvoFillDraw* fill;
        Bytes fillRecord;
    };
    Bytes fakeRecord;
    Le32(fakeRecord, FakeFill::kKind), Le32(fakeRecord, 7), Le32(fakeRecord, 0xC0C0C0);
    const Case cases[] = {
        {"without fill a single 0", nullptr, Bytes{0, 0, 0, 0}},
        {"with fill its own record", new FakeFill(7, 0xC0C0C0), fakeRecord},
    };
    for (const Case& c : cases) {
        o.SetFillDraw(c.fill);
        Bytes expected = head;
        // The fill record sits between the line and the angle, and its length depends on the fill:
        // 4 bytes without one, 12 with a FakeFill.
        expected.insert(expected.end(), c.fillRecord.begin(), c.fillRecord.end());
        expected.insert(expected.end(), angle.begin(), angle.end());
        const Bytes written = WriteToBytes(o);
        EXPECT_EQ(written, expected) << c.what;

        // Read back into an object that had other points, types and a fill.
        const POINT other[3] = {{9, 9}, {8, 8}, {7, 7}};
        // Types are not part of the record. Starting from 1, 4, 4 shows that reading drops the old
        // ones and rebuilds 1 for the first point and 2 for the rest.
        const int types[3] = {1, 4, 4};
        TestObject back(other, 3, nullptr, 0);
        back.Create(other, types, 3, nullptr, 0);
        back.SetFillDraw(new FakeFill(1, 1));
        // The cast is needed because CMemFile takes a non-const buffer. Here the file is only read
        // from.
        CMemFile in(const_cast<BYTE*>(written.data()), UINT(written.size()));
        // The kind word is taken off first, as whoever creates the object would do to choose its
        // class.
        BYTE kind[4];
        ASSERT_EQ(in.Read(kind, 4), 4u);
        ASSERT_TRUE(back.Read(&in, nullptr)) << c.what;
        // Nothing may be left over, or a following record would be read from the wrong place.
        EXPECT_EQ(in.GetPosition(), written.size());
        EXPECT_EQ(back.GetFlags(), 0x301u);
        EXPECT_EQ(back.GetPointTypes(), (std::vector<int>{1, 2})) << "types are rebuilt";
        EXPECT_EQ(back.GetRotationAngle(), 90.0);
        EXPECT_EQ(back.GetLineDraw()->GetWidth(), 5);
        EXPECT_EQ(back.GetFillDraw() != nullptr, c.fill != nullptr) << c.what;
        EXPECT_EQ(WriteToBytes(back), written) << c.what << ": write, read, write again";
    }
}

TEST(kvoGraphicObjectRecord, DamagedRecordsFail)
{
    FakeFillFactory factory;
    const POINT pts[3] = {{0, 0}, {10, 0}, {10, 10}};
    kvoGraphicObject o(pts, 3, nullptr, 0x301);
    o.SetFillDraw(new FakeFill(1, 2));
    const Bytes good = WriteToBytes(o);

    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes unknownFill = good;
    // The fill kind sits after kind, flags, count, 3 points and the line record.
    const size_t fillAt = 4 + 4 + 4 + 24 + 20;
    // Words are stored low byte first, so byte 2 of the fill kind holds its bits 16 to 23.
    unknownFill[fillAt + 2] = 0x01; // 0x10000: no painter answers to it
    Bytes hugeCount = good;
    // Bytes 8 to 11 hold the point count, which becomes 0x0FFFFFFF. At 8 bytes a point that would
    // be almost 2 GiB, so the read has to fail for lack of data.
    hugeCount[8] = 0xFF, hugeCount[9] = 0xFF, hugeCount[10] = 0xFF, hugeCount[11] = 0x0F;
    // The record is 76 bytes long: the points start at 12, the line at 36, the fill at 56 and the
    // angle at 68. Cutting at 20 leaves one whole point, cutting at 40 one word of the line, and
    // cutting at 62 the fill kind plus two bytes of its body.
    const Case cases[] = {
        {"cut inside the points", Bytes(good.begin(), good.begin() + 20)},
        {"cut inside the line record", Bytes(good.begin(), good.begin() + 40)},
        {"cut inside the fill body", Bytes(good.begin(), good.begin() + long(fillAt) + 6)},
        {"cut before the angle", Bytes(good.begin(), good.end() - 3)},
        {"unknown fill kind", unknownFill},
        {"point count beyond the file", hugeCount},
    };
    for (const Case& c : cases) {
        CMemFile in(const_cast<BYTE*>(c.bytes.data()), UINT(c.bytes.size()));
        // Steps over the kind word.
        in.Seek(4, 0);
        kvoGraphicObject back(pts, 3, nullptr, 0);
        EXPECT_FALSE(back.Read(&in, nullptr)) << c.what;
    }
    kvoGraphicObject back(pts, 3, nullptr, 0);
    EXPECT_FALSE(back.Read(nullptr, nullptr));
    EXPECT_FALSE(back.Write(nullptr, nullptr));
}

TEST(kvoGraphicObjectRecord, ArchiveCarriesTheSameRecord)
{
    const POINT pts[2] = {{5, 6}, {7, 8}};
    kvoGraphicObject o(pts, 2, nullptr, 0x311);
    const Bytes direct = WriteToBytes(o);
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        ar.Flush();
        // Serialize on a storing archive must give the same bytes as a direct Write. The flush
        // after it makes sure that nothing is still in the archive's buffer when the file is
        // examined.
        o.Serialize(ar, nullptr);
        ar.Flush();
    }
    EXPECT_EQ(Bytes(f.GetData(), f.GetData() + f.GetLength()), direct);

    f.Seek(4, 0);
    CArchive ar(&f, CArchive::load);
    // Starts with one point and must end with two: the points read replace the old ones, unlike
    // kvoGeometryData::Read on its own, which appends.
    kvoGraphicObject back(pts, 1, nullptr, 0);
    back.Serialize(ar, nullptr);
    EXPECT_EQ(back.GetFlags(), 0x311u);
    EXPECT_EQ(back.GetPointCount(), 2);
}

// --- hit testing -------------------------------------------------------------

class HitTest : public testing::Test {
protected:
    void SetUp() override
    {
        vp.m_pOwnerView = &view;
        // A filled closed square, a point list of 2, and an open outline.
        square = std::make_unique<kvoGraphicObject>(kSquare, 4, &vp, 0x301);
        square->SetFillDraw(new FakeFill);
    }

    // The order goes down the left side first, so the first two points form the left edge and the
    // closing edge is the top one, y = 0. The open and closed outline cases rely on that.
    static constexpr POINT kSquare[4] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
    FakeView view{2, 5}; // 0.4 pixel per unit: 16 pixels are 40 units
    // The square keeps a pointer to vp, and vp one to view. Members are destroyed in reverse
    // order, so each goes before what it points to.
    kvoViewport vp;
    std::unique_ptr<kvoGraphicObject> square;
};

TEST_F(HitTest, InsideOutlineAndFlagsAsOneTable)
{
    struct Case {
        const char* what;
        DWORD flags;
        int npoints;     // 4: the square; 2: only its first two points
        bool fill;
        int lineWidth;
        int num, den;    // view scale
        POINT at;
        bool hit;
    };
    // Each row changes one thing from a hit. Without 0x200 the fill is not drawn, without 1 the
    // object is hidden, without 0x100 it is dead, and 0x40 makes the outline open. The outline
    // zone is 16 pixels or the line width, whichever is larger, and half of it lies on each side:
    // at 4/5 pixel per unit that is 20 units, so 9 away hits and 10 away does not. A width of 100
    // reaches 49 units but not 50.
    const Case cases[] = {
        {"inside a filled square", 0x301, 4, true, 1, 2, 5, {500, 500}, true},
        {"inside without fill flag", 0x101, 4, true, 1, 2, 5, {500, 500}, false},
        {"inside without a fill", 0x301, 4, false, 1, 2, 5, {500, 500}, false},
        {"inside an open outline", 0x341, 4, true, 1, 2, 5, {500, 500}, false},
        {"hidden", 0x300, 4, true, 1, 2, 5, {500, 500}, false},
        {"dead", 0x201, 4, true, 1, 2, 5, {500, 500}, false},
        // 16 pixels at 0.4 px/unit are 40 units: 20 on each side.
        {"outline zone at zoom 100, inside it", 0x101, 4, false, 1, 2, 5, {500, 19}, true},
        {"outline zone at zoom 100, outside it", 0x101, 4, false, 1, 2, 5, {500, -20}, false},
        {"width 0 gets the same zone", 0x101, 4, false, 0, 2, 5, {500, -19}, true},
        {"outline zone at zoom 200, inside it", 0x101, 4, false, 1, 4, 5, {500, -9}, true},
        {"outline zone at zoom 200, outside it", 0x101, 4, false, 1, 4, 5, {500, 10}, false},
        {"a line wider than 16 pixels uses its width", 0x101, 4, false, 100, 2, 5, {500, 49}, true},
        {"... and not more", 0x101, 4, false, 100, 2, 5, {500, 50}, false},
        {"closing edge of a closed outline", 0x101, 4, false, 1, 2, 5, {500, 10}, true},
        {"no closing edge on an open outline", 0x141, 4, false, 1, 2, 5, {500, 10}, false},
        {"other edges of an open outline", 0x141, 4, false, 1, 2, 5, {1010, 500}, true},
        {"two points never hit inside", 0x301, 2, true, 1, 2, 5, {5, 500}, true},
        {"two points: away from the line", 0x301, 2, true, 1, 2, 5, {500, 500}, false},
    };
    for (const Case& c : cases) {
        // None of the flag words contains 0x10, so there are no handles and a hit can only come
        // from the inside or the outline. With two points, the hit 5 units from the left edge is
        // an outline hit.
        kvoGraphicObject o(kSquare, c.npoints, &vp, c.flags);
        if (c.fill)
            o.SetFillDraw(new FakeFill);
        o.GetLineDraw()->SetWidth(c.lineWidth);
        view.m_num = c.num, view.m_den = c.den;
        EXPECT_EQ(o.HitTest(&c.at), c.hit ? &o : nullptr) << c.what;
    }
}

TEST_F(HitTest, OutlineNeedsAViewAsOwner)
{
    // The width of the hit zone is given in pixels and needs the view's scale. Without a view as
    // owner, or without a viewport at all, the outline simply reports no hit.
    kvoViewport noView;
    kvoGraphicObject o(kSquare, 4, &noView, 0x101);
    EXPECT_FALSE(o.HitTestOutline(500, 0));
    kvoGraphicObject none(kSquare, 4, nullptr, 0x101);
    EXPECT_FALSE(none.HitTestOutline(500, 0));
}

TEST_F(HitTest, HandleBeforeInside)
{
    RecordingWindow window(800, 600);
    vp.m_pOwner = &window;
    vp.m_clientCx = 800, vp.m_clientCy = 600;
    kvoGraphicObject o(kSquare, 4, &vp, 0x311 | KVO_SELECTED | KVO_DRAW_FILL);
    o.SetFillDraw(new FakeFill);
    ASSERT_EQ(o.GetVertexHandleCount(), 4);
    ASSERT_EQ(o.GetFrameHandleCount(), 8);
    // The centre handle is not built by the flags. It is created on its own and then handed to the
    // object, which is why the test never deletes it.
    auto* centre = new kvoHandle;
    const POINT mid{500, 500};
    ASSERT_TRUE(centre->Create(&mid, &vp, &o, KVO_CENTER_HANDLE));
    o.SetCenterHandle(centre);

    EXPECT_EQ(o.HitTest(&mid), centre) << "the centre handle wins over the inside";
    // At this corner the third vertex handle and the bottom right frame handle coincide, so the
    // result shows which group is tried first.
    const POINT corner{1000, 1000};
    EXPECT_EQ(o.HitTest(&corner), o.GetVertexHandle(2)) << "vertex handles come before frame handles";
    const POINT edgeMid{0, 500};
    EXPECT_EQ(o.HitTest(&edgeMid), o.GetFrameHandle(1));
    const POINT inside{300, 300};
    EXPECT_EQ(o.HitTest(&inside), &o);

    // Handles of an object that is not selected, or is locked, are not hit.
    o.SetFlags(0x311 | KVO_DRAW_FILL);
    EXPECT_EQ(o.HitTest(&mid), &o);
    o.SetFlags(0x311 | KVO_DRAW_FILL | KVO_SELECTED | KVO_LOCKED);
    EXPECT_EQ(o.HitTest(&mid), &o);
    // vp belongs to the fixture and outlives the local window, so the pointer is cleared before
    // the window goes.
    vp.m_pOwner = nullptr;
}

TEST_F(HitTest, RubberBandRectangle)
{
    struct Case {
        const char* what;
        RECT rc;
        bool hit;
    };
    // Only contact with the outline counts: a rectangle lying wholly inside misses even though the
    // square is filled. The right side of the rectangle is exclusive for vertices, so with right =
    // 0 the vertex (0, 0) does not count and the hit comes from the edges.
    const Case cases[] = {
        {"wholly inside a large outline", {100, 100, 900, 900}, false},
        {"contains a vertex", {-10, -10, 10, 10}, true},
        {"a vertex on the right side is outside, but the edges touch that side", {-10, -10, 0, 10}, true},
        {"just left of the outline", {-20, -10, -1, 10}, false},
        {"crosses an edge", {400, -10, 600, 10}, true},
        {"far away", {2000, 2000, 3000, 3000}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(square->HitTestRect(&c.rc, 0) != FALSE, c.hit) << c.what;
}

// --- moving, turning, mirroring --------------------------------------------------

TEST(kvoGraphicObjectGeometry, FlipKeepsLeftAndTop)
{
    const POINT pts[3] = {{10, 10}, {10, 30}, {50, 30}};
    kvoGraphicObject o(pts, 3, nullptr, 0x301);
    // Flip(1) mirrors x within the bounds: with left 10 and right 50, x becomes 60 - x and y
    // stays. Flip(2) does the same to y, which becomes 40 - y. Any other code, such as 3, is
    // refused and moves nothing.
    EXPECT_TRUE(o.Flip(1));
    EXPECT_EQ(Show(Points(o)), "(50,10)(50,30)(10,30)");
    EXPECT_TRUE(o.Flip(2));
    EXPECT_EQ(Show(Points(o)), "(50,30)(50,10)(10,10)");
    EXPECT_FALSE(o.Flip(3));
    EXPECT_EQ(Show(Points(o)), "(50,30)(50,10)(10,10)");
}

TEST(kvoGraphicObjectGeometry, RotateIsAbsoluteAndTruncates)
{
    const POINT pts[4] = {{100, 100}, {100, 300}, {400, 300}, {400, 100}};
    kvoGraphicObject o(pts, 4, nullptr, 0x301);
    o.Rotate(90);
    EXPECT_EQ(o.GetRotationAngle(), 90.0);
    POINT c;
    EXPECT_EQ(o.GetCenter(&c)->x, 250);
    EXPECT_EQ(c.y, 200);
    // The angle is a target, not an increment: 0 takes the 90 degrees back. Each coordinate is
    // then off by one from truncation, but the errors cancel in the mean, so the centre stays at
    // (250, 200).
    o.Rotate(0);
    EXPECT_EQ(Show(Points(o)), "(101,99)(99,299)(399,301)(401,101)");
    EXPECT_EQ(o.GetCenter(&c)->x, 250);
    EXPECT_EQ(c.y, 200);
}

TEST(kvoGraphicObjectGeometry, RotateAboutUndoesThePreviousPivot)
{
    const POINT pts[3] = {{100, 100}, {300, 100}, {300, 200}};
    const POINT pivot{50, 80};
    kvoGraphicObject once(pts, 3, nullptr, 0x301), twice(pts, 3, nullptr, 0x301);
    once.RotateAbout(30, &pivot);
    twice.RotateAbout(30, &pivot);
    // A second call with the same angle must not add up to 60. The previous turn about the pivot
    // is undone before the new one is made.
    twice.RotateAbout(30, &pivot);
    EXPECT_EQ(twice.GetPivotAngle(), 30.0);
    // The undo and the new turn each truncate, so the two agree within a
    // few units; a turn by 60 would be far away.
    kvoGraphicObject sixty(pts, 3, nullptr, 0x301);
    sixty.RotateAbout(60, &pivot);
    const auto a = Points(once), b = Points(twice), c60 = Points(sixty);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, 2) << i;
        EXPECT_NEAR(a[i].y, b[i].y, 2) << i;
        EXPECT_GT(std::abs(c60[i].x - b[i].x) + std::abs(c60[i].y - b[i].y), 20) << i;
    }
    // Shows that the first turn moved the points at all. Otherwise once and twice would agree
    // simply because neither had turned.
    kvoGraphicObject unturned(pts, 3, nullptr, 0);
    EXPECT_FALSE(Same(a, Points(unturned)));
    // The centre handle is moved onto the pivot.
    auto* centre = new kvoHandle;
    const POINT start{0, 0};
    centre->Create(&start, nullptr, &once, KVO_CENTER_HANDLE);
    once.SetCenterHandle(centre);
    once.RotateAbout(45, &pivot);
    EXPECT_EQ(centre->GetPosition().x, 50);
    EXPECT_EQ(centre->GetPosition().y, 80);
}

TEST(kvoGraphicObjectGeometry, MoveToAnchors)
{
    const POINT pts[3] = {{10, 20}, {50, 20}, {30, 60}};
    struct Case {
        int anchor;
        POINT target;
        const char* result;
    };
    // Anchors 4 and 5 take the right side (x only) and the bottom (y only). For 4 the largest x,
    // 50, moves to 100, so every x grows by 50 and y stays. Values outside 1 to 5 leave the object
    // alone.
    const Case cases[] = {
        {1, {0, 0}, "(-20,-13)(20,-13)(0,27)"}, // mean (30, 33)
        {2, {500, 0}, "(10,0)(50,0)(30,40)"},  // top: y only
        {3, {0, 500}, "(0,20)(40,20)(20,60)"}, // left: x only
        {4, {100, 500}, "(60,20)(100,20)(80,60)"},
        {5, {500, 100}, "(10,60)(50,60)(30,100)"},
        {0, {500, 500}, "(10,20)(50,20)(30,60)"},
        {6, {500, 500}, "(10,20)(50,20)(30,60)"},
    };
    for (const Case& c : cases) {
        kvoGraphicObject o(pts, 3, nullptr, 0x301);
        o.MoveTo(&c.target, c.anchor);
        EXPECT_EQ(Show(Points(o)), c.result) << "anchor " << c.anchor;
    }
}

TEST(kvoGraphicObjectGeometry, ScaleAboutTheOrigin)
{
    const POINT pts[2] = {{10, 21}, {-30, 5}};
    kvoGraphicObject o(pts, 2, nullptr, 0x301);
    // Scaling is relative to the origin of the page, not the object's centre, so the object also
    // moves. 21 * 0.5 = 10.5 becomes 10 and 5 * 0.5 = 2.5 becomes 2.
    o.Scale(1.5, 0.5);
    EXPECT_EQ(Show(Points(o)), "(15,10)(-45,2)");
}

// --- set-up, copies, handles ------------------------------------------------------

TEST(kvoGraphicObjectSetup, CreateBuildsHandlesOnlyWithTheFlag)
{
    const POINT pts[3] = {{0, 0}, {100, 50}, {20, 200}};
    // Without 0x10 no handles are built, so there are no frame handle bounds to return.
    kvoGraphicObject plain(pts, 3, nullptr, 0x301);
    RECT r;
    EXPECT_FALSE(plain.GetFrameHandleBounds(&r));
    EXPECT_EQ(plain.GetPointTypes(), (std::vector<int>{1, 2, 2}));

    kvoGraphicObject o(pts, 3, nullptr, 0x311);
    ASSERT_EQ(o.GetVertexHandleCount(), 3);
    ASSERT_EQ(o.GetFrameHandleCount(), 8);
    // The frame handles start at the top left and go down the left side: odd indices are the
    // middles of the sides, and 4 is the bottom right corner. Other tests here rely on this
    // numbering.
    const POINT frame[8] = {{0, 0}, {0, 100}, {0, 200}, {50, 200}, {100, 200}, {100, 100}, {100, 0}, {50, 0}};
    for (int i = 0; i < 8; ++i) {
        POINT c;
        o.GetFrameHandle(i)->GetCenter(&c);
        EXPECT_EQ(c.x, frame[i].x) << i;
        EXPECT_EQ(c.y, frame[i].y) << i;
        EXPECT_EQ(o.GetFrameHandle(i)->GetKind(), 0x10u | KVO_FRAME_HANDLE);
        EXPECT_EQ(o.GetFrameHandle(i)->GetParent(), &o);
    }
    EXPECT_EQ(o.GetVertexHandle(1)->GetKind(), 0x10u | KVO_VERTEX_HANDLE);
    EXPECT_TRUE(o.GetFrameHandleBounds(&r));
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 200);

    // Refused input must leave the earlier points in place, so the count is still 3 at the end.
    EXPECT_FALSE(o.SetPoints(nullptr, 3, nullptr, 0));
    EXPECT_FALSE(o.SetPoints(pts, 0, nullptr, 0));
    kvoGeometryData empty;
    EXPECT_FALSE(o.SetGeometry(&empty, nullptr, 0));
    EXPECT_EQ(o.GetPointCount(), 3);
}

TEST(kvoGraphicObjectSetup, MoveByTakesTheHandlesAlong)
{
    const POINT pts[2] = {{0, 0}, {100, 50}};
    kvoGraphicObject o(pts, 2, nullptr, 0x311);
    const SIZE d{7, -3};
    o.MoveBy(&d);
    POINT c;
    o.GetVertexHandle(1)->GetCenter(&c);
    EXPECT_EQ(c.x, 107);
    EXPECT_EQ(c.y, 47);
    // Frame handle 4 is the bottom right corner of the bounds, which here coincides with vertex 1,
    // so both end at (107, 47).
    o.GetFrameHandle(4)->GetCenter(&c);
    EXPECT_EQ(c.x, 107);
    EXPECT_EQ(c.y, 47);
}

TEST(kvoGraphicObjectSetup, CloneCopiesDeeplyAndReparents)
{
    const POINT pts[3] = {{0, 0}, {100, 0}, {100, 100}};
    kvoGraphicObject parent(pts, 1, nullptr, 0);
    kvoGraphicObject o(pts, 3, nullptr, 0x311);
    o.SetParent(&parent);
    o.SetFillDraw(new FakeFill(3, 4));
    o.GetLineDraw()->SetAttributes(20, 0x123456, 2, FALSE, 0, "x");
    o.Rotate(30);
    auto* centre = new kvoHandle;
    const POINT at{50, 50};
    centre->Create(&at, nullptr, &o, KVO_CENTER_HANDLE);
    o.SetCenterHandle(centre);

    std::unique_ptr<kvoGraphicObject> copy(o.Clone());
    // The parent is shared with the original, not cloned. Only the parts below the object, its
    // handles and its fill, are duplicated and attached to the copy.
    EXPECT_EQ(copy->GetParent(), &parent);
    EXPECT_EQ(copy->GetRoot(), &parent);
    EXPECT_EQ(parent.GetRoot(), nullptr);
    // The points are copied as they stand after the turn. Turning them by 30 again because the
    // angle is copied too would break this.
    EXPECT_TRUE(Same(Points(*copy), Points(o)));
    EXPECT_EQ(copy->GetRotationAngle(), 30.0);
    EXPECT_EQ(copy->GetLineDraw()->GetWidth(), 20);
    EXPECT_EQ(copy->GetLineDraw()->GetColor(), 0x123456u);
    ASSERT_NE(copy->GetFillDraw(), nullptr);
    // Two separate fills are required. If both objects held the same one, it would have two
    // owners.
    EXPECT_NE(copy->GetFillDraw(), o.GetFillDraw());
    EXPECT_EQ(static_cast<FakeFill*>(copy->GetFillDraw())->m_b, 4u);
    ASSERT_EQ(copy->GetVertexHandleCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(copy->GetVertexHandle(i), o.GetVertexHandle(i));
        EXPECT_EQ(copy->GetVertexHandle(i)->GetParent(), copy.get());
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(copy->GetFrameHandle(i)->GetParent(), copy.get());
    ASSERT_NE(copy->GetCenterHandle(), nullptr);
    EXPECT_NE(copy->GetCenterHandle(), centre);
    EXPECT_EQ(copy->GetCenterHandle()->GetParent(), copy.get());
    EXPECT_EQ(copy->GetCenterHandle()->GetPosition().x, 50);
}

TEST(kvoGraphicObjectSetup, UpdateRectAndInvalidate)
{
    RecordingWindow window(800, 600);
    kvoViewport vp(&window);
    vp.m_pageCx = 2100, vp.m_pageCy = 2970;
    vp.m_minMarginX = vp.m_minMarginY = 0;
    const POINT pts[2] = {{100, 200}, {300, 400}};
    kvoGraphicObject o(pts, 2, &vp, 0x301);
    RECT r;
    o.GetUpdateRect(&r);
    // The bounds grow by one unit on each side, so a 200 by 200 object gives 99 to 301.
    EXPECT_EQ(r.left, 99);
    EXPECT_EQ(r.top, 199);
    EXPECT_EQ(r.right, 301);
    EXPECT_EQ(r.bottom, 401);

    o.Invalidate();
    RECT d = r;
    vp.LogicalToDeviceRect(&d);
    // The repainted area is the device rectangle grown by 5 pixels on every side. QRect built from
    // two points includes the second one, so an exclusive right edge of d.right + 5 is written as
    // d.right + 4.
    EXPECT_EQ(window.m_repainted, QRect(QPoint(d.left - 5, d.top - 5), QPoint(d.right + 4, d.bottom + 4)));
}

// --- handles drawn ----------------------------------------------------------------

TEST(kvoHandleDrawing, ColourFollowsKindStateAndRotateTool)
{
    QImage image(100, 100, QImage::Format_RGB32);
    // Vertex 0 lies on no frame position; frame handle 1 on no vertex.
    const POINT pts[3] = {{30, 20}, {70, 70}, {20, 70}};
    kvoGraphicObject o(pts, 3, nullptr, 0x311 | KVO_SELECTED);
    FakeView view(1, 1);
    // The object has no viewport. The tool id set on view in the loop reaches the handles by way
    // of the kit.
    FakeControlKit kit(&view);

    struct Case {
        const char* what;
        int toolId;
        DWORD parentExtra;
        QRgb vertex, frame;
    };
    const QRgb green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), cyan = qRgb(0, 255, 255),
               grey = qRgb(0xA6, 0xA6, 0xA6);
    // The lock outranks the tool: a locked parent gives grey handles even while rotating.
    // Otherwise the rotate tool makes both kinds cyan, and any other tool tells vertices from
    // frame handles.
    const Case cases[] = {
        {"select tool", 1, 0, blue, green},
        {"rotate tool", 3008, 0, cyan, cyan},
        {"locked parent", 1, KVO_LOCKED, grey, grey},
        {"locked parent, rotate tool", 3008, KVO_LOCKED, grey, grey},
    };
    for (const Case& c : cases) {
        image.fill(Qt::white);
        CDC dc;
        ASSERT_TRUE(dc.CreateForImage(&image));
        view.m_toolId = c.toolId;
        o.SetFlags(0x311 | KVO_SELECTED | c.parentExtra);
        o.DrawHandle(&dc);
        // Drawing may still be pending in the DC, so it is flushed before pixels are read. The
        // checks mask off the alpha byte, since only the colour matters.
        dc.Flush();
        // Vertex handle 0 at (30, 20), frame handle 1 (left middle) at (20, 45).
        EXPECT_EQ(image.pixel(30, 20) & 0xFFFFFF, c.vertex & 0xFFFFFF) << c.what;
        EXPECT_EQ(image.pixel(20, 45) & 0xFFFFFF, c.frame & 0xFFFFFF) << c.what;
        // The square is 8 pixels: from 16 to 23, black border.
        EXPECT_EQ(image.pixel(16, 45) & 0xFFFFFF, 0u) << c.what;
        EXPECT_EQ(image.pixel(24, 45) & 0xFFFFFF, 0xFFFFFFu) << c.what;
    }
    // Drawing leaves each handle an 8-pixel hit square at the DC's scale.
    const POINT in{23, 44}, out{24, 44};
    // The last case left the parent locked, and handles of a locked object are not hit, so the
    // flags are set back first. The square around x = 20 covers 16 to 23, so 23 hits and 24
    // misses.
    o.SetFlags(0x311 | KVO_SELECTED);
    EXPECT_EQ(o.HitTestHandle(in.x, in.y), o.GetFrameHandle(1));
    EXPECT_EQ(o.HitTestHandle(out.x, out.y), nullptr);
}

} // namespace
