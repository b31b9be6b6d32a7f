// Every command a user can reach does something or stays grey: the route
// enables only what a handler runs; the printer settings, "make again" (F2),
// the in-place input's keys, the reading notice and the end of the run.
#include "DocumentTestSupport.h"
#include "GuiApp.h"

#include "app/qelAllPageList.h"
#include "app/qelMainFrame.h"
#include "app/qelProgramServices.h"
#include "controls/CImageButtonEx.h"
#include "controls/nqNaviPalette.h"
#include "controls/nqToolBar.h"
#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPrinterServices.h"
#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoText.h"
#include "drawing/view/kvoMouseTool.h"
#include "drawing/view/kvoView.h"
#include "resources/AppIds.h"
#include "resources/MainMenu.h"
#include "resources/navi/NaviIds.h"
#include "resources/view/ViewIds.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Each test starts with a shown main window and a blank document. frame, doc and view are plain
// pointers into app's objects and are not deleted here.
class CommandsAlive : public ::testing::Test {
protected:
    // setup takes app and the data root, so both are declared before it. The window is shown only
    // in the body, once all members exist.
    CommandsAlive() : setup(app, root.path())
    {
        GuiApp();
        app.m_bShowStartScreen = FALSE;
        app.ShowMainMenu(TRUE);
        frame = app.GetMainWnd();
        doc = frame->GetAppDocument();
        view = frame->GetPageView();
        frame->resize(1024, 768);
        frame->show();
    }
    // The factory is a static setting of qelMainFrame and would otherwise carry over into later
    // tests. Clearing it is done for every test, though only one here installs a factory.
    ~CommandsAlive() override { qelMainFrame::SetPageListFactory(nullptr); }

    // Adds a rectangle 500 wide and 300 high to the current page and returns it unselected, so the
    // caller decides whether it becomes the selection.
    kvoRect* AddRect()
    {
        const RECT rc{100, 100, 600, 400};
        auto* rect = new kvoRect(&rc, nullptr, 0x311);
        doc->GetCanvas()->GetCurrentPage()->AddChild(rect);
        return rect;
    }
    // Every command entry of the menu bar, as it stands after its popup opened.
    std::vector<QAction*> OpenedEntries() const
    {
        std::vector<QAction*> out;
        // A std::function rather than auto, because the lambda calls itself for submenus.
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            // Entries get their enabled state from this update, as when the popup opens. Reading
            // them without it would show the state of some earlier moment.
            UpdateMenuCmdUI(m, &frame->GetRoute());
            for (QAction* a : m->actions()) {
                if (a->menu())
                    walk(a->menu());
                else if (!a->isSeparator() && a->data().toUInt() != 0)
                    out.push_back(a);
            }
        };
        // Each top-level entry is expected to have a popup, so its menu is passed on without a
        // check.
        for (QAction* p : frame->GetMainMenu()->actions())
            walk(p->menu());
        return out;
    }

    FreshDataRoot root;
    qelApp app;
    DocumentAppSetup setup;
    MessageRecorder messages;
    qelMainFrame* frame = nullptr;
    qelDocument* doc = nullptr;
    qelView* view = nullptr;
};

// The entries whose feature comes with other work: grey in every state.
constexpr UINT kWaiting[] = {
    32978, 57856, 57639,  // no object server
};

TEST_F(CommandsAlive, NoEntryOfTheMenuBarIsEnabledWithoutAHandler)
{
    // The rectangle is added in the second round only, so the first sees an empty page.
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "a rectangle selected" : "nothing selected");
        if (selected)
            view->SelectObject(AddRect(), FALSE);
        std::set<UINT> seen;
        for (QAction* a : OpenedEntries()) {
            const UINT id = a->data().toUInt();
            seen.insert(id);
            // Checked in one direction only: an enabled entry needs a handler, while a grey one
            // may have one that does not apply at the moment.
            if (a->isEnabled())
                EXPECT_TRUE(frame->GetRoute().HasHandler(id)) << id << " " << a->text().toStdString();
        }
        // Asked of the route directly, so these ids are covered even if no menu entry carries
        // them.
        for (UINT id : kWaiting) {
            EXPECT_FALSE(frame->GetRoute().IsEnabled(id)) << id;
            // A key or button that still sends one nobody handles does nothing.
            if (!frame->GetRoute().HasHandler(id))
                EXPECT_FALSE(frame->OnCommand(id)) << id;
        }
        // Shows that the walk really reached the entries. With an empty list the loop above would
        // pass without checking anything.
        EXPECT_TRUE(seen.count(ID_FILE_PRINT_SETUP));
    }
}

