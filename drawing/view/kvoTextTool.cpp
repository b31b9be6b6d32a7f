/*
 * Creates texts from a dragged frame and passes text styles to and from the text prototype of the
 * object factory. CreateObject reads the prototype's style, puts a new text into the page, asks
 * for its content in a dialog and hands it to the property bar's editor, which keeps or drops it.
 * If no editor answers, CreateObject does that work itself. kvoAdoptTextStyle goes the other way
 * and turns the style of an existing text into the default for later ones.
 */
#include "drawing/view/kvoTextTool.h"

#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoOutputServices.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/MessageBox.h"

namespace {

// Null when the factory has no text prototype or its kind lacks the text bit; the callers test for
// it.
kvoText* TextPrototype()
{
    kvoGraphicObject* p = kvoObjectFactory::GetInstance()->FindPrototype(KVO_KIND_TEXT);
    return p && (p->GetKind() & KVO_KIND_TEXT_BIT) ? static_cast<kvoText*>(p) : nullptr;
}

} // namespace

// Both outputs are filled in either case, so CreateObject can ignore the result and go on with
// default values.
BOOL kvoTextPrototypeStyle(TextDrawParams* params, COLORREF* color)
{
    kvoText* proto = TextPrototype();
    kvoTextDraw* painter = proto ? proto->GetTextDraw() : nullptr;
    if (!painter) {
        *params = TextDrawParams{};
        *color = 0;
        return FALSE;
    }
    *params = *painter->GetParams();
    params->face = painter->GetFaceName().GetString();
    params->text = painter->GetText().GetString();
    *color = painter->GetColor();
    return TRUE;
}

void kvoAdoptTextStyle(kvoText* from, const char* text)
{
    kvoText* proto = TextPrototype();
    if (!proto || !proto->GetTextDraw() || !from || !from->GetTextDraw())
        return;
    kvoTextDraw* source = from->GetTextDraw();
    TextDrawParams params = *source->GetParams();
    params.face = source->GetFaceName().GetString();
    // params.text points into this local string, which therefore has to outlive the SetTextParams
    // call; a null text becomes an empty one.
    const CString keep(text ? text : "");
    params.text = keep.GetString();
    // SetTextParams gives the prototype a white fill of its own; its fill stays.
    kvoFillDraw* fill = proto->GetFillDraw() ? proto->GetFillDraw()->Clone() : nullptr;
    proto->SetTextParams(&params);
    // The painter is fetched anew because SetTextParams has replaced the earlier one.
    proto->GetTextDraw()->SetColor(source->GetColor());
    proto->SetFillDraw(fill);
    proto->SetText(keep);
}

kvoTextTool::kvoTextTool(kvoView* view) : kvoRectTool(view, KVO_TOOL_TEXT, KVO_DRAG_CREATE_TEXT, "文字の作成") {}

// Returns FALSE only before anything is made; a text left empty and dropped again still gives
// TRUE.
BOOL kvoTextTool::CreateObject(const POINT* corner1, const POINT* corner2)
{
    RECT r;
    if (!m_pView || !CreationRect(corner1, corner2, 10, &r))
        return FALSE;
    kvoPaper* page = CurrentPage();
    if (!page)
        return FALSE;
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    TextDrawParams params;
    COLORREF color = 0;
    kvoTextPrototypeStyle(&params, &color);
    m_pView->ReleaseMouseCapture();
    kvoText* proto = TextPrototype();
    kvoFillDraw* fill = proto && proto->GetFillDraw() ? proto->GetFillDraw()->Clone() : nullptr;

    auto* text = new kvoText(&r, m_pView->GetViewport(), &params, 0x311);
    factory->ApplyPrototype(text);
    // Colour, fill and empty content are set after ApplyPrototype so that they have the last word;
    // the prototype may hold the text given to kvoAdoptTextStyle.
    text->GetTextDraw()->SetColor(color);
    text->SetFillDraw(fill);
    text->SetText("");
    m_pView->Redraw();

    kvoPropertyBarServices* bars = GetPropertyBarServices();
    const POINT at = *corner1;
    bars->AttachText(text, 0, at.x, at.y);
    page->AddChild(text);
    m_pView->SetModifiedFlag(TRUE);

    CString typed;
    // If the dialog is cancelled the text stays empty, and the code below then treats it like one
    // left blank.
    if (GetOutputServices()->RunEditTextDialog(nullptr, &typed) == IDOK)
        text->SetText(typed);

    // Attached a second time, now that the text holds what was typed.
    bars->AttachText(text, 0, at.x, at.y);
    int kept = bars->CommitText();
    if (kept < 0) {
        // No editor to take the text over: the same outcome without one.
        if (text->GetText().IsEmpty()) {
            // Taken out of the page before it is deleted, so that the page keeps no pointer to it.
            page->RemoveChild(text, 0);
            delete text;
            kept = 0;
        } else {
            text->AutoSize(TRUE);
            GetCareTaker().RecordAdded(text);
            kept = 1;
        }
    }
    kvoShellServices* shell = GetShellServices();
    // With kept at 0 the text may already be deleted, so the pointer must not be used.
    if (kept)
        shell->SetLastCreatedText(text);
    m_pView->viewport()->update();
    return TRUE;
}

HCURSOR kvoTextTool::GetCursor(const POINT* logical)
{
    // Handles other than the eight of the frame show no cursor of their own.
    if (m_pView && CurrentPage() && logical && !InheritedDragCursor(m_pView->GetDragMode())) {
        kvoGraphicObject* hit = ObjectAt(logical->x, logical->y);
        if (hit && IsHandle(hit)) {
            kvoGraphicObject* owner = hit->GetParent();
            // An owner's frame handles have the indexes 0 to 7; a handle without an owner gives -1
            // and so, like index 8, shows no cursor.
            const int i = owner ? owner->IndexOfFrameHandle(static_cast<kvoHandle*>(hit)) : -1;
            if (i < 0 || i > 7)
                return nullptr;
        }
    }
    return CreationCursor(logical, kvoResource::CursorRect, FALSE);
}
