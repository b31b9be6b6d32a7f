#pragma once

#include "app/qelApp.h"
#include "app/qelCmdTarget.h"
#include "app/qelDocument.h"
#include "app/qelLog.h"
#include "app/qelView.h"
#include "controls/CCoolMenuManager.h"
#include "drawing/view/kvoFrameWnd.h"
#include "platform/text/CString.h"
#include "platform/ui/Messages.h"

#include <QPageLayout>

#include <functional>
#include <memory>
#include <vector>

class CCmdUI;
class CdlgStencilHelp;
class CdlgTowColorPageCtrl;
class CdlgbarTowColorCtrl;
class CFolderFrame;
class CFolderFrameHost;
class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QMenuBar;
class QPrinter;
class QStatusBar;
class QTimer;
class QToolBar;
class kvoCanvas;
class kvoDocument;
class kvoPaper;
class kvoView;
class nqNaviPalette;
class nqToolBar;
class qelApp;
class qelStencilView;

// The page list that stands in place of the editing view (command 1188).
// The frame makes one through the installed factory on each switch and
// drops it on the way back; without a factory the command is greyed.
class qelPageList {
public:
    virtual ~qelPageList() = default;
    virtual QWidget* GetWidget() = 0;
    // The live pages in the order the list shows them now.
    virtual std::vector<kvoPaper*> GetPageOrder() = 0;
    // The pages changed under the list (a page was deleted).
    virtual void Refresh() = 0;
    // The page the user picked in the list; NULL: the current page.
    virtual kvoPaper* GetSelectedPage() { return nullptr; }
};

// The main frame window; its bars, palettes and view come with the shell's
// work. Posted messages reach WindowProc; commands go along the route view,
// document, frame, application. It applies the settings its windows show
// and hands them back when they are saved; it is the editing view's host.
class qelSelectToolBar;