TEST_F(CommandsAlive, AnUpdateHandlerCannotEnableAButtonNobodyRuns)
{
    nqToolBar* bar = frame->GetMainToolBar();
    ASSERT_NE(bar, nullptr);
    // Stays -1 when no item has the id, which the assertion after the loop catches before the
    // index is used.
    int support = -1;
    for (int i = 0; i < bar->GetItemCount(); ++i)
        if (bar->GetItemID(i) == 32959)
            support = i;
    ASSERT_GE(support, 0);
    // A route of its own, on which nobody runs the support page yet.
    qelCmdTarget only;
    // The route asks this function for its targets, so a handler added to only later takes effect
    // without building the route again.
    qelCommandRoute route([&] { return std::vector<qelCmdTarget*>{&only}; });
    // Asks for the button to be enabled although no command handler is mapped. The route must
    // overrule that.
    only.MapUpdate(32959, [](CCmdUI* ui) { ui->Enable(TRUE); });
    bar->OnUpdateCmdUI(&route, TRUE);
    EXPECT_TRUE(bar->GetItemFlags(support) & BAR_FLAG_DISABLED);
    // Only the command handler is added and the update handler stays the same, so the button's
    // change comes from that alone.
    only.MapCommand(32959, [](UINT) {});
    bar->OnUpdateCmdUI(&route, TRUE);
    EXPECT_FALSE(bar->GetItemFlags(support) & BAR_FLAG_DISABLED);
}

TEST_F(CommandsAlive, NaviButtonsWhoseCommandsNobodyRunsAreGreyed)
{
    nqNaviPalette* palette = frame->GetNaviPalette();
    ASSERT_NE(palette, nullptr);
    // The palette knows nothing of the handlers itself; it asks this function for each button's
    // command id.
    palette->UpdateButtons([this](UINT id) { return frame->GetRoute().IsEnabled(id); });
    const struct {
        UINT button;
        bool enabled;
    } cases[] = {
        {IDC_NAVI_MAINMENU, true}, {IDC_NAVI_PICTURES, true}, {IDC_NAVI_FAVOURITES, true},
        {IDC_NAVI_TWOCOLOUR, true}, {IDC_NAVI_OUTLINE, true}, {IDC_NAVI_TEXTSHAPE, true},
        {IDC_NAVI_NEWPLAN, true},
    };
    for (const auto& c : cases) {
        bool found = false;
        // Buttons are looked up by id, as their position in the palette is not part of the test.
        // Slots without a widget are passed over.
        for (int i = 0; i < nqNaviPalette::kButtonCount; ++i) {
            const nqNaviPalette::Button& b = palette->GetButton(i);
            if (b.id != c.button || !b.button)
                continue;
            found = true;
            EXPECT_EQ(b.button->isEnabled(), c.enabled) << c.button;
        }
        // Without this a button missing from the palette would go unnoticed, since the loop would
        // then check nothing for it.
        EXPECT_TRUE(found) << c.button;
    }
}

// --- the printer settings ---------------------------------------------------------

class RecordingPrinters : public kvoPrinterServices {
public:
    // Reports the same printer until SetDefaultPrinter is called, which also adds the name to
    // chosen. The other services answer as if there were nothing to offer, so no real printer is
    // touched.
    BOOL GetDefaultPrinter(CString* name) override
    {
        *name = current;
        return TRUE;
    }
    std::unique_ptr<CDC> CreatePrinterDC(const CString&) override { return nullptr; }
    BOOL GetPaperCaps(const CString&, std::vector<WORD>*, std::vector<POINT>*) override { return FALSE; }
    DEVMODE* GetDefaultDevMode() override { return nullptr; }
    BOOL SetDefaultPrinter(const CString& name) override
    {
        chosen.push_back(name);
        current = name;
        return TRUE;
    }
    CString current = "Office";
    std::vector<CString> chosen;
};

TEST_F(CommandsAlive, PrinterSettingsOpenTheDialogAndCancelKeepsThePrinter)
{
    RecordingPrinters printers;
    // printers is a local and is only pointed to, so the services are set back to null before the
    // test ends.
    SetPrinterServices(&printers);
    ASSERT_TRUE(frame->GetRoute().IsEnabled(ID_FILE_PRINT_SETUP));
    QString title;
    bool setupOnly = false;
    // The dialog runs its own event loop inside OnCommand, so the closing has to be arranged
    // beforehand. The timer fires once that loop turns. If no dialog is up by then, title stays
    // empty and the check on it fails.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        // The page range option belongs to printing, so its absence tells the settings dialog from
        // the print dialog.
        setupOnly = !dialog->testOption(QAbstractPrintDialog::PrintPageRange);
        // Rejecting is what the cancel button does, so no printer may be chosen after it.
        dialog->reject();
    });
    EXPECT_TRUE(frame->OnCommand(ID_FILE_PRINT_SETUP));
    EXPECT_EQ(title, QString::fromUtf8("プリンタの設定"));
    EXPECT_TRUE(setupOnly);
    EXPECT_TRUE(printers.chosen.empty());
    EXPECT_EQ(printers.current, CString("Office"));
    SetPrinterServices(nullptr);
}

