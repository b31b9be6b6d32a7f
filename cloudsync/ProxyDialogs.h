#pragma once

// The communication settings dialog, where the user sets the proxy the
// component goes through, and its small dialog for the proxy's user name
// and password. Applying stores the settings, hands them to the component
// and checks the connection through them; the dialog closes once the check
// got through.

#include "cloudsync/GroupDialogs.h"
#include "cloudsync/ProxySetting.h"

class CProxyUserDlg : public CGroupDialog {
public:
    CProxyUserDlg(QWidget* parent, const CStringW& user, const CStringW& password);
    // IDOK or IDCANCEL.
    int DoModal() { return CGroupDialog::DoModal(); }
    CStringW User() const;
    CStringW Password() const;

private:
    QLineEdit* m_user;
    QLineEdit* m_password;
};

class CProxyDlg : public CGroupDialog {
public:
    CProxyDlg(QWidget* parent, ISynchronizer* engine, std::shared_ptr<CSynchronizerNotify> sink);

    // The desktop tools 1036 tries in turn, each a command line.
    static std::vector<std::vector<CString>> SystemSettingsCommands();

protected:
    void OnNotify(HRESULT hr, int tag) override;

private:
    void EnableProxyControls();
    void ShowRecord();
    void OnCredentials();
    void OnSystemSettings();
    void OnDiagnose();
    void OnHelp();
    void OnApply();

    // The record as the dialog holds it.
    int m_nUseProxy = 0;
    CStringW m_strServer;
    CStringW m_strPort;
    CStringW m_strUser;
    CStringW m_strPassword;
    int m_nSchemePort = 443;

    QCheckBox* m_use;
    QLineEdit* m_server;
    QLineEdit* m_port;
    QPushButton* m_apply;
    std::vector<QWidget*> m_proxyControls;
};
