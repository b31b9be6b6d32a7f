/*
 * Tests line drawing by its results: the bytes of a saved line style, the dash pattern tables, and
 * the pixels left in an in-memory image. The drawing tests paint through a CDC tied to a QImage
 * and read rows back as runs of black pixels, which requires a flush before reading. Dash walking
 * is also tested without pixels, by asking a path which pattern entry it stands in and how much of
 * it is left. For curves, the parameter found for a given length is checked against an arc length
 * summed independently here.
 */
#include "drawing/model/kvoGeometryData.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoLineDraw.h"
#include "platform/gdi/CDC.h"
#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
using Runs = std::vector<std::pair<int, int>>;

// Black runs [first, last] along row y.
Runs BlackRuns(const QImage& image, int y)
{
    Runs runs;
    int start = -1;
    // The loop runs one step past the last column, where black is forced to false, so a run
    // touching the right edge is still closed. In a 160 wide image, black at 158 and 159 is stored
    // at x = 160 as [158,159]. The mask drops the alpha byte before the comparison.
    for (int x = 0; x <= image.width(); ++x) {
        const bool black = x < image.width() && (image.pixel(x, y) & 0xFFFFFF) == 0;
        if (black && start < 0)
            start = x;
        if (!black && start >= 0) {
            runs.emplace_back(start, x - 1);
            start = -1;
        }
    }
    return runs;
}

// Turns runs into text such as "[8,19][24,35]", so that a failed comparison prints the whole row;
// no runs give an empty string.
std::string Show(const Runs& runs)
{
    std::string s;
    for (auto [a, b] : runs)
        s += "[" + std::to_string(a) + "," + std::to_string(b) + "]";
    return s;
}

class Canvas : public testing::Test {
protected:
    void SetUp() override
    {
        image = QImage(160, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(dc.CreateForImage(&image));
    }
    const QImage& Pixels()
    {
        // Drawing may still be pending in the device context, so tests have to come through here
        // before reading pixels. The reference returned is to the live image, not a snapshot.
        dc.Flush();
        return image;
    }
    // Declared before the device context that draws into it, so it is destroyed after it.
    QImage image;
    CDC dc;
};

// --- record ------------------------------------------------------------------

TEST(kvoLineDrawRecord, TwentyBytesAndBack)
{
    kvoLineDraw line(5, 0x0000FF, 1, FALSE, 0, "name");
    CMemFile f;
    ASSERT_TRUE(line.Write(&f, nullptr));
    // Five little-endian 32-bit values: style 1, width 5 twice, the colour, and the flag that says
    // whether a rop code is used.
    const Bytes expected = {1, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(f.GetData(), f.GetData() + f.GetLength()), expected);

    // Reading keeps what the record does not hold: name and rop code.
    kvoLineDraw back(1, 0, 0, TRUE, 7, "keep");
    // Writing left the position at the end of the 20 bytes, so reading has to start from the
    // beginning again.
    f.Seek(0, 0);
    ASSERT_TRUE(back.Read(&f, nullptr));
    EXPECT_EQ(back.GetStyle(), 1u);
    EXPECT_EQ(back.GetWidth(), 5);
    EXPECT_EQ(back.GetColor(), 0x0000FFu);
    EXPECT_FALSE(back.UsesRop());
    EXPECT_EQ(back.GetRop(), 7);
    EXPECT_EQ(back.GetName(), CString("keep"));

    // A record cut short fails; the pen record read before stays.
    const Bytes cut = {2, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0, 0x10, 0, 0, 0, 1, 0};
    // The 18 bytes hold the first four values whole and half of the fifth. Read therefore fails,
    // yet the width has already changed from 5 to 9.
    CMemFile in(const_cast<BYTE*>(cut.data()), UINT(cut.size()));
    EXPECT_FALSE(back.Read(&in, nullptr));
    EXPECT_EQ(back.GetWidth(), 9);
    EXPECT_FALSE(back.Read(nullptr, nullptr));
    EXPECT_FALSE(back.Write(nullptr, nullptr));
}

TEST(kvoLineDrawStyles, NamedAndFeedbackStyles)
{
    int n = 0;
    const kvoLineDraw* const* styles = GetNamedLineStyles(&n);
    ASSERT_EQ(n, 6);
    const char* names[] = {"なし", "実線", "点線", "破線", "破線2", "破線3"};
    // The list order is not the numeric order of the pen styles: entry 2 is the dotted pen, PS_DOT
    // = 2, but entry 3 is the dashed pen, PS_DASH = 1. An index into this list must not be used as
    // a pen style.
    const UINT pens[] = {5, 0, 2, 1, 3, 4};
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(styles[i]->GetName(), CStringFromUtf8(names[i])) << i;
        EXPECT_EQ(styles[i]->GetStyle(), pens[i]) << i;
        EXPECT_EQ(styles[i]->GetWidth(), 1);
        EXPECT_FALSE(styles[i]->UsesRop());
    }
    EXPECT_EQ(kvoFeedbackLine.GetStyle(), 2u);
    EXPECT_EQ(kvoFeedbackSolidLine.GetStyle(), 0u);
    for (const kvoLineDraw* l : {&kvoFeedbackLine, &kvoFeedbackSolidLine}) {
        EXPECT_TRUE(l->UsesRop());
        // With R2_NOTXORPEN, drawing the same line a second time gives back the pixels beneath it,
        // which suits temporary feedback lines.
        EXPECT_EQ(l->GetRop(), R2_NOTXORPEN);
        EXPECT_TRUE(l->GetName().IsEmpty());
    }
    // A copy takes the attributes, never a drawing in progress.
    kvoLineDraw copy(kvoFeedbackLine);
    EXPECT_EQ(copy.GetRop(), R2_NOTXORPEN);
    EXPECT_FALSE(copy.IsDrawing());
}

