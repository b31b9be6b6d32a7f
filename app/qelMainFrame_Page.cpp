// The main frame's page commands: a blank page, a copy of the page, deleting
// the page; the page list in place of the editing view and back; the page
// tabs' link to the frame.
#include "app/qelMainFrame.h"
#include "app/qelModeBarIcons.h"

#include "controls/CFolderFrame.h"
#include "controls/nqNaviPalette.h"
#include "controls/nqToolBar.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelSelectToolBar.h"
#include "resources/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

namespace {

// A static inside the function is built at the first call, so a factory can be installed at any
// point of the start without depending on the order of global objects.
qelMainFrame::PageListFactory& PageListFactoryRef()
{
    static qelMainFrame::PageListFactory factory;
    return factory;
}

// A click on a page tab: the status, the rulers and the property bar follow.
class FolderHost : public CFolderFrameHost {
public:
    explicit FolderHost(qelMainFrame* frame) : m_frame(frame) {}
    BOOL IsTextInputVisible() override
    {
        qelView* view = m_frame->GetPageView();
        return view && view->IsTextInputVisible();
    }
    void UpdateStatusBar() override { m_frame->UpdateStatusBar(); }
    void InvalidateRulers() override { m_frame->RepaintRulers(); }
    void UpdatePropertyBar(int) override
    {
        if (kvoPropertyBarServices* bars = GetPropertyBarServices())
            bars->ShowBar(bars->GetCurrentBar(), FALSE);
    }

private:
    // A bare pointer is enough here, as the frame itself holds this host in m_pFolderHost.
    qelMainFrame* m_frame;
};

void BringPropertyBarInLine()
{
    if (kvoPropertyBarServices* bars = GetPropertyBarServices())
        bars->ShowBar(bars->GetCurrentBar(), FALSE);
}

// The live pages in the list's order; the dead ones follow them, kept for
// the undo history.
void ReorderPages(kvoCanvas* canvas, const std::vector<kvoPaper*>& order)
{
    // An empty order leaves the canvas as it is.
    if (!canvas || order.empty())
        return;
    // The children are copied out first, because removing them while counting through the canvas
    // would shift the indexes. With children A, B, C and the order C, A the canvas ends up as C,
    // A, B.
    std::vector<kvoGraphicObject*> pages;
    for (int i = 0; i < canvas->GetChildCount(); ++i)
        pages.push_back(canvas->GetChild(i));
    for (kvoGraphicObject* p : pages)
        canvas->RemoveChild(p, 0);
    for (kvoPaper* p : order)
        canvas->AddChild(p);
    // Whatever the order does not name goes back at the end in its former sequence; left out, it
    // would be lost to the canvas and to undo.
    for (kvoGraphicObject* p : pages)
        if (std::find(order.begin(), order.end(), p) == order.end())
            canvas->AddChild(p);
}

// The current page's place among the live pages; -1 without one.
int CurrentLivePage(kvoCanvas* canvas)
{
    kvoPaper* current = canvas->GetCurrentPage();
    for (int i = 0; current && i < canvas->GetPageCount(); ++i)
        if (canvas->GetPage(i) == current)
            return i;
    return -1;
}

} // namespace

// Hands back the factory installed before, so that a caller can put it back later.
qelMainFrame::PageListFactory qelMainFrame::SetPageListFactory(PageListFactory factory)
{
    PageListFactory old = std::move(PageListFactoryRef());
    PageListFactoryRef() = std::move(factory);
    return old;
}