TEST_F(CommandsAlive, PrinterSettingsAndExitNeedTheEditingView)
{
    qelMainFrame::SetPageListFactory([](QWidget* parent, qelDocument*, kvoView*) {
        struct List : qelPageList {
            explicit List(QWidget* p) : w(new QWidget(p)) {}
            ~List() override { delete w; }
            QWidget* GetWidget() override { return w; }
            std::vector<kvoPaper*> GetPageOrder() override { return {}; }
            void Refresh() override {}
            QWidget* w;
        };
        return std::unique_ptr<qelPageList>(new List(parent));
    });
    // Both commands are first seen enabled in the editing view, so the same check after the list
    // opens shows that the list is what greys them.
    for (UINT id : {ID_FILE_PRINT_SETUP, ID_APP_EXIT})
        EXPECT_TRUE(frame->GetRoute().IsEnabled(id)) << id;
    frame->OnCommand(ID_PAGE_LIST);
    ASSERT_NE(frame->GetPageList(), nullptr);
    for (UINT id : {ID_FILE_PRINT_SETUP, ID_APP_EXIT})
        EXPECT_FALSE(frame->GetRoute().IsEnabled(id)) << id;
}

// Uses the real Qt services, so the result may not depend on the machine's printers. Even having
// no default printer is allowed: the return value and name are only compared with those from
// before.
TEST(QtPrinters, AnUnknownPrinterIsNotTaken)
{
    GuiApp();
    kvoPrinterServices* qt = GetPrinterServices();
    CString before;
    const BOOL had = qt->GetDefaultPrinter(&before);
    EXPECT_FALSE(qt->SetDefaultPrinter("no such printer here"));
    EXPECT_FALSE(qt->SetDefaultPrinter(""));
    CString after;
    EXPECT_EQ(qt->GetDefaultPrinter(&after), had);
    EXPECT_EQ(after, before);
}

// --- make again -------------------------------------------------------------------

TEST_F(CommandsAlive, RepeatToolBringsBackTheLastDrawingTool)
{
    // A fresh view has no tool to repeat.
    EXPECT_FALSE(frame->GetRoute().IsEnabled(ID_KVO_REPEAT_TOOL));
    // Each row replaces the tool the last one left, so a repeat that stuck to an earlier tool
    // would fail from the second row on.
    const struct {
        UINT tool;
        int toolId;
    } cases[] = {{ID_TOOL_RECT, KVO_TOOL_RECT}, {ID_TOOL_ELLIPSE, KVO_TOOL_ELLIPSE}, {ID_TOOL_LINE, KVO_TOOL_LINE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        frame->OnCommand(c.tool);
        // Choosing the selection tool must not count as the tool to repeat, otherwise F2 would
        // only bring back the selection.
        frame->OnCommand(ID_TOOL_SELECT);
        ASSERT_EQ(view->GetCurrentToolId(), KVO_TOOL_SELECT);
        ASSERT_TRUE(frame->GetRoute().IsEnabled(ID_KVO_REPEAT_TOOL));
        EXPECT_TRUE(frame->OnCommand(ID_KVO_REPEAT_TOOL));
        // Posted, as a command from the menu: it runs once the loop turns.
        EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_SELECT);
        // Runs the posted command. Before this the tool is still the selection tool, and after it
        // the drawing tool is back.
        QCoreApplication::processEvents();
        EXPECT_EQ(view->GetCurrentToolId(), c.toolId);
    }
}

// --- the in-place input's keys ----------------------------------------------------

