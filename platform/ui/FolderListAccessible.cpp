/*
 * Answers accessibility queries about a file dialog's list view with the rows under the view's
 * root index. The installed factory gives such a view a list interface and returns null for other
 * objects, which leaves them to Qt's remaining factories. The list makes an item interface when a
 * row is first asked for and keeps it in a table with its id, so later queries for that row get
 * the same object. Items store no text or state: they read both from the model and the view at
 * each call.
 */
#include "platform/ui/FolderListAccessible.h"

#include <QAccessibleWidget>
#include <QFileDialog>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>

#include <utility>
#include <vector>

namespace {

// One row of the list. View and index are both held weakly, because a client may keep the
// interface after the row is removed or the view destroyed; isValid() then turns false, and text,
// rect and state return before they touch the view.
class FolderItemAccessible : public QAccessibleInterface {
public:
    FolderItemAccessible(QListView* view, const QModelIndex& index) : m_view(view), m_index(index) {}

    bool isValid() const override { return m_view && m_index.isValid(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        if (t == QAccessible::Name)
            return m_index.data(Qt::DisplayRole).toString();
        if (t == QAccessible::Description)
            return m_index.data(Qt::ToolTipRole).toString();
        return QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // visualRect() counts from the viewport's corner, clients expect screen coordinates: an
        // item at (0, 40) in a viewport whose corner is at (300, 200) is reported at (300, 240).
        const QRect r = m_view->visualRect(m_index);
        return QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = s.focusable = true;
        if (QItemSelectionModel* selection = m_view->selectionModel()) {
            s.selected = selection->isSelected(m_index);
            s.focused = selection->currentIndex() == m_index;
        }
        // A row scrolled out of the viewport stays a child of the list and is only marked
        // invisible.
        s.invisible = !m_view->viewport()->rect().intersects(m_view->visualRect(m_index));
        return s;
    }
    int Row() const { return m_index.row(); }
    bool Is(const QModelIndex& index) const { return m_index == index; }

private:
    QPointer<QListView> m_view;
    // Persistent, so that it follows its row when others are inserted or removed before it; Row()
    // then gives the present position.
    QPersistentModelIndex m_index;
};

class FolderListAccessible : public QAccessibleWidget {
public:
    explicit FolderListAccessible(QListView* view) : QAccessibleWidget(view, QAccessible::List) {}
    ~FolderListAccessible() override
    {
        // The items are registered with Qt, so they are deleted by id and not with delete.
        for (const auto& [item, id] : m_items)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        const QAbstractItemModel* model = View()->model();
        return model ? model->rowCount(View()->rootIndex()) : 0;
    }
    QAccessibleInterface* child(int row) const override
    {
        const QAbstractItemModel* model = View()->model();
        if (!model || row < 0)
            return nullptr;
        const QModelIndex index = model->index(row, View()->modelColumn(), View()->rootIndex());
        return index.isValid() ? ItemFor(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compares pointers only, so an interface that is not ours is never cast. An item whose
        // row is gone gives -1.
        for (const auto& [item, id] : m_items)
            if (item == child)
                return item->isValid() ? item->Row() : -1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = View()->indexAt(View()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? ItemFor(index) : nullptr;
    }

private:
    QListView* View() const { return static_cast<QListView*>(widget()); }

    QAccessibleInterface* ItemFor(const QModelIndex& index) const
    {
        // Both callers pass a valid index, so an item whose row was removed matches nothing here;
        // it stays in the table until the list goes.
        for (const auto& [item, id] : m_items)
            if (item->Is(index))
                return item;
        auto* item = new FolderItemAccessible(View(), index);
        m_items.emplace_back(item, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    // Each item once, for the life of the list; the toolkit owns them by id.
    mutable std::vector<std::pair<FolderItemAccessible*, QAccessible::Id>> m_items;
};

QAccessibleInterface* MakeFolderList(const QString&, QObject* object)
{
    auto* view = qobject_cast<QListView*>(object);
    if (!view)
        return nullptr;
    // The view is not a direct child of the dialog, so all its ancestors are searched.
    for (QObject* up = view->parent(); up; up = up->parent())
        if (qobject_cast<QFileDialog*>(up))
            return new FolderListAccessible(view);
    return nullptr;
}

} // namespace

void InstallFolderListAccessible()
{
    // The static's initialiser runs once, so further calls install nothing.
    static const bool installed = [] {
        QAccessible::installFactory(MakeFolderList);
        return true;
    }();
    (void)installed;
}
