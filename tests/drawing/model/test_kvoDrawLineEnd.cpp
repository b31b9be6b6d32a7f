/*
 * Builds one line-end shape at a time from its table record and checks it from outside, by what it
 * paints and what it saves. For drawing, a shape and a red two-point object are rendered into a
 * white bitmap, and the red pixels are either probed singly or reduced to distances from the tip
 * along and across a direction. Those distances are compared with a small tolerance, since
 * rasterising may shift an edge by a pixel. For saving, the bytes go through a memory file and
 * back into a fresh object.
 */
#include "drawing/model/kvoDrawLineEnd.h"
#include "drawing/model/kvoGraphicObject.h"
#include "platform/gdi/CDC.h"
#include "platform/io/CMemFile.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The shapes take this colour from the line they belong to. Red() searches for the same colour as
// a QRgb, whose byte order differs from COLORREF, so the two constants must change together.
constexpr COLORREF kRed = RGB(255, 0, 0);

// Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value. An
// unknown id is therefore reported, but the caller still gets an object.
kvoDrawLineEnd Shape(int id)
{
    const KVODRAWLINEEND* r = kvoDrawLineEnd::FindLineEndRecord(id);
    EXPECT_NE(r, nullptr) << id;
    return kvoDrawLineEnd(r);
}

// An open line from `from` to `to` in red.
std::unique_ptr<kvoGraphicObject> Line(POINT from, POINT to, int width, DWORD flags = 0x141)
{
    // The default flags 0x141 make an open outline. The closed outline in
    // OnlyTheEndsOfOpenOutlines passes 0x101, which differs in bit 0x40 alone.
    const POINT pts[2] = {from, to};
    auto o = std::make_unique<kvoGraphicObject>(pts, 2, nullptr, flags);
    o->GetLineDraw()->SetAttributes(width, kRed, PS_SOLID, FALSE, 0, nullptr);
    return o;
}

// The line end drawn alone on a white 300 x 300 image, one unit a pixel.
QImage Drawn(kvoDrawLineEnd& end, kvoGraphicObject& object, BOOL atStart)
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    EXPECT_TRUE(dc.CreateForImage(&image));
    end.Draw(&dc, &object, atStart);
    // Painting has to reach the bitmap before it is returned. dc is declared after image, so it is
    // destroyed first and does not outlive the pixels it draws on.
    dc.Flush();
    return image;
}

bool Red(const QImage& image, int x, int y)
{
    // The bounds come first because RedNear may ask for pixels beyond the edge. The match is
    // exact, so a blended edge pixel does not count as red.
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.pixel(x, y) == qRgb(255, 0, 0);
}

// Searches the 3 x 3 block around the point, which allows a stroke to be one pixel off its ideal
// path.
bool RedNear(const QImage& image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Red(image, x + dx, y + dy))
                return true;
    return false;
}

// How far the red pixels reach from tip along the direction u (a unit axis
// vector), against it, and to either side of it.
struct Reach {
    // INT_MIN stands for "no red pixel seen". Starting from 0 would look like a shape that just
    // touches the tip, and would hide a negative reach, which means that the whole shape lies on
    // the other side.
    int ahead = INT_MIN, behind = INT_MIN, side = INT_MIN;
    int count = 0;
};

Reach Measure(const QImage& image, POINT tip, POINT u)
{
    Reach r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!Red(image, x, y))
                continue;
            const int dx = x - tip.x, dy = y - tip.y;
            // Projects the offset on u and on its perpendicular (-u.y, u.x). With the tip at (150,
            // 150), u = (0, -1) and a pixel at (160, 130), the offset is (10, -20), so along is 20
            // and across is 10.
            const int along = dx * u.x + dy * u.y;
            const int across = dx * -u.y + dy * u.x;
            r.ahead = std::max(r.ahead, along);
            r.behind = std::max(r.behind, -along);
            r.side = std::max(r.side, std::abs(across));
            ++r.count;
        }
    return r;
}

// --- the table ----------------------------------------------------------------------

