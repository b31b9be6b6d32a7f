// Mapping modes and the conversions between logical and device units.
#include "platform/gdi/CDC.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

// Only the extents change here; both origins carry over from the mode before. An unknown mode
// returns 0 and leaves the state untouched. Select MM_ANISOTROPIC before setting extents, because
// SetWindowExt and SetViewportExt change nothing in the other modes.
int CDC::SetMapMode(int mode)
{
    int old = m_state.mapMode;
    switch (mode) {
    case MM_TEXT:
        m_state.winExt = CSize(1, 1);
        m_state.vpExt = CSize(1, 1);
        break;
    case MM_LOMETRIC:
        // 0.1 mm per unit, y upwards, from the device's nominal size.
        m_state.winExt = CSize(m_caps.horzSize * 10, m_caps.vertSize * 10);
        // With horzSize 200 and horzRes 1600 the ratio is 1600/2000, so x = 100 (10 mm) lands on
        // pixel 80. The negative height is what turns y upwards.
        m_state.vpExt = CSize(m_caps.horzRes, -m_caps.vertRes);
        break;
    case MM_HIMETRIC:
        m_state.winExt = CSize(m_caps.horzSize * 100, m_caps.vertSize * 100);
        m_state.vpExt = CSize(m_caps.horzRes, -m_caps.vertRes);
        break;
    case MM_ANISOTROPIC:
        // Keeps the extents of the mode before, as the platform does.
        break;
    default:
        return 0;
    }
    m_state.mapMode = mode;
    return old;
}

// The logical point stored here is the one that lands on the viewport origin: with window origin x
// 10 and viewport origin 0 in MM_TEXT, logical 10 maps to pixel 0.
CPoint CDC::SetWindowOrg(int x, int y)
{
    CPoint old = m_state.winOrg;
    m_state.winOrg = CPoint(x, y);
    return old;
}

CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    return SetWindowOrg(m_state.winOrg.x + dx, m_state.winOrg.y + dy);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    CPoint old = m_state.vpOrg;
    m_state.vpOrg = CPoint(x, y);
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    return SetViewportOrg(m_state.vpOrg.x + dx, m_state.vpOrg.y + dy);
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    CSize old = m_state.winExt;
    // Fixed modes ignore extents; a zero extent would divide by zero.
    if (m_state.mapMode == MM_ANISOTROPIC && cx != 0 && cy != 0)
        m_state.winExt = CSize(cx, cy);
    return old;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    CSize old = m_state.vpExt;
    // DPtoLP divides by these extents, so a zero on either axis leaves the whole pair as it was.
    if (m_state.mapMode == MM_ANISOTROPIC && cx != 0 && cy != 0)
        m_state.vpExt = CSize(cx, cy);
    return old;
}

namespace {

// (v - from) * num / den + to with MulDiv's rounding, in 64 bits: stored
// coordinates far out must give a far-out point, never an overflow. A result
// outside the int range is held at its edge.
int MapAxis(int v, int from, int num, int den, int to)
{
    const int64_t d = int64_t(v) - from;
    // A zero divisor keeps this -1, the value MulDiv returns on failure.
    int64_t r = -1;
    if (den != 0) {
        // The divisor's sign moves to the numerator, so the rounding below only has to look at the
        // sign of the product.
        const int64_t n = int64_t(num) * (den < 0 ? -1 : 1);
        const int64_t a = den < 0 ? -int64_t(den) : den;
        // |d| < 2^32 and |n| <= 2^31: the product fits.
        const int64_t p = d * n;
        // Halves round away from zero, since integer division truncates: 3 * 1 / 2 gives (3 + 1) /
        // 2 = 2, and -3 gives -2.
        r = p >= 0 ? (p + a / 2) / a : (p - a / 2) / a;
    }
    return int(std::clamp<int64_t>(r + to, INT_MIN, INT_MAX));
}

} // namespace

void CDC::LPtoDP(POINT* points, int count) const
{
    const State& s = m_state;
    for (int i = 0; points && i < count; ++i) {
        points[i].x = MapAxis(points[i].x, s.winOrg.x, s.vpExt.cx, s.winExt.cx, s.vpOrg.x);
        points[i].y = MapAxis(points[i].y, s.winOrg.y, s.vpExt.cy, s.winExt.cy, s.vpOrg.y);
    }
}

// Swaps the roles of the extents and origins in LPtoDP. Both ways round, so a round trip may
// drift: at 1600/2000, logical 2 becomes pixel 2 and comes back as 3.
void CDC::DPtoLP(POINT* points, int count) const
{
    const State& s = m_state;
    for (int i = 0; points && i < count; ++i) {
        points[i].x = MapAxis(points[i].x, s.vpOrg.x, s.winExt.cx, s.vpExt.cx, s.winOrg.x);
        points[i].y = MapAxis(points[i].y, s.vpOrg.y, s.winExt.cy, s.vpExt.cy, s.winOrg.y);
    }
}

// Maps the two corners in place without sorting them, so a mirrored axis swaps their order.
// OutputRect sorts its edges.
void CDC::LPtoDP(RECT* rect) const
{
    if (rect)
        LPtoDP(reinterpret_cast<POINT*>(rect), 2);
}

void CDC::DPtoLP(RECT* rect) const
{
    if (rect)
        DPtoLP(reinterpret_cast<POINT*>(rect), 2);
}

