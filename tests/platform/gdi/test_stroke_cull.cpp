// Strokes that cannot reach the clip are left out on pixel targets: what is
// drawn inside the clip must stay exactly what an unclipped stroke draws there.
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegion>

#include <functional>
#include <vector>

namespace {

// The coordinates below are chosen for these two sizes: the square covers pixels 40 to 79 both
// ways and leaves a margin of 40 pixels on each side. Changing either size means working out the
// outlines, clips and single lines of the tests again.
constexpr int kSize = 120;
const QRect kSquare(40, 40, 40, 40);

using Draw = std::function<void(CDC&)>;

// A pen together with the DC state that decides what it paints: bkMode says whether the gaps of a
// dashed pen are filled with the background colour, rop how the pen's colour combines with the
// noise beneath.
struct PenCase {
    const char* what;
    int style;
    int width;
    bool extended; // made with a LOGBRUSH: geometric caps and joins
    int bkMode;
    int rop;
};

// An empty clip is still handed over as a region object. A null pointer would mean the opposite in
// GDI: no clipping at all.
void SelectClip(CDC& dc, const QRegion& clip)
{
    CRgn rgn;
    rgn.CreateFromQRegion(clip);
    dc.SelectClipRgn(&rgn);
}

// Pixels inside clip where the two images differ, named for the failure message.
std::string DifferencesInside(const QImage& a, const QImage& b, const QRegion& clip)
{
    std::string out;
    // The && evaluates n++ for differing pixels alone, so n counts them all while only the first
    // five are listed. Equal images give an empty string, which is what the tests compare with.
    int n = 0;
    // A clip may reach past the image. The one at (96, 90), 60 pixels square, is cut to columns 96
    // to 119 and rows 90 to 119, so that pixel() is not asked for places that do not exist. Both
    // images must have the same size.
    for (const QRect& r : clip.intersected(a.rect()))
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF) && n++ < 5)
                    out += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    return n ? std::to_string(n) + " pixels differ, first at" + out : std::string();
}

// Draws with pen once under clip and once without any clip, each on the
// same busy background; returns both images.
std::pair<QImage, QImage> DrawBoth(const PenCase& pc, const QRegion& clip, const Draw& draw)
{
    // The two pictures can be compared only because PaintNoise gives both the same start; a raster
    // operation such as xor also makes the result depend on it.
    ImageDC clipped(kSize, kSize), whole(kSize, kSize);
    PaintNoise(clipped.image);
    PaintNoise(whole.image);
    for (ImageDC* t : {&clipped, &whole}) {
        CPen pen;
        CreateTestPen(&pen, pc.style, pc.width, pc.extended, RGB(200, 30, 90));
        CBrush brush(RGB(20, 40, 230));
        t->dc.SelectObject(&pen);
        t->dc.SelectObject(&brush);
        t->dc.SetBkMode(pc.bkMode);
        t->dc.SetBkColor(RGB(10, 220, 10));
        t->dc.SetROP2(pc.rop);
        if (t == &clipped)
            SelectClip(t->dc, clip);
        // Runs once per target, so draw must issue the same calls each time and carry no state
        // from one run to the next.
        draw(t->dc);
        // Pen and brush end with this pass of the loop while the DC lives on, so they are
        // deselected first.
        t->dc.SelectStockObject(BLACK_PEN);
        t->dc.SelectStockObject(WHITE_BRUSH);
        // The images are read after the loop, so pending drawing has to reach them here.
        t->dc.Flush();
    }
    return {clipped.image, whole.image};
}

// Outlines around and across the square: frames parallel to its edges at
// growing distances outside it, lines ending short of its corners, and a
// zigzag that crosses it several times.
const std::vector<std::vector<POINT>> kOutlines = {
    {{38, 38}, {82, 38}, {82, 82}, {38, 82}},
    {{35, 35}, {85, 35}, {85, 85}, {35, 85}},
    {{31, 31}, {89, 31}, {89, 89}, {31, 89}},
    {{26, 26}, {94, 26}, {94, 94}, {26, 94}},
    {{20, 20}, {100, 20}, {100, 100}, {20, 100}},
    {{2, 2}, {33, 33}, {2, 60}, {34, 50}},
    {{118, 2}, {88, 32}, {118, 118}, {86, 90}},
    {{10, 50}, {110, 58}, {8, 92}, {112, 22}, {60, 2}},
};

