#include "controls/CDibToolBar.h"

#include "controls/CDibToolBarButton.h"
#include "platform/ui/ControlId.h"

CDibToolBar::CDibToolBar(QWidget* parent) : QWidget(parent) {}

CDibToolBarButton* CDibToolBar::ButtonOf(UINT id) const
{
    return qobject_cast<CDibToolBarButton*>(GetDlgItem(this, int(id)));
}

void CDibToolBar::SetButtonCheck(UINT id, BOOL check)
{
    CDibToolBarButton* button = ButtonOf(id);
    if (button && button->GetCheck() != (check ? TRUE : FALSE))
        button->SetCheck(check);
}

void CDibToolBar::OnDropDown(CDibToolBarButton*, int, int) {}

BOOL CDibToolBar::GetButtonCheck(UINT id) const
{
    CDibToolBarButton* button = ButtonOf(id);
    return button ? button->GetCheck() : FALSE;
}
