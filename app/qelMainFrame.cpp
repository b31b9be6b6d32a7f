#include "app/qelMainFrame.h"

#include "app/qelApp.h"
#include "app/qelHelp.h"
#include "app/qelLog.h"
#include "app/qelProgramServices.h"
#include "app/qelSymbolToolBar.h"
#include "controls/CFolderFrame.h"
#include "controls/CFolderTabCtrl.h"
#include "controls/ControlMessages.h"
#include "controls/nqToolBar.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoDocument_ThumbnailIdle.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPrinterAttribute.h"
#include "drawing/model/kvoResource.h"
#include "drawing/view/kvoMouseTool.h"
#include "drawing/view/kvoRulerBar.h"
#include "drawing/view/kvoSelectTool.h"
#include "drawing/view/kvoView.h"
#include "platform/io/CFile.h"
#include "platform/system/DesktopMetrics.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelDialogBars.h"
#include "propbars/qelSelectToolBar.h"
#include "resources/AppIds.h"
#include "resources/DocumentIds.h"
#include "resources/MainMenu.h"
#include "resources/ViewMenus.h"
#include "resources/view/ViewIds.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPixmap>
#include <QPointer>
#include <QPrinter>
#include <QShortcut>

namespace {

const char* const kAppTitle = "ブリンケルトデザイナー3";
const char* const kNewDocumentTitle = "新規ファイル";
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;

CString FileNameOf(const char* path)
{
    CString p(path);
    const int slash = std::max(p.ReverseFind('/'), p.ReverseFind('\\'));
    return slash >= 0 ? p.Mid(slash + 1) : p;
}

// Tool-bar clicks reach the frame as menu commands.
class FrameBarLink : public CBarMainWindow {
public:
    void SendCommand(UINT id) override
    {
        if (m_frame)
            m_frame->OnCommand(id);
    }
    void WriteLogLine(const char* text) override { WriteLog(text); }
    void SetZoomComboBox(_CComboBox* combo) override
    {
        if (m_frame)
            m_frame->SetZoomComboBox(combo);
    }
    void OnZoomSelChange() override
    {
        if (m_frame)
            m_frame->OnZoomSelChange();
    }

    QPointer<qelMainFrame> m_frame;
};

} // namespace

qelMainFrame::qelMainFrame(QWidget* parent)
    : kvoFrameWnd(parent)
{
    resize(1024, 768);
    // The view first: objects of the document take its viewport as their owner.
    // Its resting tool is the select tool.
    kvoView::SetDefaultToolFactory(&NewSelectTool);
    // The view lives in the folder frame, which adds page tabs and scroll bars.
    m_pFolder = new CFolderFrame;
    m_pFolder->Create(this, [this](QWidget* frame) { return m_pView = new qelView(frame, this); }, 0, -2);
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    if (!factory->FindPrototype(KVO_KIND_PAPER))
        factory->CreateDefaultPrototypes(0);
    m_pDocument = std::make_unique<qelDocument>();
    m_pDocument->SetHost(this);
    NewDocument();
    // The frame's and the application's commands.
    MapCommand(ID_FILE_PRINT, [this](UINT) { OnFilePrint(); });
    MapCommand(ID_DESELECT, [this](UINT) { OnDeselect(); });
    // Leaving the program closes the window, which asks to save first.
    m_appCommands.MapCommand(ID_APP_EXIT, [this](UINT) { close(); });
    m_appCommands.MapUpdate(ID_APP_EXIT, [this](CCmdUI* ui) { ui->Enable(GetActiveKvoView() != nullptr); });
    MapPageCommands();
    MapZoomCommands();
    MapViewCommands();
    MapPrintSetupCommand();
    MapPictureWizardCommands();
    MapHelpCommands(m_appCommands, [this] { return static_cast<QWidget*>(this); });
    MapGuidanceCommand();
    MapFavoriteCommands();
    MapOutlineCommands();
    MapPdfAndMapCommands();
    MapTwoColourCommands();
    for (UINT id : {ID_FILE_SAVE, ID_FILE_SAVE_AS})
        MapCommand(id, [this](UINT command) { OnDocumentCommand(command); });
    m_appCommands.MapCommand(ID_FILE_OPEN, [this](UINT command) { OnDocumentCommand(command); });
    for (UINT id : {ID_EXTRACT_PERSPECTIVE, ID_EXTRACT_FLOORPLAN, ID_EXTRACT_PRODUCT})
        m_appCommands.MapCommand(id, [](UINT command) {
            if (qelApp* app = AfxGetApp())
                app->OnCmdMsg(command);
        });
    // The bars are shown for a frame of the window's size; one still without
    // a size would keep them hidden.
    m_pFolder->resize(size());
    m_pFolder->ShowBars(-1);
    SetView(m_pFolder);
    SetRulerView(m_pView);
    SetRulerFactory(&kvoRulerBar::MakeRuler);
    m_nLeftRulerId = IDC_KVO_LEFT_RULER;
    m_nTopRulerId = IDC_KVO_TOP_RULER;
    OnCreate();
    // The guides are shown or not as the user left them.
    if (const qelApp* app = AfxGetApp())
        for (QWidget* w : {GetTopRuler(), GetLeftRuler()})
            if (auto* ruler = qobject_cast<kvoRulerBar*>(w))
                ruler->m_bGuidesEnabled = app->m_bShowGuide;
    static FrameBarLink barLink;
    barLink.m_frame = this;
    SetBarMainWindow(&barLink);
    m_pToolBar = new nqToolBar(this);
    m_pToolBar->SetupMainToolBar(this);
    m_pToolBar->SetUpdateRoute(&m_route);
    CreateMainMenu(m_pToolBar);
    CreateNaviPalette();
    CreatePropertyBars();
    CreateStatusBar();
    // Keys reach the page from the start, without a first click.
    m_pView->setFocus();
    CreateAccelerators();
    SetupDocumentCommands();
    MapStartScreenCommands();
    // A save writes the thumbnail drawn while the user paused after editing.
    new kvoThumbnailOnIdle([this]() -> kvoDocument* { return m_pDocument.get(); }, kvoThumbnailOnIdle::kQuietMs, this);
}