TEST(kvoDrawLineEndTable, TenShapesClosedByTheEndMarker)
{
    struct Row {
        int id, width, height;
        double sx, sy;
        bool drawn;
    };
    const Row rows[] = {
        {0, 0, 0, 0.0, 0.0, false}, {1, 30, 30, 2.0, 2.0, true}, {2, 30, 30, 2.0, 2.0, true},
        {3, 30, 30, 2.0, 2.0, true}, {4, 30, 30, 2.0, 2.0, true}, {5, 30, 30, 2.0, 2.0, true},
        {6, 30, 30, 2.0, 2.0, true}, {7, 15, 30, 2.0, 2.0, true}, {8, 30, 30, 2.0, 2.0, true},
        {9, 20, 20, 1.0, 1.0, true}, {10000, 0, 0, 0.0, 0.0, false},
    };
    const KVODRAWLINEEND* table = kvoDrawLineEnd::GetLineEndTable();
    // Walks eleven rows although the table count is 10: the closing marker is stored in the array
    // but neither counted nor found by id.
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(table[i].nId, r.id);
        EXPECT_EQ(table[i].nWidth, r.width) << r.id;
        EXPECT_EQ(table[i].nHeight, r.height) << r.id;
        EXPECT_EQ(table[i].dScaleX, r.sx) << r.id;
        EXPECT_EQ(table[i].dScaleY, r.sy) << r.id;
        EXPECT_EQ(table[i].pfnDraw != nullptr, r.drawn) << r.id;
    }
    EXPECT_EQ(kvoDrawLineEnd::GetLineEndTableCount(), 10);
    EXPECT_EQ(kvoDrawLineEnd::FindLineEndRecord(10000), nullptr);
    EXPECT_EQ(kvoDrawLineEnd::FindLineEndRecord(-1), nullptr);
    EXPECT_EQ(kvoDrawLineEnd::FindLineEndRecord(7)->nWidth, 15);
    // The dots and the open arrows share their drawing.
    EXPECT_EQ(table[1].pfnDraw, table[9].pfnDraw);
    EXPECT_EQ(table[6].pfnDraw, table[7].pfnDraw);

    kvoDrawLineEnd none;
    EXPECT_EQ(none.nId, 0);
    EXPECT_EQ(none.pfnDraw, nullptr);
    kvoDrawLineEnd star = Shape(8), copy;
    copy.Assign(star);
    EXPECT_EQ(copy.nId, 8);
    EXPECT_EQ(copy.pfnDraw, star.pfnDraw);
}

// --- sizes and orientation ------------------------------------------------------------------

TEST(kvoDrawLineEndDrawing, SizesGrowWithTheLineWidth)
{
    // The expected extent is the table size plus the line width times the scale. Id 1 at width 10
    // gives 30 + 10 x 2 = 50, while id 9, with scale 1, gives 20 + 10 x 1 = 30.
    struct Case {
        int id, lineWidth;
        int across, along; // extent across and along a line pointing up
    };
    const Case cases[] = {
        {1, 0, 30, 30}, {1, 10, 50, 50}, {9, 0, 20, 20}, {9, 10, 30, 30},
        {2, 0, 30, 30}, {2, 5, 40, 40}, {3, 0, 30, 30}, {3, 10, 50, 50},
    };
    const POINT tip{150, 150};
    for (const Case& c : cases) {
        kvoDrawLineEnd end = Shape(c.id);
        auto line = Line({150, 250}, tip, c.lineWidth);
        const QImage image = Drawn(end, *line, FALSE);
        const Reach r = Measure(image, tip, {0, -1});
        // The reach is counted from the tip's own pixel, so both sides and that pixel make up the
        // full extent: a side of 15 gives 31, within 2 of the expected 30.
        EXPECT_NEAR(2 * r.side + 1, c.across, 2) << "id " << c.id << " width " << c.lineWidth;
        EXPECT_NEAR(r.ahead + r.behind + 1, c.along, 2) << "id " << c.id << " width " << c.lineWidth;
    }
}

TEST(kvoDrawLineEndDrawing, ArrowHeadsPointAwayFromTheLine)
{
    struct Direction {
        const char* what;
        POINT neighbour; // the tip is (150, 150)
        POINT u;
    };
    const Direction directions[] = {
        {"+x", {50, 150}, {1, 0}},
        {"-x", {250, 150}, {-1, 0}},
        {"+y", {150, 50}, {0, 1}},
        {"-y", {150, 250}, {0, -1}},
    };
    struct Case {
        int id;
        int ahead, behind, side; // from the tip, width-0 line
    };
    // Triangle 3: centroid on the tip, apex 20 ahead, base 10 behind, 30 wide.
    // Triangle 4 twice as wide; the barbed arrow's mean lies 18 below its apex.
    const Case cases[] = {
        {3, 20, 10, 15},
        {4, 20, 10, 30},
        {5, 18, 12, 30},
        {2, 15, 15, 15},
    };
    const POINT tip{150, 150};
    // The same three distances must hold for all four directions, since turning a shape about the
    // tip changes none of them when they are measured along the turned axis.
    for (const Direction& d : directions)
        for (const Case& c : cases) {
            kvoDrawLineEnd end = Shape(c.id);
            auto line = Line(d.neighbour, tip, 0);
            const Reach r = Measure(Drawn(end, *line, FALSE), tip, d.u);
            EXPECT_NEAR(r.ahead, c.ahead, 2) << "id " << c.id << " towards " << d.what;
            EXPECT_NEAR(r.behind, c.behind, 2) << "id " << c.id << " towards " << d.what;
            EXPECT_NEAR(r.side, c.side, 2) << "id " << c.id << " towards " << d.what;
        }

    // The same at the first point: the shape turns with the first segment.
    kvoDrawLineEnd end = Shape(3);
    // Here the tip is the first point and the line leaves towards +x, so the apex must lie towards
    // -x. Taking the direction of travel instead would swap the 20 and the 10.
    auto line = Line(tip, {250, 150}, 0);
    const Reach r = Measure(Drawn(end, *line, TRUE), tip, {-1, 0});
    EXPECT_NEAR(r.ahead, 20, 2);
    EXPECT_NEAR(r.behind, 10, 2);
}

