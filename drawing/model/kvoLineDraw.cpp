/*
 * Draws lines, curves and outlines in one pen style, builds regions from outlines and stores the
 * pen as a record. Draw methods bracket their work with SelectPen and RestorePen: solid styles go
 * straight to the DC, while dashed ones are collected in a DC path through a kvoDashPath and
 * stroked by RestorePen. The state of an open bracket is held per thread and per style object,
 * since styles are shared between threads. Wide polylines and curves first try DrawKept. The dash
 * walker carries its place in the pattern from segment to segment and keeps walked curve figures
 * for replay.
 */
#include "drawing/model/kvoLineDraw.h"

#include "drawing/model/kvoKeptPixels.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoGeometryData.h"
#include "drawing/model/kvoGraphicObject.h"
#include "platform/base/KeptByKey.h"
#include "platform/gdi/CDC.h"
#include "platform/io/CFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Segments up to this many units are walked whole, unit by unit.
constexpr int64_t kLongSegment = 4096;
// 2^18 = 262144 pattern entries for one figure. Gaps count as well as dashes, because BezierTo
// counts its passes.
constexpr int64_t kMaxCurveDashes = int64_t(1) << 18;

// Least significant byte first whatever the host's byte order, so a pen record reads back the same
// on any machine.
void PutLE32(BYTE* p, uint32_t v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
    p[2] = BYTE(v >> 16);
    p[3] = BYTE(v >> 24);
}

