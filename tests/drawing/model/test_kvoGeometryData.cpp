/*
 * Checks a list of points: its bounds, mean and extreme points, rotation, point-in-polygon test,
 * generated frames and curves, editing by index and binary record. Many tests run a table of cases
 * and turn the list into pairs with Points, so that a whole list is compared at once. Computed
 * coordinates are truncated toward zero when they become integers, which is why many expected
 * values are one unit short of the exact result. BuildEllipseArc, BuildRoundRect and GetRotated
 * replace what the target list held, whereas Read appends to it.
 */
#include "drawing/model/kvoGeometryData.h"

#include "platform/io/CArchive.h"
#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <vector>

namespace {

// The array behind the braces lives only until the end of the caller's expression, so the returned
// list has to hold its own copy of the points.
kvoGeometryData List(std::initializer_list<POINT> pts)
{
    return kvoGeometryData(pts.begin(), int(pts.size()));
}

// std::pair brings == and readable output in gtest failures, which lets one EXPECT_EQ compare a
// whole list.
std::vector<std::pair<int, int>> Points(const kvoGeometryData& g)
{
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < g.GetCount(); ++i)
        v.emplace_back(g.GetAt(i).x, g.GetAt(i).y);
    return v;
}

using PairList = std::vector<std::pair<int, int>>;

TEST(kvoGeometryData, EmptyListBoundsMeanAndExtremes)
{
    const kvoGeometryData g;
    RECT r;
    // An empty list gives an inverted rectangle, the starting values of a running minimum and
    // maximum. Check the count before taking a width from it, because INT_MIN - INT_MAX overflows.
    g.GetBoundRect(&r);
    EXPECT_EQ(r.left, INT_MAX);
    EXPECT_EQ(r.top, INT_MAX);
    EXPECT_EQ(r.right, INT_MIN);
    EXPECT_EQ(r.bottom, INT_MIN);
    POINT p;
    // The five getters share one signature, so member pointers can loop over them. Presetting p to
    // (7, 7) shows that each getter really writes the zeros and returns the caller's own pointer.
    for (auto get : {&kvoGeometryData::GetCenter, &kvoGeometryData::GetLeftPoint, &kvoGeometryData::GetTopPoint,
                     &kvoGeometryData::GetRightPoint, &kvoGeometryData::GetBottomPoint}) {
        p = POINT{7, 7};
        EXPECT_EQ((g.*get)(&p), &p);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 0);
    }
}

