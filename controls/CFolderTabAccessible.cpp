// The tab row as assistive technology sees it: a page-tab list whose tabs
// carry their text, place and current state, and press as a click would.
#include "controls/CFolderTabCtrl.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <map>

namespace {

// One tab, known only by its row and index. It holds no tab item, so after the row is refilled it
// describes whatever tab now has that index.
class FolderTab : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    FolderTab(CFolderTabCtrl* row, int index) : m_row(row), m_index(index) {}

    bool isValid() const override { return m_row && m_index < m_row->GetItemCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    // Gives null once the row is destroyed, as the guarded pointer is then null; window relies on
    // this.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_row.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        const CFolderTabItem* tab = isValid() ? m_row->GetTab(m_index) : nullptr;
        return tab && t == QAccessible::Name ? ToQString(tab->m_text) : QString();
    }

    QRect rect() const override
    {
        const CFolderTabItem* tab = isValid() ? m_row->GetTab(m_index) : nullptr;
        if (!tab)
            return {};
        const CRect& r = tab->m_rect;
        // Tab rectangles are relative to the row, while accessibility clients expect screen
        // coordinates.
        return QRect(m_row->mapToGlobal(QPoint(r.left, r.top)), QSize(r.Width(), r.Height()));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        // Must come first, because the lines below use m_row, which may be null here.
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = m_row->GetCurSel() == m_index;
        s.invisible = !m_row->isVisible();
        s.disabled = !m_row->isEnabled();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast adjusts the pointer to the second base class; a plain this would point at the
        // wrong base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid() && m_row->isEnabled())
            m_row->ClickTab(m_index);
    }

private:
    QPointer<CFolderTabCtrl> m_row;
    int m_index;
};

// Makes the tab objects on demand and keeps their ids by index, so repeated queries get the same
// object.
class FolderTabRow : public QAccessibleWidget {
public:
    explicit FolderTabRow(CFolderTabCtrl* row) : QAccessibleWidget(row, QAccessible::PageTabList) {}
    ~FolderTabRow() override
    {
        // Registered interfaces belong to Qt's cache and have no QObject whose end would remove
        // them, so they are deleted here by id.
        for (const auto& [index, id] : m_tabs)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return row()->GetItemCount(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Entries past a shortened row stay in the map and serve again if the row grows.
        if (auto it = m_tabs.find(index); it != m_tabs.end())
            return QAccessible::accessibleInterface(it->second);
        auto* tab = new FolderTab(row(), index);
        m_tabs[index] = QAccessible::registerAccessibleInterface(tab);
        return tab;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Finds only tabs that child has already handed out; one whose index is now past the end
        // counts as absent.
        for (const auto& [index, id] : m_tabs)
            if (QAccessible::accessibleInterface(id) == child)
                return index < childCount() ? index : -1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint p = row()->mapFromGlobal(QPoint(x, y));
        // A hit-test result outside the row's indexes is turned into null by child.
        return child(row()->HitTest(POINT{p.x(), p.y()}));
    }

private:
    CFolderTabCtrl* row() const { return static_cast<CFolderTabCtrl*>(widget()); }

    // Mutable because child, a const method, fills it.
    mutable std::map<int, QAccessible::Id> m_tabs;
};

// Qt asks its factories with the class name of the object and then of its base classes. Null for
// other names lets it go on looking.
QAccessibleInterface* MakeFolderTabRow(const QString& key, QObject* object)
{
    if (key != QLatin1String("CFolderTabCtrl"))
        return nullptr;
    auto* row = qobject_cast<CFolderTabCtrl*>(object);
    return row ? new FolderTabRow(row) : nullptr;
}

} // namespace

void InstallFolderTabAccessible()
{
    // The static initializer runs once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(MakeFolderTabRow);
        return true;
    }();
    (void)installed;
}
