// Clip regions (device pixels) and region painting.
#include "platform/gdi/CDC.h"
#include "platform/gdi/RegionOutline.h"

#include <QPagedPaintDevice>
#include <QPainter>

int CDC::SelectClipRgn(CRgn* rgn)
{
    return SelectClipRgn(rgn, RGN_COPY);
}

int CDC::SelectClipRgn(CRgn* rgn, int mode)
{
    if (!rgn || !rgn->Exists()) {
        // Only RGN_COPY may remove the clip region.
        if (mode != RGN_COPY)
            return ERROR;
        m_state.clip.reset();
    } else {
        QRegion r = rgn->Region();
        // Without a clip region the whole surface is the clip.
        QRegion cur = m_state.clip ? *m_state.clip : QRegion(SurfaceRect());
        switch (mode) {
        case RGN_COPY: m_state.clip = r; break;
        case RGN_AND: m_state.clip = cur.intersected(r); break;
        case RGN_OR: m_state.clip = cur.united(r); break;
        case RGN_XOR: m_state.clip = cur.xored(r); break;
        case RGN_DIFF: m_state.clip = cur.subtracted(r); break;
        default: return ERROR;
        }
    }
    m_clipApplied = false;
    return RegionKind(m_state.clip ? m_state.clip->intersected(SurfaceRect()) : QRegion(SurfaceRect()));
}

int CDC::GetClipRgn(CRgn* rgn) const
{
    if (!rgn)
        return -1;
    if (!m_state.clip)
        return 0;
    rgn->CreateFromQRegion(*m_state.clip);
    return 1;
}

int CDC::IntersectClipRect(int l, int t, int r, int b)
{
    CRgn rgn;
    rgn.CreateFromQRegion(QRegion(OutputRect(l, t, r, b)));
    return SelectClipRgn(&rgn, RGN_AND);
}

int CDC::ExcludeClipRect(int l, int t, int r, int b)
{
    CRgn rgn;
    rgn.CreateFromQRegion(QRegion(OutputRect(l, t, r, b)));
    return SelectClipRgn(&rgn, RGN_DIFF);
}

int CDC::OffsetClipRgn(int dx, int dy)
{
    if (m_state.clip) {
        // Logical offsets, turned into pixels.
        QPoint a = ToOutput(POINT{0, 0}), b = ToOutput(POINT{dx, dy});
        m_state.clip->translate(b - a);
        m_clipApplied = false;
    }
    return RegionKind(m_state.clip ? *m_state.clip : QRegion(SurfaceRect()));
}

int CDC::GetClipBox(RECT* rect) const
{
    if (!rect)
        return ERROR;
    QRegion vis = m_state.clip ? m_state.clip->intersected(SurfaceRect()) : QRegion(SurfaceRect());
    QRect b = vis.boundingRect();
    if (vis.isEmpty()) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    POINT tl = FromOutput(b.topLeft());
    POINT br = FromOutput(QPoint(b.right() + 1, b.bottom() + 1));
    *rect = RECT{tl.x, tl.y, br.x, br.y};
    return RegionKind(vis);
}

BOOL CDC::RectVisible(const RECT* rect) const
{
    if (!rect)
        return FALSE;
    QRect d = OutputRect(rect->left, rect->top, rect->right, rect->bottom);
    // A rectangle without area still counts where its edge touches the visible part.
    if (d.width() == 0)
        d.setWidth(1);
    if (d.height() == 0)
        d.setHeight(1);
    QRegion vis = m_state.clip ? m_state.clip->intersected(SurfaceRect()) : QRegion(SurfaceRect());
    return vis.intersects(d);
}

BOOL CDC::PtVisible(int x, int y) const
{
    QPoint d = ToOutput(POINT{x, y});
    QRegion vis = m_state.clip ? m_state.clip->intersected(SurfaceRect()) : QRegion(SurfaceRect());
    return vis.contains(d);
}

QRegion CDC::OutputRegion(const QRegion& logical) const
{
    // Each rectangle keeps its right and bottom edges exclusive; neighbours
    // share converted edges, so no seams open at any scale.
    QRegion out;
    for (const QRect& r : logical) {
        QRect d = OutputRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        if (!d.isEmpty())
            out += d;
    }
    return out;
}

void CDC::FillOutputRegion(const QRegion& region, const QBrush& brush, bool useRop)
{
    if (region.isEmpty() || (useRop && m_state.rop2 == R2_NOP))
        return;
    // On pixels, what lies inside a complex clip is worked out once and
    // filled unclipped: the painter would otherwise clip every rectangle
    // against the clip's rows. The rectangles of a region never overlap, so
    // each pixel is still painted once.
    const bool inside = m_state.clip && RasterTarget();
    const QRegion area = inside ? region.intersected(*m_state.clip) : region;
    QPainter* p = Setup(false, false, useRop, inside);
    if (!p)
        return;
    if (!RasterTarget() && area.rectCount() > 1 && TakesRegionOutlines(m_paged)) {
        // A page of vector graphics gets the outline, not a rectangle per row.
        p->fillPath(RegionOutline(area), brush);
        Touched();
        return;
    }
    for (const QRect& r : area)
        p->fillRect(r, brush);
    Touched();
}

BOOL CDC::PaintRgn(CRgn* rgn)
{
    if (!rgn || !rgn->Exists())
        return FALSE;
    FillOutputRegion(OutputRegion(rgn->Region()), MakeQBrush(CurBrush()), true);
    return TRUE;
}

BOOL CDC::FillRgn(CRgn* rgn, CBrush* brush)
{
    if (!rgn || !rgn->Exists() || !brush || !brush->Brush())
        return FALSE;
    FillOutputRegion(OutputRegion(rgn->Region()), MakeQBrush(brush->Brush()), true);
    return TRUE;
}

BOOL CDC::FrameRgn(CRgn* rgn, CBrush* brush, int width, int height)
{
    if (!rgn || !rgn->Exists() || !brush || !brush->Brush())
        return FALSE;
    QRegion r = OutputRegion(rgn->Region());
    int w = std::max(1, int(std::lround(std::abs(width) * OutputScaleX())));
    int h = std::max(1, int(std::lround(std::abs(height) * OutputScaleY())));
    // What is left after eroding by the frame width is the inside.
    QRegion inner = r.intersected(r.translated(w, 0)).intersected(r.translated(-w, 0))
                        .intersected(r.translated(0, h)).intersected(r.translated(0, -h));
    FillOutputRegion(r.subtracted(inner), MakeQBrush(brush->Brush()), true);
    return TRUE;
}

BOOL CDC::InvertRgn(CRgn* rgn)
{
    if (!rgn || !rgn->Exists())
        return FALSE;
    QPainter* p = Setup(false, false, false);
    if (!p || !RasterOpsWork())
        return FALSE;
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    for (const QRect& r : OutputRegion(rgn->Region()))
        p->fillRect(r, Qt::black);
    Touched();
    return TRUE;
}
