// The editing view's keys: the key manager's table, and the Backspace and
// Esc steps of the current tool.
#include "app/qelKeyManager.h"

#include "app/qelView.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoLineTextTool.h"
#include "drawing/view/kvoLineTool.h"
#include "drawing/view/kvoPolygonTool.h"
#include "drawing/view/kvoRectTool.h"
#include "drawing/view/kvoStepTool.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;

} // namespace

// Shift is read through the view, which saves the modifiers of the Qt event before it dispatches
// the key. The table's keys end here even when Shift leaves them without effect, so
// Shift+Backspace, say, does not reach the next manager.
void qelKeyManager::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const BOOL shift = m_pView->IsKeyDown(VK_SHIFT);
    // This return comes before the default case, so the next manager sees no key either while both
    // are held.
    if (shift && m_pView->IsKeyDown(VK_CONTROL))
        return;
    using A = QAbstractSlider::SliderAction;
    switch (nChar) {
    case VK_BACK:
        if (!shift)
            m_pView->OnBackspace();
        return;
    case VK_TAB: CycleSelection(!shift); return;
    case VK_ESCAPE:
        if (!shift)
            m_pView->OnCancelStep();
        return;
    case VK_PRIOR:
        if (!shift)
            Scroll(SB_VERT, A::SliderPageStepSub);
        return;
    case VK_NEXT:
        if (!shift)
            Scroll(SB_VERT, A::SliderPageStepAdd);
        return;
    case VK_LEFT:
        // With Shift held MoveSelection is not called at all: the page scrolls and the selection
        // stays where it is. The other three arrows work alike.
        if (shift || !MoveSelection(-kArrowStep, 0))
            Scroll(SB_HORZ, A::SliderSingleStepSub);
        return;
    case VK_UP:
        if (shift || !MoveSelection(0, -kArrowStep))
            Scroll(SB_VERT, A::SliderSingleStepSub);
        return;
    case VK_RIGHT:
        if (shift || !MoveSelection(kArrowStep, 0))
            Scroll(SB_HORZ, A::SliderSingleStepAdd);
        return;
    case VK_DOWN:
        if (shift || !MoveSelection(0, kArrowStep))
            Scroll(SB_VERT, A::SliderSingleStepAdd);
        return;
    default:
        if (m_pNext)
            m_pNext->OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
}

// The action moves the bar by its own single or page step and stops at the ends of its range. A
// view without that bar ignores the key.
void qelKeyManager::Scroll(int bar, int action)
{
    if (QScrollBar* b = m_pView->GetScrollBarCtrl(bar))
        b->triggerAction(QAbstractSlider::SliderAction(action));
}

BOOL qelKeyManager::MoveSelection(int dx, int dy)
{
    kvoPaper* page = m_pView->GetCurrentPage();
    if (!page)
        return FALSE;
    qelOwnedPtrArray<kvoGraphicObject> moving(FALSE);
    bool any = false;
    for (int i = 0; i < page->GetChildCount(); ++i) {
        kvoGraphicObject* o = page->GetChild(i);
        if (!o || !o->HasFlags(KVO_SELECTED | KVO_LIVE | KVO_VISIBLE))
            continue;
        // Set before the lock is tested, so that a locked object counts as selected though it is
        // not collected. With one locked and two free objects selected, the two move and the
        // answer is TRUE.
        any = true;
        if (!(o->GetFlags() & KVO_LOCKED))
            moving.Add(o);
    }
    if (!any)
        return FALSE;
    // Locked objects alone: nothing moves, so nothing is recorded either.
    if (moving.GetCount() == 0)
        return TRUE;
    kvoCareTaker& history = GetCareTaker();
    // The history must get the objects while they still stand at their old places, and EndModify
    // must follow the last MoveBy. The whole selection then undoes as one step.
    history.BeginModify(moving);
    const SIZE by{dx, dy};
    for (int i = 0; i < moving.GetCount(); ++i)
        moving[i]->MoveBy(&by);
    history.EndModify();
    m_pView->SetModifiedFlag(TRUE);
    m_pView->Redraw();
    return TRUE;
}

// The answer counts only the objects collected here, in page order, so it can be lower than the
// object's child index on the page. Locked objects take part.
int qelKeyManager::CycleSelection(BOOL forward)
{
    kvoPaper* page = m_pView->GetCurrentPage();
    if (!page)
        return -1;
    std::vector<kvoGraphicObject*> list;
    for (int i = 0; i < page->GetChildCount(); ++i) {
        kvoGraphicObject* o = page->GetChild(i);
        if (o && o->HasFlags(KVO_LIVE | KVO_VISIBLE))
            list.push_back(o);
    }
    if (list.empty())
        return -1;
    const int n = int(list.size());
    int current = -1;
    // One pass finds the first selected object and deselects all of the list. The flag has to be
    // read before it is cleared, or current would stay -1.
    for (int i = 0; i < n; ++i) {
        if (current < 0 && (list[size_t(i)]->GetFlags() & KVO_SELECTED))
            current = i;
        list[size_t(i)]->SetFlags(list[size_t(i)]->GetFlags() & ~KVO_SELECTED);
    }
    int next = 0;
    // Adding n keeps the left side of % from going negative. With three objects, backward from 0
    // gives (0 + 3 - 1) % 3 = 2, and forward from 2 gives 3 % 3 = 0.
    if (current >= 0)
        next = forward ? (current + 1) % n : (current + n - 1) % n;
    list[size_t(next)]->SetFlags(list[size_t(next)]->GetFlags() | KVO_SELECTED);
    m_pView->GetHost()->UpdatePropertyBar();
    m_pView->Redraw();
    return next;
}

