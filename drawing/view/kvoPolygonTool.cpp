/*
 * Supplies the closed variant of the shared click-by-click tool: its settings, a band refreshed
 * right after each release, and Shift handled on key events by replaying a mouse move at the
 * pointer's present position.
 */
#include "drawing/view/kvoPolygonTool.h"

#include "drawing/view/kvoView.h"

#include <QCursor>

kvoPolygonTool::kvoPolygonTool(kvoView* view)
    : kvoClickFigureTool(view, Settings{KVO_TOOL_POLYGON, KVO_DRAG_CREATE_POLYGON, "多角形の作成", 0x351, TRUE})
{
}

void kvoPolygonTool::BeginPolygon(UINT nFlags, int x, int y)
{
    DoBeginFigure(nFlags, x, y);
}

void kvoPolygonTool::FinishPolygon(UINT nFlags, int x, int y)
{
    DoFinishFigure(nFlags, x, y);
}

void kvoPolygonTool::OnLButtonUp(UINT nFlags, int x, int y)
{
    // Read before the base call, which may end the gesture and change the mode.
    const int mode = m_pView ? m_pView->GetDragMode() : 0;
    kvoClickFigureTool::OnLButtonUp(nFlags, x, y);
    if ((nFlags & MK_OUTSIDE_CLIENT) || !m_pView)
        return;
    if (IsResizeDrag(mode))
        return;
    // The band from the new last vertex shows at once.
    OnMouseMove(nFlags, x, y);
}

void kvoPolygonTool::ReevaluateShift(UINT flags)
{
    if (!m_pView)
        return;
    // Key events carry no position, so the pointer's is fetched and converted to logical
    // coordinates.
    const QPoint c = m_pView->viewport()->mapFromGlobal(QCursor::pos());
    POINT p{c.x(), c.y()};
    CPoint logical;
    m_pView->DeviceToLogical(&logical, &p);
    OnMouseMove(flags, logical.x, logical.y);
}

void kvoPolygonTool::OnKeyDown(UINT nChar, UINT, UINT)
{
    if (nChar == VK_SHIFT)
        ReevaluateShift(m_nLastFlags | MK_SHIFT);
}

void kvoPolygonTool::OnKeyUp(UINT nChar, UINT, UINT)
{
    if (nChar == VK_SHIFT)
        ReevaluateShift(m_nLastFlags & ~MK_SHIFT);
}
