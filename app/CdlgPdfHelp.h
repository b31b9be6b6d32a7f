#pragma once

// "PDF図面の貼り付け方法": a picture guide, page by page, to copying part of
// a PDF floor plan from a PDF reader into a flyer, as it is or in one
// colour; with buttons that start the desktop's PDF reader and the paint
// program the settings name. No command opens it yet.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QDialog>
#include <QScrollArea>

#include <vector>

class QLabel;
class QPushButton;

constexpr UINT IDD_PDF_HELP = 655;
constexpr UINT IDD_INFO_IMAGE = 656;
constexpr int IDC_PDFHELP_TEXT = 1353;
constexpr int IDC_PDFHELP_READER = 1354;
constexpr int IDC_PDFHELP_CLOSE = 1355;
constexpr int IDC_PDFHELP_BACK = 1356;
constexpr int IDC_PDFHELP_PAGE = 1359;
constexpr int IDC_PDFHELP_NEXT = 1360;
constexpr int IDC_PDFHELP_TAB_PLAIN = 1361;
constexpr int IDC_PDFHELP_PAINT = 1362;
constexpr int IDC_PDFHELP_TAB_MONO = 1363;

// One picture at its own size, scrolled by 50 pixels a step; white beyond it.
class CdlgInfoImage : public QScrollArea {
    Q_OBJECT
public:
    explicit CdlgInfoImage(QWidget* parent = nullptr);
    // An empty or unreadable file shows nothing.
    bool LoadPicture(const CString& path);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QLabel* m_pPicture;
};

class CdlgPdfHelp : public QDialog {
    Q_OBJECT
public:
    // guideRoot: the folder holding EditHelp/ and NoEditHelp/; empty takes
    // "PdfHelp/" in the program's folder.
    explicit CdlgPdfHelp(QWidget* parent = nullptr, const CString& guideRoot = CString());

    int GetCurrentPage() const { return m_nCurrentPage; }
    int GetActiveGuide() const { return m_nActiveGuide; }
    int GetPageCount() const { return int(m_files[m_nActiveGuide].size()); }
    // The picture of the page shown, empty when none.
    CString GetShownFile() const;

    void OnBack();
    void OnNext();
    // 0 "そのまま貼り付け", 1 "単色で貼り付け": its first page.
    void SelectGuide(int guide);
    void OnOpenReader();
    void OnOpenPaint();

    // The setting that names the paint program.
    static constexpr const char* kPaintSection = "PdfHelp";
    static constexpr const char* kPaintEntry = "PaintProgram";

private:
    void ShowPage(int page);

    int m_nCurrentPage = 1;
    int m_nActiveGuide = 0;
    CString m_strRoot;
    std::vector<CString> m_files[2];
    CdlgInfoImage* m_pViewer;
    QLabel* m_pPageLabel;
    QLabel* m_pTabs[2];
    QPushButton* m_pBack;
    QPushButton* m_pNext;
};

// The picture files named by a guide's "info.txt" (CR-LF lines, empty ones
// skipped), in page order, as paths in folder.
std::vector<CString> ReadGuideList(const CString& folder);