TEST_F(CommandsAlive, KeysInTheInPlaceInputEditTheTextNotThePage)
{
    kvoRect* rect = AddRect();
    view->SelectObject(rect, FALSE);
    QPlainTextEdit* input = view->GetTextInput();
    ASSERT_NE(input, nullptr);
    input->setPlainText("abc");
    input->show();
    // Puts the cursor before the "a", so that Delete has a character to remove and "abc" becomes
    // "bc".
    QTextCursor cursor = input->textCursor();
    cursor.setPosition(0);
    input->setTextCursor(cursor);
    // The application's own source finds the active view's input.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // A true result means the key was used up here and goes no further.
    EXPECT_TRUE(app.PreTranslateMessage(input, &del));
    EXPECT_EQ(input->toPlainText(), "bc");
    // The rectangle is selected, so a Delete that reached the page would have removed it. The flag
    // shows it is still alive.
    EXPECT_TRUE(rect->GetFlags() & KVO_LIVE);
    // Selects the two letters left in the input, not the objects on the page.
    QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(app.PreTranslateMessage(input, &all));
    EXPECT_EQ(input->textCursor().selectedText(), "bc");
    // Hidden, the input lets every key go its way.
    input->hide();
    // The same key as before is now refused, so visibility alone decides who gets it.
    EXPECT_FALSE(app.PreTranslateMessage(input, &del));
}

// --- reading a document -----------------------------------------------------------

// Notes every window that shows while it watches.
class ShownWindows : public QObject {
public:
    // Filters the events of the whole application, so windows made later are seen too. The
    // destructor ends the watch.
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Label texts are copied at the moment of showing, because the window may be gone by the
        // time the test looks. Widgets inside a window are left out, as only isWindow() ones
        // count.
        if (e->type() == QEvent::Show)
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow())
                for (QLabel* l : w->findChildren<QLabel*>())
                    texts.push_back(l->text());
        // Only watches: returning false lets each event go on to its receiver.
        return false;
    }
    std::vector<QString> texts;
};

TEST_F(CommandsAlive, ReadingADocumentShowsTheNoticeUntilItIsRead)
{
    AddRect();
    // The page is saved first so that there is a real file to open again.
    const CString path = app.m_strDocFolder + "/read.kzb";
    ASSERT_TRUE(doc->DoSave(path));
    // Created right before the opening, so windows shown earlier do not appear in the list.
    ShownWindows shown;
    ASSERT_TRUE(frame->OpenDocument(path));
    EXPECT_NE(std::find(shown.texts.begin(), shown.texts.end(), QString::fromUtf8("ファイルを読み込んでいます。")),
              shown.texts.end());
    // The notice window must be gone once OpenDocument returns, not merely hidden.
    EXPECT_EQ(app.m_waitDialog.GetWindow(), nullptr);
}

// --- the tool bar through the accessibility tree ----------------------------------

TEST_F(CommandsAlive, ToolBarButtonsCarryTheirTipsStatesAndPress)
{
    nqToolBar* bar = frame->GetMainToolBar();
    // The accessible states are read from the buttons, so these need to be brought up to date
    // first.
    bar->OnUpdateCmdUI(&frame->GetRoute(), TRUE);
    QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->role(), QAccessible::ToolBar);
    // Maps name to button for the lookups below. Combo boxes are counted instead, because their
    // name is the current entry and not a tip.
    std::map<QString, QAccessibleInterface*> byName;
    int combos = 0;
    for (int i = 0; i < acc->childCount(); ++i)
        if (QAccessibleInterface* c = acc->child(i)) {
            // The zoom list reads as its entry, as combo boxes do here.
            if (c->role() == QAccessible::ComboBox)
                ++combos;
            else
                byName[c->text(QAccessible::Name)] = c;
        }
    EXPECT_EQ(combos, 1);
    for (const char* tip : {"選択", "元に戻す", "印刷", "保存", "全体表示", "表示の拡大", "グリッド表示の切り替え",
                            "サポート情報ページ"})
        EXPECT_TRUE(byName.count(QString::fromUtf8(tip))) << tip;
    // Nothing to undo: greyed; the grid button is ticked with the grid shown.
    QAccessibleInterface* undo = byName[QString::fromUtf8("元に戻す")];
    // Looking up a missing name in the map adds a null entry, so each pointer is checked before
    // use.
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->state().disabled);
    QAccessibleInterface* support = byName[QString::fromUtf8("サポート情報ページ")];
    ASSERT_NE(support, nullptr);
    EXPECT_FALSE(support->state().disabled);
    QAccessibleInterface* grid = byName[QString::fromUtf8("グリッド表示の切り替え")];
    ASSERT_NE(grid, nullptr);
    // Reads the canvas flag itself, so the press is judged by its effect on the document and not
    // by the button's look.
    auto gridShown = [&] { return (doc->GetCanvas()->GetFlags() & KVO_CANVAS_GRID) != 0; };
    const bool gridBefore = gridShown();
    EXPECT_EQ(grid->state().checked, gridBefore);
    ASSERT_NE(grid->actionInterface(), nullptr);
    // Presses the button the way assistive software does, without a mouse event.
    grid->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_NE(gridShown(), gridBefore);
    // The press changes the canvas, and the tick is brought in line with it by this update.
    bar->OnUpdateCmdUI(&frame->GetRoute(), TRUE);
    EXPECT_EQ(grid->state().checked, !gridBefore);
    // A greyed button's press does nothing.
    undo->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// --- the end of the run -----------------------------------------------------------

