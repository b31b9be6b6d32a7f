/*
 * Finds the outline edge under a click and puts a vertex there by swapping the object for an
 * altered clone. A press goes through PolygonAt, then FindEdge, then kvoInsertVertexCopy, which
 * also records the undo step. GetCursor uses the same two lookups, so the cursor previews where
 * edges are found.
 */
#include "drawing/view/kvoInsertVertexTool.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/view/kvoView.h"

namespace {

const char* const kInsertVertexCaption = "頂点の挿入";
// The point type of a straight segment.
constexpr int kStraight = 2;

int Dist(const POINT& a, const POINT& b)
{
    return TruncToInt(kvoLibrary::GetDistance(a.x, a.y, b.x, b.y));
}

// Compares the way over p with the direct way, in truncated distances. For an edge from (0,0) to
// (100,0), p at (50,10) gives 50 + 50 - 100 = 0 and counts as on it; (50,15) gives 52 + 52 - 100 =
// 4 and does not.
BOOL OnEdge(const POINT& a, const POINT& b, const POINT& p)
{
    return Dist(a, p) + Dist(b, p) - Dist(a, b) < 2;
}

} // namespace

kvoPolygon* kvoVertexPointList(kvoGraphicObject* o)
{
    if (!o)
        return nullptr;
    if (o->GetKind() & KVO_KIND_POLYGON_BIT)
        return static_cast<kvoPolygon*>(o);
    if (o->GetKind() & KVO_KIND_LINE_TEXT_BIT)
        return static_cast<kvoLineText*>(o)->GetLine();
    return nullptr;
}

kvoGraphicObject* kvoInsertVertexCopy(kvoPaper* page, kvoGraphicObject* o, int after, const POINT& p)
{
    // All refusals come before the page or the history is touched.
    if (!page || !kvoVertexPointList(o) || page->IndexOfChild(o) < 0)
        return nullptr;
    kvoGraphicObject* copy = o->Clone();
    if (!copy)
        return nullptr;
    kvoCareTaker& history = GetCareTaker();
    // The group spans the rest of the function, so the removal and the addition are undone
    // together.
    kvoUndoGroup step(history);
    // The clone goes in at o's own index to keep its place among the page's children. It was made
    // before o loses KVO_LIVE, so it is not copied from a dead object.
    page->InsertChild(page->IndexOfChild(o), copy);
    o->SetFlags(o->GetFlags() & ~KVO_LIVE);
    kvoVertexPointList(copy)->InsertVertex(after, &p, kStraight);
    // A leader-line text grows a handle for the new vertex of its line.
    if (copy->GetKind() & KVO_KIND_LINE_TEXT_BIT)
        copy->Recalc();
    history.RecordRemoved(o);
    history.RecordAdded(copy);
    return copy;
}

kvoInsertVertexTool::kvoInsertVertexTool(kvoView* view) : kvoMouseTool(nullptr)
{
    m_nToolId = KVO_TOOL_INSERT_VERTEX;
    m_pView = view;
    if (m_pView)
        m_pView->SetDragMode(KVO_DRAG_INSERT_VERTEX);
    m_strCaption = CStringFromUtf8(kInsertVertexCaption);
}

// The lowest matching index wins, so a point near a shared vertex goes to the earlier edge. With
// four points the loop covers edges 0 to 2, and 3 is the closing edge.
int kvoInsertVertexTool::FindEdge(kvoGraphicObject* o, const POINT& p, BOOL withClosing)
{
    kvoPolygon* points = o && (o->GetKind() & KVO_KIND_POLYGON_BIT) ? static_cast<kvoPolygon*>(o) : nullptr;
    const int n = points ? points->GetPointCount() : 0;
    if (n < 2)
        return -1;
    POINT a, b;
    for (int i = 0; i + 1 < n; ++i) {
        points->GetPoint(&a, i);
        points->GetPoint(&b, i + 1);
        if (OnEdge(a, b, p))
            return i;
    }
    if (!withClosing)
        return -1;
    points->GetPoint(&a, n - 1);
    points->GetPoint(&b, 0);
    return OnEdge(a, b, p) ? n - 1 : -1;
}

kvoGraphicObject* kvoInsertVertexTool::PolygonAt(const POINT& p) const
{
    kvoPaper* page = m_pView ? m_pView->GetCurrentPage() : nullptr;
    kvoGraphicObject* hit = page ? page->HitTest(&p) : nullptr;
    // A hit on a handle or on the paper counts as no polygon, even if the polygon bit is set too.
    if (!hit || !(hit->GetKind() & KVO_KIND_POLYGON_BIT) || (hit->GetKind() & (KVO_KIND_PAPER_BIT | KVO_KIND_HANDLE_BIT)))
        return nullptr;
    return (hit->GetFlags() & KVO_LOCKED) ? nullptr : hit;
}

// Only the drag points are reset, so this message inserts nothing.
void kvoInsertVertexTool::OnLButtonDblClk(UINT, int x, int y)
{
    if (m_pView)
        m_ptStart = m_ptPrev = POINT{x, y};
}

void kvoInsertVertexTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnLButtonDown(nFlags, x, y);
    const POINT p{x, y};
    kvoGraphicObject* o = PolygonAt(p);
    if (!o)
        return;
    // Selection comes before the edge test, so a click inside the shape still selects it.
    m_pView->SelectObject(o, FALSE);
    // The closing edge of an open outline shows the cursor but takes no vertex.
    const int edge = FindEdge(o, p, !(o->GetFlags() & KVO_OPEN));
    if (edge < 0)
        return;
    if (kvoInsertVertexCopy(m_pView->GetCurrentPage(), o, edge, p))
        m_pView->SetModifiedFlag(TRUE);
}

void kvoInsertVertexTool::OnLButtonUp(UINT, int, int)
{
    if (m_pView)
        m_pView->Redraw();
}

void kvoInsertVertexTool::OnMouseMove(UINT, int, int) {}

HCURSOR kvoInsertVertexTool::GetCursor(const POINT* logical)
{
    if (!logical)
        return nullptr;
    kvoGraphicObject* o = PolygonAt(*logical);
    return o && FindEdge(o, *logical, TRUE) >= 0 ? kvoResource::CursorInsertVertex : nullptr;
}