TEST(kvoGeometryData, MeanTruncatesTowardZero)
{
    struct Case {
        kvoGeometryData g;
        POINT expected;
    };
    // The second case tells truncation from rounding down: -3 / 2 is -1.5 and becomes -1, not -2.
    // In the last one -17 / 3 becomes -5 and 17 / 3 becomes 5.
    const Case cases[] = {
        {List({{0, 0}, {1, 0}, {1, 1}}), {0, 0}},
        {List({{-1, 0}, {-2, 0}}), {-1, 0}},
        {List({{10, 20}}), {10, 20}},
        {List({{-5, 5}, {-6, 6}, {-6, 6}}), {-5, 5}},
    };
    for (const Case& c : cases) {
        POINT p;
        c.g.GetCenter(&p);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}

TEST(kvoGeometryData, BoundsAndExtremePointsKeepTheFirstOfEquals)
{
    // Each extreme occurs twice. The smallest x, 0, is at (0, 5) and (0, 9), and the first one
    // must win, so a later point replaces the current one only if it is strictly further out.
    const kvoGeometryData g = List({{5, 0}, {0, 5}, {0, 9}, {10, 5}, {10, 0}, {5, 10}, {3, 10}});
    RECT r;
    g.GetBoundRect(&r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 10);
    POINT p;
    g.GetLeftPoint(&p);
    EXPECT_EQ(p.y, 5);
    g.GetTopPoint(&p);
    EXPECT_EQ(p.x, 5);
    g.GetRightPoint(&p);
    EXPECT_EQ(p.y, 5);
    g.GetBottomPoint(&p);
    EXPECT_EQ(p.x, 5);
}

TEST(kvoGeometryData, RotationTruncatesTheAbsoluteCoordinate)
{
    struct Case {
        POINT centre;
        int degrees;
        POINT in, out;
    };
    // Positive degrees turn clockwise on a screen whose y axis points down. Sine and cosine are
    // not exact, so (100, 0) turned by 90 comes just below y = 100 and truncates to 99, while
    // whole turns return the point unchanged.
    const Case cases[] = {
        {{0, 0}, 360, {100, 0}, {100, 0}},
        {{0, 0}, -720, {100, 7}, {100, 7}},
        {{0, 0}, 0, {3, 4}, {3, 4}},
        {{0, 0}, 90, {100, 0}, {0, 99}},
        {{0, 0}, 90, {0, 100}, {-99, 0}},
        {{0, 0}, 180, {100, 0}, {-99, 0}},
        {{0, 0}, -90, {100, 0}, {0, -99}},
        // About another centre the truncation hits the absolute value: 49.99999 becomes 49.
        {{50, 50}, 90, {150, 50}, {49, 149}},
        {{50, 50}, 90, {-50, 50}, {50, -49}},
        {{0, 0}, 45, {100, 0}, {70, 70}},
    };
    for (const Case& c : cases) {
        kvoGeometryData g = List({c.in});
        g.Rotate(c.centre.x, c.centre.y, c.degrees);
        EXPECT_EQ(Points(g), (PairList{{c.out.x, c.out.y}})) << c.degrees << " of (" << c.in.x << "," << c.in.y << ")";

        // The free function must truncate exactly as the list does, since both turn the same
        // point.
        POINT p = c.in;
        RotatePoint(&c.centre, &p, c.degrees);
        EXPECT_EQ(p.x, c.out.x);
        EXPECT_EQ(p.y, c.out.y);

        const kvoGeometryData src = List({c.in});
        // The two points already in out must disappear, and src must keep its point.
        kvoGeometryData out = List({{1, 1}, {2, 2}});
        src.GetRotated(c.centre.x, c.centre.y, c.degrees, &out);
        EXPECT_EQ(Points(out), Points(g));
        EXPECT_EQ(Points(src), (PairList{{c.in.x, c.in.y}}));
    }
}

TEST(kvoGeometryData, PtInPolygon)
{
    const kvoGeometryData square = List({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const kvoGeometryData triangle = List({{0, 0}, {100, 50}, {0, 100}});
    const kvoGeometryData diamond = List({{50, 0}, {100, 50}, {50, 100}, {0, 50}});
    // A 200 x 100 box with a notch (50..100, 50..100) cut from its bottom edge.
    const kvoGeometryData notched =
        List({{0, 0}, {200, 0}, {200, 100}, {100, 100}, {100, 50}, {50, 50}, {50, 100}, {0, 100}});
    // A vee: its bottom vertex only touches the ray from the right.
    const kvoGeometryData vee = List({{0, 100}, {50, 50}, {100, 100}});
    struct Case {
        const kvoGeometryData* g;
        POINT p;
        BOOL inside;
    };
    // Points on an edge or a vertex count as inside. On the triangle the upper edge passes x = 50
    // at y = 25, so 40 is inside, 50 is on the edge and 60 is outside. Many points are level with
    // a vertex or a horizontal edge, such as (150, 50) beside the diamond, where a ray-crossing
    // count could count a vertex twice or not at all.
    const Case cases[] = {
        {&square, {50, 50}, TRUE},    {&square, {100, 50}, TRUE},  {&square, {0, 0}, TRUE},
        {&square, {150, 50}, FALSE},  {&square, {-1, 50}, FALSE},  {&square, {50, 0}, TRUE},
        {&square, {150, 0}, FALSE},   {&square, {50, 101}, FALSE}, {&square, {100, 100}, TRUE},
        {&triangle, {50, 50}, TRUE},  {&triangle, {150, 50}, FALSE}, {&triangle, {100, 50}, TRUE},
        {&triangle, {60, 25}, FALSE}, {&triangle, {40, 25}, TRUE}, {&triangle, {50, 25}, TRUE},
        {&diamond, {50, 50}, TRUE},   {&diamond, {150, 50}, FALSE}, {&diamond, {-10, 50}, FALSE},
        {&notched, {150, 50}, TRUE},  {&notched, {175, 50}, TRUE}, {&notched, {25, 50}, TRUE},
        {&notched, {75, 75}, FALSE},  {&notched, {75, 50}, TRUE},  {&notched, {250, 50}, FALSE},
        {&vee, {150, 50}, FALSE},     {&vee, {50, 75}, TRUE},      {&vee, {10, 75}, FALSE},
    };
    for (const Case& c : cases) {
        // The table refers to the polygons by address, so the name for the failure message is
        // found by comparing pointers.
        const char* name = c.g == &square ? "square" : c.g == &triangle ? "triangle" : c.g == &diamond ? "diamond"
                           : c.g == &notched ? "notched" : "vee";
        EXPECT_EQ(c.g->PtInPolygon(&c.p), c.inside) << name << " (" << c.p.x << "," << c.p.y << ")";
    }
    const kvoGeometryData empty;
    const POINT origin{0, 0};
    EXPECT_FALSE(empty.PtInPolygon(&origin));
}

TEST(kvoGeometryData, FrameOfARectangle)
{
    // Odd sides make the middles inexact: (10 + 21) / 2 gives 15 and (10 + 31) / 2 gives 20. The
    // eight points start at the top left and go down the left side first, corners and middles in
    // turn.
    RECT r{10, 10, 21, 31};
    const kvoGeometryData frame(&r);
    EXPECT_EQ(Points(frame), (PairList{{10, 10}, {10, 20}, {10, 31}, {15, 31}, {21, 31}, {21, 20}, {21, 10}, {15, 10}}));

    // A reversed rectangle is normalised in the caller's variable too.
    RECT reversed{21, 31, 10, 10};
    // The constructor takes a non-const pointer and swaps the sides in place, so a caller's
    // reversed rectangle is changed for good.
    const kvoGeometryData same(&reversed);
    EXPECT_EQ(reversed.left, 10);
    EXPECT_EQ(reversed.bottom, 31);
    EXPECT_TRUE(same == frame);

    kvoGeometryData out;
    // GetFrame works from the bounds of the points. These three span 10 to 21 and 10 to 31, the
    // same rectangle as r.
    List({{21, 20}, {10, 10}, {15, 31}}).GetFrame(&out);
    EXPECT_TRUE(out == frame);
    EXPECT_FALSE(out != frame);

    // Negative middles truncate toward zero like the rest.
    RECT neg{-11, -11, 0, 0};
    // The middle lies half the height below the top: 11 / 2 = 5 and -11 + 5 = -6. Halving the sum
    // of top and bottom would give -5.
    EXPECT_EQ(kvoGeometryData(&neg).GetAt(1).y, -6);
}

TEST(kvoGeometryData, SixteenPointEllipse)
{
    RECT r{0, 0, 100, 50};
    const kvoGeometryData g(&r, 16);
    ASSERT_EQ(g.GetCount(), 16);
    // The points start at 3 o'clock and go clockwise in steps of 22.5 degrees around (50, 25) with
    // radii 50 and 25. Point 1 is (96.19, 34.57) and becomes (96, 34). At the quarter turn x comes
    // out just under 50 and becomes 49.
    const PairList pts = Points(g);
    const PairList firstFive{{100, 25}, {96, 34}, {85, 42}, {69, 48}, {49, 50}};
    EXPECT_EQ(PairList(pts.begin(), pts.begin() + 5), firstFive);
    // The half turn lands a hair past pi: y is 24.99999, truncated to 24.
    EXPECT_EQ(pts[8], (std::pair<int, int>{0, 24}));
    EXPECT_EQ(pts[12], (std::pair<int, int>{50, 0}));
}

TEST(kvoGeometryData, EllipseArcsRunClockwiseFromTheirClockAngle)
{
    // A side marked false must stay empty: no point may cross the centre line toward it. That
    // catches an arc which has the right ends but runs the wrong way round.
    struct Case {
        int start, end;
        std::pair<int, int> first, last;
        // Quadrants the arc must stay in: x >= 100 means right of the centre, and so on.
        bool right, left, top, bottom;
    };
    // Ellipse of (0, 0, 200, 100): centre (100, 50).
    const Case cases[] = {
        {0, 0, {100, 0}, {100, 0}, true, true, true, true},       // equal angles: a full turn from 12 o'clock
        {0, 360, {100, 0}, {100, 0}, true, true, true, true},
        {90, 180, {200, 50}, {100, 100}, true, false, false, true}, // 3 to 6 o'clock
        {180, 90, {100, 100}, {200, 50}, true, true, true, true},   // 6 round to 3 o'clock
        {-90, 0, {0, 50}, {100, 0}, false, true, true, false},      // 9 to 12 o'clock
    };
    for (const Case& c : cases) {
        // The corners are given reversed, so the check on r.left shows that this builder
        // normalises the caller's rectangle too.
        RECT r{200, 100, 0, 0};
        kvoGeometryData g = List({{1, 1}});
        g.BuildEllipseArc(&r, c.start, c.end, 120);
        EXPECT_EQ(r.left, 0);
        // A count of 120 rather than 121 shows that the point already in the list was dropped.
        // Both ends are among the 120 points, so a full turn has 119 steps and its last point
        // repeats the first.
        ASSERT_EQ(g.GetCount(), 120) << c.start << ".." << c.end;
        const PairList pts = Points(g);
        EXPECT_EQ(pts.front(), c.first) << c.start << ".." << c.end;
        EXPECT_EQ(pts.back(), c.last) << c.start << ".." << c.end;
        for (const auto& [x, y] : pts) {
            EXPECT_TRUE(c.right || x <= 100) << x;
            EXPECT_TRUE(c.left || x >= 100) << x;
            EXPECT_TRUE(c.top || y >= 50) << y;
            EXPECT_TRUE(c.bottom || y <= 50) << y;
            EXPECT_TRUE(x >= 0 && x <= 200 && y >= 0 && y <= 100) << x << "," << y;
        }
    }
    // The full ellipse reaches 3, 6 and 9 o'clock in that order (its steps
    // fall within a unit of the extremes, not on them).
    RECT r{0, 0, 200, 100};
    kvoGeometryData g;
    g.BuildEllipseArc(&r, 0, 0, 120);
    // -1 marks a side not reached yet. If one is never reached, the chained comparison below
    // fails.
    int right = -1, bottom = -1, left = -1;
    for (int i = 0; i < g.GetCount(); ++i) {
        const POINT& p = g.GetAt(i);
        if (right < 0 && p.x >= 199)
            right = i;
        if (bottom < 0 && p.y >= 99)
            bottom = i;
        if (left < 0 && p.x <= 1)
            left = i;
    }
    EXPECT_TRUE(0 < right && right < bottom && bottom < left) << right << " " << bottom << " " << left;
}

TEST(kvoGeometryData, RoundRectRunsCounterClockwiseInsideItsRectangle)
{
    const RECT r{0, 0, 100, 60};
    kvoGeometryData g = List({{5, 5}});
    g.BuildRoundRect(&r, 20, 20);
    // Each corner has 30 points and a radius of 10, half the size passed in. Read from the back,
    // the list goes clockwise through the top left, top right, bottom right and bottom left
    // corners, so index 119 - 60 is the first point of the third one.
    ASSERT_EQ(g.GetCount(), 120);
    // Starts with the last point of the bottom-left corner, ends with the first of the top-left one.
    EXPECT_EQ(Points(g).front(), (std::pair<int, int>{1, 50}));
    EXPECT_EQ(Points(g).back(), (std::pair<int, int>{1, 10}));
    // The bottom-right corner starts at 3 o'clock, clamped one unit inside the right edge.
    EXPECT_EQ(Points(g)[119 - 60], (std::pair<int, int>{99, 50}));
    // The comparisons are strict: even where an arc meets a side, the points stay at least one
    // unit inside the rectangle.
    for (const auto& [x, y] : Points(g)) {
        EXPECT_TRUE(x > 0 && x < 100) << x;
        EXPECT_TRUE(y > 0 && y < 60) << y;
    }
}

TEST(kvoGeometryData, EditingByIndex)
{
    struct Case {
        int after;
        PairList expected;
    };
    // The index names the point to insert after, so -1 puts the new point in front. An index past
    // the end still appends, while anything below -1 is ignored.
    const Case cases[] = {
        {1, {{0, 0}, {1, 1}, {9, 9}}}, // after = count - 1 appends
        {-1, {{9, 9}, {0, 0}, {1, 1}}},
        {0, {{0, 0}, {9, 9}, {1, 1}}},
        {-2, {{0, 0}, {1, 1}}},
        {50, {{0, 0}, {1, 1}, {9, 9}}},
    };
    const POINT nine{9, 9};
    for (const Case& c : cases) {
        kvoGeometryData g = List({{0, 0}, {1, 1}});
        g.InsertAt(c.after, &nine);
        EXPECT_EQ(Points(g), c.expected) << c.after;
    }

    kvoGeometryData g = List({{0, 0}, {1, 1}, {2, 2}});
    // Removing at the count or at -1 is out of range and changes nothing.
    g.RemoveAt(3);
    g.RemoveAt(-1);
    EXPECT_EQ(g.GetCount(), 3);
    g.RemoveAt(1);
    EXPECT_EQ(Points(g), (PairList{{0, 0}, {2, 2}}));

    const POINT pts[] = {{4, 4}, {5, 5}};
    // A null pointer or a count of 0 is refused and the two points stay. A negative count, by
    // contrast, succeeds and empties the list, even though points were passed.
    EXPECT_FALSE(g.SetPoints(nullptr, 2));
    EXPECT_FALSE(g.SetPoints(pts, 0));
    EXPECT_EQ(g.GetCount(), 2);
    EXPECT_TRUE(g.SetPoints(pts, -1));
    EXPECT_EQ(g.GetCount(), 0);
    EXPECT_TRUE(g.SetPoints(pts, 2));
    EXPECT_EQ(Points(g), (PairList{{4, 4}, {5, 5}}));
    // The cast picks the constructor for points, since a plain nullptr would fit the one for
    // rectangles as well. A null pointer with a count gives an empty list.
    EXPECT_EQ(kvoGeometryData(static_cast<const POINT*>(nullptr), 3).GetCount(), 0);
}

TEST(kvoGeometryData, MovingAndScaling)
{
    kvoGeometryData g = List({{15, -15}, {-3, 7}});
    // 15 * 0.5 = 7.5 becomes 7 and -3 * 0.5 = -1.5 becomes -1, so scaling truncates toward zero on
    // both sides of the origin.
    g.Scale(0.5, 2.0);
    EXPECT_EQ(Points(g), (PairList{{7, -30}, {-1, 14}}));
    const SIZE d{10, -4};
    g.Offset(&d);
    EXPECT_EQ(Points(g), (PairList{{17, -34}, {9, 10}}));
    const POINT target{0, 0};
    g.MoveCenterTo(&target); // mean (13, -12)
    // The shift is the target minus the truncated mean, (-13, 12), which takes (17, -34) to (4,
    // -22).
    EXPECT_EQ(Points(g), (PairList{{4, -22}, {-4, 22}}));
}

std::vector<BYTE> Bytes(const CMemFile& f)
{
    return std::vector<BYTE>(f.GetData(), f.GetData() + f.GetLength());
}

TEST(kvoGeometryData, RecordIsCountThenPoints)
{
    struct Case {
        kvoGeometryData g;
        std::vector<BYTE> bytes;
    };
    // Every value is a 32-bit word with its low byte first: 300 is 0x12C and is stored as 2C 01 00
    // 00, and -2 as FE FF FF FF.
    const Case cases[] = {
        {kvoGeometryData(), {0, 0, 0, 0}},
        {List({{1, -2}}), {1, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
        {List({{0x12345678, 300}, {-1, 0}}),
         {2, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 0x2C, 0x01, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CMemFile f;
        // The table entries are const, so Write is called on a copy.
        kvoGeometryData g = c.g;
        ASSERT_TRUE(g.Write(&f, nullptr));
        EXPECT_EQ(Bytes(f), c.bytes);

        // Reading appends to what the list holds.
        f.SeekToBegin();
        kvoGeometryData back = List({{7, 7}});
        ASSERT_TRUE(back.Read(&f, nullptr));
        EXPECT_EQ(back.GetCount(), 1 + c.g.GetCount());
        back.RemoveAt(0);
        EXPECT_TRUE(back == c.g);
        // Read must stop right after its last point, at 4 + 8 * count bytes, because other data
        // can follow the record in the same file.
        EXPECT_EQ(f.GetPosition(), c.bytes.size());
    }
}

TEST(kvoGeometryData, RecordInsideAnArchiveStream)
{
    // Object records sit between archive values: the archive is flushed, the
    // record goes to its file, and the archive carries on after it.
    CMemFile f;
    const kvoGeometryData g = List({{10, 20}, {30, 40}});
    {
        CArchive ar(&f, CArchive::store);
        ar << int32_t(0x43);
        // The kind value is still in the archive's buffer. Without this flush the record, which
        // goes straight to the file, would land in front of it.
        ar.Flush();
        kvoGeometryData copy = g;
        ASSERT_TRUE(copy.Write(ar.GetFile(), nullptr));
        ar << int32_t(-1);
        ar.Close();
    }
    // Kind, count, two points of 8 bytes each and the tail make 28 bytes.
    EXPECT_EQ(f.GetLength(), 4u + 4 + 16 + 4);
    f.SeekToBegin();
    CArchive in(&f, CArchive::load);
    int32_t kind = 0, tail = 0;
    in >> kind;
    // A loading archive reads ahead into its buffer. Flushing moves the file position back to just
    // after the kind value, where the record starts.
    in.Flush();
    kvoGeometryData back;
    ASSERT_TRUE(back.Read(in.GetFile(), nullptr));
    in >> tail;
    EXPECT_EQ(kind, 0x43);
    EXPECT_TRUE(back == g);
    EXPECT_EQ(tail, -1);
}

TEST(kvoGeometryData, DamagedRecordsFailWithoutInventingPoints)
{
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
    // The first case holds one complete point although it claims three, and even that point must
    // not be added. The huge count is 0x7FFFFFFF, far more than the eight bytes that follow can
    // supply.
    const Case cases[] = {
        {"count beyond the data", {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"huge count", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"short count", {1, 0}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> data = c.bytes;
        // CMemFile works on a writable buffer, hence the copy of the const table entry. The empty
        // case passes a null pointer with length 0.
        CMemFile f(data.empty() ? nullptr : data.data(), UINT(data.size()));
        kvoGeometryData g = List({{5, 5}});
        EXPECT_FALSE(g.Read(&f, nullptr)) << c.what;
        EXPECT_EQ(Points(g), (PairList{{5, 5}})) << c.what;
    }
    kvoGeometryData g;
    EXPECT_FALSE(g.Read(nullptr, nullptr));
    EXPECT_FALSE(g.Write(nullptr, nullptr));
}

TEST(kvoGeometryData, WriteReportsAFileThatCannotGrow)
{
    BYTE block[6] = {};
    CMemFile f(block, sizeof block); // cannot grow past six bytes
    // One point needs 4 + 8 = 12 bytes. The count would fit into the six bytes but the point would
    // not.
    kvoGeometryData g = List({{1, 2}});
    EXPECT_FALSE(g.Write(&f, nullptr));
}

} // namespace
