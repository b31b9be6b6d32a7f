/*
 * Drives the view with mouse calls and checks which tool stays, which context menu opens, what is
 * selected and which commands reach the frame. ViewMenus replaces the popup menu and the loading
 * of categories with hooks: a right click builds the real menu, the hook records its name and
 * favourites, and the value in answer goes back as the chosen command. Commands the view passes on
 * are collected in host.sent, which tests empty before a round. Positions go through Px(), which
 * turns page units into the pixels the mouse handlers take.
 */
#include "ViewTestFixture.h"

#include "drawing/view/kvoPolygonTool.h"
#include "drawing/view/kvoStepTool.h"
#include "drawing/view/kvoZoomTool.h"
#include "resources/AppIds.h"
#include "resources/ViewMenus.h"

#include <QMenu>
#include <QPlainTextEdit>

namespace {

struct ShownMenu {
    QString name;
    std::vector<std::pair<UINT, QString>> favourites;  // id, text; separators as 0
};

} // namespace

class ViewMenus : public ViewInFrame {
protected:
    void SetUp() override
    {
        ViewInFrame::SetUp();
        // Takes the place of showing the menu. The favourites submenu is found by its text; a menu
        // without it is recorded with an empty list.
        qelView::SetMenuPresenter([this](QMenu* menu, QPoint) {
            ShownMenu shown;
            shown.name = menu->objectName();
            for (QAction* a : menu->actions())
                if (a->menu() && a->text().contains(QString::fromUtf8("お気に入りの登録")))
                    for (QAction* f : a->menu()->actions())
                        shown.favourites.push_back({f->isSeparator() ? 0 : f->data().toUInt(), f->text()});
            menus.push_back(shown);
            return answer;
        });
        // The list is copied at the time of the call, so a test can change categories between two
        // right clicks.
        qelView::SetCategoryLoader([this] { return categories; });
    }
public:
    // The vertex tool shows the object's vertex handles.
    void EditVertices(kvoGraphicObject* o)
    {
        view->SetCurrentTool(nullptr);
        view->SetCurrentTool(new StandInTool(view, KVO_TOOL_VERTEX));
        // The object itself is put into vertex mode as well as the tool, and the view redrawn,
        // before a test clicks on a handle.
        o->SetToolMode(KVO_TOOL_VERTEX);
        view->Redraw();
    }

protected:
    std::vector<ShownMenu> menus;
    std::vector<CString> categories;
    // Command the hook reports as chosen from the menu; 0 stands for closing it without a choice.
    UINT answer = 0;
};

TEST_F(ViewMenus, RightClickEndsDrawingToolsWithoutAMenu)
{
    const struct {
        const char* name;
        std::function<kvoMouseTool*(kvoView*)> make;
    } tools[] = {
        {"polyline", [](kvoView* v) { return new kvoPolyLineTool(v); }},
        {"polygon", [](kvoView* v) { return new kvoPolygonTool(v); }},
        {"zoom", [](kvoView* v) { return new kvoZoomTool(v, TRUE, 400, 25); }},
        {"leader-line text", [](kvoView* v) { return new StandInTool(v, KVO_TOOL_LINE_TEXT); }},
        {"pie", [](kvoView* v) { return new kvoPieTool(v); }},
        {"arc", [](kvoView* v) { return new kvoArcTool(v); }},
        {"chord", [](kvoView* v) { return new kvoChordTool(v); }},
    };
    for (const auto& t : tools) {
        SCOPED_TRACE(t.name);
        host.sent.clear();
        menus.clear();
        view->SetCurrentTool(nullptr);
        view->SetCurrentTool(t.make(view));
        view->OnRButtonDown(MK_RBUTTON, Px(1000, 1000));
        EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_SELECT);
        // The frame has to be told of the change of tool, once, so that it does not go on showing
        // the old one.
        EXPECT_EQ(host.sent, std::vector<UINT>{ID_TOOL_SELECT});
        EXPECT_TRUE(menus.empty());
    }
}

TEST_F(ViewMenus, ARightClickCancelsAPendingArcStep)
{
    auto* arc = new kvoArcTool(view);
    view->SetCurrentTool(arc);
    view->OnLButtonDown(MK_LBUTTON, Px(500, 500));
    view->OnMouseMove(MK_LBUTTON, Px(1200, 1000));
    // The drag is complete, but the arc still needs further steps. The right click must drop the
    // unfinished figure without leaving an object or an undo step.
    view->OnLButtonUp(0, Px(1200, 1000));
    view->OnRButtonDown(MK_RBUTTON, Px(1200, 1000));
    EXPECT_TRUE(Live().empty());
    EXPECT_FALSE(GetCareTaker().CanUndo());
}

