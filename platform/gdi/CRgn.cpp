#include "platform/gdi/CRgn.h"

#include "platform/gdi/CDC.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cstdlib>

int RegionKind(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

namespace {

QRect RectOf(int l, int t, int r, int b)
{
    // Reversed corners describe the same rectangle.
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

} // namespace

QRegion* CRgn::Mutable()
{
    return m_data ? &static_cast<RegionData*>(m_data.get())->region : nullptr;
}

QRegion CRgn::Region() const
{
    return m_data ? static_cast<const RegionData*>(m_data.get())->region : QRegion();
}

BOOL CRgn::CreateFromQRegion(const QRegion& region)
{
    auto d = std::make_shared<RegionData>();
    d->region = region;
    Adopt(d);
    return TRUE;
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    QRect r = RectOf(left, top, right, bottom);
    return CreateFromQRegion(r.isEmpty() ? QRegion() : QRegion(r));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom)
{
    QRect r = RectOf(left, top, right, bottom);
    return CreateFromQRegion(r.isEmpty() ? QRegion() : QRegion(r, QRegion::Ellipse));
}

BOOL CRgn::CreateEllipticRgnIndirect(const RECT* rect)
{
    return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    QRect r = RectOf(left, top, right, bottom);
    if (r.isEmpty())
        return CreateFromQRegion(QRegion());
    QPainterPath path;
    double rx = std::min(std::abs(ellipseWidth), r.width()) / 2.0;
    double ry = std::min(std::abs(ellipseHeight), r.height()) / 2.0;
    path.addRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height()), rx, ry);
    return CreateFromQRegion(QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill));
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int mode)
{
    if (!points || count < 3 || (mode != ALTERNATE && mode != WINDING))
        return FALSE;
    QPolygon poly(count);
    for (int i = 0; i < count; ++i)
        poly.setPoint(i, points[i].x, points[i].y);
    return CreateFromQRegion(QRegion(poly, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

BOOL CRgn::CreateFromPath(CDC* dc)
{
    QRegion r;
    if (!dc || !dc->PathToRegion(&r))
        return FALSE;
    return CreateFromQRegion(r);
}

void CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    QRect r = RectOf(left, top, right, bottom);
    if (!m_data)
        CreateFromQRegion(QRegion());
    *Mutable() = r.isEmpty() ? QRegion() : QRegion(r);
}

void CRgn::SetRectRgn(const RECT* rect)
{
    if (rect)
        SetRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    if (!m_data || !a || !a->m_data)
        return ERROR;
    QRegion ra = a->Region();
    QRegion result;
    if (mode == RGN_COPY) {
        result = ra;
    } else {
        if (!b || !b->m_data)
            return ERROR;
        QRegion rb = b->Region();
        switch (mode) {
        case RGN_AND: result = ra.intersected(rb); break;
        case RGN_OR: result = ra.united(rb); break;
        case RGN_XOR: result = ra.xored(rb); break;
        case RGN_DIFF: result = ra.subtracted(rb); break;
        default: return ERROR;
        }
    }
    *Mutable() = result;
    return RegionKind(result);
}

int CRgn::CopyRgn(const CRgn* src)
{
    return CombineRgn(src, nullptr, RGN_COPY);
}

BOOL CRgn::EqualRgn(const CRgn* other) const
{
    if (!m_data || !other || !other->m_data)
        return FALSE;
    return Region() == other->Region();
}

int CRgn::OffsetRgn(int dx, int dy)
{
    QRegion* r = Mutable();
    if (!r)
        return ERROR;
    r->translate(dx, dy);
    return RegionKind(*r);
}

int CRgn::GetRgnBox(RECT* rect) const
{
    if (!m_data || !rect)
        return ERROR;
    QRegion r = Region();
    if (r.isEmpty()) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    QRect b = r.boundingRect();
    *rect = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return RegionKind(r);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return m_data && Region().contains(QPoint(x, y));
}

BOOL CRgn::RectInRegion(const RECT* rect) const
{
    if (!m_data || !rect)
        return FALSE;
    QRect r = RectOf(rect->left, rect->top, rect->right, rect->bottom);
    return !r.isEmpty() && Region().intersects(r);
}
