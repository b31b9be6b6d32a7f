#pragma once

// The picture wizard of スキャナやカメラ. In scanner mode it lists the
// scanners SANE reaches (scanimage -L), shows a preview and scans into a new
// PNG file in the user's private temporary folder; in file mode it takes a
// picture file (a camera's folder, say). The files it made go with it.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QWizard>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

class CTextureWizard : public QWizard {
    Q_OBJECT
public:
    struct ScannerDevice {
        CString name;         // what scanimage takes with --device-name
        CString description;  // vendor, model and kind
    };

    // scanner: TRUE for the scanners, FALSE for a picture file.
    explicit CTextureWizard(BOOL scanner);
    ~CTextureWizard() override;

    // 1 when the user finished with a picture, 0 otherwise (cancelled, or
    // no scanner to be had, which has been said).
    int DisplayWizard(QWidget* parent);
    // The picture the wizard ended with.
    CString GetDataFileName() const { return m_strResult; }

    // The scanners of scanimage -L's answer, in its order.
    static std::vector<ScannerDevice> ParseDeviceList(const std::string& text);
    // The scanning program: scanimage on the PATH; empty when missing.
    static CString FindScanProgram();

    void accept() override;

private:
    QWizardPage* MakeScannerPage();
    QWizardPage* MakeScanPage();
    QWizardPage* MakeFilePage();
    void OnPreview();
    void OnBrowse();
    void ShowPreview(const QString& path);
    // Scans the chosen scanner at dpi into a new PNG file; its path, or
    // empty after telling the user why not.
    CString Scan(int dpi);
    CString NewTempPicture();

    BOOL m_bScanner;
    CString m_strProgram;
    CString m_strResult;
    std::vector<ScannerDevice> m_devices;
    std::vector<CString> m_madeFiles;
    QListWidget* m_list = nullptr;
    QComboBox* m_resolution = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_status = nullptr;
    QLineEdit* m_file = nullptr;
};