TEST_F(ViewMenus, RightClickWithTheLeftButtonHeldDoesNothing)
{
    AddRect(100, 100, 500, 500, KVO_SELECTED);
    // The press lands inside a selected rectangle; the held left button in the flags is what keeps
    // the menu away.
    view->OnRButtonDown(MK_RBUTTON | MK_LBUTTON, Px(300, 300));
    EXPECT_TRUE(menus.empty());
}

TEST_F(ViewMenus, TheMenuFollowsTheSelectionAndTheHandleUnderTheClick)
{
    // The menu is known by its resource number, kept as the object name. A triangle's vertex
    // brings its own menu and is remembered; with two points left there is none to spare, so the
    // polyline gets the same menu as an empty page. Locked objects do not count towards the menu
    // for several: two selected with one locked is treated like one.
    const struct {
        const char* name;
        std::function<void(ViewMenus*)> build;
        POINT click;
        const char* menu;
        bool remembersHandle;
    } cases[] = {
        {"triangle vertex",
         [](ViewMenus* f) { f->EditVertices(f->AddPolygon({{500, 500}, {1000, 500}, {750, 1000}}, false, KVO_SELECTED)); },
         {500, 500}, "1052", true},
        {"two-point polyline vertex",
         [](ViewMenus* f) { f->EditVertices(f->AddPolygon({{500, 500}, {1000, 500}}, true, KVO_SELECTED)); },
         {500, 500}, "1270", false},
        {"two unlocked", [](ViewMenus* f) {
             f->AddRect(100, 100, 300, 300, KVO_SELECTED);
             f->AddRect(600, 600, 800, 800, KVO_SELECTED);
         },
         {1500, 1500}, "1039", false},
        {"one unlocked and one locked", [](ViewMenus* f) {
             f->AddRect(100, 100, 300, 300, KVO_SELECTED);
             f->AddRect(600, 600, 800, 800, KVO_SELECTED | KVO_LOCKED);
         },
         {1500, 1500}, "1270", false},
        {"empty page", [](ViewMenus*) {}, {1500, 1500}, "1270", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (Page()->GetChildCount() > 0)
            Page()->RemoveChild(Page()->GetChild(0), 1);
        // The first row leaves a remembered handle behind; forgotten here, it cannot pass for one
        // found by a later row.
        view->ForgetVertexHandle();
        view->SetCurrentTool(nullptr);
        view->SetCurrentTool(NewSelectTool(view));
        menus.clear();
        // Built after the select tool is set, because EditVertices puts the vertex tool in its
        // place.
        c.build(this);
        view->Redraw();
        view->OnRButtonDown(MK_RBUTTON, Px(c.click.x, c.click.y));
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0].name.toStdString(), c.menu);
        EXPECT_EQ(view->GetVertexHandleToDelete() != nullptr, c.remembersHandle);
    }
}

TEST_F(ViewMenus, TheRememberedVertexHandleGoesWithTheSelection)
{
    kvoPolygon* p = AddPolygon({{500, 500}, {1000, 500}, {750, 1000}}, false, KVO_SELECTED);
    EditVertices(p);
    view->OnRButtonDown(MK_RBUTTON, Px(500, 500));
    ASSERT_NE(view->GetVertexHandleToDelete(), nullptr);
    p->SetFlags(p->GetFlags() & ~KVO_SELECTED);
    EXPECT_EQ(view->GetVertexHandleToDelete(), nullptr);
    // Selected again, it does not come back: the menu has to be opened again.
    p->SetFlags(p->GetFlags() | KVO_SELECTED);
    EXPECT_EQ(view->GetVertexHandleToDelete(), nullptr);

    view->OnRButtonDown(MK_RBUTTON, Px(500, 500));
    ASSERT_NE(view->GetVertexHandleToDelete(), nullptr);
    view->SetCurrentTool(nullptr);
    // Starting the view again, even on the same document, drops the handle too, without the
    // polygon having been deselected by the test.
    view->OnInitialUpdate(doc.get());
    EXPECT_EQ(view->GetVertexHandleToDelete(), nullptr);
}