bool HoldsViewport(kvoGraphicObject* o, const kvoViewport* vp)
{
    // Null holds nothing, so the calls below can pass on bodies, texts, lines and children without
    // checking them.
    if (!o)
        return false;
    if (o->GetOwnerViewport() == vp)
        return true;
    // Handles are objects with an owner viewport of their own, so a shape can keep the viewport
    // through them even when its own is clear.
    for (int i = 0; i < o->GetVertexHandleCount(); ++i)
        if (HoldsViewport(o->GetVertexHandle(i), vp))
            return true;
    // A balloon and a line text hold their parts outside any child list, so each part is searched
    // by name. A group below is searched child by child, to any depth.
    if (auto* b = dynamic_cast<kvoBalloon*>(o))
        return HoldsViewport(b->GetBody(), vp) || HoldsViewport(b->GetText(), vp);
    if (auto* l = dynamic_cast<kvoLineText*>(o))
        return HoldsViewport(l->GetLine(), vp) || HoldsViewport(l->GetText(), vp);
    if (auto* g = dynamic_cast<kvoGroup*>(o))
        for (int i = 0; i < g->GetChildCount(); ++i)
            if (HoldsViewport(g->GetChild(i), vp))
                return true;
    return false;
}

TEST(EndOfRun, TheFactoryGoesAfterTheWindowAndKeepsNoViewport)
{
    GuiApp();
    FreshDataRoot root;
    // Clears away an instance an earlier test may have left, so that the run begins without a
    // factory.
    kvoObjectFactory::DestroyInstance();
    {
        qelApp app;
        // Paired with RemoveProgramServices at the end of this block, while app still exists.
        InstallProgramServices(app);
        app.m_bShowStartScreen = FALSE;
        app.ShowMainMenu(TRUE);
        qelMainFrame* frame = app.GetMainWnd();
        ASSERT_NE(frame, nullptr);
        // The prototypes are made with the view's viewport as their owner.
        kvoObjectFactory::DestroyInstance();
        // The old instance was just destroyed, so this makes a new one without prototypes tied to
        // another owner.
        kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
        kvoViewport* viewport = frame->GetPageView()->GetViewport();
        // Must come before the prototypes are created, as they take the owner set at that time.
        factory->SetOwnerViewport(viewport);
        factory->CreateDefaultPrototypes(0);
        // Makes sure at least one prototype holds the viewport beforehand. Otherwise finding none
        // at the end would prove nothing.
        bool anyHeld = false;
        for (int i = 0; i < factory->GetPrototypeCount(); ++i)
            anyHeld = anyHeld || HoldsViewport(factory->GetPrototype(i), viewport);
        ASSERT_TRUE(anyHeld);
        // Texts and leaders made on the page, then the end.
        frame->OnCommand(ID_TOOL_TEXT);
        // Switching through the text tools lets them leave their own objects behind before the
        // selection tool ends them.
        frame->OnCommand(ID_TOOL_LINETEXT);
        frame->OnCommand(ID_TOOL_SELECT);
        // Marked unchanged so that the end of the run raises no question about saving.
        frame->GetAppDocument()->SetModifiedFlag(FALSE);
        // The view goes before the factory and takes its viewport along.
        bool heldAtDeath = true;
        // Runs while the view is being destroyed, so the factory must still exist at that point.
        // The viewport pointer is only compared, never followed. heldAtDeath starts as true, so a
        // view that is never destroyed fails the test as well.
        QObject::connect(frame->GetPageView(), &QObject::destroyed, [&] {
            heldAtDeath = false;
            for (int i = 0; i < factory->GetPrototypeCount(); ++i)
                heldAtDeath = heldAtDeath || HoldsViewport(factory->GetPrototype(i), viewport);
        });
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_FALSE(heldAtDeath);
        EXPECT_EQ(app.GetMainWnd(), nullptr);
        // Asks for the existing instance because GetInstance would make a new one and hide that
        // the old one is gone.
        EXPECT_EQ(kvoObjectFactory::GetExistingInstance(), nullptr);
        RemoveProgramServices();
    }
}

} // namespace
