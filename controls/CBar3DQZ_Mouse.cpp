// The pointer rules of the bar and the update pass: which picture each item
// shows as the pointer moves, presses and leaves, and as commands are
// enabled and checked.

#include "controls/CBar3DQZ.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>

QPoint CBar3DQZ::CursorPosition() const
{
    return mapFromGlobal(QCursor::pos());
}

bool CBar3DQZ::LeftButtonDown() const
{
    // Qt reports the logical buttons, already swapped for left-handed users.
    return QGuiApplication::mouseButtons() & Qt::LeftButton;
}

BOOL CBar3DQZ::HoverItem(int index, QPoint point, int target, bool notify)
{
    CBarButton* item = GetItem(index);
    const bool hit = item->HitTest(point);
    if (item->m_nFlags & BAR_FLAG_DISABLED) {
        if (hit && notify)
            OnItemHover(index);
        return FALSE;
    }
    if (item->m_nFlags & BAR_FLAG_CHECKED) {
        if (hit) {
            if (notify)
                OnItemHover(index);
        } else if (item->m_nState != BAR_STATE_PRESSED) {
            item->SetState(BAR_STATE_PRESSED, point);
            update(item->GetRect());
        }
        return FALSE;
    }
    if (hit) {
        if (item->m_nState != target) {
            item->SetState(target, point);
            update(item->GetRect());
            if (notify)
                OnItemHover(index);
        }
        return TRUE;
    }
    if (item->m_nState != BAR_STATE_NORMAL) {
        item->SetState(BAR_STATE_NORMAL, point);
        update(item->GetRect());
    }
    return FALSE;
}

void CBar3DQZ::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    int hot = 0, pressed = 0;
    for (const auto& item : m_items) {
        hot += item->m_nState == BAR_STATE_HOT;
        pressed += item->m_nState == BAR_STATE_PRESSED;
    }
    const int target = (event->buttons() & Qt::LeftButton) ? BAR_STATE_PRESSED : BAR_STATE_HOT;
    bool any = false;
    for (int i = 0; i < GetItemCount(); ++i) {
        any |= HoverItem(i, point, target, true) != FALSE;
    }
    if (!any && hot && pressed)
        OnLeaveItems();
    QWidget::mouseMoveEvent(event);
}

void CBar3DQZ::PressItems(QPoint point)
{
    for (auto& item : m_items) {
        if (item->HitTest(point) && item->m_nState != BAR_STATE_PRESSED && item->m_nState != BAR_STATE_DISABLED) {
            item->SetState(BAR_STATE_PRESSED, point);
            update(item->GetRect());
        }
    }
}

void CBar3DQZ::mousePressEvent(QMouseEvent* event)
{
    // The bar is never dragged: the press goes no further.
    if (event->button() == Qt::LeftButton)
        PressItems(event->position().toPoint());
}

void CBar3DQZ::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PressItems(event->position().toPoint());
}

void CBar3DQZ::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    for (int i = 0; i < GetItemCount(); ++i) {
        CBarButton* item = GetItem(i);
        if (!item->HitTest(point) || (item->m_nFlags & BAR_FLAG_DISABLED))
            continue;
        // A click needs no press on the same item: the release decides.
        item->SetState(BAR_STATE_HOT, point);
        update(item->GetRect());
        if (item->m_nKind == BAR_KIND_BUTTON)
            OnItemClicked(i);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CBar3DQZ::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    // No leave event comes when the pointer jumps off the bar quickly or the
    // bar is covered: the timer puts the pictures back.
    if (rect().contains(CursorPosition()))
        return;
    for (auto& item : m_items) {
        if (item->m_nFlags & BAR_FLAG_DISABLED)
            continue;
        const int wanted = (item->m_nFlags & BAR_FLAG_CHECKED) ? BAR_STATE_PRESSED : BAR_STATE_NORMAL;
        if (item->m_nState != wanted) {
            item->SetState(wanted, QPoint());
            update(item->GetRect());
        }
    }
}

BOOL CBar3DQZ::UpdateItemState(int index, int newFlags)
{
    CBarButton* item = GetItem(index);
    if (!item)
        return FALSE;
    const QPoint point = CursorPosition();
    const int before = item->m_nState;
    const int flagsBefore = item->m_nFlags;
    if (newFlags & BAR_FLAG_DISABLED) {
        item->SetState(BAR_STATE_DISABLED, point);
    } else if (newFlags & BAR_FLAG_CHECKED) {
        item->SetState(BAR_STATE_PRESSED, point);
    } else if (item->HitTest(point)) {
        const int target = LeftButtonDown() ? BAR_STATE_PRESSED : BAR_STATE_HOT;
        if (item->m_nState != target)
            item->SetState(target, point);
    } else if (!(item->m_nFlags & (BAR_FLAG_CHECKED | BAR_FLAG_DISABLED)) && item->m_nState != BAR_STATE_NORMAL) {
        item->SetState(BAR_STATE_NORMAL, point);
    }
    item->SetFlags(newFlags);
    // Only a change is painted, so that the pass run at every idle moment
    // does not keep the event loop awake.
    if (item->m_nState != before || item->m_nFlags != flagsBefore)
        update(item->GetRect());
    return TRUE;
}

void CBar3DQZ::OnUpdateCmdUI(CCmdUIRoute* route, BOOL disableIfNoHandler)
{
    CBar3DQZCmdUI ui;
    ui.m_pOther = this;
    ui.m_nIndexMax = UINT(GetItemCount());
    for (int i = 0; i < GetItemCount(); ++i) {
        const CBarButton* item = GetItem(i);
        if (item->m_nID == -1 || item->m_nKind == BAR_KIND_SEPARATOR)
            continue;
        ui.m_nID = UINT(item->m_nID);
        ui.m_nIndex = UINT(i);
        ui.m_bEnableChanged = FALSE;
        const BOOL handled = route && route->RouteUpdateCmdUI(&ui);
        // As with menus: a command nobody handles cannot be chosen.
        if (!handled && disableIfNoHandler && !ui.m_bEnableChanged)
            ui.Enable(FALSE);
    }
}

void CBar3DQZCmdUI::Enable(BOOL on)
{
    auto* bar = static_cast<CBar3DQZ*>(m_pOther);
    const int index = int(m_nIndex);
    CBarButton* item = bar->GetItem(index);
    if (!item || item->m_nKind == BAR_KIND_SEPARATOR)
        return;
    const int wanted = on ? 0 : BAR_FLAG_DISABLED;
    // Undo and redo are restated every pass: their pictures follow the
    // pointer even when their enabled state stays.
    if ((item->m_nFlags & BAR_FLAG_DISABLED) != wanted || index == 2 || index == 4)
        bar->UpdateItemState(index, (item->m_nFlags & ~BAR_FLAG_DISABLED) | wanted);
    m_bEnableChanged = TRUE;
}

void CBar3DQZCmdUI::SetCheck(int check)
{
    auto* bar = static_cast<CBar3DQZ*>(m_pOther);
    CBarButton* item = bar->GetItem(int(m_nIndex));
    if (check < 0 || !item || item->m_nKind == BAR_KIND_SEPARATOR)
        return;
    if ((check == 0 || check == 1) && (item->m_nFlags & BAR_FLAG_CHECKED) != check)
        bar->UpdateItemState(int(m_nIndex), (item->m_nFlags & ~BAR_FLAG_CHECKED) | check);
}
