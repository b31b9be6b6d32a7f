// The main frame's two-colour and single-colour output mode: the preview
// view in place of the editing view, the mode's bars and its popup menu,
// and the outputs of the separated page.
#include "app/qelMainFrame.h"
#include "app/qelModeBarIcons.h"

#include "app/CdlgSelectOutput.h"
#include "app/CdlgTwoColorBars.h"
#include "app/qelStencilView.h"
#include "controls/CFolderFrame.h"
#include "controls/nqToolBar.h"
#include "drawing/model/kvoCanvas.h"
#include "platform/ui/MessageBox.h"
#include "resources/AppIds.h"
#include "resources/ViewToolIds.h"
#include "resources/navi/NaviIds.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// Switches the main frame between editing and two-colour output. m_pStencil is the mode's state:
// null while editing, set while the preview is shown, and the command updates and the view switch
// test it. OnTwoColourMode is the toggle; it builds the bars on first use, lets SwitchView swap
// the views, and only then changes the bars and the menu. The bar's buttons and the popup's
// entries send their ids through OnCommand to the handlers mapped here. The editing view stays
// alive behind the preview, because it holds the separation and makes the outputs, which
// RunTwoColourOutput wraps.
constexpr UINT ID_TWOCOLOUR_MODE = ID_NAVI_TWOCOLOUR;
constexpr UINT ID_TWOCOLOUR_PRINT = ID_MENU_PRINT;
constexpr UINT ID_TWOCOLOUR_IMAGE = 33047;
constexpr UINT ID_TWOCOLOUR_EPS = 33048;
constexpr UINT ID_TWOCOLOUR_PDF = 33049;
constexpr UINT ID_TWOCOLOUR_HELP = 33065;
constexpr UINT IDR_TWOCOLOUR_BAR = 1274;

const char* const kAppTitleUtf8 = "ブリンケルトデザイナー3";
const char* const kNoStencilViewUtf8 = "2色・単色出力の画面を作成できませんでした。";
const char* const kNoPageImageUtf8 = "印刷するページの画像を作成できませんでした。";

// The static is built on the first call and lives until the program ends. It starts empty, and
// SwitchView then makes a plain qelStencilView.
qelMainFrame::StencilViewFactory& StencilFactoryRef()
{
    static qelMainFrame::StencilViewFactory factory;
    return factory;
}

// While the menu bar is hidden in the mode: shown while Alt is held, and
// opened by F10 until a popup closes again.
class MenuKeys : public QObject {
public:
    explicit MenuKeys(QMenuBar* bar, QObject* parent) : QObject(parent), m_bar(bar) {}

protected:
    // The filter sits on the application object, so it sees a key before the object the key is
    // meant for. Returning true keeps the key from that object.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt) {
            // A held Alt key repeats its press; the repeats are swallowed because the first press
            // has shown the bar.
            if (key->isAutoRepeat())
                return true;
            // On release the bar stays if one of its entries is active, so a menu opened while Alt
            // was down can still be used.
            if (event->type() == QEvent::KeyPress)
                m_bar->show();
            else if (!m_bar->activeAction())
                m_bar->hide();
            // The bar's own Alt handling would take the keys into a bar
            // that is hidden again.
            return true;
        }
        if (key->key() == Qt::Key_F10 && event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
            m_bar->show();
            // The bar must be visible before its first entry is made active. An empty bar is shown
            // and nothing more, since constFirst needs at least one action.
            if (!m_bar->actions().isEmpty())
                m_bar->setActiveAction(m_bar->actions().constFirst());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMenuBar* m_bar;
};

} // namespace

// Hands back the factory that was in place, so that a caller can set it again later. An empty
// factory brings back the plain qelStencilView.
qelMainFrame::StencilViewFactory qelMainFrame::SetStencilViewFactory(StencilViewFactory factory)
{
    StencilViewFactory old = std::move(StencilFactoryRef());
    StencilFactoryRef() = std::move(factory);
    return old;
}

qelCmdTarget* qelMainFrame::RouteView()
{
    // The mode's view has no commands: the frame's reach the outputs.
    if (m_pStencil)
        return m_pStencil;
    return m_pView;
}