// --- the view's side ---------------------------------------------------------------------

BOOL qelView::IsKeyDown(UINT vk) const
{
    // The answer is the state at the last key event this view received, not the keyboard's present
    // one. Keys other than these three read as up.
    switch (vk) {
    case VK_SHIFT: return (m_keyModifiers & Qt::ShiftModifier) != 0;
    case VK_CONTROL: return (m_keyModifiers & Qt::ControlModifier) != 0;
    case VK_MENU: return (m_keyModifiers & Qt::AltModifier) != 0;
    default: return FALSE;
    }
}

namespace {

// What Backspace and Esc share: the rectangle and step tools' cancel. They
// differ in what a figure does, and Esc alone reaches the line and text tools.
void StopToolStep(kvoMouseTool* tool, void (kvoClickFigureTool::*onFigure)(), bool escape)
{
    // The caller makes sure that tool is not null. The id picks the branch and the cast confirms
    // the class; where the two disagree, nothing happens.
    switch (tool->GetToolId()) {
    case KVO_TOOL_LINE:
        if (auto* line = dynamic_cast<kvoLineTool*>(tool); line && escape)
            line->CancelLine();
        break;
    case KVO_TOOL_POLYGON:
    case KVO_TOOL_POLYLINE:
        // onFigure is the caller's choice: Backspace passes RemoveLastPoint and takes back one
        // point, Esc passes CancelFigure.
        if (auto* figure = dynamic_cast<kvoClickFigureTool*>(tool))
            (figure->*onFigure)();
        break;
    case KVO_TOOL_LINE_TEXT:
        if (auto* leader = dynamic_cast<kvoLineTextTool*>(tool))
            escape ? leader->CancelLineText() : leader->RemoveLastPoint();
        break;
    case KVO_TOOL_TEXT:
    case KVO_TOOL_RECT:
    case KVO_TOOL_ELLIPSE:
    case KVO_TOOL_ROUND_RECT:
        if (auto* rect = dynamic_cast<kvoRectTool*>(tool); rect && (escape || tool->GetToolId() != KVO_TOOL_TEXT))
            rect->CancelCreate();
        break;
    case KVO_TOOL_STEP:
    case KVO_TOOL_CHORD:
    case KVO_TOOL_ARC:
        if (auto* step = dynamic_cast<kvoStepTool*>(tool))
            step->Cancel();
        break;
    default: break;
    }
}

} // namespace

// TRUE says only that there was a current tool, not that it had a step to take back.
BOOL qelView::OnBackspace()
{
    kvoMouseTool* tool = GetCurrentTool();
    if (!tool)
        return FALSE;
    StopToolStep(tool, &kvoClickFigureTool::RemoveLastPoint, false);
    m_pHost->ShowPropertyBar();
    return TRUE;
}

BOOL qelView::OnCancelStep()
{
    // Taking the focus from the text input comes before the tests below, so it happens even when
    // the answer is FALSE.
    if (IsTextInputVisible())
        setFocus();
    kvoMouseTool* tool = GetCurrentTool();
    if (!tool || tool->IsFirstFeedback())
        return FALSE;
    // A palette drag uses up the Esc: the tool's own step is left alone, and a second Esc can
    // reach it.
    if (m_pHost->TakePaletteDrag())
        return FALSE;
    StopToolStep(tool, &kvoClickFigureTool::CancelFigure, true);
    m_pHost->ShowPropertyBar();
    return TRUE;
}

void qelView::OnEscapeCommand()
{
    // The input's area is marked for repainting before OnCancelStep moves the focus away from it.
    if (IsTextInputVisible())
        viewport()->update(m_pTextInput->geometry());
    OnCancelStep();
}

void qelView::keyPressEvent(QKeyEvent* event)
{
    // Must come before the dispatch, since the handlers ask IsKeyDown for Shift and Ctrl.
    m_keyModifiers = event->modifiers();
    // Shift+Tab arrives as its own key; the key manager sees Tab with Shift.
    const UINT vk = event->key() == Qt::Key_Backtab ? VK_TAB : VirtualKeyFromQt(event->key());
    if (!vk) {
        kvoView::keyPressEvent(event);
        return;
    }
    // Held keys come as separate events, so the count stays 1 and the flag bit alone marks a
    // repeat.
    DispatchKeyDown(vk, 1, event->isAutoRepeat() ? 0x40000000u : 0u);
    event->accept();
}

void qelView::keyReleaseEvent(QKeyEvent* event)
{
    // Without this a released Shift would still read as held until the next key press.
    m_keyModifiers = event->modifiers();
    kvoView::keyReleaseEvent(event);
}

// Qt offers Tab to this method first and passes it to keyPressEvent only when the answer is false.
bool qelView::focusNextPrevChild(bool)
{
    // Tab and Shift+Tab cycle the selection instead of the focus.
    return false;
}