// Even-numbered outlines pass true, the same ones that OutlinesAsOnePath closes, so runs and paths
// cover both kinds of figure.
void OutlinesAsLineRuns(CDC& dc)
{
    for (size_t i = 0; i < kOutlines.size(); ++i)
        dc.LineRun(kOutlines[i].data(), int(kOutlines[i].size()), i % 2 == 0);
    // (60, 2) is the last point of the last outline, whose odd index makes it an open run;
    // reordering kOutlines changes this value. The check also runs under the empty clip, where a
    // run that is left out must still move the position.
    CPoint at = dc.GetCurrentPosition();
    // The run leaves the pen where it ended, drawn or not.
    EXPECT_EQ(at, CPoint(60, 2));
}

// Puts the outlines and some curved shapes into a single path, so that figures near the clip and
// far from it are stroked by one call. With fill, the brush selected by DrawBoth paints the
// inside.
void OutlinesAsOnePath(CDC& dc, bool fill)
{
    dc.BeginPath();
    for (size_t i = 0; i < kOutlines.size(); ++i) {
        const auto& o = kOutlines[i];
        dc.MoveTo(o[0]);
        for (size_t k = 1; k < o.size(); ++k)
            dc.LineTo(o[k]);
        // The odd outlines stay open, which gives the path line ends with caps beside the joins.
        if (i % 2 == 0)
            dc.CloseFigure();
    }
    dc.RoundRect(4, 4, 30, 24, 10, 10);
    // Its top edge, y = 84, lies 4 pixels below the square: a pen 12 wide reaches 6 pixels up, to
    // 78, and paints into it. The other two curved shapes stay clear of the square.
    dc.RoundRect(44, 84, 76, 110, 12, 12);
    dc.Ellipse(86, 4, 116, 30);
    dc.EndPath();
    fill ? dc.StrokeAndFillPath() : dc.StrokePath();
}

// In the regions of two rectangles a stroke can lie within the bounding box and still miss both
// parts: the bands cover rows 30 to 39 and 64 to 75 and leave 40 to 63 free between them.
const std::vector<std::pair<const char*, QRegion>> kClips = {
    {"a square in the middle", QRegion(kSquare)},
    {"two bands, as the view draws", QRegion(0, 30, kSize, 10) + QRegion(0, 64, kSize, 12)},
    {"partly off the image", QRegion(96, 90, 60, 60)},
    {"two squares apart", QRegion(10, 10, 12, 12) + QRegion(96, 96, 12, 12)},
};

// The widths fall between the distances of the frames, which lie 2, 5, 9, 14 and 20 pixels outside
// the square. Width 9 reaches 4.5 pixels sideways and touches it from the first frame only, 15
// reaches 7.5 and adds the second, 21 reaches 10.5 and adds the third. Xor shows up a stroke
// painted twice, which a copying pen would hide.
const PenCase kLinePens[] = {
    {"thin solid", PS_SOLID, 0, false, TRANSPARENT, R2_COPYPEN},
    {"wide, round caps", PS_SOLID, 15, false, TRANSPARENT, R2_COPYPEN},
    {"wide, square caps", PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 21, true, TRANSPARENT, R2_COPYPEN},
    {"wide, flat caps", PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 13, true, TRANSPARENT, R2_COPYPEN},
    {"thin dashed, opaque gaps", PS_DASH, 0, false, OPAQUE, R2_COPYPEN},
    {"wide dashed, opaque gaps", PS_GEOMETRIC | PS_DASH | PS_ENDCAP_ROUND, 9, true, OPAQUE, R2_COPYPEN},
    {"wide dashed, transparent gaps", PS_GEOMETRIC | PS_DASH | PS_ENDCAP_SQUARE, 9, true, TRANSPARENT, R2_COPYPEN},
    {"wide xor", PS_SOLID, 11, false, TRANSPARENT, R2_XORPEN},
};

// Joins matter here because a miter tip at a sharp corner of the zigzags runs out further than
// half the pen's width, the distance that is enough along a straight edge.
const PenCase kPathPens[] = {
    {"thin", PS_SOLID, 0, false, TRANSPARENT, R2_COPYPEN},
    {"miter joins, flat caps", PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 12, true, TRANSPARENT,
     R2_COPYPEN},
    {"round joins and caps", PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 9, true, TRANSPARENT,
     R2_COPYPEN},
    {"bevel joins, square caps", PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 14, true,
     TRANSPARENT, R2_COPYPEN},
    {"dashed, opaque", PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 7, true, OPAQUE, R2_COPYPEN},
    {"miter joins, xor", PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 10, true, TRANSPARENT,
     R2_XORPEN},
};