qelMainFrame::~qelMainFrame()
{
    // The bars' clicks and the zoom box's close-ups stop reaching this frame.
    SetBarMainWindow(nullptr);
    m_pPageList.reset();
    // The palette's parts were read into the document's picture pool: they
    // go before the document.
    if (auto* palette = dynamic_cast<qelSymbolToolBar*>(g_pDialogBars ? g_pDialogBars->GetCurrentBar() : nullptr))
        palette->ReleaseTiles();
    // The document's objects point to the view's viewport: the view lets go
    // of the document, the document goes, then the view.
    m_pView->SetDocument(nullptr);
    m_pDocument->SetHost(nullptr);
    m_pDocument.reset();
    delete m_pFolder;
    m_pFolder = nullptr;
    m_pView = nullptr;
}

void qelMainFrame::NewDocument()
{
    m_pView->SetDocument(nullptr);
    m_pDocument->OnNewDocument();
    const RECT a4{0, 0, 2100, 2970};
    m_pDocument->GetCanvas()->GetCurrentPage()->SetPaperRect(&a4);
    m_pView->OnInitialUpdate(m_pDocument.get());
    ApplySettingsToDocument();
    FillPageTabs();
    UpdateStatusBar();
    SetDocumentTitle(CStringFromUtf8(kNewDocumentTitle));
}

BOOL qelMainFrame::OpenDocument(const char* path)
{
    m_pView->SetDocument(nullptr);
    if (!m_pDocument->OnOpenDocument(path)) {
        // Its own report is what the user reads; the log has where it stopped.
        const CString report = m_pDocument->GetErrorReport();
        NewDocument();
        AfxMessageBox(report.IsEmpty() ? m_pDocument->GetErrorMessage() : report, MB_ICONEXCLAMATION);
        return FALSE;
    }
    m_pView->OnInitialUpdate(m_pDocument.get());
    // The guides find their pages through the view.
    m_pDocument->RestoreGuides();
    ApplySettingsToDocument();
    FillPageTabs();
    UpdateStatusBar();
    // The file read may be a temporary copy: the title follows the
    // document's own path.
    SetDocumentTitle(m_pDocument->GetTitle().IsEmpty() ? FileNameOf(path) : m_pDocument->GetTitle());
    return TRUE;
}


void qelMainFrame::SetDocumentTitle(const CString& title)
{
    m_strTitle = title + " - " + CStringFromUtf8(kAppTitle);
    // A start with a link file says so after the program's name.
    const qelApp* app = AfxGetApp();
    if (app && app->m_linkFile.IsLoaded())
        m_strTitle += CStringFromUtf8(" システム連携");
    setWindowTitle(ToQString(m_strTitle));
}

