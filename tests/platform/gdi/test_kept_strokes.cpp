// A DC that keeps pixels draws runs of wide segments from spans kept by
// their points and pen: every pixel must be the one the painter sets when
// it strokes each segment anew, whatever the clip, the place and the zoom.
#include "GdiTestSupport.h"

#include "platform/base/KeptByKey.h"

#include <gtest/gtest.h>

#include <QRegion>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 260, kHeight = 200;

struct PenCase {
    const char* what;
    int style;
    int width;
    bool extended;
};

const PenCase kPens[] = {
    {"solid 2", PS_SOLID, 2, false},
    {"solid 3", PS_SOLID, 3, false},
    {"solid 7", PS_SOLID, 7, false},
    {"solid 16", PS_SOLID, 16, false},
    {"flat miter 5", PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 5, true},
    {"square bevel 6", PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 6, true},
    {"round round 9", PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 9, true},
    {"inside frame 4", PS_INSIDEFRAME, 4, false},
    // Not kept: dashed and one-pixel pens go the painter's way all the same.
    {"dash 1", PS_DASH, 1, false},
    {"geometric dash 4", PS_GEOMETRIC | PS_DASH | PS_ENDCAP_ROUND, 4, true},
};

struct Shape {
    std::string what;
    std::vector<POINT> points;
    bool close;
};

std::vector<Shape> Shapes()
{
    std::vector<Shape> shapes;
    shapes.push_back({"rectangle", {{30, 30}, {30, 120}, {180, 120}, {180, 30}, {30, 30}}, false});
    shapes.push_back({"closed triangle", {{40, 150}, {200, 40}, {220, 170}}, true});
    // An ellipse outline and an arc in one-degree steps, as outlines of
    // ellipses and arcs are drawn.
    for (const auto& [what, from, to, close] :
         std::vector<std::tuple<const char*, int, int, bool>>{{"ellipse", 0, 360, true}, {"arc", 20, 250, false}}) {
        Shape s{what, {}, close};
        for (int d = from; d <= to; ++d) {
            const double a = d * M_PI / 180;
            s.points.push_back(POINT{LONG(130 + std::trunc(std::cos(a) * 90.5)), LONG(100 + std::trunc(std::sin(a) * 61.5))});
        }
        shapes.push_back(s);
    }
    std::mt19937 random(111);
    for (int k = 0; k < 4; ++k) {
        Shape s{"random polyline " + std::to_string(k), {}, k % 2 == 1};
        std::uniform_int_distribution<int> x(-40, kWidth + 40), y(-40, kHeight + 40);
        for (int i = 0; i < 12; ++i)
            s.points.push_back(POINT{x(random), y(random)});
        // A point repeated: a segment of no length.
        s.points.push_back(s.points.back());
        shapes.push_back(s);
    }
    shapes.push_back({"one point, closed", {{90, 90}}, true});
    return shapes;
}

struct Mapping {
    const char* what;
    int num, den; // viewport and window extents
    POINT origin; // viewport origin
};

const Mapping kMappings[] = {
    {"1:1", 1, 1, {0, 0}},
    {"1:1 shifted", 1, 1, {17, -9}},
    {"zoom 25", 1, 4, {3, 5}},
    {"zoom 400", 4, 1, {-250, -180}},
    {"zoom 137", 137, 100, {-11, 7}},
};

std::vector<std::pair<const char*, QRegion>> Clips()
{
    QRegion ring = QRegion(20, 20, 200, 150, QRegion::Ellipse).subtracted(QRegion(80, 60, 60, 50));
    return {{"none", QRegion()},
            {"band", QRegion(0, 64, kWidth, 64)},
            {"inset box", QRegion(12, 10, 236, 170)},
            {"two bands", QRegion(0, 0, kWidth, 40).united(QRegion(0, 150, kWidth, 50))},
            {"ring", ring}};
}

// Draws with the pen on a busy background under the mapping and clip, on a
// DC that keeps pixels or not, as a paint of its own; the picture drawn.
QImage DrawWith(const PenCase& pc, const Mapping& m, const QRegion& clip, bool keeps,
                const std::function<void(CDC&)>& draw)
{
    KeptByKeyNewPaint();
    ImageDC t(kWidth, kHeight);
    PaintNoise(t.image);
    t.dc.SetKeepsPixels(keeps);
    t.dc.SetMapMode(MM_ANISOTROPIC);
    t.dc.SetWindowExt(m.den, m.den);
    t.dc.SetViewportExt(m.num, m.num);
    t.dc.SetViewportOrg(m.origin);
    CPen pen;
    CreateTestPen(&pen, pc.style, pc.width, pc.extended, RGB(200, 30, 90));
    t.dc.SelectObject(&pen);
    t.dc.SetBkMode(TRANSPARENT);
    if (!clip.isEmpty()) {
        CRgn rgn;
        rgn.CreateFromQRegion(clip);
        t.dc.SelectClipRgn(&rgn);
    }
    draw(t.dc);
    t.dc.SelectStockObject(BLACK_PEN);
    t.dc.Flush();
    return t.image;
}