TEST(kvoLineDrawDashes, PatternsByKindAndCaps)
{
    struct Case {
        BOOL round;
        int kind;
        std::vector<UINT> entries;
    };
    // Entries alternate dash and gap, here for width 10. Round caps add half a width at both ends
    // of a dash, so an entry of 20 paints 30 and a gap of 20 shows as 10, the same look as the
    // flat 30 and 10. A round dot needs just 1 unit, since its caps do the rest.
    const Case cases[] = {
        {TRUE, 0, {}},
        {TRUE, 1, {20, 20}},
        {TRUE, 2, {1, 20}},
        {TRUE, 3, {20, 20, 1, 20}},
        {TRUE, 4, {20, 20, 1, 20, 1, 20}},
        {FALSE, 1, {30, 10}},
        {FALSE, 2, {10, 10}},
        {FALSE, 4, {30, 10, 10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        // The buffer holds six entries, which is what the longest pattern, kind 4, fills.
        UINT out[6] = {};
        const UINT n = BuildDashPattern(out, c.round, 10, c.kind);
        EXPECT_EQ(std::vector<UINT>(out, out + n), c.entries) << c.kind << " round " << c.round;
    }
}

// --- drawing -----------------------------------------------------------------

TEST_F(Canvas, NoLineDrawsNothing)
{
    // Either reason alone is enough to draw nothing: width 0 with a solid style, or style 5,
    // PS_NULL, with a width above 0.
    for (auto [width, style] : {std::pair{0, 0}, std::pair{4, 5}, std::pair{1, 5}}) {
        kvoLineDraw line(width, 0, style, FALSE, 0, nullptr);
        const POINT a{10, 30}, b{150, 30};
        line.DrawLine(&dc, &a, &b);
    }
    EXPECT_TRUE(BlackRuns(Pixels(), 30).empty());
}

TEST_F(Canvas, DashedLineDrawsDashGapDash)
{
    // Width 4, dashes: 8 units of dash, 8 of gap; round caps add 2 at each end.
    kvoLineDraw line(4, 0, PS_DASH, FALSE, 0, nullptr);
    const POINT a{10, 30}, b{110, 30};
    line.DrawLine(&dc, &a, &b);
    EXPECT_FALSE(line.IsDrawing());
    const Runs runs = BlackRuns(Pixels(), 30);
    // The first dash covers 10 to 18 and its caps widen it to pixels 8 to 19. A period is 8 + 8 =
    // 16, so the next run starts at 24. The seventh dash starts at 106 and is cut off at 110,
    // which leaves 104 to 111. Column 14, sampled below, lies inside the first run.
    EXPECT_EQ(Show(runs), "[8,19][24,35][40,51][56,67][72,83][88,99][104,111]");
    // The stroke is 4 wide: rows 28..31 carry it, 27 and 32 do not.
    EXPECT_EQ(image.pixel(14, 28) & 0xFFFFFF, 0u);
    EXPECT_EQ(image.pixel(14, 31) & 0xFFFFFF, 0u);
    EXPECT_EQ(image.pixel(14, 26) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(14, 33) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(Canvas, PlainModeForWidthOneOrSolid)
{
    kvoLineDraw solid(4, 0, PS_SOLID, FALSE, 0, nullptr);
    const POINT a{10, 20}, b{110, 20};
    solid.DrawLine(&dc, &a, &b);
    kvoLineDraw thinDash(1, 0, PS_DASH, FALSE, 0, nullptr);
    const POINT c{10, 40}, d{110, 40};
    thinDash.DrawLine(&dc, &c, &d);
    const QImage& img = Pixels();
    EXPECT_EQ(Show(BlackRuns(img, 20)), "[8,111]") << "one solid pen with the platform's round caps";
    // The platform chooses the dash lengths of a cosmetic pen, so the test asks just for several
    // separate runs and not for exact positions.
    EXPECT_GT(BlackRuns(img, 40).size(), 3u) << "the cosmetic dash pen of the platform";
    EXPECT_EQ(dc.GetBkMode(), OPAQUE) << "the background mode is restored";
}

TEST(kvoDashPathWalk, PatternRunsOnAcrossSegments)
{
    QImage image(200, 20, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    const UINT pattern[2] = {40, 40};
    struct Case {
        const char* what;
        std::vector<POINT> to;
        UINT index, left;
    };
    // The index names the current entry, 0 for the dash and 1 for the gap, and left is what
    // remains of it. In the second case, 20 units of dash remain after 100; the next 30 use those
    // up and take 10 of the gap, leaving index 1 with 30. An entry used up exactly moves on at
    // once, so left is never 0 in these cases.
    const Case cases[] = {
        {"100 units: dash 40, gap 40, 20 of a dash", {{100, 0}}, 0, 20},
        {"the next segment continues that dash", {{100, 0}, {100, 30}}, 1, 30},
        {"ending exactly with a gap starts the next dash", {{80, 0}}, 0, 40},
        {"ending exactly with a dash starts the gap", {{40, 0}}, 1, 40},
        {"a diagonal counts steps of the longer axis", {{50, 30}}, 1, 30},
        {"backwards", {{-50, 0}}, 1, 30},
    };
    for (const Case& c : cases) {
        kvoDashPath path(&dc, pattern, 2);
        path.MoveTo(0, 0);
        for (const POINT& p : c.to)
            path.LineTo(p.x, p.y);
        EXPECT_EQ(path.GetIndex(), c.index) << c.what;
        EXPECT_EQ(path.GetUnitsLeft(), c.left) << c.what;
    }
    // A new figure starts with a full dash again.
    kvoDashPath path(&dc, pattern, 2);
    path.MoveTo(0, 0);
    path.LineTo(50, 0);
    // After 50 units the path stands 10 units into the gap, so index 0 with 40 left can come only
    // from the reset in MoveTo.
    path.MoveTo(0, 10);
    EXPECT_EQ(path.GetIndex(), 0u);
    EXPECT_EQ(path.GetUnitsLeft(), 40u);
}

// --- Bezier arc length --------------------------------------------------------

double ArcLength(const kvoBezierCurve& c, double t)
{
    // Adds up 20000 short chords from 0 to t as a reference that does not depend on the search
    // under test. The result is slightly below the true length, far less than the tolerance of one
    // unit used by its caller.
    double len = 0;
    double px = c.x[0], py = c.y[0];
    const int steps = 20000;
    for (int i = 1; i <= steps; ++i) {
        const double u = t * i / steps, v = 1 - u;
        const double x = v * v * v * c.x[0] + 3 * v * v * u * c.x[1] + 3 * v * u * u * c.x[2] + u * u * u * c.x[3];
        const double y = v * v * v * c.y[0] + 3 * v * v * u * c.y[1] + 3 * v * u * u * c.y[2] + u * u * u * c.y[3];
        len += std::hypot(x - px, y - py);
        px = x, py = y;
    }
    return len;
}

TEST(kvoBezierDash, ParameterFollowsArcLength)
{
    const kvoBezierCurve straight{{0, 30, 60, 90}, {0, 0, 0, 0}};
    // This curve is 200 units long, so the lengths 50 and 120 tested below end on either side of
    // its middle.
    const kvoBezierCurve bowed{{0, 0, 100, 100}, {0, 100, 100, 0}};
    const kvoBezierCurve uneven{{0, 0, 10, 90}, {0, 0, 0, 0}}; // speed varies along it
    struct Case {
        const char* what;
        kvoBezierCurve curve;
        UINT units, left;
    };
    const Case cases[] = {
        {"straight, 20 of 90", straight, 20, 0},
        {"bowed, 50", bowed, 50, 0},
        {"bowed, 120", bowed, 120, 0},
        {"uneven speed, 30", uneven, 30, 0},
        {"longer than the curve", straight, 200, 110},
    };
    for (const Case& c : cases) {
        // An in and out value: it goes in as the length wanted and comes back as the part that did
        // not fit. On the straight curve of 90 units, asking for 200 returns 110.
        UINT left = c.units;
        const double t = FindBezierParam(c.curve, left);
        EXPECT_EQ(left, c.left) << c.what;
        const double covered = ArcLength(c.curve, t);
        EXPECT_NEAR(covered, double(c.units - c.left), 1.0) << c.what << " t=" << t;
    }
}

TEST(kvoBezierDash, AOneUnitDotAtANegativeStartEndsWhereItBegins)
{
    // The start rounds (+0.5, towards zero) to a point 1.5 units away, which
    // the correction for short entries takes below any length the walk can
    // reach: this hung on dotted curves left of or above the origin.
    const kvoBezierCurve curve{{1000.57, 980.0, 960.0, 940.0}, {-200.45, -300.0, -400.0, -500.0}};
    UINT left = 1;
    const double t = FindBezierParam(curve, left);
    // The single unit must count as used up although the parameter has not moved; otherwise a
    // caller would go on with the same entry.
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(t, 0.0);
}

TEST_F(Canvas, DashedBezierCutsByLengthNotParameter)
{
    // A straight curve whose parameter runs slowly at the start: the dashes
    // must still fall where they fall on a straight line of the same length.
    kvoLineDraw line(4, 0, PS_DASH, FALSE, 0, nullptr);
    // DrawBezier takes the current position as the start, so the curve has x controls 10, 10, 50
    // and 110. The first two coincide, which makes its speed zero at the start.
    const POINT pts[3] = {{10, 30}, {50, 30}, {110, 30}};
    dc.MoveTo(pts[0]);
    line.DrawBezier(&dc, pts, 3, FALSE);
    const Runs runs = BlackRuns(Pixels(), 30);
    ASSERT_EQ(runs.size(), 7u) << Show(runs);
    const int starts[7] = {8, 24, 40, 56, 72, 88, 104};
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_NEAR(runs[i].first, starts[i], 1) << Show(runs);
        // The last dash is cut short by the end of the curve.
        EXPECT_NEAR(runs[i].second, i + 1 < runs.size() ? starts[i] + 11 : 111, 1) << Show(runs);
    }
}

TEST(kvoBezierDash, AFigureDrawnAgainLeavesThePixelsOfItsFirstWalk)
{
    // The dashes of a figure of curves are kept after its first walk; the
    // same figure drawn again from them must leave the same pixels and end
    // in the same place of the pattern, and another pattern or another
    // point must walk anew.
    const POINT corners[] = {{17, 13}, {17, 61}, {33, 77}, {81, 77}, {129, 77}, {145, 61}, {145, 13}};
    // Differs from the first figure in one coordinate, 78 instead of 77, so a comparison of
    // figures that skipped a point would wrongly reuse the first one's dashes.
    const POINT other[] = {{17, 13}, {17, 61}, {33, 77}, {81, 78}, {129, 77}, {145, 61}, {145, 13}};
    // Each call draws with a new image, device context and line object, so a repeated figure has
    // just its style and points in common with the earlier one.
    auto draw = [](const kvoLineDraw& style, const POINT* points, QImage* out) {
        QImage image(170, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc;
        EXPECT_TRUE(dc.CreateForImage(&image));
        kvoLineDraw line(style);
        // Two curves from the current point, as a rounded corner's outline.
        dc.MoveTo(points[0]);
        // Each curve takes three points: the first ends at (81, 77), and the second starts there
        // and ends at (145, 13).
        line.DrawBezier(&dc, points + 1, 6, FALSE);
        dc.Flush();
        *out = image;
    };
    for (UINT style : {UINT(PS_DASH), UINT(PS_DOT), UINT(PS_DASHDOT), UINT(PS_DASHDOTDOT)}) {
        // Width 1 goes through the plain mode of the platform's pen and width 3 through the dash
        // pattern, so both ways are drawn twice.
        for (int width : {1, 3}) {
            const kvoLineDraw line(width, RGB(0, 0, 0), style, FALSE, 0, nullptr);
            QImage first, again, moved;
            draw(line, corners, &first);
            draw(line, corners, &again);
            draw(line, other, &moved);
            EXPECT_EQ(first, again) << style << " " << width;
            EXPECT_NE(first, moved) << style << " " << width;

        }
    }
    QImage dashes, dots;
    draw(kvoLineDraw(3, 0, PS_DASH, FALSE, 0, nullptr), corners, &dashes);
    draw(kvoLineDraw(3, 0, PS_DOT, FALSE, 0, nullptr), corners, &dots);
    EXPECT_NE(dashes, dots);

    // Where the pattern stands after the figure, walked and from what was kept.
    QImage image(170, 100, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    const UINT pattern[4] = {9, 5, 2, 5};
    const POINT curve[] = {{3, 7}, {40, 9}, {71, 50}, {90, 51}, {120, 20}, {150, 80}};
    // This pattern and these points are not used before, so the first path has to walk the curves
    // and the second repeats the same figure. Both must stop in the same entry, or a line
    // continuing from there would be dashed differently.
    kvoDashPath walked(&dc, pattern, 4), kept(&dc, pattern, 4);
    walked.Curves(curve, 6);
    kept.Curves(curve, 6);
    EXPECT_EQ(kept.GetIndex(), walked.GetIndex());
    EXPECT_EQ(kept.GetUnitsLeft(), walked.GetUnitsLeft());
}

TEST_F(Canvas, ArcQuarterFromTwelveToThree)
{
    kvoLineDraw line(1, 0, PS_SOLID, FALSE, 0, nullptr);
    RECT r{20, 10, 60, 50}; // centre (40, 30), radius 20
    // Angles are clock degrees: 0 is at the top and 90 at the right.
    line.DrawArc(&dc, &r, 0, 90, 0, 1);
    const QImage& img = Pixels();
    EXPECT_EQ(img.pixel(40, 10) & 0xFFFFFF, 0u) << "12 o'clock";
    EXPECT_EQ(img.pixel(59, 30) & 0xFFFFFF, 0u) << "3 o'clock";
    EXPECT_EQ(img.pixel(21, 30) & 0xFFFFFF, 0xFFFFFFu) << "9 o'clock is not on the quarter";
    EXPECT_EQ(img.pixel(40, 49) & 0xFFFFFF, 0xFFFFFFu) << "6 o'clock is not on the quarter";
}

TEST_F(Canvas, DashedModeDrawsNoEllipseOrArc)
{
    // The same width and style draw dashes in a straight line above, so blank rows here are due to
    // the shapes and not to the pen.
    kvoLineDraw line(4, 0, PS_DASH, FALSE, 0, nullptr);
    RECT r{20, 10, 60, 50};
    line.DrawEllipse(&dc, &r, 0.0);
    line.DrawArc(&dc, &r, 0, 90, 0, 2);
    line.DrawRoundRect(&dc, &r, 10, 10, 0);
    const QImage& img = Pixels();
    for (int y = 0; y < img.height(); ++y)
        ASSERT_TRUE(BlackRuns(img, y).empty()) << y;
}

TEST_F(Canvas, ObjectOutlineClosedUnlessOpen)
{
    const POINT pts[3] = {{10, 10}, {100, 10}, {100, 50}};
    // The two flag words differ only in 0x40; with that bit set, the edge from the last point back
    // to the first is not drawn.
    for (DWORD flags : {DWORD(0x301), DWORD(0x341)}) {
        // Clears the outline of the previous pass, whose closing edge would otherwise still be
        // found when the open figure is tested.
        image.fill(Qt::white);
        kvoGraphicObject o(pts, 3, nullptr, flags);
        o.DrawLine(&dc, o.GetLineDraw());
        const QImage& img = Pixels();
        // The closing edge runs from (100, 50) back to (10, 10): through (55, 30).
        const bool closing = (img.pixel(55, 30) & 0xFFFFFF) == 0 || (img.pixel(55, 29) & 0xFFFFFF) == 0 ||
                             (img.pixel(55, 31) & 0xFFFFFF) == 0;
        EXPECT_EQ(closing, flags == 0x301) << std::hex << flags;
        EXPECT_EQ(img.pixel(50, 10) & 0xFFFFFF, 0u);
    }
}

TEST(kvoLineDrawRegion, EllipseRegionFromItsPath)
{
    QImage image(100, 100, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    kvoLineDraw line(3, 0x123456, PS_DASH, FALSE, 0, nullptr);
    CRgn rgn;
    const RECT r{10, 20, 90, 60};
    ASSERT_TRUE(line.GetEllipseRegion(&dc, &rgn, &r, 0));
    EXPECT_TRUE(rgn.PtInRegion(50, 40));
    // This point lies inside the bounding rectangle but outside the ellipse, so a region made from
    // the plain rectangle would fail. Measured from the centre (50, 40) with radii 40 and 20,
    // (38/40)² + (18/20)² is about 1.71, above 1.
    EXPECT_FALSE(rgn.PtInRegion(12, 22));
    RECT box;
    rgn.GetRgnBox(&box);
    EXPECT_NEAR(box.left, 10, 2);
    EXPECT_NEAR(box.right, 90, 2);
    // Building the region must leave the line object as it was: no drawing in progress and its
    // width still 3.
    EXPECT_FALSE(line.IsDrawing());
    EXPECT_EQ(line.GetWidth(), 3);
}

} // namespace