void CDC::LPtoDP(SIZE* size) const
{
    if (!size)
        return;
    // A size is a distance: origins play no part, and absolute extents keep its sign even where y
    // runs upwards.
    size->cx = MulDiv(size->cx, std::abs(m_state.vpExt.cx), std::abs(m_state.winExt.cx));
    size->cy = MulDiv(size->cy, std::abs(m_state.vpExt.cy), std::abs(m_state.winExt.cy));
}

void CDC::DPtoLP(SIZE* size) const
{
    if (!size)
        return;
    size->cx = MulDiv(size->cx, std::abs(m_state.winExt.cx), std::abs(m_state.vpExt.cx));
    size->cy = MulDiv(size->cy, std::abs(m_state.winExt.cy), std::abs(m_state.vpExt.cy));
}

void CDC::HIMETRICtoDP(SIZE* size) const
{
    if (!size)
        return;
    // 2540 units make an inch, so 1270 at 96 pixels per inch gives 48, whatever the mapping mode.
    size->cx = MulDiv(size->cx, m_caps.logPixelsX, 2540);
    size->cy = MulDiv(size->cy, m_caps.logPixelsY, 2540);
}

void CDC::DPtoHIMETRIC(SIZE* size) const
{
    if (!size || m_caps.logPixelsX == 0 || m_caps.logPixelsY == 0)
        return;
    size->cx = MulDiv(size->cx, 2540, m_caps.logPixelsX);
    size->cy = MulDiv(size->cy, 2540, m_caps.logPixelsY);
}

// --- output pixels ---

QPoint CDC::ToOutput(POINT p) const
{
    LPtoDP(&p);
    return QPoint(p.x, p.y);
}

POINT CDC::FromOutput(QPoint q) const
{
    POINT p{q.x(), q.y()};
    DPtoLP(&p);
    return p;
}

double CDC::OutputScaleX() const
{
    // The sign is dropped, so callers needing the direction must compare the extents' signs, as
    // DrawText does.
    return m_state.winExt.cx ? std::abs(double(m_state.vpExt.cx) / m_state.winExt.cx) : 1.0;
}

double CDC::OutputScaleY() const
{
    return m_state.winExt.cy ? std::abs(double(m_state.vpExt.cy) / m_state.winExt.cy) : 1.0;
}

QRect CDC::OutputRect(int l, int t, int r, int b) const
{
    // Held within ±2^29 so that width and height stay ints: no device has
    // pixels anywhere near it.
    static constexpr int kEdge = 1 << 29;
    const auto held = [](QPoint q) {
        return QPoint(std::clamp(q.x(), -kEdge, kEdge), std::clamp(q.y(), -kEdge, kEdge));
    };
    QPoint a = held(ToOutput(POINT{l, t}));
    QPoint c = held(ToOutput(POINT{r, b}));
    // An upward y axis or swapped arguments would otherwise give a negative width or height.
    int x0 = std::min(a.x(), c.x()), x1 = std::max(a.x(), c.x());
    int y0 = std::min(a.y(), c.y()), y1 = std::max(a.y(), c.y());
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// --- print preview ---

CPreviewDC::CPreviewDC(const DeviceCaps& printerCaps, QImage* output, CSize num, CSize den, CPoint outputOrigin)
    : m_num(num), m_den(den), m_origin(outputOrigin)
{
    // Each of the four values serves as a divisor in one direction, so one zero resets the whole
    // scale to 1:1.
    if (m_den.cx == 0 || m_den.cy == 0 || m_num.cx == 0 || m_num.cy == 0)
        m_num = m_den = CSize(1, 1);
    if (CreateForImage(output)) {
        // Set after CreateForImage, so that SetMapMode works out its extents from the printer's
        // size and resolution.
        m_caps = printerCaps;
        m_printing = true;
        m_preview = true;
    }
}

// Scales only; callers add m_origin themselves.
void CPreviewDC::PrinterDPtoScreenDP(POINT* p) const
{
    if (!p)
        return;
    p->x = MulDiv(p->x, m_num.cx, m_den.cx);
    p->y = MulDiv(p->y, m_num.cy, m_den.cy);
}

CPoint CPreviewDC::GetOutputViewportOrg() const
{
    POINT vp = m_state.vpOrg;
    PrinterDPtoScreenDP(&vp);
    return CPoint(vp.x + m_origin.x, vp.y + m_origin.y);
}

// Goes through whole printer pixels first, then scales: at 1/4 with origin 20, printer x 10
// becomes 3, then 23.
QPoint CPreviewDC::ToOutput(POINT p) const
{
    LPtoDP(&p);
    PrinterDPtoScreenDP(&p);
    return QPoint(p.x + m_origin.x, p.y + m_origin.y);
}

POINT CPreviewDC::FromOutput(QPoint q) const
{
    // Undoes ToOutput in reverse order, origin first: 23 gives 3, then printer x 12 rather than
    // 10, as the rounding is lost.
    POINT p{MulDiv(q.x() - m_origin.x, m_den.cx, m_num.cx), MulDiv(q.y() - m_origin.y, m_den.cy, m_num.cy)};
    DPtoLP(&p);
    return p;
}

double CPreviewDC::OutputScaleX() const
{
    return CDC::OutputScaleX() * std::abs(double(m_num.cx) / m_den.cx);
}

double CPreviewDC::OutputScaleY() const
{
    return CDC::OutputScaleY() * std::abs(double(m_num.cy) / m_den.cy);
}
