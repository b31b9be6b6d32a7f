/*
 * Builds a new ellipse from the two corners of a drag. The base class supplies the creation
 * rectangle, the cursor choice and the final hand-over, so this code only makes the object between
 * those steps.
 */
#include "drawing/view/kvoEllipseTool.h"

#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/view/kvoView.h"

kvoEllipseTool::kvoEllipseTool(kvoView* view)
    : kvoRectTool(view, KVO_TOOL_ELLIPSE, KVO_DRAG_CREATE_ELLIPSE, "円・楕円の作成")
{
}

BOOL kvoEllipseTool::CreateObject(const POINT* corner1, const POINT* corner2)
{
    // An ellipse may be as thin as one unit.
    RECT r;
    if (!m_pView || !CreationRect(corner1, corner2, 1, &r))
        return FALSE;
    auto* obj = new kvoEllipse;
    obj->Create(&r, m_pView->GetViewport(), 0x311);
    // The prototype is applied before AddCreated, so the object is handed over with it already in
    // place.
    kvoObjectFactory::GetInstance()->ApplyPrototype(obj);
    return AddCreated(obj, TRUE);
}

HCURSOR kvoEllipseTool::GetCursor(const POINT* logical)
{
    return CreationCursor(logical, kvoResource::CursorEllipse, FALSE);
}
