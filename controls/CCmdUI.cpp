/*
 * Carries what update handlers say over to Qt menu entries: UpdateMenuCmdUI walks the menu and its
 * submenus, wraps an entry with a nonzero id in a short-lived CMenuCmdUI and offers that to the
 * route.
 */
#include "controls/CCmdUI.h"

#include "platform/text/CString.h"

#include <QAction>
#include <QMenu>

void CMenuCmdUI::Enable(BOOL on)
{
    CCmdUI::Enable(on);
    m_pAction->setEnabled(on != FALSE);
}

void CMenuCmdUI::SetCheck(int check)
{
    // QAction ignores setChecked while it is not checkable, so this has to come first.
    m_pAction->setCheckable(true);
    m_pAction->setChecked(check != 0);
}

void CMenuCmdUI::SetText(const char* text)
{
    m_pAction->setText(ToQString(CString(text ? text : "")));
}

void UpdateMenuCmdUI(QMenu* menu, CCmdUIRoute* route)
{
    if (!menu)
        return;
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        QAction* a = actions[i];
        if (a->menu()) {
            UpdateMenuCmdUI(a->menu(), route);
            continue;
        }
        const UINT id = a->data().toUInt();
        if (a->isSeparator() || id == 0)
            continue;
        CMenuCmdUI ui(a);
        ui.m_nID = id;
        ui.m_nIndex = UINT(i);
        ui.m_nIndexMax = UINT(actions.size());
        ui.m_pOther = menu;
        const BOOL handled = route && route->RouteUpdateCmdUI(&ui);
        // A handler that sets just the text or the check still counts as handled, and the entry
        // keeps its enabled state. With a null route, entries with an id are greyed.
        if (!handled && !ui.m_bEnableChanged)
            ui.Enable(FALSE);
    }
}