class qelMainFrame : public kvoFrameWnd,
                     public qelMessageTarget,
                     public qelSettingsSource,
                     public qelCmdTarget,
                     public qelViewHost,
                     public qelDocumentHost {
    Q_OBJECT
public:
    // Makes the page list for the frame: parent, document, editing view.
    using PageListFactory = std::function<std::unique_ptr<qelPageList>(QWidget*, qelDocument*, kvoView*)>;
    static PageListFactory SetPageListFactory(PageListFactory factory);

    explicit qelMainFrame(QWidget* parent = nullptr);
    ~qelMainFrame() override;

    // The editing view in the folder frame.
    qelView* GetPageView() const { return m_pView; }
    // The active drawing view: the editing view while it is shown.
    qelView* GetActiveKvoView() const { return m_pPageList || m_pStencil ? nullptr : m_pView; }
    // The page list while it fills the window, else NULL.
    qelPageList* GetPageList() const { return m_pPageList.get(); }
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
    // The private and inter-process messages (qelMainFrame_Messages.cpp):
    // autosave, page-tab scrolling, nimbrel's update button and the
    // already-running notice. FALSE for any other message.
    BOOL OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The tip of a tool: the part of its string after the first "\n" (the
    // whole string without one), at most 79 characters; empty without one.
    static CString GetToolTipText(UINT toolId);
    // 32936: saves a copy of the document as a MY template, asking again
    // until the file goes into the templates folder.
    void OnSaveAsTemplate();
    // Whether the next showing still links the cloud-share program.
    BOOL IsFirstShowPending() const { return m_bFirstShow; }
    // Along the route; TRUE when somebody handled the command.
    BOOL OnCommand(UINT id);
    // 802: nothing selected, the selection tool, the focus on the view.
    void OnDeselect() override;

    // --- the editing view's host ---
    void SendCommand(UINT id) override { OnCommand(id); }
    int SelectZoomEntry(const CString& text) override;
    int GetPageTabCount() override;
    void UpdatePageTabs() override { FillPageTabs(); }
    // Panes 1 to 4: page, pointer x and y, the tool's caption.
    void UpdateStatusBar() override;
    void UpdateBarWindows() override;
    QStatusBar* GetStatusBarCtrl() const { return m_pStatusBar; }
    // The text of status pane 0..4.
    QString GetStatusPaneText(int pane) const;
    CCmdUIRoute* GetCommandRoute() override { return &m_route; }
    // Escape in the view: a drag from the palette bar ends, nothing dropped.
    BOOL TakePaletteDrag() override;
    void SetNaviGraphicsTool(int command) override;
    void ResetNaviSelection() override;
    void PressNaviButton(UINT id) override;
    // The tool bar's zoom list, filled with the zoom entries.
    void SetZoomComboBox(QComboBox* combo);
    // Print (Ctrl+P): the print dialog, then the chosen pages on paper of
    // the current page's size and orientation.
    void OnFilePrint();
    // 33067 "操作ガイダンスを全て表示" (qelMainFrame_Guidance.cpp): ticked while
    // the guides show; choosing it turns them off or on again for good.
    void OnToggleGuidance();
    void UpdateGuidanceMenu();
    // 57606: the print dialog as printer chooser; the printer chosen serves
    // the rest of the run, Cancel keeps the one before.
    void OnFilePrintSetup();
    // 32968 (TRUE) and 32965: the picture wizard for scanners or a picture
    // file; its picture goes onto the current page (qelMainFrame_Wizard.cpp).
    void OnPictureWizard(BOOL scanner);
    // 自社情報登録・編集: the wizard; on "登録" the application's record is
    // read again and the view shows it with the company tool.
    void OnCompanyInfo() override;
    // PDFから画像挿入: a page of a PDF file through the picture editor onto
    // the page (qelMainFrame_Pdf.cpp).
    void OnPdfImage();
    // The map dialog; its "zovazeを起動" starts the outside map program.
    void OnMapProgram() override;
    // Points printer at the application's printer (the chosen one).
    static void UseApplicationPrinter(QPrinter* printer);

    void GetWindowState(qelWindowState& state) const override;

    // --- page and view commands (qelMainFrame_Page.cpp, _Zoom.cpp, _ViewCmds.cpp) ---
    // 1187 and 32889: a blank page, or a copy of the current one, after it.
    void OnAddPage(BOOL copy);
    // 1217, after a Yes.
    void OnDeletePage();
    // 1183 to 1186: the canvas moves to another page, the status follows.
    void OnMovePage(void (kvoCanvas::*move)());
    // 1188 and 32976: to the page list and back.
    void OnPageList();
    // TRUE: back to the editing view.
    void SwitchPageListView(BOOL toEdit);
    void OnZoomInOut(BOOL zoomIn);
    void OnFitPage();
    // The zoom box's list closed: its entry becomes the view's zoom.
    void OnZoomSelChange();
    // The zoom box follows the view's zoom; run at every idle moment.
    void OnUpdateZoomCombo(CCmdUI* ui);
    QComboBox* GetZoomComboBox() const { return m_pZoomCombo; }
    // The rulers' menu commands take the frame's route.
    BOOL OnRulerCommand(UINT id) override;
    QToolBar* GetPageListBar() const { return m_pPageListBar; }
    nqToolBar* GetMainToolBar() const { return m_pToolBar; }
    QDockWidget* GetPropertyBarDock() const { return m_pPropDock; }

    // --- the two-colour output mode (qelMainFrame_TwoColour.cpp) ---
    // Makes the mode's view; NULL: it could not be made. Tests install one.
    using StencilViewFactory = std::function<qelStencilView*(QWidget* parent)>;
    static StencilViewFactory SetStencilViewFactory(StencilViewFactory factory);
    // 33042: into the mode, or back to editing.
    void OnTwoColourMode();
    // TRUE: back to the editing view.
    void SwitchView(BOOL toEdit);
    // TRUE appends the popup "2色刷り" to the menu bar, FALSE removes it.
    void SetTwoColourMenu(BOOL on);
    void OnTwoColourPrint();
    void OnTwoColourImage();
    void OnTwoColourEps();
    void OnTwoColourPdf();
    void OnTwoColourHelp();
    // The mode's view while the mode is on, else NULL.
    qelStencilView* GetStencilView() const { return m_pStencil; }
    QToolBar* GetTwoColourBar() const { return m_pTwoColourBar; }
    CdlgbarTowColorCtrl* GetColourBar() const { return m_pColourBar; }
    CdlgTowColorPageCtrl* GetStencilPageBar() const { return m_pStencilPageBar; }
    CdlgStencilHelp* GetStencilHelp() const { return m_pStencilHelp; }
    QMenu* GetTwoColourPopup() const { return m_pTwoColourPopup; }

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
    void ShowLoadingWindow(BOOL show) override;
    void ApplyGridAndPrintSettings() override;
    // Open, save and save as; TRUE when the id is one of them.
    BOOL OnDocumentCommand(UINT id);

    // The printer's paper follows the current page's size and orientation.
    void OnCurrentPageChanged() override;
    // The current property bar when it is the select tool's, else NULL.
    qelSelectToolBar* GetSelectToolBar() const;
    // The paper the next print starts on.
    const QPageLayout& GetPrinterPaper() const { return m_printerPaper; }
    // The menu bar (qelMainFrame_Menu.cpp); null before it is made.
    QMenuBar* GetMainMenu() const;
    // The navigation palette at the left; null when it could not be made.
    nqNaviPalette* GetNaviPalette() const;

protected:
    bool event(QEvent* event) override;
    // Escape that reaches the window ends a drag from the palette bar.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The commands that lead to the start screen and to a new document.
    void MapStartScreenCommands();
    // The first showings link the cloud-share program.
    void OnShowWindow();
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
    // The five panes and their one-second refresh.
    void CreateStatusBar();
    // The frame's own commands and their update rules.
    void MapPageCommands();
    void MapZoomCommands();
    void MapViewCommands();
    void MapPrintSetupCommand();
    void MapPictureWizardCommands();
    void MapGuidanceCommand();
    // お気に入りの整理 (qelMainFrame_Favorites.cpp).
    void MapFavoriteCommands();
    // The settings popup's お気に入りの登録(&R): one entry per category from
    // 1524 and 新規分類追加..., greyed outside the editing view.
    void RebuildFavoritesMenu();
    // 物件一覧から物件概要を作成 (qelMainFrame_Outline.cpp).
    void MapOutlineCommands();
    void OnOutlineFromList();
    void MapPdfAndMapCommands();
    void MapTwoColourCommands();
    void CreateTwoColourBars();
    // What the command route offers first: the active view.
    qelCmdTarget* RouteView();
    // The frame's keys: each sends its command along the route.
    void CreateAccelerators();
    // The view's scroll sizes for its client area, then focus and redraw.
    void RefreshViewLayout();
    // A page was added, deleted or made current: rulers, status, tabs.
    void AfterPageChange();
    // The property bar, palette, tool bar and rulers, or the page list's bar.
    void ShowEditingBars(BOOL show);
    // The page-list entry of the view popup: 1188 or 32976.
    void SetPageListMenu(BOOL pageList);
    // Whether the zoom box shows the view's zoom already.
    BOOL IsZoomComboCurrent() const;
    void FillZoomCombo(int select);

    std::unique_ptr<qelDocument> m_pDocument;
    QTimer* m_pAutoSaveTimer = nullptr;
    CString m_strStatus;
    qelView* m_pView = nullptr;
    qelCmdTarget* m_pDocCommands = nullptr;
    qelCmdTarget m_appCommands;
    qelCommandRoute m_route{[this] { return std::vector<qelCmdTarget*>{RouteView(), m_pDocCommands, this, &m_appCommands}; }};
    QComboBox* m_pZoomCombo = nullptr;
    CFolderFrame* m_pFolder = nullptr;
    CString m_strTitle;
    QStatusBar* m_pStatusBar = nullptr;
    QLabel* m_pPanes[4] = {};
    QTimer* m_pStatusTimer = nullptr;
    nqToolBar* m_pToolBar = nullptr;
    QToolBar* m_pPageListBar = nullptr;
    QDockWidget* m_pNaviDock = nullptr;
    QDockWidget* m_pPropDock = nullptr;
    std::unique_ptr<qelPageList> m_pPageList;
    std::unique_ptr<CFolderFrameHost> m_pFolderHost;
    QPageLayout m_printerPaper;
    BOOL m_bFirstShow = TRUE;
    qelStencilView* m_pStencil = nullptr;
    QToolBar* m_pTwoColourBar = nullptr;
    CdlgbarTowColorCtrl* m_pColourBar = nullptr;
    CdlgTowColorPageCtrl* m_pStencilPageBar = nullptr;
    QMenu* m_pTwoColourPopup = nullptr;
    CdlgStencilHelp* m_pStencilHelp = nullptr;
    // Shows the hidden menu bar while Alt is held, and on F10.
    QObject* m_pMenuKeys = nullptr;
    // Made with the frame and never hooked on: the menus stay Qt's own.
    CCoolMenuManager m_menuManager{&WriteLog};
};
