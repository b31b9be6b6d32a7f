#pragma once

// Asks for the user name and password a proxy wants while the system's
// proxy settings are checked. DoModal leaves IDOK or IDCANCEL.

#include "cloudsync/GroupDialogs.h"

class CProxyTestUserDlg : public CGroupDialog {
public:
    // https: the test page asked for is an "https://" one.
    CProxyTestUserDlg(QWidget* parent, bool https);

    CStringW UserName() const { return m_strUser; }
    CStringW Password() const { return m_strPassword; }

protected:
    void OnCancel() override;

private:
    void OnOK();

    QLineEdit* m_user;
    QLineEdit* m_password;
    CStringW m_strUser;
    CStringW m_strPassword;
};