TEST_F(ViewMenus, TheFavouritesSubmenuListsTheCategories)
{
    // Categories take the numbers from 1524 upwards, and the entry that creates one takes the
    // next: 1526 after two, 1524 itself when there are none. The separator appears only when there
    // is a category above it.
    const struct {
        std::vector<const char*> categories;
        std::vector<std::pair<UINT, const char*>> entries;
    } cases[] = {
        {{"物件", "地図"}, {{1524, "物件"}, {1525, "地図"}, {0, ""}, {1526, "分類を作成し追加..."}}},
        {{}, {{1524, "分類を作成し追加..."}}},
    };
    for (const auto& c : cases) {
        categories.clear();
        for (const char* cat : c.categories)
            categories.push_back(CStringFromUtf8(cat));
        menus.clear();
        view->OnRButtonDown(MK_RBUTTON, Px(1500, 1500));
        ASSERT_EQ(menus.size(), 1u);
        ASSERT_EQ(menus[0].favourites.size(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(menus[0].favourites[i].first, c.entries[i].first);
            EXPECT_EQ(menus[0].favourites[i].second, QString::fromUtf8(c.entries[i].second));
        }
    }
}

TEST_F(ViewMenus, TheChosenCommandGoesToTheFrame)
{
    answer = ID_DESELECT;
    view->OnRButtonDown(MK_RBUTTON, Px(1500, 1500));
    EXPECT_EQ(host.sent, std::vector<UINT>{ID_DESELECT});
}

TEST_F(ViewMenus, TheVertexToolEndsOnWhatHasNoVertices)
{
    // A click on an object without vertices ends the tool; a click on a polygon or on empty paper
    // keeps it. The polygon is hit in its middle, at (1000, 1500), so no vertex needs to be under
    // the pointer.
    const struct {
        const char* name;
        bool rectangle, polygon;
        POINT click;
        bool ends;
    } cases[] = {
        {"rectangle", true, false, {300, 300}, true},
        {"polygon", false, true, {1000, 1500}, false},
        {"empty page", false, false, {1800, 2500}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (Page()->GetChildCount() > 0)
            Page()->RemoveChild(Page()->GetChild(0), 1);
        if (c.rectangle)
            AddRect(100, 100, 500, 500);
        if (c.polygon)
            AddPolygon({{800, 1200}, {1200, 1200}, {1200, 1800}, {800, 1800}}, false);
        view->SetCurrentTool(nullptr);
        view->SetCurrentTool(new StandInTool(view, KVO_TOOL_VERTEX));
        host.sent.clear();
        view->OnLButtonDown(MK_LBUTTON, Px(c.click.x, c.click.y));
        view->OnLButtonUp(0, Px(c.click.x, c.click.y));
        EXPECT_EQ(view->GetCurrentToolId(), c.ends ? KVO_TOOL_SELECT : KVO_TOOL_VERTEX);
        // Ending the tool sends one command to the frame, and keeping it sends none.
        EXPECT_EQ(host.sent.size(), c.ends ? 1u : 0u);
    }
}

TEST_F(ViewMenus, OneShotToolsEndAfterTheReleaseUnlessKept)
{
    for (BOOL keep : {FALSE, TRUE}) {
        SCOPED_TRACE(keep);
        view->SetCurrentTool(nullptr);
        view->SetCurrentTool(new StandInTool(view, KVO_TOOL_SYMBOL, TRUE));
        view->SetKeepTool(keep);
        host.sent.clear();
        view->OnLButtonDown(MK_LBUTTON, Px(1800, 2500));
        view->OnLButtonUp(0, Px(1800, 2500));
        EXPECT_EQ(view->GetCurrentToolId(), keep ? KVO_TOOL_SYMBOL : KVO_TOOL_SELECT);
        EXPECT_EQ(host.sent, keep ? std::vector<UINT>{} : std::vector<UINT>{ID_TOOL_SELECT});
        // The wish to keep the tool lasts for one use: the release clears it in both rounds,
        // whether or not it was set.
        EXPECT_FALSE(view->GetKeepTool());
    }
}

TEST_F(ViewMenus, MiddleDragPansAndClearsFitting)
{
    view->SetZoom(400);
    view->SetFitToWindow(TRUE);
    // Set again, since fitting to the window can bring a zoom of its own.
    view->SetZoom(400);
    const CPoint centre = view->GetCenterPoint();
    view->OnMButtonDown(MK_MBUTTON, CPoint(400, 300));
    view->OnMouseMove(MK_MBUTTON, CPoint(350, 280));
    // The paper follows the pointer, so the centre moves the other way: from (400, 300) to (350,
    // 280) is 50 left and 20 up, and the centre goes 50 right and 20 down.
    EXPECT_EQ(view->GetCenterPoint().x, centre.x + 50);
    EXPECT_EQ(view->GetCenterPoint().y, centre.y + 20);
    EXPECT_FALSE(view->GetFitToWindow());
    // A move without the middle button ends the pan.
    view->OnMouseMove(0, CPoint(300, 200));
    EXPECT_FALSE(view->IsPanning());
    // The button shows as held again, but without a new press the pan must not resume; the centre
    // stays at the first move's value.
    view->OnMouseMove(MK_MBUTTON, CPoint(200, 100));
    EXPECT_EQ(view->GetCenterPoint().x, centre.x + 50);
}

TEST_F(ViewMenus, WithTheTextInputOpenAClickOnlyEndsTheEdit)
{
    kvoRect* r = AddRect(100, 100, 500, 500);
    view->GetTextInput()->show();
    view->SetTextInputObject(r);
    view->GetTextInput()->setFocus();
    view->OnLButtonDown(MK_LBUTTON, Px(300, 300));
    view->OnLButtonUp(0, Px(300, 300));
    EXPECT_FALSE(r->GetFlags() & KVO_SELECTED);
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_SELECT);
    view->SetTextInputObject(nullptr);
    view->GetTextInput()->hide();
    // The same click with the input closed selects the rectangle, which shows that the open input
    // was what held the selection back before.
    view->OnLButtonDown(MK_LBUTTON, Px(300, 300));
    EXPECT_TRUE(r->GetFlags() & KVO_SELECTED);
}

TEST_F(ViewInFrame, InsertObjectAtCentresACloneAsOneStepAndLeavesNoTool)
{
    const RECT r{0, 0, 400, 200};
    kvoRect source(&r, view->GetViewport(), 0x311);
    // source lives on the stack, so the page must receive a copy; the check on the address below
    // makes sure of it.
    view->InsertObjectAt(Px(1000, 1500), &source);
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_NE(Live()[0], &source);
    POINT c;
    Live()[0]->GetCenter(&c);
    // One pixel is 2.5 logical units on the test screen at zoom 100.
    EXPECT_NEAR(c.x, 1000, 3);
    EXPECT_NEAR(c.y, 1500, 3);
    EXPECT_EQ(view->GetCurrentTool(), nullptr);
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 0);
    GetCareTaker().Undo();
    EXPECT_TRUE(Live().empty());
}

