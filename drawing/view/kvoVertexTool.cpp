/*
 * Moves single vertices of objects on the page and adds new ones to polygon and line-text objects.
 * A press on a vertex handle starts a drag; a press near a suitable outline first inserts a vertex
 * there and then starts the same drag. Moves pass through TrackVertex, the release commits the
 * change in EndVertexDrag, and a key release abandons it in OnKeyUp. m_pCurrentHandle tells both
 * endings whether there is a change to finish, while m_bDragging lets moves through. Both endings
 * also give up the mouse capture and restore the cursor.
 */
#include "drawing/view/kvoVertexTool.h"

#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/view/kvoInsertVertexTool.h"
#include "drawing/view/kvoView.h"

namespace {

// Japanese for "vertex editing", held as UTF-8, so it has to pass through CStringFromUtf8.
const char* const kVertexCaption = "頂点編集";
// Outlines thinner than this many pixels are hit within it.
constexpr int kEdgeTolerancePixels = 16;

// Decides where a press may insert a vertex. Dragging an existing vertex handle does not ask this,
// so objects of other kinds can still have their vertices moved.
BOOL TakesVertices(const kvoGraphicObject* o)
{
    return o && (o->GetKind() == kvoPolygon::KIND || o->GetKind() == kvoLineText::KIND);
}

} // namespace

kvoVertexTool::kvoVertexTool(kvoView* view) : kvoSelectTool(view)
{
    m_nToolId = KVO_TOOL_VERTEX;
    m_pCurrentHandle = nullptr;
    if (m_pView)
        m_pView->SetDragMode(KVO_DRAG_VERTEX);
    m_strCaption = CStringFromUtf8(kVertexCaption);
    // Keeps the tool current after a release, so that several vertices can be edited in a row.
    m_bOneShot = FALSE;
    m_bDragging = FALSE;
}

kvoGraphicObject* kvoVertexTool::OutlineAt(int x, int y) const
{
    kvoPaper* page = CurrentPage();
    // Runs from the last child down, so the later of two overlapping children wins. Without a page
    // the index starts at -1 and the loop is skipped.
    for (int i = page ? page->GetChildCount() - 1 : -1; i >= 0; --i) {
        kvoGraphicObject* child = page->GetChild(i);
        // Objects kept only for the undo history are not on the page.
        if (child && child->HasFlags(KVO_VISIBLE | KVO_LIVE) && child->HitTestOutline(x, y))
            return child;
    }
    return nullptr;
}

// Records the flags and the position but starts no drag and inserts nothing.
void kvoVertexTool::OnLButtonDblClk(UINT nFlags, int x, int y)
{
    m_nLastFlags = nFlags;
    m_ptStart = m_ptPrev = POINT{x, y};
}

void kvoVertexTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnLButtonDown(nFlags, x, y);
    m_ptCurrent = POINT{x, y};
    if (!m_pView)
        return;
    kvoGraphicObject* hit = ObjectAt(x, y);
    if (!hit || IsPage(hit) || IsLocked(hit))
        return;
    if (IsHandle(hit)) {
        // Frame handles do nothing here.
        kvoGraphicObject* owner = hit->GetParent();
        if (owner && !IsLocked(owner) && owner->IndexOfVertexHandle(hit) >= 0)
            BeginVertexDrag(nFlags, x, y);
        return;
    }
    kvoGraphicObject* c = OutlineAt(x, y);
    if (!TakesVertices(c))
        return;
    m_pView->SelectObject(c, FALSE);
    InsertVertexAt(nFlags, x, y);
    // Must follow the insertion, so that the new vertex is there to be picked up at the press
    // point.
    BeginVertexDrag(nFlags, x, y);
    m_ptStart = m_ptPrev = POINT{x, y};
}

void kvoVertexTool::OnMouseMove(UINT nFlags, int x, int y)
{
    m_ptCurrent = POINT{x, y};
    TrackVertex(nFlags, x, y);
}

void kvoVertexTool::OnLButtonUp(UINT nFlags, int x, int y)
{
    m_nLastFlags = nFlags;
    EndVertexDrag(nFlags, x, y);
}

void kvoVertexTool::OnRButtonDown(UINT nFlags, int, int)
{
    m_nLastFlags = nFlags;
}

// The key code is not looked at: any key released cancels. Without a current handle there is
// nothing to abandon, but capture, cursor and drag flag are still reset.
void kvoVertexTool::OnKeyUp(UINT, UINT, UINT)
{
    if (!m_pView)
        return;
    if (m_pCurrentHandle) {
        // The source comes back as it was; nothing was changed, so the
        // document keeps its modified state.
        AbandonModify();
        m_pView->Redraw();
        m_bFirstFeedback = TRUE;
        m_pCurrentHandle = nullptr;
    }
    m_pView->ReleaseMouseCapture();
    RestoreSavedCursor();
    m_bDragging = FALSE;
}

