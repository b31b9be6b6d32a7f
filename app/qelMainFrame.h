#pragma once

#include "app/qelApp.h"
#include "app/qelCmdTarget.h"
#include "app/qelDocument.h"
#include "app/qelView.h"
#include "drawing/view/kvoFrameWnd.h"
#include "platform/text/CString.h"
#include "platform/ui/Messages.h"

#include <QPageLayout>

#include <memory>

class CFolderFrame;
class QComboBox;
class QMenuBar;
class QTimer;
class kvoDocument;
class kvoView;
class nqNaviPalette;
class qelApp;

// The main frame window; its bars, palettes and view come with the shell's
// work. Posted messages reach WindowProc; commands go along the route view,
// document, frame, application. It applies the settings its windows show
// and hands them back when they are saved; it is the editing view's host.
class qelMainFrame : public kvoFrameWnd,
                     public qelMessageTarget,
                     public qelSettingsSource,
                     public qelCmdTarget,
                     public qelViewHost,
                     public qelDocumentHost {
    Q_OBJECT
public:
    explicit qelMainFrame(QWidget* parent = nullptr);
    ~qelMainFrame() override;

    // The editing view in the folder frame.
    qelView* GetPageView() const { return m_pView; }
    // The active drawing view: the editing view while it is shown.
    qelView* GetActiveKvoView() const { return m_pView; }
    qelCommandRoute& GetRoute() { return m_route; }
    // The document's link of the command route (not owned; NULL: none).
    void SetDocumentCommands(qelCmdTarget* target) { m_pDocCommands = target; }
    kvoDocument* GetDocument() const { return m_pDocument.get(); }
    qelDocument* GetAppDocument() const { return m_pDocument.get(); }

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
    // Along the route; TRUE when somebody handled the command.
    BOOL OnCommand(UINT id);
    // 802: nothing selected, the selection tool, the focus on the view.
    void OnDeselect() override;

    // --- the editing view's host ---
    void SendCommand(UINT id) override { OnCommand(id); }
    int SelectZoomEntry(const CString& text) override;
    int GetPageTabCount() override;
    void UpdatePageTabs() override { FillPageTabs(); }
    CCmdUIRoute* GetCommandRoute() override { return &m_route; }
    // The tool bar's zoom list, filled with the zoom entries.
    void SetZoomComboBox(QComboBox* combo);
    // Print (Ctrl+P): the print dialog, then the chosen pages on paper of
    // the current page's size and orientation.
    void OnFilePrint();

    void GetWindowState(qelWindowState& state) const override;

    // --- the document's side of the window (qelMainFrame_Document.cpp) ---
    kvoGuideSource* GetHorzGuides() override;
    kvoGuideSource* GetVertGuides() override;
    void DeleteAllGuides() override;
    void RepaintRulers() override;
    kvoView* GetDocumentView() override;
    BOOL IsMainWindowEnabled() override;
    void EnableMainWindow(BOOL enable) override;
    // Timer 114: every interval the document saves itself.
    void KillAutoSaveTimer() override;
    void StartAutoSaveTimer(int ms) override;
    BOOL IsAutoSaveTimerRunning() const;
    int GetAutoSaveTimerInterval() const;
    void SetStatusText(const CString& text) override;
    CString GetStatusText() const { return m_strStatus; }
    void OnDocumentTitleChanged(const CString& title) override;
    void OnDocumentLoaded() override;
    void ApplyGridAndPrintSettings() override;
    // Open, save and save as; TRUE when the id is one of them.
    BOOL OnDocumentCommand(UINT id);

    // The printer's paper follows the current page's size and orientation.
    void OnCurrentPageChanged() override;
    // The paper the next print starts on.
    const QPageLayout& GetPrinterPaper() const { return m_printerPaper; }
    // The menu bar (qelMainFrame_Menu.cpp); null before it is made.
    QMenuBar* GetMainMenu() const;
    // The navigation palette at the left; null when it could not be made.
    nqNaviPalette* GetNaviPalette() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateNaviPalette();
    // The menu bar above toolBar, its entries on the command route.
    void CreateMainMenu(QWidget* toolBar);
    // The document's settings of the user (grid, snapping, printable area,
    // background, offsets, display mode), and the page's paper for the printer.
    void ApplySettingsToDocument();
    void SetDocumentTitle(const CString& title);
    // One tab per page of the document, the current one selected.
    void FillPageTabs();
    // BRINKELT_WINDOW_RECORD=<base>: <base>.png and <base>.txt at closing.
    void RecordForTests() const;
    // Shortcuts of the document commands and the autosave timer.
    void SetupDocumentCommands();
    // The property bar at the right edge (qelMainFrame_PropBars.cpp).
    void CreatePropertyBars();

    std::unique_ptr<qelDocument> m_pDocument;
    QTimer* m_pAutoSaveTimer = nullptr;
    CString m_strStatus;
    qelView* m_pView = nullptr;
    qelCmdTarget* m_pDocCommands = nullptr;
    qelCmdTarget m_appCommands;
    qelCommandRoute m_route{[this] { return std::vector<qelCmdTarget*>{m_pView, m_pDocCommands, this, &m_appCommands}; }};
    QComboBox* m_pZoomCombo = nullptr;
    CFolderFrame* m_pFolder = nullptr;
    CString m_strTitle;
    BOOL m_bSettingsSaved = FALSE;
    QPageLayout m_printerPaper;
};
