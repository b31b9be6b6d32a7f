/*
 * Makes a rounded rectangle from a dragged frame; kvoRectTool supplies the drag and this class the
 * object and its cursor.
 */
#include "drawing/view/kvoRoundRectTool.h"

#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/view/kvoView.h"

kvoRoundRectTool::kvoRoundRectTool(kvoView* view)
    : kvoRectTool(view, KVO_TOOL_ROUND_RECT, KVO_DRAG_CREATE_ROUND_RECT, "角の丸い四角の作成")
{
}

BOOL kvoRoundRectTool::CreateObject(const POINT* corner1, const POINT* corner2)
{
    RECT r;
    // A frame 9 units wide or high makes nothing.
    if (!m_pView || !CreationRect(corner1, corner2, 10, &r))
        return FALSE;
    auto* obj = new kvoRoundRect;
    obj->SetRect(&r, m_pView->GetViewport(), 0x311);
    // Applied before AddCreated, so the object is complete when recorded.
    kvoObjectFactory::GetInstance()->ApplyPrototype(obj);
    return AddCreated(obj, TRUE);
}

HCURSOR kvoRoundRectTool::GetCursor(const POINT* logical)
{
    return CreationCursor(logical, kvoResource::CursorRoundRect, TRUE);
}