void qelMainFrame::MapPageCommands()
{
    m_pFolderHost = std::make_unique<FolderHost>(this);
    // The folder gets a plain pointer; the object stays with the frame, which must keep it as long
    // as the folder may call it.
    m_pFolder->SetHost(m_pFolderHost.get());
    // Pages are added to a document of its own, never to a template.
    auto editable = [this](CCmdUI* ui) {
        ui->Enable(GetActiveKvoView() && GetActiveKvoView()->GetDocument() && !m_pDocument->IsTemplateDocument());
    };
    MapCommand(ID_PAGE_ADD_BLANK, [this](UINT) { OnAddPage(FALSE); });
    MapUpdate(ID_PAGE_ADD_BLANK, editable);
    MapCommand(ID_PAGE_ADD_COPY, [this](UINT) { OnAddPage(TRUE); });
    MapUpdate(ID_PAGE_ADD_COPY, editable);
    MapCommand(ID_PAGE_DELETE, [this](UINT) { OnDeletePage(); });
    MapUpdate(ID_PAGE_DELETE, [this](CCmdUI* ui) {
        kvoCanvas* canvas = m_pDocument->GetCanvas();
        // One page has to remain: OnDeletePage shows a neighbour of the deleted page, and a single
        // page has none.
        ui->Enable(canvas && canvas->GetPageCount() > 1);
    });
    // First, previous, next and last page, each greyed where it would stay put.
    const struct {
        UINT id;
        void (kvoCanvas::*move)();
        bool forward;
    } moves[] = {{ID_PAGE_FIRST, &kvoCanvas::FirstPage, false},
                 {ID_PAGE_PREV, &kvoCanvas::PrevPage, false},
                 {ID_PAGE_NEXT, &kvoCanvas::NextPage, true},
                 {ID_PAGE_LAST, &kvoCanvas::LastPage, true}};
    for (const auto& m : moves) {
        // The member pointer is copied into the lambda, since the table is a local that is gone
        // when the command runs.
        MapCommand(m.id, [this, move = m.move](UINT) { OnMovePage(move); });
        MapUpdate(m.id, [this, forward = m.forward](CCmdUI* ui) {
            kvoCanvas* canvas = m_pDocument->GetCanvas();
            const int count = canvas ? canvas->GetPageCount() : 0;
            const int at = canvas ? CurrentLivePage(canvas) : -1;
            // With three pages, place 0 greys first and previous, place 2 greys next and last, and
            // place 1 leaves all four enabled. A place of -1, no current live page, greys all
            // four.
            ui->Enable(GetActiveKvoView() && !m_pDocument->IsTemplateDocument() && at >= 0 &&
                       (forward ? at < count - 1 : at > 0));
        });
    }
    // The page list itself comes with its own window class; until one is
    // installed the entry stays greyed.
    for (UINT id : {ID_PAGE_LIST, ID_PAGE_LIST_BACK}) {
        // Both ids run the same handler, which goes by whether the list is open and not by the id.
        MapCommand(id, [this](UINT) { OnPageList(); });
        // An open list keeps the entry enabled even if the factory has been taken away meanwhile,
        // so that there is a way back to editing.
        MapUpdate(id, [this](CCmdUI* ui) { ui->Enable(m_pPageList || PageListFactoryRef()); });
    }
    // The page list's own bar: back to editing, and delete.
    m_pPageListBar = new QToolBar(this);
    m_pPageListBar->setObjectName(QStringLiteral("263"));
    m_pPageListBar->setAccessibleName(QString::fromUtf8("ページ一覧"));
    m_pPageListBar->setMovable(false);
    m_pPageListBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pPageListBar->setIconSize(QSize(24, 24));
    const struct {
        UINT id;
        const char* text;
        const char* drawing;
    } buttons[] = {{ID_PAGE_LIST_BACK, "編集画面", "edit"}, {0, nullptr, nullptr}, {ID_PAGE_DELETE, "ページ削除", "delete"}};
    for (const auto& b : buttons) {
        // An id of 0 in the table stands for a separator.
        if (!b.id) {
            m_pPageListBar->addSeparator();
            continue;
        }
        QAction* a = m_pPageListBar->addAction(ModeBarIcon(b.drawing), QString::fromUtf8(b.text));
        a->setObjectName(QString::number(b.id));
        a->setData(b.id);
        const UINT id = b.id;
        // The buttons go through OnCommand, so they reach the handlers mapped above.
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    addToolBar(Qt::TopToolBarArea, m_pPageListBar);
    m_pPageListBar->hide();
}

void qelMainFrame::OnAddPage(BOOL copy)
{
    qelView* view = GetActiveKvoView();
    kvoCanvas* canvas = m_pDocument->GetCanvas();
    kvoPaper* current = canvas ? canvas->GetCurrentPage() : nullptr;
    if (!view || !current)
        return;
    view->setFocus();
    // Qt stacks override cursors, so each one set needs its restore; a return added between here
    // and the end of the method would leave the wait cursor up.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    view->DeselectAll();
    view->Redraw();
    // Both kinds of new page start as a clone of the current one; the blank page is that clone
    // emptied below.
    auto* page = static_cast<kvoPaper*>(current->Clone());
    if (!copy) {
        // Same size and margins, nothing on it, plain white.
        page->RemoveAllChildren();
        page->SetFillDraw(new kvoBrushDraw(RGB(255, 255, 255)));
    }
    m_pDocument->InsertPageObject(page);
    AfterPageChange();
    view->UpdateScrollSizes(view->viewport()->width(), view->viewport()->height());
    view->SetModifiedFlag(TRUE);
    view->Redraw();
    BringPropertyBarInLine();
    QApplication::restoreOverrideCursor();
}

void qelMainFrame::OnMovePage(void (kvoCanvas::*move)())
{
    kvoCanvas* canvas = m_pDocument->GetCanvas();
    qelView* view = GetActiveKvoView();
    if (!canvas || !view)
        return;
    // The selection belongs to the page being left, so it is dropped before the canvas moves on.
    view->DeselectAll();
    (canvas->*move)();
    OnCurrentPageChanged();
    AfterPageChange();
    view->UpdateScrollSizes(view->viewport()->width(), view->viewport()->height());
    view->Redraw();
    BringPropertyBarInLine();
}

void qelMainFrame::OnDeletePage()
{
    kvoCanvas* canvas = m_pDocument->GetCanvas();
    if (!canvas)
        return;
    // With the page list open its selected page is meant, which need not be the current one;
    // without a selection the current page is taken.
    kvoPaper* page = m_pPageList ? m_pPageList->GetSelectedPage() : nullptr;
    if (!page)
        page = canvas->GetCurrentPage();
    const int count = canvas->GetPageCount();
    int index = -1;
    for (int i = 0; i < count; ++i)
        if (canvas->GetPage(i) == page)
            index = i;
    // A page that is not among the live ones, such as one already deleted, is left alone.
    if (index < 0)
        return;
    CString text;
    // The list's question names no number; the editing view's counts from one, so index 2 is asked
    // about as page 3.
    if (m_pPageList)
        text = CStringFromUtf8("選択ページを削除します。よろしいですか？");
    else
        text.Format(CStringFromUtf8("現在表示中のページ(%dページ)を削除します。よろしいですか？"), index + 1);
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (qelView* view = GetPageView())
        view->DeselectAll();
    // The page stays in the canvas, only no longer live, so that undo can
    // bring it back.
    // With two pages the other one; after the last page the one before it;
    // otherwise the one after it.
    kvoPaper* now = canvas->GetPage(count == 2 ? 1 - index : index == count - 1 ? index - 1 : index + 1);
    GetCareTaker().RecordRemoved(page);
    page->SetFlags(page->GetFlags() & ~(KVO_LIVE | KVO_VISIBLE));
    if (now)
        now->SetFlags(now->GetFlags() | KVO_VISIBLE);
    m_pDocument->SetModifiedFlag();
    OnCurrentPageChanged();
    if (m_pPageList) {
        // The order dragged so far is written to the canvas before the list is refreshed. Tabs and
        // rulers are not touched here; OnPageList fills the tabs on the way back to editing.
        ReorderPages(canvas, m_pPageList->GetPageOrder());
        m_pPageList->Refresh();
        return;
    }
    AfterPageChange();
    if (qelView* view = GetPageView())
        view->Redraw();
    if (auto* bar = findChild<qelSelectToolBar*>(); bar && bar->isVisible())
        bar->UpdateDocumentInfo();
}

// To be called once the canvas already has its new page, as the rulers, the status bar and the
// tabs are brought up to date from it.
void qelMainFrame::AfterPageChange()
{
    RepaintRulers();
    UpdateStatusBar();
    FillPageTabs();
}

// --- the page list ------------------------------------------------------------------------

void qelMainFrame::OnPageList()
{
    if (!m_pPageList) {
        if (!PageListFactoryRef())
            return;
        m_pView->DeselectAll();
        m_pView->Redraw();
        SwitchPageListView(FALSE);
        // The factory may return nothing; the editing view is then still in place and its bars
        // must stay.
        if (!m_pPageList)
            return;
        ShowEditingBars(FALSE);
        if (nqNaviPalette* palette = GetNaviPalette())
            palette->ShowGraphicsPicker(0);
        SetPageListMenu(TRUE);
        return;
    }
    // The switch comes first because it writes the list's order into the document, which the page
    // tabs filled below have to show.
    SwitchPageListView(TRUE);
    ShowEditingBars(TRUE);
    if (QMenuBar* bar = GetMainMenu())
        bar->show();
    FillPageTabs();
    SetPageListMenu(FALSE);
}

void qelMainFrame::ShowEditingBars(BOOL show)
{
    // The page list has a bar of its own in place of the editing bars.
    for (QWidget* w : {static_cast<QWidget*>(m_pPropDock), static_cast<QWidget*>(m_pNaviDock),
                       static_cast<QWidget*>(m_pToolBar)})
        if (w)
            w->setVisible(show);
    // The rulers come back only if bit 0 of the ruler setting is on, so rulers switched off stay
    // off after a visit to the page list.
    ShowRulers(show && (GetShowRulers() & 1));
    m_pPageListBar->setVisible(!show);
}

void qelMainFrame::SwitchPageListView(BOOL toEdit)
{
    // True when the wanted view is already up: editing asked for with no list open, or the list
    // asked for while it is open.
    if (bool(toEdit) == !m_pPageList)
        return;
    if (!toEdit) {
        m_pPageList = PageListFactoryRef()(this, m_pDocument.get(), m_pView);
        if (!m_pPageList)
            return;
        // The folder is only hidden, not destroyed, so that the way back can set it as the view
        // again.
        m_pFolder->hide();
        QWidget* list = m_pPageList->GetWidget();
        SetView(list);
        list->show();
        list->setFocus();
        return;
    }
    // The order the user gave the pages by dragging their pictures becomes
    // the document's.
    ReorderPages(m_pDocument->GetCanvas(), m_pPageList->GetPageOrder());
    QWidget* list = m_pPageList->GetWidget();
    SetView(m_pFolder);
    m_pFolder->show();
    list->hide();
    // Released last, after the frame has its folder back as the view and the list's widget is
    // hidden; the order and the widget were both read from this object above.
    m_pPageList.reset();
    m_pView->setFocus();
    m_pView->Redraw();
    if (auto* bar = findChild<qelSelectToolBar*>(); bar && bar->isVisible())
        bar->UpdateDocumentInfo();
}

void qelMainFrame::SetPageListMenu(BOOL pageList)
{
    QMenuBar* bar = GetMainMenu();
    // The view menu is found by position, the third entry of the menu bar, so a menu inserted
    // before it would break this. A shorter bar gives nullptr and nothing changes.
    QAction* popup = bar ? bar->actions().value(2) : nullptr;
    QMenu* view = popup ? popup->menu() : nullptr;
    if (!view)
        return;
    for (QAction* a : view->actions()) {
        const UINT id = a->data().toUInt();
        // Either id is accepted, so setting the same state twice does no harm. An action without
        // data reads as 0 and is passed over.
        if (id != ID_PAGE_LIST && id != ID_PAGE_LIST_BACK)
            continue;
        const UINT now = pageList ? ID_PAGE_LIST_BACK : ID_PAGE_LIST;
        // One entry serves both directions: its id, object name and text change together, so that
        // they keep describing the same command.
        a->setData(now);
        a->setObjectName(QString::number(now));
        a->setText(QString::fromUtf8(pageList ? "編集画面(&B)" : "ページ一覧(&B)"));
    }
}
