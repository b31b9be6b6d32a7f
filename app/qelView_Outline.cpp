// The view's command 151 "物件概要を挿入": a prepared outline chosen and
// edited in its dialog goes onto the page as a text object; the property-list
// import pastes its outlines through the same insertion.
#include "app/qelView.h"

#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoText.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/OutlineObject.h"
#include "propertydata/dlgThingOutlineSample.h"
#include "resources/navi/NaviIds.h"

// The entry is enabled even without a page; InsertOutlineText makes that check and returns FALSE.
void qelView::MapOutlineCommand()
{
    MapCommand(ID_NAVI_INSERT_OUTLINE, [this](UINT) { OnInsertOutline(); });
    MapUpdate(ID_NAVI_INSERT_OUTLINE, [](CCmdUI* ui) { ui->Enable(TRUE); });
}

// The running tool is ended before the dialog opens, so a cancel still leaves the selection tool
// active.
void qelView::OnInsertOutline()
{
    m_pHost->PressNaviButton(IDC_NAVI_OUTLINE);
    EndTool();
    dlgThingOutlineSample dialog(window());
    dialog.OnInitDialog();
    if (RunDialog(&dialog) != IDOK)
        return;
    InsertOutlineText(dialog.GetText(), 0);
}

// The offset shifts the text equally right and down from the centre, which lets a caller stagger
// several pastes.
BOOL qelView::InsertOutlineText(const CString& text, int offset)
{
    kvoPaper* page = GetCurrentPage();
    if (!GetDocument() || !page)
        return FALSE;
    kvoText* object = NewOutlineTextObject(text, GetViewport());
    if (!object)
        return FALSE;
    SetModifiedFlag(TRUE);
    DeselectAll();
    Redraw();
    {
        // The group lasts to the end of this block, so adding, selecting and moving are undone
        // together.
        kvoUndoGroup step(GetCareTaker());
        RECT r;
        object->GetUpdateRect(&r);
        const LONG halfWidth = (r.right - r.left) / 2;
        const LONG halfHeight = (r.bottom - r.top) / 2;
        page->AddChild(object);
        SelectObject(object, FALSE);
        CPoint centre;
        GetClientCenter(&centre);
        // MoveBy is relative, so this centres an object whose rectangle starts at 0, 0. With the
        // centre at 400, 300, a size of 100 x 40 and offset 10 it moves by 360, 290.
        const SIZE by{centre.x - halfWidth + offset, centre.y - halfHeight + offset};
        object->MoveBy(&by);
        GetCareTaker().RecordAdded(object);
    }
    m_pHost->UpdatePropertyBar();
    if (GetCurrentTool())
        page->SetToolMode(GetCurrentToolId());
    InvalidateObjects({object});
    SetModifiedFlag(TRUE);
    m_pHost->ShowPropertyBar();
    return TRUE;
}
