// Raster operations, regions, clipping, paths and bit-block transfers.
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <QPolygon>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The feedback rectangle as the line painter draws it: four LineTo calls.
void FeedbackRect(CDC& dc, const RECT& r)
{
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.left, r.bottom);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.right, r.top);
    dc.LineTo(r.left, r.top);
}

TEST(Raster, FeedbackDrawnTwiceLeavesTheImageUnchanged)
{
    struct Case {
        const char* what;
        int rop;
        int style;
        int width;
        bool geometricPath;
        COLORREF color;
    };
    // XOR needs a colour with bits set; not-xor works with black.
    const Case cases[] = {
        {"dotted, not-xor", R2_NOTXORPEN, PS_DOT, 0, false, RGB(0, 0, 0)},
        {"dotted, xor", R2_XORPEN, PS_DOT, 0, false, RGB(255, 255, 255)},
        {"solid, not-xor", R2_NOTXORPEN, PS_SOLID, 1, false, RGB(0, 0, 0)},
        {"invert", R2_NOT, PS_DASH, 0, false, RGB(0, 0, 0)},
        {"wide dashed path, not-xor", R2_NOTXORPEN, PS_DASH, 20, true, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        ImageDC t(120, 90);
        PaintNoise(t.image);
        QImage before = t.image.copy();
        // A zoomed mapping, so that rounding is part of the round trip.
        t.dc.SetMapMode(MM_ANISOTROPIC);
        t.dc.SetWindowExt(5, 5);
        t.dc.SetViewportExt(2, 2);
        t.dc.SetBkMode(TRANSPARENT);
        CPen pen;
        if (c.geometricPath) {
            LOGBRUSH lb{BS_SOLID, c.color, 0};
            pen.CreatePen(PS_GEOMETRIC | PS_INSIDEFRAME | PS_ENDCAP_FLAT | PS_JOIN_MITER, c.width, &lb);
        } else {
            pen.CreatePen(c.style, c.width, c.color);
        }
        CPen* old = t.dc.SelectObject(&pen);
        int oldRop = t.dc.SetROP2(c.rop);
        CBrush* oldBrush = static_cast<CBrush*>(t.dc.SelectStockObject(NULL_BRUSH));
        RECT r{13, 17, 251, 201};
        for (int pass = 0; pass < 2; ++pass) {
            if (c.geometricPath) {
                t.dc.BeginPath();
                FeedbackRect(t.dc, r);
                t.dc.CloseFigure();
                t.dc.EndPath();
                t.dc.StrokePath();
            } else {
                FeedbackRect(t.dc, r);
                t.dc.Rectangle(40, 40, 120, 90);
            }
            t.dc.Flush();
            if (pass == 0) {
                EXPECT_GT(CountDifferent(before, t.image, 0), 50) << c.what << ": nothing was drawn";
            }
        }
        EXPECT_EQ(CountDifferent(before, t.image, 0), 0) << c.what;
        t.dc.SetROP2(oldRop);
        t.dc.SelectObject(oldBrush);
        t.dc.SelectObject(old);
    }
}

TEST(Raster, BinaryRasterOperationsOnOnePixel)
{
    struct Case {
        int rop;
        COLORREF dest;
        COLORREF pen;
        COLORREF expected;
    };
    const Case cases[] = {
        {R2_COPYPEN, RGB(10, 20, 30), RGB(200, 100, 50), RGB(200, 100, 50)},
        {R2_XORPEN, RGB(0xF0, 0x0F, 0xFF), RGB(0xFF, 0xFF, 0x00), RGB(0x0F, 0xF0, 0xFF)},
        {R2_NOTXORPEN, RGB(0xF0, 0x0F, 0xFF), RGB(0xFF, 0xFF, 0x00), RGB(0xF0, 0x0F, 0x00)},
        {R2_NOT, RGB(0x12, 0x34, 0x56), RGB(0, 0, 0), RGB(0xED, 0xCB, 0xA9)},
        {R2_MASKPEN, RGB(0xF0, 0xF0, 0xF0), RGB(0x3C, 0x3C, 0x3C), RGB(0x30, 0x30, 0x30)},
        {R2_MERGEPEN, RGB(0xF0, 0x00, 0x0F), RGB(0x0F, 0x00, 0x0F), RGB(0xFF, 0x00, 0x0F)},
        {R2_NOTCOPYPEN, RGB(1, 2, 3), RGB(0xFF, 0x00, 0x80), RGB(0x00, 0xFF, 0x7F)},
        {R2_BLACK, RGB(9, 9, 9), RGB(200, 200, 200), RGB(0, 0, 0)},
        {R2_WHITE, RGB(9, 9, 9), RGB(0, 0, 0), RGB(255, 255, 255)},
        {R2_NOP, RGB(9, 8, 7), RGB(0, 0, 0), RGB(9, 8, 7)},
    };
    for (const Case& c : cases) {
        ImageDC t(20, 20, 0xFF000000u | ToQRgb(c.dest));
        CPen pen(PS_SOLID, 0, c.pen);
        t.dc.SelectObject(&pen);
        t.dc.SetROP2(c.rop);
        t.dc.MoveTo(2, 5);
        t.dc.LineTo(15, 5);
        EXPECT_EQ(FromQRgb(t.At(8, 5)), c.expected) << "rop " << c.rop;
        t.dc.SelectStockObject(BLACK_PEN);
    }
}

TEST(Raster, LinesLeaveOutTheirLastPixelAndRectanglesTheirRightAndBottom)
{
    ImageDC t(30, 30);
    t.dc.MoveTo(2, 2);
    t.dc.LineTo(10, 2);
    EXPECT_EQ(t.At(9, 2), 0x000000u);
    EXPECT_EQ(t.At(10, 2), 0xFFFFFFu);

    CBrush red(RGB(255, 0, 0));
    t.dc.SelectObject(&red);
    t.dc.Rectangle(10, 10, 20, 20);
    EXPECT_EQ(t.At(10, 10), 0x000000u); // frame
    EXPECT_EQ(t.At(19, 19), 0x000000u);
    EXPECT_EQ(t.At(20, 20), 0xFFFFFFu);
    EXPECT_EQ(t.At(15, 15), 0xFF0000u); // inside
    RECT r{22, 22, 25, 25};
    CBrush blue(RGB(0, 0, 255));
    t.dc.FillRect(&r, &blue);
    EXPECT_EQ(t.At(24, 24), 0x0000FFu);
    EXPECT_EQ(t.At(25, 25), 0xFFFFFFu);
    t.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(Raster, FillSolidRectLeavesItsColourAsTheBackground)
{
    ImageDC t(10, 10);
    t.dc.FillSolidRect(1, 1, 3, 3, RGB(0, 128, 0));
    EXPECT_EQ(t.At(2, 2), 0x008000u);
    EXPECT_EQ(t.dc.GetBkColor(), RGB(0, 128, 0));
}

TEST(Raster, LineRunDrawsWhatItsLineToCallsDraw)
{
    // A run of segments set up once must leave exactly the pixels of
    // MoveTo and one LineTo per point: joints where thin lines leave out
    // their last pixel, wide round ends, dash gaps on an opaque background,
    // and XOR, where a pixel drawn twice by neighbouring segments flips back.
    const POINT zigzag[] = {{5, 5}, {60, 12}, {20, 40}, {70, 70}, {8, 66}, {40, 30}};
    struct Case {
        const char* what;
        int style;
        int width;
        int rop;
        int bkMode;
        bool close;
        bool viaPath;
    };
    const Case cases[] = {
        {"thin solid, open", PS_SOLID, 0, R2_COPYPEN, TRANSPARENT, false, false},
        {"thin solid, closed", PS_SOLID, 1, R2_COPYPEN, TRANSPARENT, true, false},
        {"wide solid, round ends", PS_SOLID, 7, R2_COPYPEN, TRANSPARENT, true, false},
        {"dashed on opaque background", PS_DASH, 0, R2_COPYPEN, OPAQUE, false, false},
        {"thin xor", PS_SOLID, 0, R2_XORPEN, TRANSPARENT, true, false},
        {"wide xor", PS_SOLID, 5, R2_XORPEN, TRANSPARENT, false, false},
        {"no-op raster operation", PS_SOLID, 3, R2_NOP, TRANSPARENT, false, false},
        {"no pen", PS_NULL, 1, R2_COPYPEN, TRANSPARENT, false, false},
        {"recorded into a path", PS_SOLID, 3, R2_COPYPEN, TRANSPARENT, true, true},
    };
    for (const Case& c : cases) {
        ImageDC one(80, 80), run(80, 80);
        PaintNoise(one.image);
        PaintNoise(run.image);
        const int n = int(std::size(zigzag));
        CPen penA(c.style, c.width, RGB(200, 30, 90)), penB(c.style, c.width, RGB(200, 30, 90));
        auto prepare = [&](CDC& dc, CPen& pen) {
            dc.SelectObject(&pen);
            dc.SetROP2(c.rop);
            dc.SetBkMode(c.bkMode);
            dc.SetBkColor(RGB(10, 220, 10));
            if (c.viaPath)
                dc.BeginPath();
        };
        auto finish = [&](CDC& dc) {
            if (c.viaPath) {
                dc.EndPath();
                dc.StrokePath();
            }
        };
        prepare(one.dc, penA);
        one.dc.MoveTo(zigzag[0]);
        for (int i = 1; i < n; ++i)
            one.dc.LineTo(zigzag[i]);
        if (c.close)
            one.dc.LineTo(zigzag[0]);
        finish(one.dc);
        prepare(run.dc, penB);
        run.dc.LineRun(zigzag, n, c.close);
        finish(run.dc);
        one.dc.Flush();
        run.dc.Flush();
        EXPECT_EQ(CountDifferent(one.image, run.image, 0), 0) << c.what;
        EXPECT_EQ(one.dc.GetCurrentPosition(), run.dc.GetCurrentPosition()) << c.what;
    }
}

TEST(Raster, ColourFillsMatchBrushFillsAndSkipStripsWithoutPixels)
{
    // Gradient strips: a rectangle filled by colour equals one filled with a
    // solid brush of that colour at every scale, including strips thinner
    // than a pixel, which cover nothing either way.
    for (int ext : {1, 3, 10, 37}) {
        ImageDC brush(60, 60), colour(60, 60);
        for (CDC* dc : {&brush.dc, &colour.dc}) {
            dc->SetMapMode(MM_ANISOTROPIC);
            dc->SetWindowExt(ext, ext);
            dc->SetViewportExt(10, 10);
        }
        CBrush solid(RGB(40, 80, 160));
        for (int x = 0; x < 12 * ext; ++x) {
            const RECT strip{x, x / 2, x + 1, 5 * ext + x};
            brush.dc.FillRect(&strip, &solid);
            colour.dc.FillRectColor(&strip, RGB(40, 80, 160));
        }
        brush.dc.Flush();
        colour.dc.Flush();
        EXPECT_EQ(CountDifferent(brush.image, colour.image, 0), 0) << ext;
    }
}

TEST(Regions, WindingAndAlternatePolygons)
{
    // A five-pointed star: its centre has winding number 2.
    const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    CRgn winding, alternate;
    ASSERT_TRUE(winding.CreatePolygonRgn(star, 5, WINDING));
    ASSERT_TRUE(alternate.CreatePolygonRgn(star, 5, ALTERNATE));
    struct Probe {
        POINT p;
        bool inWinding;
        bool inAlternate;
    };
    const Probe probes[] = {
        {{50, 50}, true, false}, // centre
        {{50, 10}, true, true},  // top spike
        {{10, 37}, true, true},  // left spike
        {{50, 95}, false, false},
        {{0, 0}, false, false},
        {{90, 80}, false, false},
        {{-5, 40}, false, false},
    };
    for (const Probe& pr : probes) {
        EXPECT_EQ(bool(winding.PtInRegion(pr.p)), pr.inWinding) << pr.p.x << "," << pr.p.y;
        EXPECT_EQ(bool(alternate.PtInRegion(pr.p)), pr.inAlternate) << pr.p.x << "," << pr.p.y;
    }
    const POINT two[] = {{0, 0}, {10, 10}};
    CRgn none;
    EXPECT_FALSE(none.CreatePolygonRgn(two, 2, WINDING));
}

TEST(Regions, PolygonRegionsKeptForRepaintsStayTheirOwn)
{
    // Regions of polygons are kept and handed out again: a region changed
    // by its holder must not change what the next caller gets, and callers
    // on several threads at once each get the scan conversion of their own
    // points.
    const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    QPolygon poly;
    for (const POINT& p : star)
        poly << QPoint(p.x, p.y);
    const QRegion fresh(poly, Qt::WindingFill);
    CRgn first;
    ASSERT_TRUE(first.CreatePolygonRgn(star, 5, WINDING));
    first.OffsetRgn(100, 0);
    CRgn other;
    other.CreateRectRgn(0, 0, 10, 10);
    first.CombineRgn(&first, &other, RGN_OR);
    CRgn again;
    ASSERT_TRUE(again.CreatePolygonRgn(star, 5, WINDING));
    EXPECT_EQ(again.Region(), fresh);

    auto polygonOf = [](int seed) {
        QPolygon q;
        for (int i = 0; i < 7; ++i)
            q << QPoint((seed * 37 + i * 53) % 211, (seed * 91 + i * 29) % 197);
        return q;
    };
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (int seed = 0; seed < 60; ++seed) {
                    const QPolygon q = polygonOf(seed + t * 20);
                    const Qt::FillRule rule = seed % 2 ? Qt::WindingFill : Qt::OddEvenFill;
                    if (PolygonRegion(q, rule) != QRegion(q, rule))
                        ++wrong;
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Regions, APolygonReachingFarPastAnyDeviceKeepsItsRowsOnTheDevice)
{
    // Qt gives up on polygons over 100,000 rows tall (an empty region, its
    // edge table lost); a damaged or hugely zoomed object reaches that far.
    // Within the rows a device has, the region is the polygon's.
    const struct {
        const char* name;
        std::vector<POINT> points;
        int mode;
    } cases[] = {
        {"a tall quad", {{10, -2000000}, {60, -2000000}, {60, 3000000}, {10, 3000000}}, WINDING},
        {"a wedge from far above", {{0, -900000000}, {1000, 100}, {0, 900}}, ALTERNATE},
        {"a star spanning two million rows",
         {{500, -1000000}, {790, 900000}, {20, -300000}, {980, -300000}, {210, 900000}}, ALTERNATE},
        {"the same star, winding",
         {{500, -1000000}, {790, 900000}, {20, -300000}, {980, -300000}, {210, 900000}}, WINDING},
        // Within a device's rows but tall and slanted: Qt's own scan
        // conversion takes minutes over so many rows.
        {"a slanted quad sixty thousand rows tall", {{0, 0}, {300, 20000}, {900, 60000}, {-200, 30000}}, ALTERNATE},
        // Slanted across every row of a device, as a damaged object file's
        // turned frame: Qt's own scan conversion of so many rows took minutes.
        {"a turned frame four hundred million pixels out",
         {{43483608, 383230556}, {137258623, 346546965}, {231033639, 309863374}, {96557262, -33901346},
          {-37919115, -377666066}, {-131694131, -340982475}, {-225469146, -304298884}, {-90992769, 39465835}},
         WINDING},
        // Short but billions of units across, as a damaged polygon object:
        // Qt's own scan conversion of so wide a span took forty seconds.
        {"a sliver two billion units wide",
         {{-2000000000, 0}, {2147483647, 300}, {2147483647, 700}, {-2000000000, 900}}, ALTERNATE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRgn region;
        ASSERT_TRUE(region.CreatePolygonRgn(c.points.data(), int(c.points.size()), c.mode));
        EXPECT_FALSE(region.Region().isEmpty());
        QPainterPath exact;
        QPolygonF outline;
        for (const POINT& p : c.points)
            outline << QPointF(p.x, p.y);
        exact.addPolygon(outline);
        exact.setFillRule(c.mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        // Cut edges may move by a pixel: probes within one of an edge are
        // not counted.
        int wrong = 0;
        for (int y = -16000; y < 81000; y += 997)
            for (int x = -50; x < 1100; x += 37) {
                const bool in = exact.contains(QPointF(x + 0.5, y + 0.5));
                if (exact.contains(QPointF(x - 1.5, y + 0.5)) != in || exact.contains(QPointF(x + 2.5, y + 0.5)) != in)
                    continue;
                if (bool(region.PtInRegion(POINT{x, y})) != in)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Regions, EllipsesAndRoundedBoxesFarLargerThanAnyDeviceKeepTheirEdgeOnIt)
{
    // A damaged object's dot or rounded frame two billion units across:
    // Qt's own ellipse region took minutes. On a device's rows and columns
    // the edge stays where it is (the left side is nearly upright at x = 100
    // near y = 0).
    CRgn ellipse, rounded;
    ASSERT_TRUE(ellipse.CreateEllipticRgn(100, -1000000000, 2000000100, 1000000000));
    ASSERT_TRUE(rounded.CreateRoundRectRgn(100, -1000000000, 2000000100, 1000000000, 1000, 1000));
    for (CRgn* r : {&ellipse, &rounded}) {
        EXPECT_FALSE(r->PtInRegion(98, 0));
        EXPECT_TRUE(r->PtInRegion(103, 0));
        EXPECT_TRUE(r->PtInRegion(5000, 30000));
        EXPECT_TRUE(r->PtInRegion(60000, -10000));
    }
    // A small one is Qt's own ellipse, pixel for pixel.
    CRgn small;
    ASSERT_TRUE(small.CreateEllipticRgn(10, 20, 310, 120));
    EXPECT_EQ(small.Region(), QRegion(QRect(QPoint(10, 20), QPoint(309, 119)), QRegion::Ellipse));
}

TEST(Regions, RectanglesCombineAndMove)
{
    CRgn a, b, r;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    r.CreateRectRgn(0, 0, 0, 0);
    EXPECT_FALSE(a.PtInRegion(10, 5)); // right edge excluded
    EXPECT_TRUE(a.PtInRegion(9, 9));

    struct Case {
        int mode;
        int kind;
        POINT in;
        POINT out;
    };
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}},
        {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
        {RGN_XOR, COMPLEXREGION, {2, 2}, {7, 7}},
        {RGN_DIFF, COMPLEXREGION, {2, 8}, {7, 7}},
        {RGN_COPY, SIMPLEREGION, {0, 0}, {12, 12}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.CombineRgn(&a, &b, c.mode), c.kind) << c.mode;
        EXPECT_TRUE(r.PtInRegion(c.in)) << c.mode;
        EXPECT_FALSE(r.PtInRegion(c.out)) << c.mode;
    }
    CRgn uncreated;
    EXPECT_EQ(uncreated.CombineRgn(&a, &b, RGN_OR), ERROR);

    r.CombineRgn(&a, &b, RGN_AND);
    EXPECT_EQ(r.OffsetRgn(10, -5), SIMPLEREGION);
    CRect box;
    EXPECT_EQ(r.GetRgnBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(15, 0, 20, 5));
    RECT touching{20, 0, 30, 5}, overlapping{19, 4, 30, 9};
    EXPECT_FALSE(r.RectInRegion(&touching));
    EXPECT_TRUE(r.RectInRegion(&overlapping));

    CRgn e;
    e.CreateEllipticRgn(0, 0, 20, 10);
    EXPECT_TRUE(e.PtInRegion(10, 5));
    EXPECT_FALSE(e.PtInRegion(0, 0));
}

TEST(Clipping, CopiedRegionLimitsAFillAndRestoreDCBringsBackThePreviousClip)
{
    ImageDC t(60, 60);
    // A zoomed mapping: clip regions stay in pixels whatever the mapping.
    t.dc.SetMapMode(MM_ANISOTROPIC);
    t.dc.SetWindowExt(2, 2);
    t.dc.SetViewportExt(1, 1);
    CRgn first;
    first.CreateRectRgn(10, 10, 20, 20);
    EXPECT_EQ(t.dc.GetClipRgn(&first), 0);
    t.dc.SelectClipRgn(&first, RGN_COPY);
    int saved = t.dc.SaveDC();

    CRgn second;
    second.CreateRectRgn(30, 30, 40, 40);
    t.dc.SelectClipRgn(&second);
    t.dc.FillSolidRect(0, 0, 120, 120, RGB(255, 0, 0));
    EXPECT_EQ(t.At(35, 35), 0xFF0000u);
    EXPECT_EQ(t.At(15, 15), 0xFFFFFFu);
    EXPECT_EQ(t.At(40, 40), 0xFFFFFFu);

    t.dc.RestoreDC(saved);
    t.dc.FillSolidRect(0, 0, 120, 120, RGB(0, 0, 255));
    EXPECT_EQ(t.At(15, 15), 0x0000FFu);
    EXPECT_EQ(t.At(35, 35), 0xFF0000u);
    CRgn now;
    EXPECT_EQ(t.dc.GetClipRgn(&now), 1);
    EXPECT_TRUE(now.PtInRegion(10, 10));
    EXPECT_FALSE(now.PtInRegion(20, 20));

    // RGN_AND narrows; a NULL region removes the clip.
    CRgn narrow;
    narrow.CreateRectRgn(15, 0, 60, 60);
    t.dc.SelectClipRgn(&narrow, RGN_AND);
    t.dc.GetClipRgn(&now);
    EXPECT_FALSE(now.PtInRegion(12, 12));
    EXPECT_TRUE(now.PtInRegion(16, 12));
    CRect box;
    t.dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(30, 20, 40, 40)); // logical units
    RECT inside{32, 22, 34, 24}, outside{0, 0, 20, 20};
    EXPECT_TRUE(t.dc.RectVisible(&inside));
    EXPECT_FALSE(t.dc.RectVisible(&outside));
    t.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(t.dc.GetClipRgn(&now), 0);
}

// Drawing without a clip between two clipped fills must not leave the
// second fill unclipped: every object of a page is drawn this way.
TEST(Clipping, AClipSetAfterUnclippedDrawingStillLimitsTheFill)
{
    ImageDC t(60, 60);
    CRgn first;
    first.CreateEllipticRgn(0, 0, 20, 20);
    t.dc.SelectClipRgn(&first);
    t.dc.FillSolidRect(0, 0, 20, 20, RGB(255, 0, 0));
    t.dc.SelectClipRgn(nullptr);
    t.dc.MoveTo(0, 50);
    t.dc.LineTo(60, 50);
    CRgn second;
    second.CreateEllipticRgn(30, 0, 50, 20);
    t.dc.SelectClipRgn(&second);
    t.dc.FillSolidRect(30, 0, 50, 20, RGB(0, 0, 255));
    EXPECT_EQ(t.At(40, 10), 0x0000FFu);
    EXPECT_EQ(t.At(31, 1), 0xFFFFFFu);
    EXPECT_EQ(t.At(1, 1), 0xFFFFFFu);
}

TEST(Clipping, PaintRgnTakesLogicalUnits)
{
    ImageDC t(60, 60);
    t.dc.SetMapMode(MM_ANISOTROPIC);
    t.dc.SetWindowExt(2, 2);
    t.dc.SetViewportExt(1, 1);
    CRgn logical;
    logical.CreateRectRgn(20, 20, 60, 40);
    CBrush green(RGB(0, 255, 0));
    t.dc.SelectObject(&green);
    t.dc.PaintRgn(&logical);
    EXPECT_EQ(t.At(10, 10), 0x00FF00u);
    EXPECT_EQ(t.At(29, 19), 0x00FF00u);
    EXPECT_EQ(t.At(30, 19), 0xFFFFFFu);
    EXPECT_EQ(t.At(10, 20), 0xFFFFFFu);
    t.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(Clipping, RegionFillsUnderAComplexClipPaintEachPixelInsideOnce)
{
    // A star-shaped clip with a hole: a region painted with XOR flips each
    // pixel inside both exactly once and nothing outside, and what is drawn
    // next is still held to the clip.
    const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    CRgn clip, hole;
    clip.CreatePolygonRgn(star, 5, ALTERNATE);
    hole.CreateRectRgn(40, 60, 60, 70);
    clip.CombineRgn(&clip, &hole, RGN_OR);
    ImageDC t(100, 100);
    PaintNoise(t.image);
    const QImage before = t.image.copy();
    t.dc.SelectClipRgn(&clip);
    CRgn painted;
    painted.CreateRectRgn(10, 20, 90, 80);
    CRgn notch;
    notch.CreateRectRgn(30, 30, 45, 50);
    painted.CombineRgn(&painted, &notch, RGN_DIFF);
    CBrush white(RGB(255, 255, 255));
    t.dc.SelectObject(&white);
    t.dc.SetROP2(R2_XORPEN);
    t.dc.PaintRgn(&painted);
    const RECT later{0, 0, 100, 10};
    CBrush red(RGB(255, 0, 0));
    t.dc.FillRect(&later, &red);
    t.dc.Flush();
    const QRegion in = clip.Region().intersected(painted.Region());
    int wrong = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const QRgb old = before.pixel(x, y) & 0xFFFFFF;
            QRgb want = in.contains(QPoint(x, y)) ? (~old & 0xFFFFFF) : old;
            if (y < 10 && clip.Region().contains(QPoint(x, y)))
                want = 0xFF0000;
            if ((t.image.pixel(x, y) & 0xFFFFFF) != want)
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    t.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(Paths, PathBecomesARegionAndAClip)
{
    ImageDC t(100, 100);
    t.dc.BeginPath();
    t.dc.MoveTo(10, 10);
    t.dc.LineTo(90, 10);
    const POINT curve[] = {{90, 60}, {60, 90}, {10, 90}};
    t.dc.PolyBezierTo(curve, 3);
    t.dc.CloseFigure();
    t.dc.EndPath();
    CRgn rgn;
    ASSERT_TRUE(rgn.CreateFromPath(&t.dc));
    EXPECT_TRUE(rgn.PtInRegion(50, 50));
    EXPECT_TRUE(rgn.PtInRegion(11, 11));
    EXPECT_FALSE(rgn.PtInRegion(88, 88));
    EXPECT_FALSE(rgn.PtInRegion(5, 50));
    // The path is used up.
    CRgn again;
    EXPECT_FALSE(again.CreateFromPath(&t.dc));

    t.dc.BeginPath();
    t.dc.Rectangle(20, 20, 40, 40);
    t.dc.Ellipse(60, 60, 80, 80);
    t.dc.EndPath();
    t.dc.SelectClipPath(RGN_COPY);
    t.dc.FillSolidRect(0, 0, 100, 100, RGB(255, 0, 0));
    EXPECT_EQ(t.At(30, 30), 0xFF0000u);
    EXPECT_EQ(t.At(70, 70), 0xFF0000u);
    EXPECT_EQ(t.At(50, 50), 0xFFFFFFu);
    EXPECT_EQ(t.At(61, 61), 0xFFFFFFu); // outside the ellipse, inside its box
}

TEST(Paths, StrokeAndFill)
{
    ImageDC t(60, 60);
    CBrush blue(RGB(0, 0, 255));
    t.dc.SelectObject(&blue);
    t.dc.BeginPath();
    const POINT tri[] = {{10, 10}, {50, 10}, {30, 50}};
    t.dc.Polygon(tri, 3);
    t.dc.EndPath();
    EXPECT_EQ(t.At(30, 20), 0xFFFFFFu); // recording draws nothing
    t.dc.StrokeAndFillPath();
    EXPECT_EQ(t.At(30, 20), 0x0000FFu);
    EXPECT_EQ(t.At(30, 10), 0x000000u);
    EXPECT_FALSE(t.dc.StrokePath()); // nothing left
    t.dc.SelectStockObject(WHITE_BRUSH);
}

// The transparent blit of the helper library: a monochrome mask made from
// the transparent colour, then AND of the mask and OR of the masked picture.
void DrawTransparent(CDC* dc, CBitmap* bitmap, int x, int y, COLORREF transparent)
{
    CSize size = bitmap->GetSize();
    CDC src, back, object, mem, save;
    src.CreateCompatibleDC(dc);
    back.CreateCompatibleDC(dc);
    object.CreateCompatibleDC(dc);
    mem.CreateCompatibleDC(dc);
    save.CreateCompatibleDC(dc);
    CBitmap* oldSrc = src.SelectObject(bitmap);
    CBitmap bmBack, bmObject, bmMem, bmSave;
    bmBack.CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
    bmObject.CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
    bmMem.CreateCompatibleBitmap(dc, size.cx, size.cy);
    bmSave.CreateCompatibleBitmap(dc, size.cx, size.cy);
    CBitmap* oldBack = back.SelectObject(&bmBack);
    CBitmap* oldObject = object.SelectObject(&bmObject);
    CBitmap* oldMem = mem.SelectObject(&bmMem);
    CBitmap* oldSave = save.SelectObject(&bmSave);
    src.SetMapMode(dc->GetMapMode());
    save.BitBlt(0, 0, size.cx, size.cy, &src, 0, 0, SRCCOPY);
    COLORREF oldBk = src.SetBkColor(transparent);
    object.BitBlt(0, 0, size.cx, size.cy, &src, 0, 0, SRCCOPY);
    src.SetBkColor(oldBk);
    back.BitBlt(0, 0, size.cx, size.cy, &object, 0, 0, NOTSRCCOPY);
    mem.BitBlt(0, 0, size.cx, size.cy, dc, x, y, SRCCOPY);
    mem.BitBlt(0, 0, size.cx, size.cy, &object, 0, 0, SRCAND);
    src.BitBlt(0, 0, size.cx, size.cy, &back, 0, 0, SRCAND);
    mem.BitBlt(0, 0, size.cx, size.cy, &src, 0, 0, SRCPAINT);
    dc->BitBlt(x, y, size.cx, size.cy, &mem, 0, 0, SRCCOPY);
    src.BitBlt(0, 0, size.cx, size.cy, &save, 0, 0, SRCCOPY);
    back.SelectObject(oldBack);
    object.SelectObject(oldObject);
    mem.SelectObject(oldMem);
    save.SelectObject(oldSave);
    src.SelectObject(oldSrc);
}

TEST(Blits, MaskedTransparentBlitKeepsTheBackground)
{
    ImageDC t(40, 40);
    PaintNoise(t.image);
    QImage before = t.image.copy();
    // A magenta picture with a red square in the middle.
    QImage pic(16, 16, QImage::Format_RGB32);
    pic.fill(qRgb(255, 0, 255));
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            pic.setPixel(x, y, qRgb(255, 0, 0));
    CBitmap bitmap;
    bitmap.CreateFromImage(pic);
    DrawTransparent(&t.dc, &bitmap, 10, 12, RGB(255, 0, 255));
    t.dc.Flush();
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            bool red = x >= 14 && x < 22 && y >= 16 && y < 24;
            QRgb want = red ? qRgb(255, 0, 0) : before.pixel(x, y);
            ASSERT_EQ(t.image.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
        }
    }
    // The picture itself comes back unchanged.
    EXPECT_EQ(CountDifferent(bitmap.Bitmap()->image, pic, 0), 0);
}

TEST(Blits, OperationsCombineSourceAndDestination)
{
    struct Case {
        DWORD rop;
        QRgb dest;
        QRgb src;
        QRgb expected;
    };
    const Case cases[] = {
        {SRCCOPY, 0x123456, 0xABCDEF, 0xABCDEF},
        {SRCAND, 0xF0F0F0, 0x3C3C3C, 0x303030},
        {SRCPAINT, 0xF00000, 0x0000F0, 0xF000F0},
        {SRCINVERT, 0xFF00FF, 0xFFFF00, 0x00FFFF},
        {NOTSRCCOPY, 0x000000, 0x0F0F0F, 0xF0F0F0},
        {PATCOPY, 0x000000, 0x000000, 0x00FF00}, // brush is green
        {BLACKNESS, 0x123456, 0x000000, 0x000000},
        {DSTINVERT, 0x0000FF, 0x000000, 0xFFFF00},
    };
    for (const Case& c : cases) {
        ImageDC dst(8, 8, 0xFF000000u | c.dest);
        ImageDC src(8, 8, 0xFF000000u | c.src);
        CBrush green(RGB(0, 255, 0));
        dst.dc.SelectObject(&green);
        EXPECT_TRUE(dst.dc.BitBlt(1, 1, 4, 4, &src.dc, 0, 0, c.rop));
        EXPECT_EQ(dst.At(2, 2), c.expected & 0xFFFFFF) << std::hex << c.rop;
        EXPECT_EQ(dst.At(6, 6), c.dest & 0xFFFFFF) << std::hex << c.rop;
        dst.dc.SelectStockObject(WHITE_BRUSH);
    }
}

TEST(Blits, CopyThroughAComplexClipTakesEachPixelFromItsPlace)
{
    ImageDC src(40, 40), dst(40, 40);
    PaintNoise(src.image);
    dst.dc.IntersectClipRect(0, 0, 30, 40);
    dst.dc.ExcludeClipRect(10, 10, 20, 20);
    EXPECT_TRUE(dst.dc.BitBlt(5, 5, 30, 30, &src.dc, 3, 2, SRCCOPY));
    int wrong = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 5 && x < 30 && y >= 5 && y < 35 && !(x >= 10 && x < 20 && y >= 10 && y < 20);
            const QRgb want = inside ? src.At(x - 5 + 3, y - 5 + 2) : 0xFFFFFF;
            if (dst.At(x, y) != want)
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Blits, StretchAndMirror)
{
    ImageDC src(2, 1);
    src.image.setPixel(0, 0, qRgb(255, 0, 0));
    src.image.setPixel(1, 0, qRgb(0, 0, 255));
    ImageDC dst(10, 4);
    dst.dc.StretchBlt(0, 0, 8, 2, &src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.At(3, 1), 0xFF0000u);
    EXPECT_EQ(dst.At(4, 1), 0x0000FFu);
    EXPECT_EQ(dst.At(8, 1), 0xFFFFFFu);
    // A negative width mirrors.
    dst.dc.StretchBlt(8, 2, -8, 2, &src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.At(0, 3), 0x0000FFu);
    EXPECT_EQ(dst.At(7, 3), 0xFF0000u);
}

TEST(Blits, MonochromeMeetsColourThroughTheDCColours)
{
    ImageDC colour(4, 1);
    colour.image.setPixel(0, 0, qRgb(10, 20, 30));
    CDC mono;
    mono.CreateCompatibleDC(&colour.dc);
    CBitmap mask;
    mask.CreateBitmap(4, 1, 1, 1, nullptr);
    mono.SelectObject(&mask);
    colour.dc.SetBkColor(RGB(10, 20, 30));
    mono.BitBlt(0, 0, 4, 1, &colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(mono.GetPixel(0, 0), RGB(255, 255, 255)); // background colour becomes 1
    EXPECT_EQ(mono.GetPixel(1, 0), RGB(0, 0, 0));
    colour.dc.SetTextColor(RGB(0, 0, 200));
    colour.dc.SetBkColor(RGB(0, 150, 0));
    colour.dc.BitBlt(0, 0, 4, 1, &mono, 0, 0, SRCCOPY);
    EXPECT_EQ(colour.At(0, 0), 0x009600u); // 1 bits take the background colour
    EXPECT_EQ(colour.At(1, 0), 0x0000C8u); // 0 bits the text colour
}

TEST(Blits, APageSizedBitmapStartsBlackAndTakesDrawing)
{
    // Large enough for the memory of its own (huge pages), and an odd width.
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(1501, 1100, 1, 32, nullptr));
    QImage black(1501, 1100, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(CountDifferent(bitmap.Bitmap()->image, black, 0), 0);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, 1501, 1100, RGB(255, 255, 255));
    memory.FillSolidRect(1400, 1000, 101, 100, RGB(10, 20, 30));
    memory.Flush();
    EXPECT_EQ(memory.GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(memory.GetPixel(1500, 1099), RGB(10, 20, 30));
    memory.SelectObject(old);
    // A copy outlives the bitmap it came from.
    QImage kept = bitmap.Bitmap()->image;
    bitmap.DeleteObject();
    EXPECT_EQ(kept.pixel(1500, 1099) & 0xFFFFFF, 0x0A141Eu);
}

} // namespace
