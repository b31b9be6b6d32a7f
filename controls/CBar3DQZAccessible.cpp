// The picture tool bar as assistive technology sees it: a tool bar whose
// buttons carry their tips as names, their enabled and checked states and a
// press action that clicks them; the zoom list stands as its own combo box.
#include "controls/CBar3DQZ.h"

#include "platform/text/CString.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QPointer>

#include <map>

namespace {

// Stands for one button of the bar. It keeps the bar and an index instead of a pointer to the
// button, and looks the button up on each call, so removing items leaves no dangling pointer. If
// the index no longer leads to a button, isValid turns false and the other answers are empty.
class BarItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    BarItem(CBar3DQZ* bar, int index) : m_bar(bar), m_index(index) {}

    bool isValid() const override { return item() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_bar.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Button; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        const CBarButton* b = item();
        if (!b)
            return {};
        // The tip is the only text a button has, so it serves as name and description alike.
        if (t == QAccessible::Name || t == QAccessible::Description)
            return ToQString(b->m_strTip);
        return {};
    }

    QRect rect() const override
    {
        const CBarButton* b = item();
        if (!b)
            return {};
        const QRect r = b->GetRect();
        // Item rectangles are in bar pixels, while accessibility works in screen coordinates;
        // childAt relies on this conversion.
        return QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const CBarButton* b = item();
        if (!b) {
            s.invalid = true;
            return s;
        }
        // Either cause is enough: the button's own flag or the whole bar being disabled.
        s.disabled = (b->m_nFlags & BAR_FLAG_DISABLED) || !m_bar->isEnabled();
        s.checkable = true;
        s.checked = (b->m_nFlags & BAR_FLAG_CHECKED) != 0;
        s.pressed = s.checked;
        s.invisible = !m_bar->isVisible();
        s.focusable = false;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must stay. The class has two bases, and the caller takes the void pointer for
        // the action interface, which does not lie at the same address as the object's first base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    // Calls OnItemClicked directly instead of playing a press and release, so the button's picture
    // does not change here.
    void doAction(const QString& name) override
    {
        const CBarButton* b = item();
        // A greyed button does nothing, as a click on it would.
        if (name == pressAction() && b && !(b->m_nFlags & BAR_FLAG_DISABLED) && m_bar->isEnabled())
            m_bar->OnItemClicked(m_index);
    }

private:
    // Separators and combo boxes give nullptr too, because this class speaks for buttons only.
    const CBarButton* item() const
    {
        if (!m_bar || m_index >= m_bar->GetItemCount())
            return nullptr;
        const CBarButton* b = m_bar->GetItem(m_index);
        return b && b->m_nKind == BAR_KIND_BUTTON ? b : nullptr;
    }

    QPointer<CBar3DQZ> m_bar;
    int m_index;
};

// Presents the bar and hands out its children. Child numbers count only the shown items, so they
// differ from bar indexes: for a button, a separator, a combo box and a button, Shown gives 0, 2,
// 3 and child 1 is the combo box at index 2.
class BarAccessible : public QAccessibleWidget {
public:
    explicit BarAccessible(CBar3DQZ* bar) : QAccessibleWidget(bar, QAccessible::ToolBar) {}
    ~BarAccessible() override
    {
        // Items made by child are registered with QAccessible and have to be deleted through their
        // ids. Combo boxes are not in this map, as their interfaces belong to their own widgets.
        for (const auto& [index, id] : m_items)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The buttons and the zoom list in their order; separators are left out.
    int childCount() const override { return int(Shown().size()); }

    QAccessibleInterface* child(int n) const override
    {
        const std::vector<int> shown = Shown();
        if (n < 0 || n >= int(shown.size()))
            return nullptr;
        const int index = shown[size_t(n)];
        // Needs no null test, because Shown lists only indexes that are in the bar.
        const CBarButton* b = bar()->GetItem(index);
        if (b->m_nKind == BAR_KIND_COMBO) {
            auto* combo = static_cast<const CBarComboBox*>(b)->m_combo;
            return combo ? QAccessible::queryAccessibleInterface(combo) : nullptr;
        }
        // An item is made on first request and the same object is returned from then on.
        // indexOfChild depends on that, since it compares pointers.
        if (auto it = m_items.find(index); it != m_items.end())
            return QAccessible::accessibleInterface(it->second);
        auto* item = new BarItem(bar(), index);
        m_items[index] = QAccessible::registerAccessibleInterface(item);
        return item;
    }

    int indexOfChild(const QAccessibleInterface* c) const override
    {
        for (int n = 0; n < childCount(); ++n)
            if (child(n) == c)
                return n;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int n = 0; n < childCount(); ++n)
            if (QAccessibleInterface* c = child(n); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }

private:
    // The constructor accepts only a CBar3DQZ, so the cast holds.
    CBar3DQZ* bar() const { return static_cast<CBar3DQZ*>(widget()); }

    std::vector<int> Shown() const
    {
        std::vector<int> out;
        for (int i = 0; i < bar()->GetItemCount(); ++i) {
            const CBarButton* b = bar()->GetItem(i);
            if (b->m_nKind == BAR_KIND_BUTTON || (b->m_nKind == BAR_KIND_COMBO && static_cast<const CBarComboBox*>(b)->m_combo))
                out.push_back(i);
        }
        return out;
    }

    // Keyed by bar index, not by child number; mutable because the const method child fills it on
    // demand.
    mutable std::map<int, QAccessible::Id> m_items;
};

// Qt offers objects of other classes too, and the cast turns those and a null object into nullptr,
// meaning that this factory has no answer for them.
QAccessibleInterface* MakeBarAccessible(const QString&, QObject* object)
{
    // Every picture bar, whatever class derives from it.
    auto* bar = qobject_cast<CBar3DQZ*>(object);
    return bar ? new BarAccessible(bar) : nullptr;
}

} // namespace

void InstallBar3DQZAccessible()
{
    // Each bar's constructor comes through here; the static makes the installation run once.
    static const bool installed = [] {
        QAccessible::installFactory(MakeBarAccessible);
        return true;
    }();
    (void)installed;
}