TEST(StrokeCulling, LineRunsDrawInsideTheClipWhatUnclippedRunsDraw)
{
    for (const PenCase& pc : kLinePens)
        for (const auto& [where, clip] : kClips) {
            auto [clipped, whole] = DrawBoth(pc, clip, OutlinesAsLineRuns);
            EXPECT_EQ(DifferencesInside(clipped, whole, clip), "") << pc.what << ", clip " << where;
        }
}

TEST(StrokeCulling, PathsDrawInsideTheClipWhatUnclippedPathsDraw)
{
    // Filling is tried as well because a frame around the square can cover it with its inside
    // while its outline stays too far away to touch it.
    for (bool fill : {false, true})
        for (const PenCase& pc : kPathPens)
            for (const auto& [where, clip] : kClips) {
                auto [clipped, whole] = DrawBoth(pc, clip, [fill](CDC& dc) { OutlinesAsOnePath(dc, fill); });
                EXPECT_EQ(DifferencesInside(clipped, whole, clip), "")
                    << pc.what << (fill ? ", stroked and filled" : ", stroked") << ", clip " << where;
            }
}

TEST(StrokeCulling, AWidePenReachesIntoTheClipFromALineOutsideIt)
{
    // Each line lies wholly outside the square; only the pen's width, its
    // cap or its join brings paint into it, and that paint must stay.
    struct Case {
        PenCase pen;
        bool asPath;
        std::vector<POINT> line;
    };
    // How far the paint gets, with the square starting at 40: the round caps end at 32 + 10.5 =
    // 42.5; the square cap's corner lies at x = 20 + 30 × 0.707 = 41.2; the dashed line reaches
    // down to 34 + 7.5 = 41.5; the miter tip, 10 / sin 31.6° = 19.1 past its corner, comes to x =
    // 43.1.
    const Case cases[] = {
        {{"round cap short of the left edge", PS_SOLID, 21, false, TRANSPARENT, R2_COPYPEN},
         false,
         {{0, 60}, {32, 60}}},
        // The far corner of a square cap at 45 degrees reaches 0.7 widths sideways.
        {{"square cap at 45 degrees", PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 30, true, TRANSPARENT, R2_COPYPEN},
         false,
         {{0, 25}, {20, 45}}},
        {{"dashes and opaque gaps along the top edge", PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, 15, true, OPAQUE,
          R2_COPYPEN},
         false,
         {{0, 34}, {119, 34}}},
        // A 63-degree corner: its miter tip runs out almost one width.
        {{"miter tip of a path", PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 20, true, TRANSPARENT,
          R2_COPYPEN},
         true,
         {{-2, 44}, {24, 60}, {-2, 76}}},
        {{"wide round cap of a path", PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 21, true,
          TRANSPARENT, R2_COPYPEN},
         true,
         {{60, 0}, {60, 32}}},
    };
    const QRegion clip(kSquare);
    for (const Case& c : cases) {
        auto draw = [&c](CDC& dc) {
            if (!c.asPath) {
                dc.LineRun(c.line.data(), int(c.line.size()), false);
                return;
            }
            // The figure is left open, so its ends get caps; the last case depends on that.
            dc.BeginPath();
            dc.MoveTo(c.line[0]);
            for (size_t k = 1; k < c.line.size(); ++k)
                dc.LineTo(c.line[k]);
            dc.EndPath();
            dc.StrokePath();
        };
        auto [clipped, whole] = DrawBoth(c.pen, clip, draw);
        QImage background(kSize, kSize, QImage::Format_RGB32);
        PaintNoise(background);
        // Without this check a line that misses the square would pass the comparison below while
        // testing nothing.
        EXPECT_NE(DifferencesInside(clipped, background, clip), "") << c.pen.what << ": no paint reached the clip";
        EXPECT_EQ(DifferencesInside(clipped, whole, clip), "") << c.pen.what;
    }
}

TEST(StrokeCulling, NothingIsDrawnWhenNothingIsVisible)
{
    // An empty clip region: every stroke is left out and no pixel changes.
    const PenCase pc = kLinePens[1];
    auto [clipped, whole] = DrawBoth(pc, QRegion(), [](CDC& dc) {
        OutlinesAsLineRuns(dc);
        OutlinesAsOnePath(dc, true);
    });
    QImage background(kSize, kSize, QImage::Format_RGB32);
    PaintNoise(background);
    // The whole images are compared here, since DifferencesInside has no pixels to look at in an
    // empty region and would find nothing whatever was drawn. The count for the unclipped image
    // shows that the same calls do paint.
    EXPECT_EQ(CountDifferent(clipped, background, 0), 0);
    EXPECT_GT(CountDifferent(whole, background, 0), 0);
}