void qelMainFrame::ApplySettingsToDocument()
{
    const qelApp* app = AfxGetApp();
    kvoCanvas* canvas = m_pDocument->GetCanvas();
    if (!app || !canvas)
        return;
    // The grid, its snapping and the printable-area frame are the user's, not the file's.
    canvas->SetGridPitch(app->m_nGridPitch);
    canvas->SetGridColor(app->m_crGrid);
    canvas->SetGridStyle(app->m_nGridType);
    DWORD flags = canvas->GetFlags() & ~(KVO_CANVAS_GRID | KVO_CANVAS_PRINTABLE_AREA);
    if (app->m_nGridVisible)
        flags |= KVO_CANVAS_GRID;
    if (app->m_nDrawArea)
        flags |= KVO_CANVAS_PRINTABLE_AREA;
    canvas->SetFlags(flags);
    m_pView->SetViewFlags((m_pView->GetViewFlags() & ~KVO_VIEW_SNAP_TO_GRID) |
                          (app->m_nFitGrid ? KVO_VIEW_SNAP_TO_GRID : 0));
    m_pView->SetBackgroundColor(app->m_crViewBack);
    m_pView->SetPrintPositionOffset(CPoint(app->m_nPrintOffsetX, app->m_nPrintOffsetY));
    SetImageDisplayMode(app->m_nImageDisplayType);
    SetShowRulers(app->m_bShowRuler);
    // Every document starts on its whole page.
    m_pView->SetFitToWindow(TRUE);
    OnCurrentPageChanged();
    m_pView->Redraw();
}

void qelMainFrame::ShowWithPlacement(const qelApp& app)
{
    // The stored rectangle is the outer one, frame included, as the window
    // is measured when the settings are saved; one stored on a larger screen
    // is brought onto this one.
    const CRect rc = FitPlacementToArea(app.m_rcWindow, GetDesktopMetrics().rcWorkArea);
    auto place = [&] {
        if (rc.Width() <= 0 || rc.Height() <= 0)
            return;
        const QSize frame = frameGeometry().size() - size();
        move(rc.left, rc.top);
        resize(rc.Width() - frame.width(), rc.Height() - frame.height());
    };
    place();
    switch (app.m_nWindowStatus) {
    case SW_SHOWMAXIMIZED: showMaximized(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: showMinimized(); break;
    default:
        show();
        // The frame's own size is known once it is shown.
        place();
        break;
    }
}

void qelMainFrame::GetWindowState(qelWindowState& state) const
{
    if (isMaximized())
        state.nShowCmd = SW_SHOWMAXIMIZED;
    else if (isMinimized())
        state.nShowCmd = SW_SHOWMINIMIZED;
    else
        state.nShowCmd = SW_SHOWNORMAL;
    const QRect g = frameGeometry();
    state.rcFrame = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    state.bShowRuler = GetShowRulers();
    if (auto* ruler = qobject_cast<kvoRulerBar*>(GetTopRuler()))
        state.bGuideH = state.bGuideV = ruler->m_bGuidesEnabled;
    state.crBack = m_pView->GetBackgroundColor();
    const CPoint offset = m_pView->GetPrintPositionOffset();
    state.nOffsetX = offset.x;
    state.nOffsetY = offset.y;
    state.dwViewFlags = m_pView->GetViewFlags() & KVO_VIEW_SNAP_TO_GRID;
    state.nZoom = int(m_pView->GetZoom());
    state.bFitWholePage = m_pView->GetFitToWindow();
    if (kvoCanvas* canvas = m_pDocument->GetCanvas()) {
        state.crGrid = canvas->GetGridColor();
        state.nGridPitch = canvas->GetGridPitch();
        state.nGridType = canvas->GetGridStyle();
        state.dwPageFlags = canvas->GetFlags() & (KVO_CANVAS_GRID | KVO_CANVAS_PRINTABLE_AREA);
    }
}

bool qelMainFrame::event(QEvent* event)
{
    if (event->type() == qelMessageEvent::EventType()) {
        auto* m = static_cast<qelMessageEvent*>(event);
        WindowProc(m->message, m->wParam, m->lParam);
        return true;
    }
    if (event->type() == QEvent::Show) {
        const bool handled = kvoFrameWnd::event(event);
        OnShowWindow();
        return handled;
    }
    return kvoFrameWnd::event(event);
}

void qelMainFrame::RecordForTests() const
{
    // Under the offscreen platform the tests of the program as started read
    // the window from here: its title, the page view's pixels and the
    // cursor the current tool shows over the first object.
    const QByteArray record = qgetenv("BRINKELT_WINDOW_RECORD");
    if (record.isEmpty())
        return;
    const QString base = QString::fromLocal8Bit(record);
    m_pView->viewport()->grab().toImage().save(base + ".png");
    QString cursor = "none";
    kvoPaper* page = m_pDocument->GetCanvas() ? m_pDocument->GetCanvas()->GetCurrentPage() : nullptr;
    if (page && page->GetChildCount() > 0 && m_pView->GetCurrentTool()) {
        POINT c;
        page->GetChild(0)->GetCenter(&c);
        if (HCURSOR shown = m_pView->GetCurrentTool()->GetCursor(&c))
            cursor = QString::number(int(shown->shape()));
    }
    // The placement as the settings store it: show state and outer rectangle.
    qelWindowState state;
    GetWindowState(state);
    const QString placement = QString("%1 %2 %3 %4 %5")
                                  .arg(state.nShowCmd)
                                  .arg(state.rcFrame.left)
                                  .arg(state.rcFrame.top)
                                  .arg(state.rcFrame.right)
                                  .arg(state.rcFrame.bottom);
    QFile f(base + ".txt");
    if (f.open(QIODevice::WriteOnly))
        f.write(("title\t" + windowTitle() + "\ncursor\t" + cursor + "\nplacement\t" + placement + "\n").toUtf8());
}

void qelMainFrame::closeEvent(QCloseEvent* event)
{
    // Closing the page list goes back to editing; the window stays.
    if (m_pPageList) {
        event->ignore();
        OnPageList();
        return;
    }
    // So does closing the two-colour mode.
    if (m_pStencil) {
        event->ignore();
        OnTwoColourMode();
        return;
    }
    RecordForTests();
    m_pView->setFocus();
    // The settings are written each time the window is asked to close, then
    // the document is offered for saving; Cancel, or a save that failed,
    // keeps the window open.
    qelApp* app = AfxGetApp();
    if (app)
        app->SetSettingsSource(this);
    if (app)
        app->SaveSettings();
    const BOOL close = m_pDocument->SaveModified();
    if (app)
        app->SetSettingsSource(nullptr);
    if (!close) {
        event->ignore();
        return;
    }
    kvoFrameWnd::closeEvent(event);
}

LRESULT qelMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        return OnCommand(LOWORD(DWORD(wParam)));
    case WM_QEL_BRINGTOFRONT:
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: showMinimized(); break;
        case SC_MAXIMIZE: showMaximized(); break;
        case SC_RESTORE: showNormal(); break;
        default: break;
        }
        return 0;
    case WM_CLOSE:
        close();
        return 0;
    default:
        OnFrameMessage(message, wParam, lParam);
        return 0;
    }
}