// Repeats the hit, page and lock tests that open OnLButtonDown. A handle that is not a vertex of
// its owner gets no cursor, as a press on it does nothing.
HCURSOR kvoVertexTool::GetCursor(const POINT* logical)
{
    if (!m_pView || !logical)
        return nullptr;
    kvoGraphicObject* hit = ObjectAt(logical->x, logical->y);
    if (!hit || IsPage(hit) || IsLocked(hit))
        return nullptr;
    if (IsHandle(hit)) {
        kvoGraphicObject* owner = hit->GetParent();
        return owner && owner->IndexOfVertexHandle(hit) >= 0 ? kvoResource::CursorVertex : nullptr;
    }
    return kvoResource::CursorVertexAdd;
}

// When OpenVertexDrag refuses, m_bDragging stays as it was and the cursor is not changed.
void kvoVertexTool::BeginVertexDrag(UINT nFlags, int x, int y)
{
    if (!OpenVertexDrag(nFlags, x, y))
        return;
    m_bDragging = TRUE;
    m_hSavedCursor = ShowCursor(kvoResource::CursorVertex);
}

void kvoVertexTool::TrackVertex(UINT nFlags, int x, int y)
{
    if (m_bDragging)
        kvoSelectTool::TrackVertex(nFlags, x, y);
}

void kvoVertexTool::EndVertexDrag(UINT nFlags, int x, int y)
{
    if (!m_pView)
        return;
    const POINT release{x, y};
    POINT p = SnapPoint(nFlags, &release);
    if (kvoHandle* h = m_pCurrentHandle; h && h->GetParent()) {
        // The vertex lands where the drag showed it: snapped, and aligned
        // with Shift.
        if (nFlags & MK_SHIFT)
            p = ConstrainVertex(p.x, p.y);
        // The drop comes before the commit, so that the undo step holds the final position.
        DropVertex(h, p, TRUE);
        CommitModify();
        m_pView->Redraw();
        m_bFirstFeedback = TRUE;
        m_pCurrentHandle = nullptr;
    }
    m_pView->ReleaseMouseCapture();
    RestoreSavedCursor();
    m_bDragging = FALSE;
}

// Finds the edge near (x, y) and replaces the object by a copy with one more point. Nothing
// happens with fewer than two points, as there is no edge to split.
void kvoVertexTool::InsertVertexAt(UINT, int x, int y)
{
    kvoGraphicObject* hit = m_pView ? ObjectAt(x, y) : nullptr;
    if (!hit || IsPage(hit) || IsLocked(hit))
        return;
    kvoGraphicObject* c = OutlineAt(x, y);
    kvoPolygon* points = kvoVertexPointList(c);
    const int n = points ? points->GetPointCount() : 0;
    if (n < 2)
        return;
    // Thin lines are hit within a fixed number of pixels, thick ones within
    // their width.
    const int w = c->GetLineDraw() ? c->GetLineDraw()->GetWidth() : 0;
    SIZE logical{0, w};
    CSize pixels;
    m_pView->LogicalToDeviceSize(&pixels, &logical);
    int t = w;
    if (std::abs(int(pixels.cy)) <= kEdgeTolerancePixels) {
        SIZE device{0, kEdgeTolerancePixels};
        CSize back;
        m_pView->DeviceToLogicalSize(&back, &device);
        t = std::abs(int(back.cy));
    }
    // Index of the point the new vertex follows, -1 while no edge is found. The first edge near
    // enough wins.
    int after = -1;
    POINT a, b;
    for (int i = 0; i + 1 < n && after < 0; ++i) {
        points->GetPoint(&a, i);
        points->GetPoint(&b, i + 1);
        if (kvoLibrary::IsPointNearLine(x, y, a.x, a.y, b.x, b.y, t))
            after = i;
    }
    // The closing edge runs from the last point back to the first and exists only in closed
    // figures. With four points it gives 3, so the new vertex goes after the last one.
    if (after < 0 && !(points->GetFlags() & KVO_OPEN)) {
        points->GetPoint(&a, n - 1);
        points->GetPoint(&b, 0);
        if (kvoLibrary::IsPointNearLine(x, y, a.x, a.y, b.x, b.y, t))
            after = n - 1;
    }
    if (after < 0)
        return;
    const POINT p{x, y};
    if (kvoGraphicObject* copy = kvoInsertVertexCopy(CurrentPage(), c, after, p)) {
        // The selection moves to the copy, which now carries the new vertex.
        m_pView->SelectObject(copy, FALSE);
        m_pView->SetModifiedFlag(TRUE);
    }
    m_pView->Redraw();
}