TEST(StrokeCulling, APdfKeepsStrokesOutsideTheClip)
{
    // A recording target keeps every call: the strokes below miss the clip
    // but must still be written into the page.
    auto pageBytes = [](bool strokes) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        writer.setResolution(96);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(50, 50), QPageSize::Millimeter), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        writer.setCreator(QStringLiteral("test"));
        CDC dc;
        EXPECT_TRUE(dc.CreateForPdf(&writer));
        dc.StartDoc("page");
        dc.StartPage();
        SelectClip(dc, QRegion(0, 0, 10, 10));
        CPen pen(PS_SOLID, 3, RGB(200, 30, 90));
        dc.SelectObject(&pen);
        if (strokes) {
            std::vector<POINT> zigzag;
            // The remainders scatter the points over x 40 to 179 and y 40 to 169, well clear of
            // the clip's 10 by 10 corner yet on the page, whose 50 mm are about 189 units at 96
            // per inch. For i = 4 the point is (48, 122).
            for (int i = 0; i < 60; ++i)
                zigzag.push_back(POINT{40 + (i * 37) % 140, 40 + (i * 53) % 130});
            dc.LineRun(zigzag.data(), int(zigzag.size()), false);
            dc.BeginPath();
            dc.MoveTo(zigzag[0]);
            for (const POINT& p : zigzag)
                dc.LineTo(p);
            dc.EndPath();
            dc.StrokePath();
        }
        // The pen was declared after the DC and is destroyed before it, so it must not stay
        // selected.
        dc.SelectStockObject(BLACK_PEN);
        dc.EndPage();
        dc.EndDoc();
        // The writer is still alive here, so page and document have to be ended first for their
        // bytes to be in the buffer.
        return out.data().size();
    };
    EXPECT_GT(pageBytes(true), pageBytes(false) + 200);
}

} // namespace

TEST(StrokeCull, LinesFarPastTheImageDrawWhatTheirVisiblePartDraws)
{
    // Each far line lies on the same straight line as its near twin, whose
    // ends are just outside the image; mirrored and upright mappings alike.
    constexpr int kFar = 1 << 30;
    // The level and upright far lines span 2^31 units, one more than an int holds, so a length
    // taken in int would overflow. The slanted pair shares y = 10 + x / 2: the near ends (-20, 0)
    // and (140, 80) fit it, as do the far ones at x = ±2^27.
    const struct {
        const char* what;
        POINT farFrom, farTo, nearFrom, nearTo;
    } lines[] = {
        {"level", {-kFar, 60}, {kFar, 60}, {-10, 60}, {130, 60}},
        {"slanted", {-kFar / 8, 10 - kFar / 16}, {kFar / 8, 10 + kFar / 16}, {-20, 0}, {140, 80}},
        {"upright", {30, -kFar}, {30, kFar}, {30, -10}, {30, 130}},
    };
    for (const auto& l : lines) {
        for (int width : {0, 5}) {
            for (bool mirrored : {false, true}) {
                QImage drawn[2];
                // Pass 0 draws the near line and pass 1 the far one, on fresh images with the same
                // mapping.
                for (int k = 0; k < 2; ++k) {
                    ImageDC t(kSize, kSize);
                    t.dc.SetMapMode(MM_ANISOTROPIC);
                    t.dc.SetWindowExt(kSize, kSize);
                    t.dc.SetViewportExt(mirrored ? -kSize : kSize, kSize);
                    // With the negative extent x lands on 119 - x, so the mirrored picture still
                    // fills columns 0 to 119, and the near ends -10 and 130 map to 129 and -11,
                    // outside the image as before.
                    t.dc.SetViewportOrg(mirrored ? kSize - 1 : 0, 0);
                    CPen pen(PS_SOLID, width, RGB(200, 30, 90));
                    t.dc.SelectObject(&pen);
                    t.dc.MoveTo(k ? l.farFrom : l.nearFrom);
                    t.dc.LineTo(k ? l.farTo : l.nearTo);
                    t.dc.SelectStockObject(BLACK_PEN);
                    t.dc.Flush();
                    drawn[k] = t.image;
                }
                // Up to 12 pixels may differ, which leaves room for rounding along the edges of
                // the line but not for a missing or shifted one.
                EXPECT_LE(CountDifferent(drawn[0], drawn[1], 0), kSize / 10)
                    << l.what << " width " << width << (mirrored ? " mirrored" : "");
                // Two blank images would satisfy the comparison above, so the far line must also
                // change more than 60 pixels of an empty image, half of what a thin line across it
                // covers.
                EXPECT_GT(CountDifferent(drawn[1], ImageDC(kSize, kSize).image, 0), kSize / 2) << l.what;
            }
        }
    }
}