uint32_t GetLE32(const BYTE* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

kvoLineDraw kvoNoLine(1, 0, PS_NULL, FALSE, 0, "なし"_sj);
kvoLineDraw kvoSolidLine(1, 0, PS_SOLID, FALSE, 0, "実線"_sj);
kvoLineDraw kvoDotLine(1, 0, PS_DOT, FALSE, 0, "点線"_sj);
kvoLineDraw kvoDashLine(1, 0, PS_DASH, FALSE, 0, "破線"_sj);
kvoLineDraw kvoDashDotLine(1, 0, PS_DASHDOT, FALSE, 0, "破線2"_sj);
kvoLineDraw kvoDashDotDotLine(1, 0, PS_DASHDOTDOT, FALSE, 0, "破線3"_sj);
// The two feedback styles carry a raster operation and no name, and GetNamedLineStyles leaves them
// out.
kvoLineDraw kvoFeedbackLine(1, 0, PS_DOT, TRUE, R2_NOTXORPEN, nullptr);
kvoLineDraw kvoFeedbackSolidLine(1, 0, PS_SOLID, TRUE, R2_NOTXORPEN, nullptr);

const kvoLineDraw* const* GetNamedLineStyles(int* count)
{
    static const kvoLineDraw* const styles[] = {&kvoNoLine,  &kvoSolidLine,   &kvoDotLine,
                                                &kvoDashLine, &kvoDashDotLine, &kvoDashDotDotLine};
    // The number must be changed together with the array above. A caller that does not need it may
    // pass NULL.
    if (count)
        *count = 6;
    return styles;
}

kvoLineDraw::kvoLineDraw(int width, COLORREF color, UINT style, BOOL useRop, int rop2, const char* name)
{
    // A new pen belongs to no page yet: no hit index to tell.
    m_logPen.lopnWidth = POINT{width, width};
    SetAttributes(width, color, style, useRop, rop2, name);
}

kvoLineDraw::kvoLineDraw(const kvoLineDraw& other)
{
    // Setting the width first makes CopyFrom see equal widths, so copying into a new pen does not
    // bump the hit epoch.
    m_logPen.lopnWidth = other.m_logPen.lopnWidth;
    CopyFrom(other);
}

kvoLineDraw::~kvoLineDraw() = default;

// Open brackets of this thread, one entry per style object being drawn with. Keeping them outside
// the object lets two threads draw with the same shared style without mixing up their saved pens.
thread_local std::vector<kvoLineDraw::Drawing> kvoLineDraw::s_drawings;

// Finds this style's entry or adds one. The reference points into a vector, so it goes stale as
// soon as another entry is added or one is erased.
kvoLineDraw::Drawing& kvoLineDraw::CurrentDrawing() const
{
    for (Drawing& d : s_drawings)
        if (d.owner == this)
            return d;
    Drawing d;
    d.owner = this;
    s_drawings.push_back(d);
    return s_drawings.back();
}

// Closes one bracket of this style. The entry goes when its depth is back at 0, so SelectPen and
// RestorePen must come in pairs; a call without an entry does nothing.
void kvoLineDraw::EndDrawing() const
{
    for (auto it = s_drawings.begin(); it != s_drawings.end(); ++it)
        if (it->owner == this) {
            if (--it->depth <= 0) {
                delete it->pen;
                delete it->dashPath;
                s_drawings.erase(it);
            }
            return;
        }
}

// NULL means that no dashed bracket is open, and the draw methods take that as the sign to draw
// straight to the DC.
kvoDashPath* kvoLineDraw::DashPath() const
{
    for (const Drawing& d : s_drawings)
        if (d.owner == this)
            return d.dashPath;
    return nullptr;
}

// An entry alone is not enough: it must still hold a pen or a dash path. DrawKept uses this to
// stay out of a bracket that is already open.
BOOL kvoLineDraw::IsDrawing() const
{
    for (const Drawing& d : s_drawings)
        if (d.owner == this)
            return d.pen != nullptr || d.dashPath != nullptr;
    return FALSE;
}

int kvoLineDraw::SetAttributes(int width, COLORREF color, UINT style, BOOL useRop, int rop2, const char* name)
{
    SetWidth(width);
    m_logPen.lopnColor = color;
    m_logPen.lopnStyle = style;
    m_useRop = useRop;
    m_rop2 = rop2;
    SetName(name);
    return 1;
}

kvoLineDraw* kvoLineDraw::CopyFrom(const kvoLineDraw& other)
{
    if (&other == this)
        return this;
    // Tested before m_logPen is overwritten, as the old width is lost after that. A change of
    // colour or style alone leaves the epoch as it is.
    if (m_logPen.lopnWidth.x != other.m_logPen.lopnWidth.x)
        kvoHitEpoch::Bump(this);
    m_logPen = other.m_logPen;
    m_useRop = other.m_useRop;
    m_rop2 = other.m_rop2;
    m_name = other.m_name;
    m_roundCaps = other.m_roundCaps;
    m_closeLast = other.m_closeLast;
    return this;
}

// --- the bracket -------------------------------------------------------------

void kvoLineDraw::SelectPen(CDC* dc)
{
    // Nothing is opened for an invisible line, and RestorePen makes the same test. The style must
    // therefore not change between the two calls, or the bracket would be left half open.
    if (NoLine())
        return;
    Drawing& d = CurrentDrawing();
    ++d.depth;
    if (m_useRop)
        d.savedRop = dc->SetROP2(m_rop2);
    const int width = GetWidth();
    if (Dashed()) {
        delete d.dashPath;
        d.dashPath = nullptr;
        // Only remembered here, not replaced: the dashes go into a path, and the pen that strokes
        // them is made in RestorePen.
        d.savedPen = dc->GetCurrentPen();
        // Any dashed style not listed below is drawn as dash, dot, dot.
        int kind = 4;
        switch (m_logPen.lopnStyle) {
        case PS_DASH: kind = 1; break;
        case PS_DOT: kind = 2; break;
        case PS_DASHDOT: kind = 3; break;
        case PS_DASHDOTDOT: kind = 4; break;
        default: break;
        }
        UINT pattern[6];
        const UINT n = BuildDashPattern(pattern, m_roundCaps, UINT(width), kind);
        d.dashPath = new kvoDashPath(dc, pattern, n);
        // From here on moves, lines and curves sent to the DC are collected, not drawn, until
        // RestorePen ends the path.
        dc->BeginPath();
        return;
    }
    delete d.pen;
    // Widths below 2 become 0, which GDI draws one pixel wide at any scale.
    d.pen = new CPen(int(m_logPen.lopnStyle), width >= 2 ? width : 0, m_logPen.lopnColor);
    d.savedPen = dc->SelectObject(d.pen);
    d.savedBkMode = dc->SetBkMode(TRANSPARENT);
}

void kvoLineDraw::RestorePen(CDC* dc)
{
    if (NoLine())
        return;
    Drawing& d = CurrentDrawing();
    if (m_useRop)
        dc->SetROP2(d.savedRop);
    const int width = GetWidth();
    if (Dashed()) {
        // The closing line must be added while the path is still open, so this comes before
        // EndPath.
        if (m_closeLast)
            dc->CloseFigure();
        dc->EndPath();
        LOGBRUSH lb;
        lb.lbStyle = BS_SOLID;
        lb.lbColor = m_logPen.lopnColor;
        // The ends of the dashes have to match BuildDashPattern: round caps lengthen a dash at
        // both ends, flat ones do not, and the pattern is chosen by the same flag.
        const int style = m_roundCaps ? (PS_GEOMETRIC | PS_INSIDEFRAME | PS_ENDCAP_ROUND | PS_JOIN_ROUND)
                                      : (PS_GEOMETRIC | PS_INSIDEFRAME | PS_ENDCAP_FLAT | PS_JOIN_MITER);
        CPen stroke;
        stroke.CreatePen(style, width >= 2 ? width : 0, &lb);
        // The stroke pen is a local object, so the previous pen has to be back in the DC before
        // this block ends and destroys it.
        CPen* previous = dc->SelectObject(&stroke);
        dc->StrokePath();
        if (previous)
            dc->SelectObject(previous);
        dc->AbortPath();
        if (d.savedPen)
            dc->SelectObject(d.savedPen);
    } else {
        // The old pen goes back before d.pen is deleted below, as a pen must not be deleted while
        // a DC holds it.
        if (d.savedPen)
            dc->SelectObject(d.savedPen);
        dc->SetBkMode(d.savedBkMode);
    }
    d.savedPen = nullptr;
    delete d.pen;
    d.pen = nullptr;
    delete d.dashPath;
    d.dashPath = nullptr;
    // Must stay last: it may erase the entry that d refers to.
    EndDrawing();
}

// --- kept pixels -------------------------------------------------------------

bool kvoLineDraw::DrawKept(CDC* dc, char what, const POINT* points, int count, BOOL flag, bool fromPosition,
                           const std::function<void(CDC*)>& draw)
{
    // A false result means nothing was drawn and the caller has to draw the line itself.
    // R2_COPYPEN is let through because it just paints the pen's colour, whereas other operations
    // depend on the pixels already there.
    if (!dc || !dc->KeepsPixels() || count < 2 || IsDrawing() || (m_useRop && m_rop2 != R2_COPYPEN))
        return false;
    // Only lines the painter fills as outlines, two pixels wide and more: a
    // one-pixel line is stepped on from where a clip cuts it, so its pixels
    // depend on the part being drawn.
    const int width = GetWidth();
    // Width in device pixels: a width of 3 with a viewport of 200 over a window of 100 gives 6. A
    // window extent of 0 gives 0, which the test below turns away.
    const CSize vp = dc->GetViewportExt(), win = dc->GetWindowExt();
    const long pixels = win.cx != 0 ? std::lround(width * std::abs(double(vp.cx) / win.cx)) : 0;
    if (width < 2 || pixels < 2)
        return false;

    // The key must hold whatever changes the picture, so a new attribute that affects drawing has
    // to be added here. The letter keeps a polyline apart from a curve with the same points.
    // m_useRop can be left out, since both cases that get this far paint alike.
    std::string key(1, what);
    for (const long v : {long(flag), long(width), long(m_logPen.lopnColor), long(m_logPen.lopnStyle),
                         long(m_roundCaps), long(m_closeLast), long(count)})
        kvoAppendKey(key, v);
    key.append(reinterpret_cast<const char*>(points), size_t(count) * sizeof(POINT));

    // Where it may reach: its points (and where a curve starts), and twice
    // its width around them for caps and mitred corners.
    std::vector<POINT> device(points, points + count);
    // A solid curve starts at the DC's current position, which is not among its points but can lie
    // outside their box.
    if (fromPosition)
        device.push_back(dc->GetCurrentPosition());
    dc->LPtoDP(device.data(), int(device.size()));
    int64_t l = device[0].x, t = device[0].y, r = l, b = t;
    for (const POINT& p : device) {
        l = std::min<int64_t>(l, p.x);
        t = std::min<int64_t>(t, p.y);
        r = std::max<int64_t>(r, p.x);
        b = std::max<int64_t>(b, p.y);
    }
    const int64_t grow = 2 * int64_t(pixels) + 2;
    constexpr int64_t kFar = 1 << 24;
    // Drawings reaching past 2^24 device pixels are left to the caller. The limit also makes the
    // conversions to int below fit.
    if (l - grow < -kFar || t - grow < -kFar || r + grow > kFar || b + grow > kFar)
        return false;
    const QRect reach(QPoint(int(l - grow), int(t - grow)), QPoint(int(r + grow), int(b + grow)));
    kvoKeptDrawing how;
    how.movesPosition = true;
    how.startsAtPosition = fromPosition;
    // Two pixels and wider, the painter fills the outline of the line.
    how.cutAlike = true;
    return kvoDrawKeptPixels(dc, key, reach, how, draw);
}

// --- lines -------------------------------------------------------------------

void kvoLineDraw::DrawPolyline(CDC* dc, const kvoGeometryData* points, BOOL open)
{
    if (NoLine() || !points)
        return;
    const int n = points->GetCount();
    if (n < 2)
        return;
    if (DrawKept(dc, 'P', points->GetData(), n, open, false,
                 [&](CDC* picture) { DrawPolyline(picture, points, open); }))
        return;
    SelectPen(dc);
    const POINT* p = points->GetData();
    if (kvoDashPath* dash = DashPath()) {
        dash->MoveTo(p[0].x, p[0].y);
        for (int i = 1; i < n; ++i)
            dash->LineTo(p[i].x, p[i].y);
        if (!open)
            dash->LineTo(p[0].x, p[0].y);
    } else {
        // With two points there is no area to close, and closing would only run back over the same
        // line.
        dc->LineRun(p, n, !open && n > 2);
    }
    RestorePen(dc);
}

void kvoLineDraw::DrawObject(CDC* dc, kvoGraphicObject* object)
{
    if (NoLine() || !object)
        return;
    // Bit 0x40 of the object's flags marks an outline that is not to be joined back to its first
    // point.
    DrawPolyline(dc, object->GetOutline(), (object->GetFlags() & 0x40) != 0);
}

void kvoLineDraw::DrawPoints(CDC* dc, const POINT* points, int count, BOOL open)
{
    if (NoLine() || !points || count < 1)
        return;
    SelectPen(dc);
    if (kvoDashPath* dash = DashPath()) {
        dash->MoveTo(points[0].x, points[0].y);
        for (int i = 1; i < count; ++i)
            dash->LineTo(points[i].x, points[i].y);
        if (!open)
            dash->LineTo(points[0].x, points[0].y);
    } else {
        dc->LineRun(points, count, !open);
    }
    RestorePen(dc);
}

void kvoLineDraw::DrawRect(CDC* dc, const RECT* r)
{
    if (NoLine() || !r)
        return;
    // The first corner is repeated at the end, so the run needs no closing. Dashes start at the
    // top left and run down the left side first.
    const POINT p[5] = {{r->left, r->top}, {r->left, r->bottom}, {r->right, r->bottom}, {r->right, r->top},
                        {r->left, r->top}};
    SelectPen(dc);
    if (kvoDashPath* dash = DashPath()) {
        dash->MoveTo(p[0].x, p[0].y);
        for (int i = 1; i < 5; ++i)
            dash->LineTo(p[i].x, p[i].y);
    } else {
        dc->LineRun(p, 5, false);
    }
    RestorePen(dc);
}

void kvoLineDraw::DrawLine(CDC* dc, const POINT* from, const POINT* to)
{
    if (NoLine() || !from || !to)
        return;
    SelectPen(dc);
    if (kvoDashPath* dash = DashPath()) {
        dash->MoveTo(from->x, from->y);
        dash->LineTo(to->x, to->y);
    } else {
        dc->MoveTo(*from);
        dc->LineTo(*to);
    }
    RestorePen(dc);
}

// --- curves ------------------------------------------------------------------

void kvoLineDraw::DrawBezier(CDC* dc, const POINT* points, int count, BOOL close)
{
    if (NoLine() || !points || count < 1)
        return;
    // Every caller closes: written only on a change, as shared styles draw
    // on several threads at once.
    if (m_closeLast != close)
        m_closeLast = close;
    // A curve starts where the DC stands, unless it is dashed.
    if (DrawKept(dc, 'B', points, count, close, !Dashed(),
                 [&](CDC* picture) { DrawBezier(picture, points, count, close); }))
        return;
    SelectPen(dc);
    // The dashed branch starts at points[0], while PolyBezierTo starts wherever the DC stands.
    // Callers that want the same figure from both move the DC to the first point beforehand.
    if (kvoDashPath* dash = DashPath()) {
        dash->Curves(points, count);
    } else {
        dc->PolyBezierTo(points, count);
    }
    RestorePen(dc);
}

void kvoLineDraw::DrawBezierGeometry(CDC* dc, const kvoGeometryData* points, BOOL close)
{
    if (!points)
        return;
    // An empty geometry gives a count of 0, which DrawBezier turns away before it looks at the
    // pointer.
    std::vector<POINT> copy(points->GetData(), points->GetData() + points->GetCount());
    DrawBezier(dc, copy.data(), int(copy.size()), close);
}

void kvoLineDraw::DrawEllipse(CDC* dc, const RECT* rect, double angle)
{
    if (NoLine() || !rect)
        return;
    SelectPen(dc);
    if (!DashPath()) {
        if (angle == 0.0) {
            // The empty brush leaves the inside of the ellipse as it is, so just the outline is
            // painted.
            CGdiObject* old = dc->SelectStockObject(NULL_BRUSH);
            dc->Ellipse(rect);
            if (old)
                dc->SelectObject(old);
        } else {
            RECT bounds = *rect;
            // Added in 64 bits, because the sum of two large coordinates can overflow a 32-bit
            // LONG although their middle fits.
            const POINT centre{LONG((int64_t(rect->left) + rect->right) / 2),
                               LONG((int64_t(rect->top) + rect->bottom) / 2)};
            // The angle is cut to whole degrees here, so 30.7 turns the ellipse by 30. The steps
            // work on a copy of the rectangle because they may swap its sides.
            DrawArcSteps(dc, &bounds, 0, 360, TruncToInt(angle), &centre, TRUE, 1);
        }
    }
    RestorePen(dc);
}

void kvoLineDraw::DrawArc(CDC* dc, RECT* rect, int start, int end, int angle, int closeMode)
{
    if (NoLine() || !rect)
        return;
    SelectPen(dc);
    if (!DashPath()) {
        const POINT centre{LONG((int64_t(rect->left) + rect->right) / 2),
                           LONG((int64_t(rect->top) + rect->bottom) / 2)};
        // Gets the caller's own rectangle, which comes back with left and right, or top and
        // bottom, swapped if they were the wrong way round.
        DrawArcSteps(dc, rect, start, end, angle, &centre, TRUE, closeMode);
    }
    RestorePen(dc);
}

void kvoLineDraw::DrawRoundRect(CDC* dc, const RECT* rect, int cornerWidth, int cornerHeight, int angle)
{
    if (NoLine() || !rect)
        return;
    SelectPen(dc);
    if (!DashPath()) {
        kvoGeometryData points;
        points.BuildRoundRect(rect, cornerWidth, cornerHeight);
        points.Rotate(int((int64_t(rect->left) + rect->right) / 2), int((int64_t(rect->top) + rect->bottom) / 2),
                      angle);
        if (points.GetCount() > 0) {
            // PolyBezierTo draws from the current position, so the DC is put on the first point
            // before the curves are sent.
            dc->MoveTo(points.GetAt(0));
            DrawBezierGeometry(dc, &points, TRUE);
        }
    }
    RestorePen(dc);
}

// Draws the arc as straight lines from one whole degree to the next, measured about the middle of
// b and then turned by angle about centre. b is put in order in place.
void kvoLineDraw::DrawArcSteps(CDC* dc, RECT* b, int start, int end, int angle, const POINT* centre,
                               BOOL moveFirst, int closeMode)
{
    const int s = ClockToMathDegrees(start);
    int e = ClockToMathDegrees(end);
    // Makes the walk run upwards: from 300 to 30, e becomes 390 and the loop below sends 91
    // points. Equal angles give a whole turn.
    if (s >= e)
        e += 360;
    if (b->left > b->right)
        std::swap(b->left, b->right);
    if (b->top > b->bottom)
        std::swap(b->top, b->bottom);
    const float rx = float(int64_t(b->right) - b->left) * 0.5f;
    const float ry = float(int64_t(b->bottom) - b->top) * 0.5f;
    const LONG cx = LONG((int64_t(b->left) + b->right) / 2);
    const LONG cy = LONG((int64_t(b->top) + b->bottom) / 2);
    // Degrees to radians, pi / 180.
    const float k = 0.017453292f;
    auto pointAt = [&](int d) {
        const float a = float(d) * k;
        // Offsets are cut towards the centre: a box 5 units wide has rx = 2.5, and the points at 0
        // and 180 degrees lie 2 units to either side of cx.
        POINT p{cx + TruncToInt(std::cos(a) * rx), cy + TruncToInt(std::sin(a) * ry)};
        RotatePoint(centre, &p, angle);
        return p;
    };
    const POINT first = pointAt(s);
    if (moveFirst)
        dc->MoveTo(first);
    for (int d = s; d <= e; ++d)
        dc->LineTo(pointAt(d));
    // A whole turn ends on the very point it began with, so rounding cannot leave a gap.
    if (std::abs(s - e) == 360 || s == e)
        dc->LineTo(first);
    // Mode 2 closes through the centre like a slice of pie, mode 3 with a straight chord, and
    // other values add nothing. The centre is not turned, as both callers here also pass it as the
    // pivot.
    if (closeMode == 2) {
        dc->LineTo(cx, cy);
        dc->LineTo(first);
    } else if (closeMode == 3) {
        dc->LineTo(first);
    }
}

// --- regions -----------------------------------------------------------------

BOOL kvoLineDraw::RegionFromPath(CDC* dc, CRgn* out, kvoGeometryData& points)
{
    CPen pen(PS_INSIDEFRAME, 1, m_logPen.lopnColor);
    CPen* previous = dc->SelectObject(&pen);
    dc->BeginPath();
    // The curve goes through a solid width-1 style of its own: this line's
    // attributes and any drawing in progress stay untouched.
    kvoLineDraw solid(1, m_logPen.lopnColor, PS_SOLID, FALSE, 0, nullptr);
    if (points.GetCount() > 0) {
        // Width 1 also matters because DrawKept refuses lines that thin: the curve reaches this DC
        // as drawing calls, which the open path needs in order to collect it.
        dc->MoveTo(points.GetAt(0));
        solid.DrawBezierGeometry(dc, &points, TRUE);
    }
    dc->CloseFigure();
    // CreateFromPath needs a finished path. If ending it fails, the path is thrown away so that
    // the DC is not left collecting.
    BOOL ok = dc->EndPath();
    if (ok)
        ok = out->CreateFromPath(dc);
    else
        dc->AbortPath();
    // pen is local and must be out of the DC before it is destroyed on return.
    if (previous)
        dc->SelectObject(previous);
    return ok;
}

BOOL kvoLineDraw::GetEllipseRegion(CDC* dc, CRgn* out, const RECT* bounds, int angle)
{
    if (!dc || !out || !bounds)
        return FALSE;
    // A copy, since BuildEllipseArc takes a pointer it could write through and bounds belongs to
    // the caller.
    RECT r = *bounds;
    kvoGeometryData points;
    points.BuildEllipseArc(&r, 0, 360, 120);
    points.Rotate(int((int64_t(r.left) + r.right) / 2), int((int64_t(r.top) + r.bottom) / 2), angle);
    return RegionFromPath(dc, out, points);
}

BOOL kvoLineDraw::GetRoundRectRegion(CDC* dc, CRgn* out, const RECT* bounds, int cornerWidth, int cornerHeight,
                                     int angle)
{
    if (!dc || !out || !bounds)
        return FALSE;
    kvoGeometryData points;
    points.BuildRoundRect(bounds, cornerWidth, cornerHeight);
    // Turned about the middle of bounds, so the region keeps its place whatever the angle.
    points.Rotate(int((int64_t(bounds->left) + bounds->right) / 2),
                  int((int64_t(bounds->top) + bounds->bottom) / 2), angle);
    return RegionFromPath(dc, out, points);
}

// --- record ------------------------------------------------------------------

BOOL kvoLineDraw::Write(CFile* file, kvoFileHeader*)
{
    if (!file)
        return FALSE;
    // Five 32-bit values: style, width x, width y, colour and the raster flag. The raster
    // operation itself, the name and the cap setting are not stored, so Read leaves those members
    // as they were.
    BYTE buf[20];
    PutLE32(buf, m_logPen.lopnStyle);
    PutLE32(buf + 4, uint32_t(m_logPen.lopnWidth.x));
    PutLE32(buf + 8, uint32_t(m_logPen.lopnWidth.y));
    PutLE32(buf + 12, m_logPen.lopnColor);
    PutLE32(buf + 16, uint32_t(m_useRop));
    try {
        file->Write(buf, 20);
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvoLineDraw::Read(CFile* file, kvoFileHeader*)
{
    if (!file)
        return FALSE;
    try {
        BYTE buf[20];
        // The pen record first and the flag after it, each kept once it is
        // complete: a record cut short keeps what was read.
        if (file->Read(buf, 16) != 16)
            return FALSE;
        m_logPen.lopnStyle = GetLE32(buf);
        m_logPen.lopnWidth = POINT{LONG(int32_t(GetLE32(buf + 4))), LONG(int32_t(GetLE32(buf + 8)))};
        // Pasted objects read their pens too, between two hit tests.
        kvoHitEpoch::Bump(this);
        m_logPen.lopnColor = GetLE32(buf + 12);
        if (file->Read(buf + 16, 4) != 4)
            return FALSE;
        // The flag alone comes back; m_rop2 keeps the value this object had before.
        m_useRop = int32_t(GetLE32(buf + 16));
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

// --- dashes ------------------------------------------------------------------

UINT BuildDashPattern(UINT* out, BOOL roundCaps, UINT w, int kind)
{
    // Round caps add half the width at both ends of a dash, so the lengths make up for it. With w
    // = 4 a round dash is 8 + 4 = 12 long, the same as a flat one, and a gap of 8 shows as 4. A
    // width of 0 gives zero entries, which SetPattern turns into a whole line.
    const UINT dash = roundCaps ? 2 * w : 3 * w;
    const UINT dot = roundCaps ? 1 : w;
    const UINT gap = roundCaps ? 2 * w : w;
    // Even entries are dashes and odd ones gaps, which the walker relies on, so a pattern must
    // have an even length. out needs room for 6 entries.
    switch (kind) {
    case 1:
        out[0] = dash, out[1] = gap;
        return 2;
    case 2:
        out[0] = dot, out[1] = gap;
        return 2;
    case 3:
        out[0] = dash, out[1] = gap, out[2] = dot, out[3] = gap;
        return 4;
    case 4:
        out[0] = dash, out[1] = gap, out[2] = dot, out[3] = gap, out[4] = dot, out[5] = gap;
        return 6;
    // An empty pattern makes kvoDashPath draw whole lines.
    default:
        return 0;
    }
}

kvoDashPath::kvoDashPath(CDC* dc, const UINT* pattern, UINT count) : m_pDC(dc)
{
    SetPattern(pattern, count);
}

void kvoDashPath::SetPattern(const UINT* pattern, UINT count)
{
    if (pattern && count > 0)
        m_pattern.assign(pattern, pattern + count);
    else
        m_pattern.clear();
    // A zero-length entry would never run out; such a pattern draws whole lines.
    for (UINT v : m_pattern)
        if (v == 0) {
            m_pattern.clear();
            break;
        }
    // A count of 0 is the sign for whole lines, tested by the walkers before they touch m_pattern.
    m_count = UINT(m_pattern.size());
    Reset();
}

// Back to the start of the first dash. m_index is the current entry, and m_left the units of it
// still to be walked.
void kvoDashPath::Reset()
{
    m_index = 0;
    m_left = m_count ? m_pattern[0] : 0;
}

void kvoDashPath::MoveTo(int x, int y)
{
    // A new figure starts with a fresh dash, whereas LineTo and BezierTo carry the pattern on
    // round the corners.
    Reset();
    m_curveDashes = 0;
    m_x = x;
    m_y = y;
    m_pDC->MoveTo(x, y);
}

// Moves the place in the pattern without drawing; the pattern must not be empty. With entries 12
// and 4 and a full dash left, 40 units use up the 12, the remaining 28 come down to 12 modulo the
// period of 16, and the walk ends in a dash with 4 left.
void kvoDashPath::Advance(int64_t units)
{
    if (units < int64_t(m_left)) {
        m_left -= UINT(units);
        return;
    }
    units -= m_left;
    m_index = (m_index + 1) % m_count;
    // Whole periods change nothing, so they are dropped and the loop below goes round the pattern
    // at most about once, however long the line.
    m_left = m_pattern[m_index];
    int64_t period = 0;
    for (UINT v : m_pattern)
        period += v;
    units %= period;
    while (units >= int64_t(m_left)) {
        units -= m_left;
        m_index = (m_index + 1) % m_count;
        m_left = m_pattern[m_index];
    }
    m_left -= UINT(units);
}

// Draws a long segment by walking just the stretch near the clip box and counting the pattern on
// over the rest. M and m are the lengths along the longer and the shorter axis, sx and sy the
// directions. The pattern ends up where the full walk would leave it. False means the clip box
// could not be read and nothing has been done yet.
bool kvoDashPath::SkipOutsideClip(int x, int y, bool xMajor, int64_t M, int64_t m, int sx, int sy)
{
    RECT clip;
    const int kind = m_pDC->GetClipBox(&clip);
    if (kind == ERROR)
        return false;
    // One whole period and 2 units are added on both sides, so dashes that begin outside the box
    // and reach into it are still drawn.
    int64_t margin = 2;
    for (UINT v : m_pattern)
        margin += v;
    const int64_t x0 = m_x, y0 = m_y;
    const int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
    const int majorStep = xMajor ? sx : sy, minorStep = xMajor ? sy : sx;
    const int64_t lo = int64_t(xMajor ? std::min(clip.left, clip.right) : std::min(clip.top, clip.bottom)) - margin;
    const int64_t hi = int64_t(xMajor ? std::max(clip.left, clip.right) : std::max(clip.top, clip.bottom)) + margin;
    // Turns the box into step numbers along the segment. From 100 downwards with a box of 20 to
    // 80, steps 20 to 80 are inside.
    int64_t kLo = majorStep > 0 ? lo - major0 : major0 - hi;
    int64_t kHi = majorStep > 0 ? hi - major0 : major0 - lo;
    kLo = std::max<int64_t>(kLo, 0);
    kHi = std::min<int64_t>(kHi, M);
    // With an empty clip region nothing can show, so the range is made empty and the whole segment
    // is skipped.
    if (kind == NULLREGION)
        kLo = M + 1;
    // The walk's point after k steps: the minor axis has moved floor(k m / M).
    auto point = [&](int64_t k, int* px, int* py) {
        const int64_t a = major0 + k * majorStep;
        // k * m can pass 64 bits when both are near 2^32, so the product is taken in 128 bits.
        const int64_t b = minor0 + int64_t((__int128(k) * m) / M) * minorStep;
        *px = int(xMajor ? a : b);
        *py = int(xMajor ? b : a);
    };
    if (kLo > kHi) {
        // Even a segment that is not drawn uses up pattern, or the dashes after the next corner
        // would shift.
        Advance(M);
        m_x = x;
        m_y = y;
        m_pDC->MoveTo(x, y);
        return true;
    }
    Advance(kLo);
    int px, py;
    point(kLo, &px, &py);
    m_pDC->MoveTo(px, py);
    int64_t k = kLo;
    // Jumps from one end of an entry to the next, where LineTo goes unit by unit.
    while (k + int64_t(m_left) <= kHi) {
        k += m_left;
        m_index = (m_index + 1) % m_count;
        m_left = m_pattern[m_index];
        point(k, &px, &py);
        // m_index has already moved on: odd means that a dash has just ended here, even that a gap
        // has, so the next dash starts at this point.
        if (m_index & 1)
            m_pDC->LineTo(px, py);
        else
            m_pDC->MoveTo(px, py);
        // The segment ends exactly with an entry, and the next one is already set up with its full
        // length.
        if (k == M) {
            m_x = x;
            m_y = y;
            return true;
        }
    }
    // The loop stopped because the entry reaches past kHi, so m_left stays above 0.
    m_left -= UINT(kHi - k);
    if (kHi == M) {
        if (!(m_index & 1))
            m_pDC->LineTo(x, y);
    } else {
        // A dash still open at the edge of the box is drawn up to there, and the part beyond it is
        // only counted.
        if (!(m_index & 1)) {
            point(kHi, &px, &py);
            m_pDC->LineTo(px, py);
        }
        Advance(M - kHi);
        m_pDC->MoveTo(x, y);
    }
    m_x = x;
    m_y = y;
    return true;
}

void kvoDashPath::LineTo(int x, int y)
{
    if (!m_count) {
        m_pDC->LineTo(x, y);
        m_x = x;
        m_y = y;
        return;
    }
    const int64_t dx = int64_t(x) - m_x, dy = int64_t(y) - m_y;
    // Length is counted in steps along the longer axis, not as true distance: a dash of 12 on a 45
    // degree line is about 17 long.
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t M = xMajor ? std::llabs(dx) : std::llabs(dy);
    const int64_t m = xMajor ? std::llabs(dy) : std::llabs(dx);
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int* major = xMajor ? &m_x : &m_y;
    int* minor = xMajor ? &m_y : &m_x;
    const int majorStep = xMajor ? sx : sy, minorStep = xMajor ? sy : sx;
    if (M > kLongSegment && SkipOutsideClip(x, y, xMajor, M, m, sx, sy))
        return;
    // Tracks the shorter axis in whole numbers. For M = 4 and m = 2 the minor step comes at the
    // second and fourth step, as floor(k m / M) in SkipOutsideClip also has it.
    int64_t error = M;
    for (int64_t i = 0; i < M; ++i) {
        error -= m;
        if (error <= 0) {
            *minor += minorStep;
            error += M;
        }
        *major += majorStep;
        if (--m_left == 0) {
            m_index = (m_index + 1) % m_count;
            m_left = m_pattern[m_index];
            if (m_index & 1)
                m_pDC->LineTo(m_x, m_y);
            else
                m_pDC->MoveTo(m_x, m_y);
            // The last step also ended an entry, so its line or move has been sent; going on would
            // add a dash of no length.
            if (i == M - 1) {
                m_x = x;
                m_y = y;
                return;
            }
        }
    }
    // An unfinished dash is drawn to the corner and goes on from there in the next call with what
    // is left in m_left. An unfinished gap needs no call.
    if (!(m_index & 1))
        m_pDC->LineTo(x, y);
    m_x = x;
    m_y = y;
}

namespace {

// Curves are split in doubles, so the rounding of drawn points does not build up from piece to
// piece.
struct DPoint {
    double x, y;
};

double Dist(DPoint a, DPoint b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

DPoint Mid(DPoint a, DPoint b, double t)
{
    return DPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// de Casteljau at t: left gets [0, t], right [t, 1].
void Split(const DPoint c[4], double t, DPoint left[4], DPoint right[4])
{
    const DPoint a = Mid(c[0], c[1], t), b = Mid(c[1], c[2], t), d = Mid(c[2], c[3], t);
    const DPoint ab = Mid(a, b, t), bd = Mid(b, d, t);
    const DPoint p = Mid(ab, bd, t);
    left[0] = c[0], left[1] = a, left[2] = ab, left[3] = p;
    right[0] = p, right[1] = bd, right[2] = d, right[3] = c[3];
}

// Rounds half away from zero for positive and towards it for negative
// values: + 0.5, then truncated towards zero.
int RoundHalf(double v)
{
    return TruncToInt(v + 0.5);
}

// Shared by the whole recursion of WalkBezierLength: t and length grow from the start of the curve
// until length comes within half a unit of target.
struct Walk {
    double target;
    double t = 0.0;
    double length = 0.0;
    bool reached = false;
};

// Halves the curve until a piece is nearly straight and does not overshoot the target, then takes
// its control polygon as its length. The left half goes first, so the pieces are added in order
// along the curve.
void WalkBezierLength(const DPoint c[4], Walk& w, int depth)
{
    if (w.reached)
        return;
    const double polygon = Dist(c[0], c[1]) + Dist(c[1], c[2]) + Dist(c[2], c[3]);
    const double chord = Dist(c[0], c[3]);
    // Past this depth the halves are below any unit; taking them whole keeps
    // a degenerate curve from recursing without end.
    if (depth < 40 && (polygon - chord > 0.5 || w.length + polygon > w.target + 0.5)) {
        DPoint left[4], right[4];
        Split(c, 0.5, left, right);
        WalkBezierLength(left, w, depth + 1);
        if (!w.reached)
            WalkBezierLength(right, w, depth + 1);
        return;
    }
    w.length += polygon;
    // A piece at depth n covers 1 / 2^n of the parameter range, so one at depth 3 adds 0.125.
    w.t += std::ldexp(1.0, -depth);
    if (std::fabs(w.length - w.target) <= 0.5)
        w.reached = true;
}

// Returns the parameter at which unitsLeft is used up, or 1 if the curve ends first, and leaves in
// unitsLeft what remains. An entry of 12 on a straight curve 5 long gives 1 and leaves 7 for the
// next curve.
double FindParam(const DPoint c[4], UINT& unitsLeft)
{
    double target = unitsLeft;
    double corr = 0.0;
    // On entries this short, the rounding of the start point is large compared with the length, so
    // the target is shifted by what the rounding changes in the chord.
    if (unitsLeft < 3) {
        const DPoint r0{double(RoundHalf(c[0].x)), double(RoundHalf(c[0].y))};
        corr = Dist(c[0], c[3]) - Dist(r0, c[3]);
        target += corr;
    }
    Walk w;
    w.target = target;
    // A target of 0 counts as reached before anything is walked. So does one
    // the correction took to -0.5 or below (a start rounded more than a unit
    // away, as negative coordinates are): no length reaches it, and the walk
    // would halve the whole curve down to the depth limit.
    w.reached = target == 0.0 || target <= -0.5;
    WalkBezierLength(c, w, 0);
    // The correction is taken out again and the length rounded, so a walk that stopped within half
    // a unit counts as complete.
    const int64_t covered = int64_t(w.length - corr + 0.5);
    const int64_t left = int64_t(unitsLeft) - covered;
    unitsLeft = left > 0 ? UINT(left) : 0;
    return w.t > 1.0 ? 1.0 : w.t;
}

} // namespace

double FindBezierParam(const kvoBezierCurve& curve, UINT& unitsLeft)
{
    DPoint c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = DPoint{curve.x[i], curve.y[i]};
    return FindParam(c, unitsLeft);
}

void kvoDashPath::BezierTo(const POINT* p)
{
    if (!m_count) {
        PutCurve(p);
        m_x = p[2].x;
        m_y = p[2].y;
        return;
    }
    // p holds the two control points and the end; the start is the rounded point where the last
    // piece stopped.
    DPoint curve[4] = {{double(m_x), double(m_y)},
                       {double(p[0].x), double(p[0].y)},
                       {double(p[1].x), double(p[1].y)},
                       {double(p[2].x), double(p[2].y)}};
    // Every pass but the last ends a pattern entry; the cap only guards
    // against a curve of absurd length.
    for (int pass = 0; pass < (1 << 20); ++pass) {
        // A figure of curves with this many dashes reaches far past any
        // device (a damaged file's corner hundreds of millions of units
        // round took minutes): the rest of it is drawn whole.
        if (++m_curveDashes > kMaxCurveDashes) {
            POINT q[3];
            for (int i = 0; i < 3; ++i)
                q[i] = POINT{RoundHalf(curve[i + 1].x), RoundHalf(curve[i + 1].y)};
            PutCurve(q);
            m_x = q[2].x;
            m_y = q[2].y;
            return;
        }
        const double t = FindParam(curve, m_left);
        DPoint piece[4], rest[4];
        // The first part is the current entry, and rest, unrounded, becomes the curve for the next
        // pass.
        Split(curve, t, piece, rest);
        POINT q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = POINT{RoundHalf(piece[i].x), RoundHalf(piece[i].y)};
        m_x = q[3].x;
        m_y = q[3].y;
        // Here m_index is still the entry just walked, so odd means a gap. LineTo makes the same
        // test after moving on and so reads it the other way round.
        if (m_index & 1)
            PutMove(q[3]);
        else
            PutCurve(q + 1);
        // Units are left over, so the curve ran out first; the next curve carries on within the
        // same entry.
        if (m_left != 0)
            return;
        m_index = (m_index + 1) % m_count;
        m_left = m_pattern[m_index];
        for (int i = 0; i < 4; ++i)
            curve[i] = rest[i];
        // Ended exactly with an entry: the rest is a single point.
        if (t >= 1.0)
            return;
    }
}

void kvoDashPath::PutMove(POINT at)
{
    // What goes to the DC is also noted while Curves is recording, so a replay sends the same
    // calls.
    m_pDC->MoveTo(at);
    if (m_noting)
        m_noting->push_back(Step{true, {at, at, at}});
}

void kvoDashPath::PutCurve(const POINT* q)
{
    m_pDC->PolyBezierTo(q, 3);
    if (m_noting)
        m_noting->push_back(Step{false, {q[0], q[1], q[2]}});
}

namespace {

// The dashes of figures of curves, by pattern and points: a dashed rounded
// corner or curve is walked along its length at every paint otherwise.
struct KeptFigure {
    std::vector<kvoDashPath::Step> steps;
    // Where the walk ended: position, place in the pattern and dash count. A replay sets these, so
    // a following LineTo goes on as if the figure had been walked.
    int x = 0, y = 0;
    UINT index = 0, left = 0;
    int64_t curveDashes = 0;
};

// Figures of more dashes than this are walked each time.
constexpr size_t kMaxKeptSteps = 4096;

KeptByKey<KeptFigure>& Figures()
{
    // Created at first use and not deleted, so it can still be used while other static objects are
    // being destroyed.
    static auto* figures = new KeptByKey<KeptFigure>(size_t(32) << 20);
    return *figures;
}

} // namespace

void kvoDashPath::Curves(const POINT* points, int count)
{
    if (!points || count < 1)
        return;
    // Only whole curves: a count that is not a multiple of three would
    // otherwise reach past the array.
    const int curves = count / 3;
    if (!m_count || curves == 0) {
        // points[0] is the start and also the first control point of the first curve. With fewer
        // than three points this is just a move.
        MoveTo(points[0].x, points[0].y);
        for (int k = 0; k < curves; ++k)
            BezierTo(&points[3 * k]);
        return;
    }
    std::string key;
    // The count goes first, so the end of the pattern and the start of the points cannot be
    // confused. The DC is not part of the key: the steps depend on the pattern and points alone.
    kvoAppendKey(key, m_count);
    key.append(reinterpret_cast<const char*>(m_pattern.data()), sizeof(UINT) * m_pattern.size());
    key.append(reinterpret_cast<const char*>(points), sizeof(POINT) * size_t(3 * curves));
    const size_t hash = std::hash<std::string>()(key);
    if (std::shared_ptr<const KeptFigure> kept = Figures().Find(key, hash)) {
        // The opening move is sent here because MoveTo does not note it as a step.
        m_pDC->MoveTo(points[0].x, points[0].y);
        for (const Step& step : kept->steps) {
            if (step.move)
                m_pDC->MoveTo(step.q[0]);
            else
                m_pDC->PolyBezierTo(step.q, 3);
        }
        m_x = kept->x;
        m_y = kept->y;
        m_index = kept->index;
        m_left = kept->left;
        m_curveDashes = kept->curveDashes;
        return;
    }
    auto figure = std::make_shared<KeptFigure>();
    // Recording must be on for the walk alone: the pointer leads into figure, which is handed over
    // or released when this method ends.
    m_noting = &figure->steps;
    MoveTo(points[0].x, points[0].y);
    for (int k = 0; k < curves; ++k)
        BezierTo(&points[3 * k]);
    m_noting = nullptr;
    // The figure has already been drawn by the walk; it is just not kept.
    if (figure->steps.size() > kMaxKeptSteps)
        return;
    figure->x = m_x;
    figure->y = m_y;
    figure->index = m_index;
    figure->left = m_left;
    figure->curveDashes = m_curveDashes;
    const size_t bytes = figure->steps.size() * sizeof(Step);
    Figures().Keep(std::move(key), hash, std::move(figure), bytes);
}