TEST(kvoDrawLineEndDrawing, OpenArrowHasItsApexOnTheTip)
{
    // Id 6 at the start of a line running down from (150, 150): the arrow
    // points up, its strokes open towards the line. The line is dashed and
    // 3 wide, so W = H = trunc(3 x 2) + 30 = 36.
    kvoDrawLineEnd end = Shape(6);
    auto line = Line({150, 150}, {150, 250}, 3);
    line->GetLineDraw()->SetStyle(1);
    const QImage image = Drawn(end, *line, TRUE);
    const Reach r = Measure(image, {150, 150}, {0, -1});
    EXPECT_LE(r.ahead, 2);
    EXPECT_NEAR(r.behind, 36, 2);
    // W is the reach to each side, not the full width, so with W = H = 36 the strokes run at 45
    // degrees.
    EXPECT_NEAR(r.side, 36, 2);
    EXPECT_TRUE(Red(image, 150, 150)) << "apex on the tip";
    // At 20 below the apex the strokes pass x = 130 and x = 170, which leaves this point midway
    // between them.
    EXPECT_FALSE(Red(image, 150, 170)) << "open between the strokes";
    // Both strokes run solid, without the dashes of the line's own style,
    // and the line keeps that style.
    for (int k = 2; k < 34; ++k) {
        // Steps down both diagonals, stopping short of the two ends. A gap wider than the
        // one-pixel allowance of RedNear fails, so a dashed stroke would show up here.
        EXPECT_TRUE(RedNear(image, 150 - k, 150 + k)) << "left stroke " << k;
        EXPECT_TRUE(RedNear(image, 150 + k, 150 + k)) << "right stroke " << k;
    }
    EXPECT_EQ(line->GetLineDraw()->GetStyle(), 1u);
    RECT box;
    EXPECT_EQ(end.GetRegion()->GetRgnBox(&box), NULLREGION) << "a stroked shape leaves no region";

    kvoDrawLineEnd narrow = Shape(7);
    const Reach n = Measure(Drawn(narrow, *line, TRUE), {150, 150}, {0, -1});
    // Id 7 differs from id 6 in its table width alone: 15 + trunc(3 x 2) = 21 to each side, with
    // the height still 36.
    EXPECT_NEAR(n.side, 21, 2);
    EXPECT_NEAR(n.behind, 36, 2);
}

TEST(kvoDrawLineEndDrawing, StarIgnoresTheDirection)
{
    kvoDrawLineEnd end = Shape(8);
    const POINT tip{150, 150};
    auto right = Line({50, 150}, tip, 0);
    auto down = Line({150, 50}, tip, 0);
    auto slanted = Line({80, 40}, tip, 0);
    // One object draws all three images, so equality also shows that an earlier drawing does not
    // affect a later one.
    const QImage a = Drawn(end, *right, FALSE);
    EXPECT_EQ(a, Drawn(end, *down, FALSE));
    EXPECT_EQ(a, Drawn(end, *slanted, FALSE));
    // An even-odd fill of a self-crossing five-pointed star would leave its middle white.
    EXPECT_TRUE(Red(a, 150, 150)) << "filled whole, centre included";
    const Reach r = Measure(a, tip, {0, -1});
    // The points lie 30 units from the tip; the two lower ones 30 cos 36 below it.
    EXPECT_NEAR(r.ahead, 30, 2);
    EXPECT_NEAR(r.behind, 24, 2);
}

