/*
 * Turns a finished drag into a speech balloon: the drag rectangle shapes the body, the text dialog
 * supplies style and words, and only an OK answer puts the balloon on the page. Until the body is
 * handed to the balloon, the two are separate objects and are deleted separately. Once added to
 * the page, the balloon is selected, recorded with the care taker and reported to the view, and
 * its text style is offered as the default of later texts.
 */
#include "drawing/view/kvoBalloonTool.h"

#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "drawing/view/kvoTextTool.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr int kBodyRect = 3;
constexpr int kBodyRoundRect = 0x10803;
constexpr int kBodyEllipse = 0x11003;

// An unknown body kind gets the plain rectangle tool's id; MakeBody still refuses such a kind, so
// no balloon comes of it.
int ToolIdOfBody(int bodyKind)
{
    switch (bodyKind) {
    case kBodyRect: return KVO_TOOL_BALLOON_RECT;
    case kBodyRoundRect: return KVO_TOOL_BALLOON_ROUND_RECT;
    case kBodyEllipse: return KVO_TOOL_BALLOON_ELLIPSE;
    default: return KVO_TOOL_RECT;
    }
}

} // namespace

kvoBalloonTool::kvoBalloonTool(kvoView* view, int bodyKind)
    : kvoRectTool(view, ToolIdOfBody(bodyKind), ToolIdOfBody(bodyKind), "吹き出し作成"), m_nBodyKind(bodyKind)
{
}

// A rounded rectangle is built here and then given the prototype; the other two kinds start as
// clones of it, and the casts decide which call shapes them. A clone of neither class is deleted,
// so a NULL result leaves nothing behind.
kvoGraphicObject* kvoBalloonTool::MakeBody(const RECT& r)
{
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    kvoViewport* viewport = m_pView->GetViewport();
    RECT shape = r;
    if (m_nBodyKind == kBodyRoundRect) {
        auto* body = new kvoRoundRect;
        body->SetRect(&shape, viewport, 0x311);
        factory->ApplyPrototype(body);
        // The prototype may bring other radii: shaped again with them.
        body->SetRect(&shape, viewport, 0x311);
        body->Recalc();
        return body;
    }
    if (m_nBodyKind != kBodyRect && m_nBodyKind != kBodyEllipse)
        return nullptr;
    kvoGraphicObject* body = factory->ClonePrototype(m_nBodyKind);
    if (auto* ellipse = dynamic_cast<kvoEllipse*>(body))
        ellipse->Create(&shape, viewport, 0x311);
    else if (auto* rect = dynamic_cast<kvoRect*>(body))
        rect->SetRect(&shape, viewport, 0x311);
    else {
        delete body;
        return nullptr;
    }
    body->Recalc();
    return body;
}

BOOL kvoBalloonTool::CreateObject(const POINT* corner1, const POINT* corner2)
{
    RECT r;
    if (!m_pView || !CreationRect(corner1, corner2, 1, &r))
        return FALSE;
    kvoPaper* page = CurrentPage();
    kvoGraphicObject* body = page ? MakeBody(r) : nullptr;
    if (!body)
        return FALSE;
    auto* balloon = new kvoBalloon(m_pView->GetViewport());

    TextDrawParams params;
    COLORREF color = 0;
    kvoTextPrototypeStyle(&params, &color);
    // The dialog's block may point into the dialog: copied before it goes.
    const CString face(params.face ? params.face : "");
    params.face = face.GetString();
    m_pView->ReleaseMouseCapture();
    const int answer = GetPropertyBarServices()->RunTextDialog(nullptr, &params, &color, TRUE);
    // Cancelling deletes both objects by hand, since SetBody has not joined them yet. It returns
    // TRUE although nothing was added; FALSE is kept for a drag that yields no rectangle, page or
    // body.
    if (answer != IDOK) {
        delete balloon;
        delete body;
        m_pView->Redraw();
        return TRUE;
    }
    // Both copies live to the end of the function, so the pointers put back into params stay valid
    // for SetTextParams.
    const CString chosenFace(params.face ? params.face : "");
    const CString chosenText(params.text ? params.text : "");
    params.face = chosenFace.GetString();
    params.text = chosenText.GetString();
    params.dc = nullptr;

    balloon->SetBody(body, m_pView->GetViewport(), 0x311);
    kvoObjectFactory::GetInstance()->ApplyPrototype(balloon);
    if (kvoText* text = balloon->GetText()) {
        text->SetTextParams(&params);
        text->SetFillDraw(nullptr);
        text->GetTextDraw()->SetColor(color);
    }
    page->AddChild(balloon);
    m_pView->SelectObject(balloon, FALSE);
    m_pView->SetModifiedFlag(TRUE);
    GetCareTaker().RecordAdded(balloon);
    m_pView->OnObjectCreated(balloon);
    if (kvoText* text = balloon->GetText()) {
        // The default words are read before the style is adopted and passed along with the new
        // text, so that they are not lost to the balloon's own words.
        TextDrawParams old;
        COLORREF unused = 0;
        if (kvoTextPrototypeStyle(&old, &unused))
            kvoAdoptTextStyle(text, CString(old.text ? old.text : ""));
    }
    balloon->Recalc();
    m_pView->SelectObject(balloon, FALSE);
    m_pView->Redraw();
    return TRUE;
}

HCURSOR kvoBalloonTool::GetCursor(const POINT* logical)
{
    return CreationCursor(logical, kvoResource::CursorEllipse, TRUE);
}
