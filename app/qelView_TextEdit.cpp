// Texts, leader-line texts, balloons and titles already on the page edited
// again: by a double click, by 編集 > 文字編集 (and the text bar's button) and
// by 編集 > タイトルの文字・形状編集. A text is edited on a copy that takes the
// old object's place in one undo step, so that undo brings the old one back.

#include "app/qelView.h"

#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoOutputServices.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/model/kvoText.h"
#include "drawing/view/kvoSelectTool.h"
#include "platform/base/qelOwnedPtrArray.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelTextInputCtrl.h"
#include "resources/AppIds.h"
#include "resources/MainMenu.h"
#include "resources/ViewMenus.h"

#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// The smallest height of the input's formatting rectangle, in pixels.
constexpr int kMinFormatHeight = 742;

BOOL IsTextOrLeader(const kvoGraphicObject* o)
{
    return o->GetKind() == KVO_KIND_TEXT || o->GetKind() == kvoLineText::KIND;
}

BOOL IsEditableText(const kvoGraphicObject* o)
{
    return IsTextOrLeader(o) || o->GetKind() == kvoBalloon::KIND;
}

BOOL IsBanner(const kvoGraphicObject* o)
{
    return o->GetKind() == KVO_KIND_BANNER;
}

kvo2DBannerDraw* BannerDrawOf(kvoGraphicObject* o)
{
    return o && IsBanner(o) ? dynamic_cast<kvo2DBannerDraw*>(o->GetFillDraw()) : nullptr;
}

} // namespace

void qelView::MapTextEditCommands()
{
    MapCommand(ID_TEXT_EDIT, [this](UINT) { OnTextEdit(); });
    MapUpdate(ID_TEXT_EDIT, [this](CCmdUI* ui) {
        const std::vector<kvoGraphicObject*> selected = SelectedNow();
        ui->Enable(std::count_if(selected.begin(), selected.end(), IsTextOrLeader) == 1);
    });
    // One dialog styles every selected title, so two selected titles are
    // edited together as well.
    MapCommand(ID_BANNER_EDIT, [this](UINT) {
        for (kvoGraphicObject* o : SelectedNow())
            if (IsBanner(o)) {
                EditBannerStyle(o);
                return;
            }
    });
    MapUpdate(ID_BANNER_EDIT, [this](CCmdUI* ui) {
        const std::vector<kvoGraphicObject*> selected = SelectedNow();
        ui->Enable(std::count_if(selected.begin(), selected.end(), IsBanner) == 1);
    });
}

BOOL qelView::BeginTextEdit(UINT, CPoint point, kvoGraphicObject* obj)
{
    m_bTracking = FALSE;
    POINT p = point;
    CPoint logical;
    DeviceToLogical(&logical, &p);
    auto* input = dynamic_cast<qelTextInputCtrl*>(m_pTextInput);
    kvoPaper* page = GetCurrentPage();
    if (!obj || !IsEditableText(obj) || !input || !page)
        return FALSE;
    DropBalloonText();

    kvoCareTaker& history = GetCareTaker();
    kvoUndoGroup step(history);
    history.RecordRemoved(obj);
    const int pos = page->IndexOfChild(obj);
    kvoGraphicObject* copy = obj->Clone();
    kvoText* text = nullptr;
    if (obj->GetKind() == kvoLineText::KIND) {
        text = static_cast<kvoLineText*>(copy)->GetText();
    } else if (obj->GetKind() == kvoBalloon::KIND) {
        // The balloon keeps drawing its own text; the input writes through
        // this copy into it when it commits.
        kvoText* own = static_cast<kvoBalloon*>(copy)->GetText();
        text = own ? static_cast<kvoText*>(own->Clone()) : nullptr;
        if (text) {
            text->SetParent(copy);
            m_pBalloonText.reset(text);
        }
    } else {
        text = static_cast<kvoText*>(copy);
    }
    page->InsertChild(pos, copy);
    history.RecordAdded(copy);
    obj->SetFlags(obj->GetFlags() & ~KVO_LIVE);
    if (!text)
        return TRUE;

    input->BeginEdit(text, 1, logical.x, logical.y);
    RECT r;
    text->GetBoundRect(&r);
    LogicalToDeviceRect(&r);
    const int left = std::min(r.left, r.right), top = std::min(r.top, r.bottom);
    const int width = std::abs(int(r.right - r.left)), height = std::abs(int(r.bottom - r.top));
    // Only the input shows the text while it is typed.
    text->SetText("");
    input->setGeometry(left, top, width, height);
    input->SetFormatRect(RECT{0, 0, width, std::max(3 * height, kMinFormatHeight)});
    input->show();
    input->raise();
    input->setFocus();
    // Only the emptied text changed on the page; handles stand around it.
    RECT old;
    obj->GetBoundRect(&old);
    LogicalToDeviceRect(&old);
    InvalidateDeviceRect(QRect(QPoint(std::min(old.left, old.right), std::min(old.top, old.bottom)),
                               QPoint(std::max(old.left, old.right), std::max(old.top, old.bottom)))
                             .united(QRect(left, top, width, height))
                             .adjusted(-8, -8, 8, 8));
    viewport()->update();
    return TRUE;
}

