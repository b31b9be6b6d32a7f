#pragma once

// The about box "ブリンケルトデザイナー3のバージョン情報": the program's icon,
// its name, the JPEG library's credit line and the installed version.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Through the view's dialog runner, so that tests can answer it.
    int DoModal();
    // The version the box shows: VersionInfo\CurrentVersion, empty when
    // it cannot be read.
    CString GetVersionText() const;

    // This build's version, "3.00.000" for 3.0.0.
    static CString BuildVersion();
    // Writes the build's version to VersionInfo\CurrentVersion where no
    // installer has written one.
    static void SeedCurrentVersion();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_version;
};
