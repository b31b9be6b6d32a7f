#pragma once

#include "app/qelApp.h"
#include "drawing/view/kvoFrameWnd.h"
#include "platform/text/CString.h"
#include "platform/ui/Messages.h"

#include <QPageLayout>

#include <memory>

class CFolderFrame;
class kvoDocument;
class kvoView;
class qelApp;

// The main frame window; its bars, palettes and view come with the shell's
// work. Posted messages reach WindowProc; commands the frame does not handle
// go on to the application. It applies the settings its windows show and
// hands them back when they are saved.
class qelMainFrame : public kvoFrameWnd, public qelMessageTarget, public qelSettingsSource {
    Q_OBJECT
public:
    explicit qelMainFrame(QWidget* parent = nullptr);
    ~qelMainFrame() override;

    // Until the shell's document and view come: a page view of one document.
    kvoView* GetPageView() const { return m_pView; }
    kvoDocument* GetDocument() const { return m_pDocument.get(); }

    // A fresh blank A4 document, titled as new.
    void NewDocument();
    // Opens path into the window; a file that cannot be read gives its
    // message and a blank document. FALSE then.
    BOOL OpenDocument(const char* path);
    // "<document> - ブリンケルトデザイナー3"; the document is "新規ファイル"
    // until it has a file.
    CString GetDocumentTitle() const { return m_strTitle; }

    // The stored placement: rectangle and show state.
    void ShowWithPlacement(const qelApp& app);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // TRUE when somebody handled the command.
    BOOL OnCommand(UINT id);
    // Print (Ctrl+P): the print dialog, then the chosen pages on paper of
    // the current page's size and orientation.
    void OnFilePrint();

    void GetWindowState(qelWindowState& state) const override;

    // The printer's paper follows the current page's size and orientation.
    void OnCurrentPageChanged() override;
    // The paper the next print starts on.
    const QPageLayout& GetPrinterPaper() const { return m_printerPaper; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The document's settings of the user (grid, snapping, printable area,
    // background, offsets, display mode), and the page's paper for the printer.
    void ApplySettingsToDocument();
    void SetDocumentTitle(const CString& title);
    // One tab per page of the document, the current one selected.
    void FillPageTabs();
    // BRINKELT_WINDOW_RECORD=<base>: <base>.png and <base>.txt at closing.
    void RecordForTests() const;
    // The property bar at the right edge (qelMainFrame_PropBars.cpp).
    void CreatePropertyBars();

    std::unique_ptr<kvoDocument> m_pDocument;
    kvoView* m_pView = nullptr;
    CFolderFrame* m_pFolder = nullptr;
    CString m_strTitle;
    BOOL m_bSettingsSaved = FALSE;
    QPageLayout m_printerPaper;
};