TEST(kvoDrawLineEndDrawing, OnlyTheEndsOfOpenOutlines)
{
    const QImage white = [] {
        QImage i(300, 300, QImage::Format_RGB32);
        i.fill(Qt::white);
        return i;
    }();
    kvoDrawLineEnd dot = Shape(1);
    auto closed = Line({50, 50}, {150, 150}, 0, 0x101);
    EXPECT_EQ(Drawn(dot, *closed, FALSE), white) << "closed outlines have no ends";
    const POINT one[1] = {{100, 100}};
    kvoGraphicObject point(one, 1, nullptr, 0x141);
    EXPECT_EQ(Drawn(dot, point, FALSE), white) << "one point has no direction";
    kvoDrawLineEnd none = Shape(0);
    auto open = Line({50, 50}, {150, 150}, 0);
    EXPECT_EQ(Drawn(none, *open, FALSE), white);
    // The counterpart to the blank results: the same dot on the same two points does paint once
    // the outline is open.
    EXPECT_NE(Drawn(dot, *open, FALSE), white);

    // The routines refuse middle points and shapes that are not theirs.
    const POINT three[3] = {{10, 10}, {50, 50}, {90, 10}};
    kvoGraphicObject poly(three, 3, nullptr, 0x141);
    CRgn rgn;
    QImage image = white;
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    // The fourth argument is the point index. Of three points, 0 and 2 are ends and 1 is not. The
    // routine returns 0 when it accepts the call and -1 when it refuses.
    EXPECT_EQ(dot.pfnDraw(&dc, &poly, &dot, 1, &rgn), -1);
    EXPECT_EQ(dot.pfnDraw(&dc, &poly, &dot, 2, &rgn), 0);
    kvoDrawLineEnd square = Shape(2);
    EXPECT_EQ(dot.pfnDraw(&dc, &poly, &square, 2, &rgn), -1);
    EXPECT_EQ(Shape(9).pfnDraw(&dc, &poly, &dot, 0, &rgn), 0) << "the dots share one routine";
}

TEST(kvoDrawLineEndDrawing, RegionOfTheFilledShape)
{
    kvoDrawLineEnd end = Shape(2);
    auto line = Line({150, 250}, {150, 150}, 0);
    // The image is dropped; the call is needed because drawing fills the region read below. The
    // 30-unit square is centred on the tip, so its box runs from 150 - 15 to 150 + 15.
    Drawn(end, *line, FALSE);
    RECT box;
    ASSERT_NE(end.GetRegion()->GetRgnBox(&box), NULLREGION);
    EXPECT_NEAR(box.left, 135, 1);
    EXPECT_NEAR(box.right, 165, 1);
    EXPECT_NEAR(box.top, 135, 1);
    EXPECT_NEAR(box.bottom, 165, 1);
}

// --- record -----------------------------------------------------------------------

Bytes Written(kvoDrawLineEnd& end)
{
    CMemFile f;
    EXPECT_EQ(end.Write(&f), 1);
    return Bytes(f.GetData(), f.GetData() + f.GetLength());
}

TEST(kvoDrawLineEndRecord, TheIdItselfIsWritten)
{
    for (int id = 0; id < 10; ++id) {
        kvoDrawLineEnd end = Shape(id);
        const Bytes b = Written(end);
        // Ids 9 and 7 used to be saved as 1 and 6, whose routines they share.
        EXPECT_EQ(b, (Bytes{BYTE(id), 0, 0, 0})) << id;

        CMemFile in;
        in.Write(b.data(), UINT(b.size()));
        // Writing leaves the position at the end of the file, so without this Read would find no
        // bytes.
        in.SeekToBegin();
        kvoDrawLineEnd back;
        // The four bytes hold nothing but the id, so the width, scale and routine compared below
        // have to come from the table again.
        EXPECT_EQ(back.Read(&in, nullptr), 1);
        EXPECT_EQ(back.nId, id);
        EXPECT_EQ(back.nWidth, end.nWidth);
        EXPECT_EQ(back.dScaleX, end.dScaleX);
        EXPECT_EQ(back.pfnDraw, end.pfnDraw);
        EXPECT_EQ(Written(back), b) << id;
    }
}

TEST(kvoDrawLineEndRecord, IdsOutsideTheTableChangeNothing)
{
    // The result tells whether four bytes could be read, not whether the id was usable: 10, the
    // first id past the table, still gives 1.
    struct Case {
        Bytes bytes;
        int result;
    };
    const Case cases[] = {
        {{10, 0, 0, 0}, 1},
        {{0x10, 0x27, 0, 0}, 1}, // 10000
        {{0xFF, 0xFF, 0xFF, 0xFF}, 1},
        {{2, 0, 0}, 0}, // cut short
        {{}, 0},
    };
    for (const Case& c : cases) {
        // Starts from id 5, which is neither the default 0 nor the 2 in the truncated bytes, so a
        // reset or a partial read would show.
        kvoDrawLineEnd end = Shape(5);
        CMemFile in;
        if (!c.bytes.empty())
            in.Write(c.bytes.data(), UINT(c.bytes.size()));
        in.SeekToBegin();
        EXPECT_EQ(end.Read(&in, nullptr), c.result);
        EXPECT_EQ(end.nId, 5);
        EXPECT_EQ(end.nWidth, 30);
    }
}

} // namespace
