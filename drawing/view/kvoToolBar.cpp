/*
 * Keeps a Qt tool bar addressable by command id and by index. m_items lists the bar's actions in
 * their order: SetButtons builds both together, and SetButtonInfo exchanges one entry at its
 * place, so an index stays valid for both. AddControl turns a button into a slot through
 * SetButtonInfo and lets PlaceControl put the control inside.
 */
#include "drawing/view/kvoToolBar.h"

#include "drawing/model/kvoShellServices.h"

#include <QAction>

kvoToolBar::kvoToolBar(QWidget* parent) : QToolBar(parent)
{
    GetShellServices()->WriteLog("kvoToolBar:kvoToolBar 0");
    setMovable(false);
}

BOOL kvoToolBar::SetButtons(const UINT* ids, int count)
{
    clear();
    // Emptied along with the bar, since the old entries point to actions that clear has removed.
    m_items.clear();
    for (int i = 0; i < count; ++i) {
        QAction* a = ids[i] ? addAction(QString()) : addSeparator();
        a->setObjectName(QString::number(ids[i]));
        m_items.push_back(Item{ids[i], a, nullptr});
    }
    return TRUE;
}

void kvoToolBar::SetButtonIcon(UINT id, const QIcon& icon, const QString& tip)
{
    const int index = CommandToIndex(id);
    // An unknown id is ignored, as is an item that has become a slot for a control.
    if (index < 0 || m_items[size_t(index)].slot)
        return;
    QAction* a = m_items[size_t(index)].action;
    a->setIcon(icon);
    a->setToolTip(tip);
    a->setText(tip);
    if (QWidget* w = widgetForAction(a))
        w->setAccessibleName(tip);
}

int kvoToolBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == id)
            return int(i);
    return -1;
}

// A result of 0 means either a separator or an index out of range.
UINT kvoToolBar::GetItemID(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[size_t(index)].id : 0;
}

QAction* kvoToolBar::GetItemAction(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[size_t(index)].action : nullptr;
}

void kvoToolBar::SetButtonInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || index >= GetCount())
        return;
    Item& item = m_items[size_t(index)];
    // The right-hand neighbour is looked up before the removal so that the new action takes the
    // same place; for the last item it is null and the action is appended.
    QAction* before = index + 1 < GetCount() ? m_items[size_t(index) + 1].action : nullptr;
    removeAction(item.action);
    delete item.action;
    item.id = id;
    // An earlier slot widget went with its action, which owned it in Qt.
    item.slot = nullptr;
    if (style & TBBS_SEPARATOR) {
        // A separator of a given width is an empty space in Qt.
        auto* slot = new QWidget(this);
        slot->setFixedSize(width, iconSize().height() + 6);
        item.slot = slot;
        item.action = before ? insertWidget(before, slot) : addWidget(slot);
    } else {
        item.action = new QAction(this);
        before ? insertAction(before, item.action) : addAction(item.action);
    }
    item.action->setObjectName(QString::number(id));
}

RECT kvoToolBar::GetItemRect(int index) const
{
    QAction* a = GetItemAction(index);
    const QRect r = a ? actionGeometry(a) : QRect();
    // Right and bottom are exclusive here, while QRect's own are one less: left 10 and width 24
    // give 34, not 33.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The index is not checked; AddControl has already validated it and created the slot.
void kvoToolBar::PlaceControl(QWidget* control, int index)
{
    QWidget* slot = m_items[size_t(index)].slot;
    // Inside the separator's space, so that the bar's layout carries it along.
    const int height = control->height();
    control->setParent(slot);
    control->move(2, 0);
    control->resize(control->width(), height);
    if (slot)
        slot->setFixedHeight(std::max(slot->height(), height));
    // Needed because setParent hides the widget.
    control->show();
}
