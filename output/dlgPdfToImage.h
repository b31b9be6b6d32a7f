#pragma once

// The PDF import's two dialogs: the password of a protected document
// ("パスワード") and the page to take with its resolution ("PDFを読み込む"),
// which writes that page as a PNG picture in the user's temporary folder.

#include "platform/base/Types.h"
#include "platform/text/CString.h"
#include "platform/ui/MessageBox.h"

#include <QDialog>
#include <QImage>

class CPdfDocumentFile;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

constexpr UINT IDD_PDF_PASSWORD = 154;
constexpr int IDC_PDFPASS_ICON = 1375;
constexpr int IDC_PDFPASS_TEXT = 1376;
constexpr int IDC_PDFPASS_LABEL = 1377;
constexpr int IDC_PDFPASS_EDIT = 1378;
constexpr int IDC_PDFPASS_OK = 1379;

constexpr UINT IDD_PDF_TO_IMAGE = 660;
constexpr int IDC_PDFIMG_OPEN = 1366;
constexpr int IDC_PDFIMG_PREV = 1367;
constexpr int IDC_PDFIMG_NEXT = 1368;
constexpr int IDC_PDFIMG_PAGE_LABEL = 1369;
constexpr int IDC_PDFIMG_GROUP = 1370;
constexpr int IDC_PDFIMG_PREVIEW = 1371;
constexpr int IDC_PDFIMG_DPI_PRINT = 1373;
constexpr int IDC_PDFIMG_DPI_WEB = 1374;
constexpr int IDC_PDFIMG_DPI_CUSTOM = 1375;
constexpr int IDC_PDFIMG_DPI_NOTE = 1256;
constexpr int IDC_PDFIMG_DPI_EDIT = 1257;
constexpr int IDC_PDFIMG_DPI_SPIN = 1258;
constexpr int IDC_PDFIMG_PAGE = 1529;

// The refusal of a document that cannot be read or may not be copied or
// printed, with its caption.
extern const char* const kPdfRefusalUtf8;
extern const char* const kPdfRefusalCaptionUtf8;

// Swallows Enter and Esc, so that only the buttons close the dialog.
class PdfDialogBase : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    int DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Enter pressed in the dialog; nothing by default.
    virtual void OnEnterKey() {}
};

class dlgPdfPassWordCheck : public PdfDialogBase {
    Q_OBJECT
public:
    dlgPdfPassWordCheck(CPdfDocumentFile* pdf, const CString& path, QWidget* parent = nullptr);

    // The password typed last (CP932).
    const CString& GetPassword() const { return m_strPassword; }

    // "OK": opens the document with the typed password. Open: the dialog
    // ends with IDOK; a wrong password asks again; a document that may not
    // be read ends it with IDCANCEL after the refusal.
    void OnOK();

private:
    CPdfDocumentFile* m_pPdf;
    CString m_strPath;
    CString m_strPassword;
    QLineEdit* m_pEdit;
};

class dlgPdfToImage : public PdfDialogBase {
    Q_OBJECT
public:
    explicit dlgPdfToImage(CPdfDocumentFile* pdf, QWidget* parent = nullptr);

    // The PNG written by "開く(&O)" (CP932), empty until then.
    const CString& GetResultPath() const { return m_strResultPath; }
    int GetCurrentPage() const { return m_nCurrentPage; }
    int GetPageCount() const { return m_nPageCount; }
    int GetDpi() const { return m_nDpi; }
    // The page as last drawn, before it is copied to the screen.
    const QImage& PreviewBitmap() const { return m_preview; }

    void OnPrevPage();
    void OnNextPage();
    // The resolution radio chosen: 0 print (300), 1 web (96), 2 custom.
    void OnResolutionChoice(int choice);
    // "開く(&O)": writes the page as a new PNG file in the temporary folder.
    // A resolution outside 96..300 or a file that could not be written is
    // reported and the dialog stays.
    void OnOpen();

    // Where the PNG files go; the user's private temporary folder unless a
    // test names another.
    static void SetOutputFolderForTest(const CString& folder);

protected:
    void OnEnterKey() override;

private:
    void ShowPage(int page);
    void UpdateButtons();

    CPdfDocumentFile* m_pPdf;
    int m_nCurrentPage = 1;
    int m_nPageCount = 0;
    QImage m_preview;
    int m_nResolutionChoice = 0;
    int m_nDpi = 300;
    int m_nCustomDpi = 300;
    CString m_strResultPath;
    QWidget* m_pPreviewFrame;
    QLineEdit* m_pPage;
    QPushButton* m_pPrev;
    QPushButton* m_pNext;
    QSpinBox* m_pCustom;
};

// Makes the name of a new PNG in folder (with a trailing '/'):
// "_Brinkelt_temp_PDFImage" + HHMMSS + a random number + ".png", created
// here with mode 0600 and not there before. Its descriptor goes to fd; an
// empty name and -1 when no file could be made.
CString CreatePdfImageFile(const CString& folder, int& fd);
