/*
 * Adds an open context menu to the accessible children of the view or ruler that owns it. Nothing
 * is stored: child count, child and index each look the menu up anew, so the three agree as long
 * as the menu's visibility does not change between calls.
 */
#include "controls/CContextMenuAccessible.h"

#include "drawing/view/kvoRulerBar.h"
#include "drawing/view/kvoView.h"

#include <QAccessibleWidget>
#include <QMenu>

namespace {

class MenuHostAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return QAccessibleWidget::childCount() + (OpenMenu() ? 1 : 0); }

    QAccessibleInterface* child(int n) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (n < own)
            return QAccessibleWidget::child(n);
        // The menu comes right after the widget's own children: with 2 of those, it is child 2 and
        // the count is 3.
        QMenu* menu = n == own ? OpenMenu() : nullptr;
        return menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* c) const override
    {
        // Must give the same position as child does, or a client walking from the menu to its
        // parent and back gets lost.
        QMenu* menu = OpenMenu();
        if (menu && c && c->object() == menu)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(c);
    }

private:
    // The menus are made on the stack as children of the widget that shows them.
    QMenu* OpenMenu() const
    {
        // A menu that exists but is hidden does not count as open.
        for (QMenu* m : widget()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            if (m->isVisible())
                return m;
        return nullptr;
    }
};

QAccessibleInterface* MakeMenuHost(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<kvoView*>(object))
        return new MenuHostAccessible(view);
    if (auto* ruler = qobject_cast<kvoRulerBar*>(object))
        return new MenuHostAccessible(ruler);
    return nullptr;
}

} // namespace

void InstallContextMenuAccessible()
{
    // Installed once per process, however often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(MakeMenuHost);
        return true;
    }();
    (void)installed;
}