QImage Draw(const PenCase& pc, const Shape& shape, const Mapping& m, const QRegion& clip, bool keeps, int times)
{
    return DrawWith(pc, m, clip, keeps, [&](CDC& dc) {
        for (int i = 0; i < times; ++i)
            dc.LineRun(shape.points.data(), int(shape.points.size()), shape.close);
    });
}

TEST(KeptStrokes, GiveThePixelsOfStrokingEachSegmentAnew)
{
    int compared = 0;
    for (const PenCase& pc : kPens)
        for (const Shape& shape : Shapes())
            for (const Mapping& m : kMappings)
                for (const auto& [clipName, clip] : Clips()) {
                    const std::string what = std::string(pc.what) + ", " + shape.what + ", " + m.what + ", clip " + clipName;
                    const QImage fresh = Draw(pc, shape, m, clip, false, 1);
                    // The first paint strokes the run anew, the next keeps
                    // its spans and draws from them the second time.
                    for (int times : {1, 2}) {
                        const QImage kept = Draw(pc, shape, m, clip, true, times);
                        ASSERT_EQ(CountDifferent(kept, fresh, 0), 0) << what << ", drawn " << times << " times";
                    }
                    ++compared;
                }
    EXPECT_GT(compared, 0);
}

// A dashed outline is a path of many figures, lines and curves, stroked
// at once with a geometric pen.
QImage StrokeFigures(const PenCase& pc, const Mapping& m, const QRegion& clip, bool keeps, int times)
{
    return DrawWith(pc, m, clip, keeps, [&](CDC& dc) {
        for (int i = 0; i < times; ++i) {
            dc.BeginPath();
            for (int k = 0; k < 6; ++k) {
                const int x = 40 + 30 * k, y = 50 + (k % 3) * 35;
                const POINT curve[3] = {{x + 10, y - 25}, {x + 30, y + 40}, {x + 33, y + 5}};
                dc.MoveTo(x, y);
                dc.PolyBezierTo(curve, 3);
                dc.LineTo(x + 5, y + 60);
                if (k % 2)
                    dc.CloseFigure();
            }
            dc.MoveTo(40, 180);
            dc.LineTo(220, 175);
            dc.EndPath();
            dc.StrokePath();
        }
    });
}

// Curves stroked alone, as solid rounded corners are.
QImage StrokeCurves(const PenCase& pc, const Mapping& m, const QRegion& clip, bool keeps, int times)
{
    return DrawWith(pc, m, clip, keeps, [&](CDC& dc) {
        for (int i = 0; i < times; ++i)
            for (int k = 0; k < 5; ++k) {
                const int x = -30 + 60 * k, y = -20 + 45 * k;
                const POINT curves[6] = {{x + 40, y - 30}, {x + 70, y + 60}, {x + 90, y + 20},
                                         {x + 100, y}, {x + 60, y + 90}, {x + 20, y + 70}};
                dc.MoveTo(x, y);
                dc.PolyBezierTo(curves, 6);
            }
    });
}

TEST(KeptStrokes, GiveThePixelsOfStrokingAPathAnew)
{
    const PenCase pens[] = {
        {"round 5", PS_GEOMETRIC | PS_INSIDEFRAME | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 5, true},
        {"flat miter 3", PS_GEOMETRIC | PS_INSIDEFRAME | PS_ENDCAP_FLAT | PS_JOIN_MITER, 3, true},
        {"square bevel 8", PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 8, true},
        {"round 1", PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 1, true},
    };
    for (const PenCase& pc : pens)
        for (const Mapping& m : kMappings)
            for (const auto& [clipName, clip] : Clips()) {
                const QImage fresh = StrokeFigures(pc, m, clip, false, 1);
                const QImage freshCurves = StrokeCurves(pc, m, clip, false, 1);
                for (int times : {1, 2}) {
                    ASSERT_EQ(CountDifferent(StrokeFigures(pc, m, clip, true, times), fresh, 0), 0)
                        << pc.what << ", " << m.what << ", clip " << clipName << ", drawn " << times << " times";
                    ASSERT_EQ(CountDifferent(StrokeCurves(pc, m, clip, true, times), freshCurves, 0), 0)
                        << "curves, " << pc.what << ", " << m.what << ", clip " << clipName << ", drawn " << times
                        << " times";
                }
            }
}

// The spans are kept by device points: the same line at another place on
// the page, or the page moved under the window by whole pixels, draws its
// own pixels, not those kept for the first place.
TEST(KeptStrokes, FollowTheLineToEachPlace)
{
    const Shape shape = Shapes()[2];
    const PenCase pc = kPens[2];
    // Each place seen in a paint first, so that the later ones keep theirs.
    for (const bool seen : {false, true})
        for (int dx = -3; dx <= 3; ++dx) {
            const Mapping m{"moved", 1, 1, {dx * 7, dx * 5}};
            ASSERT_EQ(CountDifferent(Draw(pc, shape, m, QRegion(), true, 2), Draw(pc, shape, m, QRegion(), false, 1), 0), 0)
                << "moved by " << dx << (seen ? ", seen before" : "");
        }
}

} // namespace