TEST_F(ViewInFrame, HandlesGiveTheirTips)
{
    kvoRect* r = AddRect(500, 500, 1500, 1000, KVO_SELECTED);
    view->Redraw();
    const struct {
        POINT at;
        const char* tip;  // nullptr: none
    } cases[] = {
        {{500, 500}, "四角のハンドル"},
        {{1500, 1000}, "四角のハンドル"},
        {{1000, 750}, nullptr},
        {{1900, 2500}, nullptr},
    };
    for (const auto& c : cases) {
        CString text;
        // This position is in page units, without the Px() that the mouse calls need.
        const BOOL found = view->GetToolTipText(c.at, &text);
        EXPECT_EQ(found != FALSE, c.tip != nullptr) << c.at.x;
        if (c.tip)
            EXPECT_EQ(text, CStringFromUtf8(c.tip));
    }
    (void)r;
}

TEST_F(ViewInFrame, AReleaseHandsTheFocusOnAndUsesUpTheBarRefreshFlag)
{
    // The focus follows inputShown alone. The pending flag must not add a second refresh:
    // barUpdates is 1 in each row, with or without it.
    const struct {
        const char* name;
        bool inputShown, pending;
        bool inputFocused;
    } cases[] = {
        {"plain release", false, false, false},
        {"the text tool opened the input", true, false, true},
        {"a committed text asked for a refresh", true, true, true},
        {"a refresh without the input", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->GetTextInput()->setVisible(c.inputShown);
        // The flag is set and read without a view object, so it is shared; the release has to use
        // it up or it would carry over into the next row.
        qelView::SetPendingBarRefresh(c.pending);
        view->setFocus();
        host.barUpdates = 0;
        view->OnLButtonUp(0, Px(1900, 2800));
        EXPECT_FALSE(qelView::GetPendingBarRefresh());
        EXPECT_EQ(host.barUpdates, 1);
        // The window's own record of its focus widget is asked, which also works when the window
        // is not the active one.
        EXPECT_EQ(top->focusWidget() == view->GetTextInput(), c.inputFocused);
    }
    view->GetTextInput()->hide();
}