void qelMainFrame::MapTwoColourCommands()
{
    MapCommand(ID_TWOCOLOUR_MODE, [this](UINT) { OnTwoColourMode(); });
    // The same condition that OnTwoColourMode tests on entry, so the command is grey exactly when
    // it would do nothing.
    MapUpdate(ID_TWOCOLOUR_MODE, [this](CCmdUI* ui) { ui->Enable(!m_pPageList && m_pView); });
    const std::pair<UINT, void (qelMainFrame::*)()> outputs[] = {{ID_TWOCOLOUR_PRINT, &qelMainFrame::OnTwoColourPrint},
                                                                 {ID_TWOCOLOUR_IMAGE, &qelMainFrame::OnTwoColourImage},
                                                                 {ID_TWOCOLOUR_EPS, &qelMainFrame::OnTwoColourEps},
                                                                 {ID_TWOCOLOUR_PDF, &qelMainFrame::OnTwoColourPdf}};
    for (const auto& [id, handler] : outputs) {
        // The init-capture copies the member pointer into the lambda, which outlives both the loop
        // variable and the local table.
        MapCommand(id, [this, h = handler](UINT) { (this->*h)(); });
        MapUpdate(id, [this](CCmdUI* ui) { ui->Enable(m_pStencil != nullptr); });
    }
    MapCommand(ID_TWOCOLOUR_HELP, [this](UINT) { OnTwoColourHelp(); });
    // In the mode the bar's 印刷 prints, after its choice of output: Ctrl+P
    // would print without it.
    MapUpdate(ID_FILE_PRINT, [this](CCmdUI* ui) { ui->Enable(m_pStencil == nullptr); });
}

