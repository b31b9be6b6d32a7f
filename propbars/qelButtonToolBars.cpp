/*
 * Wires each push button of a built bar so that its control id is posted to the host as a command.
 */
#include "propbars/qelButtonToolBars.h"

#include "platform/ui/ControlId.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelDialogBars.h"

#include <QPushButton>

BOOL qelCommandButtonBar::Create(QWidget* parent, UINT id)
{
    if (!qelDialogBar::Create(parent, id))
        return FALSE;
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const UINT command = UINT(GetDlgCtrlID(button));
        connect(button, &QPushButton::clicked, this, [command] {
            // The host is looked up at click time, so a click without one does nothing.
            if (g_pDialogBars && g_pDialogBars->GetHost())
                g_pDialogBars->GetHost()->PostCommand(command);
        });
    }
    return TRUE;
}
