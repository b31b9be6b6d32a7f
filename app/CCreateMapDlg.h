#pragma once

// "地図を作成": the two ways to a map for a flyer. The map program is
// started by the main frame when the dialog ends with 0; the web service's
// pages are opened here.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QDialog>

constexpr UINT IDD_CREATE_MAP = 717;
constexpr int IDC_MAP_PROGRAM = 1581;
constexpr int IDC_MAP_WEB = 1582;
constexpr int IDC_MAP_SERVICE_LINK = 1556;

// The dialog's results besides IDOK (1, also after the web button).
constexpr int MAP_START_PROGRAM = 0;

class CCreateMapDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCreateMapDlg(QWidget* parent = nullptr);

    // 0: start the map program; 1: closed, or the web page opened; IDCANCEL
    // when the window was closed otherwise.
    int DoModal();

    const CString& GetServicePage() const { return m_strServicePage; }
    const CString& GetServiceDescription() const { return m_strServiceDescription; }

    void OnMapProgram();
    void OnWebMap();
    void OnServiceLink();

    // "Brinkelt.ini" in the program's own folder.
    static CString SettingsFile();

public slots:
    void reject() override;

private:
    CString m_strServicePage;
    CString m_strServiceDescription;
};