BOOL qelMainFrame::OnCommand(UINT id)
{
    return m_route.Execute(id);
}

void qelMainFrame::OnDeselect()
{
    if (!m_pView)
        return;
    m_pView->DeselectAll();
    m_pView->Redraw();
    m_pView->SetCurrentTool(nullptr);
    m_pView->SetCurrentTool(NewSelectTool(m_pView));
    m_pView->setFocus();
}

void qelMainFrame::SetZoomComboBox(QComboBox* combo)
{
    m_pZoomCombo = combo;
    if (!combo)
        return;
    if (combo->count() == 0)
        for (const CString& entry : GetZoomList())
            combo->addItem(ToQString(entry));
    // The view may have started its document before the bar existed.
    if (m_pView && m_pView->GetFitToWindow())
        SelectZoomEntry(CStringFromUtf8("全体表示"));
}

int qelMainFrame::SelectZoomEntry(const CString& text)
{
    if (!m_pZoomCombo)
        return -1;
    const int index = m_pZoomCombo->findText(ToQString(text));
    m_pZoomCombo->setCurrentIndex(index);
    return index;
}

int qelMainFrame::GetPageTabCount()
{
    return m_pFolder ? m_pFolder->GetTabCtrl() ? m_pFolder->GetTabCtrl()->GetItemCount() : -1 : -1;
}

void qelMainFrame::OnCurrentPageChanged()
{
    kvoCanvas* canvas = m_pDocument ? m_pDocument->GetCanvas() : nullptr;
    if (!canvas)
        return;
    // The select bar names the paper of the page now current: it stays up
    // while another document, template or page takes the window.
    if (qelSelectToolBar* select = GetSelectToolBar())
        select->UpdateDocumentInfo();
    const CSize page = canvas->GetPageSize();
    const SIZE size{page.cx, page.cy};
    // The installed printer's device mode, when there is one; the paper the
    // print dialog starts from in any case (0.1 mm, turned as the page is).
    GetPrinterAttribute().SelectPaperForPage(&size);
    if (page.cx <= 0 || page.cy <= 0)
        return;
    const QSizeF mm(std::min(page.cx, page.cy) / 10.0, std::max(page.cx, page.cy) / 10.0);
    m_printerPaper = QPageLayout(QPageSize(mm, QPageSize::Millimeter),
                                 page.cx > page.cy ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

void qelMainFrame::OnFilePrint()
{
    kvoCanvas* canvas = m_pDocument->GetCanvas();
    if (!canvas)
        return;
    QPrinter printer(QPrinter::HighResolution);
    UseApplicationPrinter(&printer);
    if (m_printerPaper.isValid()) {
        printer.setPageSize(m_printerPaper.pageSize());
        printer.setPageOrientation(m_printerPaper.orientation());
    }
    SetPrintDialogPrinter(&printer);
    m_pView->DoPrint(&printer);
    SetPrintDialogPrinter(nullptr);
}