void qelView::FinishTextEdit()
{
    auto* input = dynamic_cast<qelTextInputCtrl*>(m_pTextInput);
    if (!input)
        return;
    CString text = input->GetTypedText();
    // The dialog takes the focus from the input, which must not commit yet.
    input->HoldCommit(TRUE);
    const int answer = GetOutputServices()->RunEditTextDialog(nullptr, &text);
    input->HoldCommit(FALSE);
    if (answer == IDOK)
        input->SetTypedText(text);
    input->show();
    input->setFocus();
    input->Commit();
    DropBalloonText();
    SetPendingBarRefresh(TRUE);
    if (!input->isVisible())
        setFocus();
}

void qelView::DropBalloonText()
{
    if (!m_pBalloonText)
        return;
    if (auto* input = dynamic_cast<qelTextInputCtrl*>(m_pTextInput); input && input->GetObject() == m_pBalloonText.get())
        input->ForgetObject();
    m_pBalloonText.reset();
}

void qelView::OnTextEdit()
{
    kvoGraphicObject* only = nullptr;
    int count = 0;
    for (kvoGraphicObject* o : SelectedNow())
        if (IsTextOrLeader(o)) {
            only = o;
            ++count;
        }
    if (count != 1)
        return;
    if (BeginTextEdit(0, CPoint(0, 0), only))
        FinishTextEdit();
}

void qelView::EditBannerStyle(kvoGraphicObject* banner)
{
    kvo2DBannerDraw* draw = BannerDrawOf(banner);
    if (!draw)
        return;
    kvoBannerParam style = *draw->GetStyle();
    style.SyncPointers();
    ReleaseMouseCapture();
    // Restyling leaves the lock as it was: only a new title takes the box's.
    if (GetShellServices()->RunBannerDialog(nullptr, &style, nullptr) != IDOK)
        return;
    kvoBannerParam result;
    result = style;
    result.SyncPointers();

    qelOwnedPtrArray<kvoGraphicObject> list(FALSE);
    for (kvoGraphicObject* o : SelectedNow())
        list.Add(o);
    kvoCareTaker& history = GetCareTaker();
    history.BeginModify(list);
    for (int i = 0; i < list.GetCount(); ++i) {
        kvoGraphicObject* clone = list.GetAt(i);
        if (!IsBanner(clone))
            continue;
        clone->SetFillDraw(new kvo2DBannerDraw(&result));
        SelectObject(clone, FALSE);
    }
    history.EndModify();
    Redraw();
    SetModifiedFlag(TRUE);
    m_pHost->UpdatePropertyBar();
}

void qelView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    DispatchMouse(WM_LBUTTONDBLCLK, FlagsOutside(nFlags, point), point);
    if (GetCurrentToolId() == KVO_TOOL_ZOOM) {
        Redraw();
        return;
    }
    SetCurrentTool(nullptr);
    SetCurrentTool(NewSelectTool(this));
    if (GetCurrentPage())
        m_pHost->SendCommand(ID_TOOL_SELECT);
    m_pHost->ShowPropertyBar();
    Redraw();
    setFocus();

    kvoGraphicObject* hit = HitAt(point);
    if (!hit || hit->HasFlags(KVO_LOCKED))
        return;
    if (IsEditableText(hit)) {
        if (BeginTextEdit(nFlags, point, hit))
            FinishTextEdit();
    } else if (IsBanner(hit)) {
        EditBannerStyle(hit);
    }
}

void qelView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        kvoView::mouseDoubleClickEvent(event);
        return;
    }
    m_keyModifiers = event->modifiers();
    const QPoint p = event->position().toPoint();
    OnLButtonDblClk(MouseFlagsFromQt(event->buttons(), event->modifiers()), CPoint(p.x(), p.y()));
    event->accept();
}