void qelMainFrame::CreateTwoColourBars()
{
    // The bars are built once and then only shown and hidden, so a second entry must not add them
    // to the frame again.
    if (m_pTwoColourBar)
        return;
    m_pTwoColourBar = new QToolBar(this);
    m_pTwoColourBar->setObjectName(QString::number(IDR_TWOCOLOUR_BAR));
    m_pTwoColourBar->setAccessibleName(QStringLiteral("2色刷り"));
    m_pTwoColourBar->setMovable(false);
    m_pTwoColourBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pTwoColourBar->setIconSize(QSize(24, 24));
    const struct {
        UINT id;
        const char* text;
        const char* drawing;
    } buttons[] = {{ID_TWOCOLOUR_MODE, "画面に戻る", "back"},       {ID_TWOCOLOUR_PRINT, "印刷", "print"},
                   {ID_TWOCOLOUR_IMAGE, "イメージ保存", "image"},   {ID_TWOCOLOUR_EPS, "EPSファイル出力", "eps"},
                   {ID_TWOCOLOUR_PDF, "PDFファイル出力", "pdf"}, {ID_TWOCOLOUR_HELP, "画像が荒れる場合は", "rough"}};
    bool first = true;
    for (const auto& b : buttons) {
        if (!first)
            m_pTwoColourBar->addSeparator();
        first = false;
        QAction* a = m_pTwoColourBar->addAction(ModeBarIcon(b.drawing), QString::fromUtf8(b.text));
        a->setObjectName(QString::number(b.id));
        a->setData(b.id);
        a->setToolTip(a->text());
        // The id is copied for the lambda, because b refers to a local array that is gone when the
        // button is pressed.
        const UINT id = b.id;
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    addToolBar(Qt::TopToolBarArea, m_pTwoColourBar);
    m_pTwoColourBar->hide();

    m_pColourBar = new CdlgbarTowColorCtrl(this);
    m_pColourBar->Create();
    addDockWidget(Qt::LeftDockWidgetArea, m_pColourBar);
    m_pColourBar->hide();
    m_pStencilPageBar = new CdlgTowColorPageCtrl(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_pStencilPageBar);
    m_pStencilPageBar->hide();
}

void qelMainFrame::OnTwoColourMode()
{
    if (m_pPageList || !m_pView)
        return;
    QMenuBar* menu = GetMainMenu();
    if (!m_pStencil) {
        m_pView->DeselectAll();
        m_pView->Redraw();
        CreateTwoColourBars();
        SwitchView(FALSE);
        // SwitchView leaves m_pStencil null when it got no view. Returning here keeps the editing
        // bars and the menu as they were.
        if (!m_pStencil)
            return;
        for (QWidget* w : {static_cast<QWidget*>(m_pPropDock), static_cast<QWidget*>(m_pNaviDock),
                           static_cast<QWidget*>(m_pToolBar)})
            if (w)
                w->hide();
        ShowRulers(FALSE);
        m_pTwoColourBar->show();
        m_pStencilPageBar->show();
        m_pColourBar->show();
        m_pColourBar->ApplyToActiveView();
        // This creates m_pTwoColourPopup, which the connect below needs, so it has to come before
        // it.
        SetTwoColourMenu(TRUE);
        if (menu) {
            menu->hide();
            m_pMenuKeys = new MenuKeys(menu, this);
            qApp->installEventFilter(m_pMenuKeys);
            // A popup that closes hides the bar again.
            connect(m_pTwoColourPopup, &QMenu::aboutToHide, m_pMenuKeys, [menu] {
                // If Alt is still down when the popup closes, the bar stays, and the release of
                // Alt hides it in MenuKeys.
                if (!(QApplication::keyboardModifiers() & Qt::AltModifier))
                    menu->hide();
            });
        }
        return;
    }
    // The views are switched first: this clears m_pStencil, and UpdateStatusBar at the end returns
    // early as long as that is set.
    SwitchView(TRUE);
    ShowEditingBars(TRUE);
    m_pTwoColourBar->hide();
    m_pStencilPageBar->hide();
    m_pColourBar->hide();
    FillPageTabs();
    // Deleting the filter takes it off the application and also ends the popup's aboutToHide
    // connection, which has it as context. Nothing is then left to hide the menu bar again after
    // it is shown below.
    delete m_pMenuKeys;
    m_pMenuKeys = nullptr;
    SetTwoColourMenu(FALSE);
    if (menu)
        menu->show();
    // The help belongs to the mode.
    if (m_pStencilHelp)
        m_pStencilHelp->hide();
    UpdateStatusBar();
}

void qelMainFrame::SwitchView(BOOL toEdit)
{
    // m_pStencil is null while editing, so !m_pStencil says whether the editing view is on.
    // SwitchView(TRUE) while editing and SwitchView(FALSE) in the mode both end here.
    if (bool(toEdit) == !m_pStencil)
        return;
    if (!toEdit) {
        const StencilViewFactory& factory = StencilFactoryRef();
        // The view is made before anything else changes, so a factory that returns null leaves the
        // editing screen untouched.
        qelStencilView* view = factory ? factory(this) : new qelStencilView(this);
        if (!view) {
            AfxMessageBox(CStringFromUtf8(kNoStencilViewUtf8), MB_ICONEXCLAMATION);
            return;
        }
        m_pFolder->hide();
        qelApp* app = AfxGetApp();
        if (app && app->m_waitInfoDialog.Create(this) == 0)
            app->m_waitInfoDialog.Refresh();
        // The editing view enters the mode before its page is set and its bitmaps are built. The
        // page bar is put on the same page, index 0, so that both start together.
        m_pView->EnterTwoColourMode();
        m_pView->SetSeparationPage(0);
        if (m_pStencilPageBar)
            m_pStencilPageBar->SetPage(0);
        m_pView->RebuildSeparationBitmaps();
        // Set only once the bitmaps are built. From here on RouteView sends commands to the
        // preview and the output commands are enabled.
        m_pStencil = view;
        m_pStencil->SetEditView(m_pView);
        // The page and tool panes are emptied by hand, since UpdateStatusBar leaves the panes
        // alone during the mode.
        m_pPanes[0]->clear();
        m_pPanes[3]->clear();
        if (app)
            app->m_waitInfoDialog.DestroyWindow();
        SetView(m_pStencil);
        m_pStencil->show();
        // The wait window had the keyboard: the keys come back to this window.
        activateWindow();
        m_pStencil->setFocus();
        setWindowTitle(QString::fromUtf8("2色・単色出力 - ") + QString::fromUtf8(kAppTitleUtf8));
        return;
    }
    m_pFolder->show();
    m_pView->LeaveTwoColourMode();
    SetView(m_pFolder);
    m_pStencil->hide();
    // deleteLater frees the view only when control is back in the event loop, so a call still
    // running inside it can finish. The pointer is cleared at once, which is what ends the mode
    // for the rest of the frame.
    m_pStencil->deleteLater();
    m_pStencil = nullptr;
    setWindowTitle(ToQString(m_strTitle));
    m_pView->setFocus();
    m_pView->Redraw();
}

void qelMainFrame::SetTwoColourMenu(BOOL on)
{
    QMenuBar* bar = GetMainMenu();
    if (!on) {
        // The entry is taken out of the bar before its menu is deleted. With no popup this branch
        // changes nothing, so it may be called at any time.
        if (bar && m_pTwoColourPopup)
            bar->removeAction(m_pTwoColourPopup->menuAction());
        delete m_pTwoColourPopup;
        m_pTwoColourPopup = nullptr;
        return;
    }
    // Any earlier popup goes first, so the bar never holds two of them.
    SetTwoColourMenu(FALSE);
    if (!bar)
        return;
    m_pTwoColourPopup = new QMenu(QStringLiteral("2色刷り"), bar);
    m_pTwoColourPopup->setAccessibleName(QStringLiteral("2色刷り"));
    const struct {
        UINT id;
        const char* text;
    } entries[] = {{ID_TWOCOLOUR_MODE, "画面に戻る"},
                   {ID_TWOCOLOUR_PRINT, "印刷"},
                   {ID_TWOCOLOUR_IMAGE, "イメージ保存"},
                   {ID_TWOCOLOUR_EPS, "EPSファイル出力"},
                   {ID_TWOCOLOUR_PDF, "PDFファイル出力"}};
    for (const auto& e : entries) {
        QAction* a = m_pTwoColourPopup->addAction(QString::fromUtf8(e.text));
        a->setObjectName(QString::number(e.id));
        a->setData(e.id);
        const UINT id = e.id;
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    QMenu* popup = m_pTwoColourPopup;
    // The entries' enabled states are worked out each time the popup opens, through the same
    // update handlers as the other menus.
    connect(popup, &QMenu::aboutToShow, this, [this, popup] { UpdateMenuCmdUI(popup, &m_route); });
    bar->addMenu(m_pTwoColourPopup);
}

namespace {

// Runs one output of the mode: the choice first, colour 1 as it was after.
template <typename F>
void RunTwoColourOutput(qelStencilView* stencil, qelView* view, F output)
{
    if (!stencil || !view || !view->IsTwoColourMode())
        return;
    // Read before the choice of output, because the value put back below has to be the one from
    // before the choice.
    const int colour1 = view->GetSeparationColour1();
    if (!stencil->ChooseOutput())
        return;
    output();
    // The colour is restored before the bitmaps are rebuilt; the other way round the preview would
    // still show the colour used for the output.
    view->SetSeparationColour1(colour1);
    view->RebuildSeparationBitmaps();
    stencil->update();
    // The output's dialogs had the keyboard: Ctrl+N and the rest come back here.
    stencil->window()->activateWindow();
    stencil->setFocus();
}

} // namespace

void qelMainFrame::OnTwoColourPrint()
{
    RunTwoColourOutput(m_pStencil, m_pView, [this] {
        // Without the EPS device no page image can be made: nothing is
        // printed rather than blank pages.
        std::unique_ptr<CBitmap> probe(m_pView->RenderPageDib(m_pView->GetSeparationPage(), 96));
        // This return leaves only the lambda: RunTwoColourOutput still restores colour 1 and the
        // focus.
        if (!probe) {
            AfxMessageBox(CStringFromUtf8(kNoPageImageUtf8), MB_ICONERROR);
            return;
        }
        // Straight to the print: the route greys Ctrl+P's command in the mode.
        OnFilePrint();
        // Asked after OnFilePrint has returned, for a page that failed during printing although
        // the probe above succeeded.
        if (m_pView->TwoColourPrintFailed())
            AfxMessageBox(CStringFromUtf8(kNoPageImageUtf8), MB_ICONERROR);
    });
}

void qelMainFrame::OnTwoColourImage()
{
    RunTwoColourOutput(m_pStencil, m_pView, [this] { m_pView->SaveTwoColourImage(m_pView->GetSeparationPage()); });
}

void qelMainFrame::OnTwoColourEps()
{
    RunTwoColourOutput(m_pStencil, m_pView, [this] { m_pView->ExportTwoColourEps(m_pView->GetSeparationPage()); });
}

void qelMainFrame::OnTwoColourPdf()
{
    // No page is passed here, while the image and EPS outputs are given the separation page on
    // show.
    RunTwoColourOutput(m_pStencil, m_pView, [this] { m_pView->ExportTwoColourPdf(); });
}

void qelMainFrame::OnTwoColourHelp()
{
    // The window is made on first use and kept; leaving the mode only hides it, so later calls
    // show the same one.
    if (!m_pStencilHelp)
        m_pStencilHelp = new CdlgStencilHelp(this);
    m_pStencilHelp->setEnabled(true);
    m_pStencilHelp->show();
    m_pStencilHelp->raise();
}
