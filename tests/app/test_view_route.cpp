/*
 * Checks how a command id finds its handler: on four bare targets, then through a popup menu, and
 * at the end in the complete main window. Along that path update handlers set the tick and the
 * grey state, while an id without a command handler stays grey whatever they say. In between come
 * table tests of the menu resources and of cutting a final backslash, the feedback rectangle of a
 * drag that leaves the view, and views created and destroyed in a loop. The main window test
 * installs the program services and a message box hook for the whole process and removes them
 * before it ends.
 */
#include "ViewTestFixture.h"

#include "AppTestSupport.h"
#include "app/qelApp.h"
#include "app/qelCmdTarget.h"
#include "app/qelMainFrame.h"
#include "app/qelProgramServices.h"
#include "controls/nqToolBar.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoControlKitServices.h"
#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoShellServices.h"
#include "resources/AppIds.h"
#include "resources/ViewMenus.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QMenu>

#include <cstring>

TEST(CommandRoute, EachIdGoesToTheFirstLinkThatHandlesIt)
{
    qelCmdTarget view, doc, frame, app;
    std::vector<std::string> ran;
    // Builds a handler that notes the target's name and the id it was given, so "doc20" shows both
    // who ran and for which command.
    auto log = [&ran](const char* who) { return [&ran, who](UINT id) { ran.push_back(who + std::to_string(id)); }; };
    view.MapCommand(10, log("view"));
    doc.MapCommand(10, log("doc"));
    doc.MapCommand(20, log("doc"));
    frame.MapCommandRange(20, 40, log("frame"));
    app.MapCommand(50, log("app"));
    // 30: its update handler checks it; 40: disabled by the frame's; 60: an
    // update handler alone ticks it but cannot enable it.
    frame.MapUpdate(30, [](CCmdUI* ui) { ui->SetCheck(1); });
    // This handler sits on the view, while the command itself lies in the frame's range. The view
    // comes first in the route, so its answer disables an id that the frame could run.
    view.MapUpdate(40, [](CCmdUI* ui) { ui->Enable(FALSE); });
    app.MapUpdate(60, [](CCmdUI* ui) { ui->SetRadio(TRUE); });
    bool docShown = true;
    // The route gets its targets from a function, not a fixed list, so changing docShown is enough
    // to drop the document from the chain. A null entry stands for a link that is absent.
    qelCommandRoute route([&] { return std::vector<qelCmdTarget*>{&view, docShown ? &doc : nullptr, &frame, &app}; });

    // An id is known if a target has a command handler or an update handler for it. To be enabled
    // it needs a command handler and no update handler that turns it off: 60 is known and ticked
    // but not enabled, and 70 is neither.
    const struct {
        UINT id;
        bool known;
        bool enabled;
        int check;
        const char* ranBy;  // "" for nobody
    } cases[] = {
        {10, true, true, 0, "view10"},  {20, true, true, 0, "doc20"},  {30, true, true, 1, "frame30"},
        {40, true, false, 0, ""},       {50, true, true, 0, "app50"},   {60, true, false, 1, ""},
        {70, false, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ran.clear();
        CTestCmdUI ui;
        ui.m_nID = c.id;
        EXPECT_EQ(route.RouteUpdateCmdUI(&ui) != FALSE, c.known);
        // Starts at a value no row expects, so a 0 afterwards shows that IsEnabled wrote it.
        int check = -1;
        EXPECT_EQ(route.IsEnabled(c.id, &check) != FALSE, c.enabled);
        EXPECT_EQ(check, c.check);
        // Called for disabled ids as well: 40 has a handler in the frame's range and still must
        // not run.
        route.Execute(c.id);
        EXPECT_EQ(ran, *c.ranBy ? std::vector<std::string>{c.ranBy} : std::vector<std::string>{});
    }
    // Without a document its link is skipped.
    docShown = false;
    ran.clear();
    EXPECT_TRUE(route.Execute(20));
    // 20 is mapped by the document and by the frame's range; with the document gone the frame gets
    // it.
    EXPECT_EQ(ran, std::vector<std::string>{"frame20"});
    EXPECT_FALSE(route.Execute(70));
}

TEST(CommandRoute, MenuEntriesWithoutAHandlerAreGreyed)
{
    GuiApp();
    qelCmdTarget view;
    view.MapCommand(ID_EDIT_COPY, [](UINT) {});
    view.MapUpdate(ID_LOCK, [](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(1);
    });
    qelCommandRoute route([&] { return std::vector<qelCmdTarget*>{&view}; });
    QMenu menu;
    ASSERT_TRUE(LoadMenuResource(IDR_VIEW_POPUP, &menu));
    UpdateMenuCmdUI(&menu, &route);
    // Menu actions carry their command id in decimal as their object name, which is how they are
    // found here.
    auto entry = [&menu](UINT id) { return menu.findChild<QAction*>(QString::number(id)); };
    ASSERT_TRUE(entry(ID_EDIT_COPY) && entry(ID_EDIT_CUT) && entry(ID_LOCK));
    EXPECT_TRUE(entry(ID_EDIT_COPY)->isEnabled());
    EXPECT_FALSE(entry(ID_EDIT_CUT)->isEnabled());
    // Its update handler ticks it, but without a handler it stays grey.
    EXPECT_FALSE(entry(ID_LOCK)->isEnabled());
    EXPECT_TRUE(entry(ID_LOCK)->isChecked());
    EXPECT_FALSE(entry(ID_UNLOCK)->isEnabled());
}

TEST(ViewMenuResources, EveryMenuHasItsCommands)
{
    GuiApp();
    // The lacks lists keep the three menus apart: aligning belongs to the menu for several
    // objects, ordering to the one for a single object, and the vertex menu has no cut.
    const struct {
        UINT menu;
        std::vector<UINT> has, lacks;
    } cases[] = {
        {IDR_VIEW_POPUP,
         {ID_EDIT_CUT, ID_ORDER_TOP, ID_TOOL_VERTEX, ID_FLIP_VERTICAL, ID_GROUP, ID_LOCK, ID_FAVORITE_DUMMY, ID_DESELECT,
          ID_PLAN_SCALE, ID_OLE_EDIT},
         {ID_ALIGN_LEFT, ID_VERTEX_DELETE}},
        {IDR_VIEW_POPUP_MULTI,
         {ID_EDIT_CLEAR, ID_ALIGN_LEFT, ID_ALIGN_HCENTER, ID_ALIGN_RIGHT, ID_ALIGN_TOP, ID_ALIGN_VCENTER,
          ID_ALIGN_BOTTOM, ID_ROTATE_ANGLE, ID_TEXT_EDIT, ID_BANNER_EDIT},
         {ID_ORDER_TOP, ID_FAVORITE_DUMMY, ID_PLAN_SCALE}},
        {IDR_VIEW_POPUP_VERTEX, {ID_VERTEX_DELETE}, {ID_EDIT_CUT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        QMenu menu;
        ASSERT_TRUE(LoadMenuResource(c.menu, &menu));
        for (UINT id : c.has)
            EXPECT_NE(menu.findChild<QAction*>(QString::number(id)), nullptr) << id;
        for (UINT id : c.lacks)
            EXPECT_EQ(menu.findChild<QAction*>(QString::number(id)), nullptr) << id;
    }
    QMenu none;
    EXPECT_FALSE(LoadMenuResource(999, &none));
}

// A byte 5C can be the second half of a double-byte character, so looking at the last byte alone
// is not enough. In 95 5C 5C the lead byte 95 takes the first 5C with it and only the last one is
// cut; in 95 5C nothing is. Of two real backslashes at the end one stays.
TEST(StripTrailingBackslashTable, OnlyASingleByteFinalBackslashGoes)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\data\\", "C:\\data"},
        {"C:\\data", "C:\\data"},
        {"\\", ""},
        {"", ""},
        {"C:\\\x95\x5C", "C:\\\x95\x5C"},        // the second byte of a double-byte character
        {"C:\\\x95\x5C\\", "C:\\\x95\x5C"},
        {"C:\\\xE0\x41\\", "C:\\\xE0\x41"},
        {"a\\\\", "a\\"},
        {"C:\\\x95", "C:\\\x95"},               // a lead byte cut off by the end
    };
    for (const auto& c : cases) {
        // The buffer ends right after the terminator, so a read past it shows under ASan.
        std::vector<char> buf(std::strlen(c.in) + 1);
        std::memcpy(buf.data(), c.in, buf.size());
        StripTrailingBackslash(buf.data());
        EXPECT_STREQ(buf.data(), c.out) << c.in;
    }
    // A null pointer is accepted; the call only has to return.
    StripTrailingBackslash(nullptr);
}

TEST_F(ViewInFrame, DragLeaveSetsTheFeedbackRectangleOnTheLastPoint)
{
    view->SetDragRects(RECT{0, 0, 400, 300}, RECT{0, 0, 1000, 600});
    view->SetLastDragPoint(POINT{1000, 1000});
    // Nothing dragged: nothing changes.
    view->OnDragLeave();
    EXPECT_FALSE(view->IsFeedbackPending());

    const RECT r{0, 0, 10, 10};
    // One object in the preview list is what makes leaving count as a drag; with the list empty,
    // the call above changed nothing.
    view->GetDragPreviewList().Add(new kvoRect(&r, view->GetViewport(), KVO_VISIBLE | KVO_LIVE));
    // Static, so the lambda needs no capture and the flag still exists if the query is called
    // after this test has returned.
    static BOOL ctrl = FALSE;
    SetKeyStateQuery([](UINT vk) { return BOOL(vk == VK_CONTROL && ctrl); });
    // The rectangle is centred on the last point (1000, 1000). Without Ctrl it takes the second
    // size, 1000 x 600, giving 500 to 1500 across and 700 to 1300 down; with Ctrl it takes the
    // first, 400 x 300, giving 800 to 1200 and 850 to 1150.
    const struct {
        BOOL ctrl;
        RECT expected;
    } cases[] = {
        {FALSE, {500, 700, 1500, 1300}},
        {TRUE, {800, 850, 1200, 1150}},
    };
    for (const auto& c : cases) {
        ctrl = c.ctrl;
        // Cleared in each round, so the flag checked at the end comes from this call.
        view->SetFeedbackPending(FALSE);
        view->OnDragLeave();
        const RECT& f = view->GetFeedbackRect();
        EXPECT_EQ(f.left, c.expected.left) << c.ctrl;
        EXPECT_EQ(f.top, c.expected.top) << c.ctrl;
        EXPECT_EQ(f.right, c.expected.right) << c.ctrl;
        EXPECT_EQ(f.bottom, c.expected.bottom) << c.ctrl;
        EXPECT_TRUE(view->IsFeedbackPending());
    }
}

// Nothing is asserted about the clean-up itself; the repetition gives a memory checker the chance
// to report a leak or a stale pointer.
TEST(ViewLifetime, ManyViewsComeAndGoClean)
{
    GuiApp();
    UseDefaultPrototypes();
    kvoDocument doc;
    doc.OnNewDocument();
    for (int i = 0; i < 50; ++i) {
        QWidget top;
        auto* frame = new CFolderFrame;
        qelView* view = nullptr;
        // The frame calls this function during Create, which is how view is set by the time the
        // next line uses it.
        ASSERT_TRUE(frame->Create(&top, [&view](QWidget* f) { return view = new qelView(f); }, 0, 1));
        view->OnInitialUpdate(&doc);
        const RECT r{0, 0, 10, 10};
        // Left in the list on purpose, so the view is destroyed with a preview object still in it.
        view->GetDragPreviewList().Add(new kvoRect(&r, view->GetViewport(), KVO_VISIBLE | KVO_LIVE));
        view->ReloadFavoriteCategories();
        // The document outlives the views, so each view lets go of it before top is destroyed at
        // the end of the round.
        view->SetDocument(nullptr);
    }
}

// The main window: the editing view in its folder frame, reached through
// the application and the drawing library's services; the tool bar and
// the route behind it.
TEST(AppFrameView, TheEditingViewIsTheActiveViewEverywhere)
{
    GuiApp();
    // Declared before app and therefore destroyed after it, so the data folder is there for the
    // application's whole life.
    FreshDataRoot root;
    qelApp app;
    InstallProgramServices(app);
    app.m_bShowStartScreen = FALSE;
    // As if the ini said Zoom=200: the document still starts on its whole page.
    app.m_nZoom = 200;
    app.ShowMainMenu(TRUE);
    qelMainFrame* frame = app.GetMainWnd();
    ASSERT_NE(frame, nullptr);
    qelView* view = frame->GetPageView();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->GetParentFrame(), nullptr);
    EXPECT_EQ(app.GetActiveKvoView(), view);
    EXPECT_EQ(frame->GetActiveKvoView(), view);
    // The services return the interface type, so the view is cast to it and both sides compare as
    // the same base pointer.
    EXPECT_EQ(GetShellServices()->GetActiveKvoView(), static_cast<kvoViewInterface*>(view));
    EXPECT_EQ(GetControlKitServices()->GetActiveKvoView(), static_cast<kvoViewInterface*>(view));
    EXPECT_TRUE(view->GetFitToWindow());
    EXPECT_EQ(app.m_nZoom, 0);
    auto* combo = frame->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QString::fromUtf8("全体表示"));

    // The frame's route: 32847 reaches the view, 802 the frame, and an id
    // nobody takes is greyed.
    qelCommandRoute& route = frame->GetRoute();
    // Another tool is made current first; otherwise the select command would have no visible
    // effect to check.
    view->SetCurrentTool(new StandInTool(view, KVO_TOOL_VERTEX));
    EXPECT_TRUE(frame->OnCommand(ID_TOOL_SELECT));
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_SELECT);
    EXPECT_TRUE(route.IsEnabled(ID_DESELECT));
    EXPECT_TRUE(route.IsEnabled(ID_FILE_PRINT));
    EXPECT_TRUE(route.IsEnabled(ID_EXTRACT_FLOORPLAN));
    // Grouping nothing is greyed but known.
    EXPECT_FALSE(route.IsEnabled(ID_GROUP));
    // OnCommand answers whether the id is known, not whether anything was done: the greyed group
    // command gives true, the id 65000 below gives false.
    EXPECT_TRUE(frame->OnCommand(ID_GROUP));
    constexpr UINT kNobodysId = 65000;
    EXPECT_FALSE(route.IsEnabled(kNobodysId));
    EXPECT_FALSE(frame->OnCommand(kNobodysId));

    // Undo is greyed with nothing to undo and takes back a recorded step.
    frame->NewDocument();
    EXPECT_FALSE(route.IsEnabled(ID_EDIT_UNDO));
    const RECT rc{100, 100, 300, 200};
    auto* rect = new kvoRect(&rc, nullptr, 0x311);
    view->GetCurrentPage()->AddChild(rect);
    // Adding to the page and recording are two steps here; the recorded one is what undo takes
    // back.
    GetCareTaker().RecordAdded(rect);
    ASSERT_TRUE(route.IsEnabled(ID_EDIT_UNDO));
    EXPECT_TRUE(frame->OnCommand(ID_EDIT_UNDO));
    EXPECT_FALSE(GetCareTaker().CanUndo());
    EXPECT_TRUE(GetCareTaker().CanRedo());

    // Through the shell services, the keep-tool flag is the view's.
    GetShellServices()->SetKeepToolOnce(TRUE);
    EXPECT_TRUE(view->GetKeepTool());
    view->SetKeepTool(FALSE);
    // The undone step left the document modified: closing asks, and No
    // closes without saving.
    SetMessageBoxHook([](const MessageBoxCall&) { return IDNO; });
    app.GetMainWnd()->close();
    SetMessageBoxHook(nullptr);
    // Removed while app is still alive, because app is destroyed only when this function returns.
    RemoveProgramServices();
}
