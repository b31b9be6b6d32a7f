// The view's tool and palette commands by id: the tool each makes, what
// becomes of the selection, the command remembered for "make again", and
// what the property bar, the palette bar and the navigation palette are
// told; and the ticks and enabling of their entries.
#include "ViewEditFixture.h"

#include "controls/CDibToolBar.h"
#include "controls/CDibToolBarButton.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/view/kvoMouseTool.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelDialogBar.h"
#include "resources/AppIds.h"
#include "resources/MainMenu.h"
#include "resources/ViewToolIds.h"
#include "resources/navi/NaviIds.h"

#include <QMenu>

#include <algorithm>

namespace {

// Keeps the view's notifications in plain values, in order of arrival, so that a test can compare
// whole lists and can start afresh by assigning a new ToolHost.
class ToolHost : public RecordingHost {
public:
    void SetNaviGraphicsTool(int command) override { picker.push_back(command); }
    void ResetNaviSelection() override { ++naviResets; }
    void PressNaviButton(UINT id) override { pressed.push_back(id); }

    std::vector<int> picker;
    int naviResets = 0;
    std::vector<UINT> pressed;
};

// A property bar of a given class, as the palette commands look at it.
class NamedBar : public qelDialogBar {
public:
    explicit NamedBar(const char* name) : m_name(name) {}
    const char* GetClassName() const override { return m_name; }

private:
    // Only the pointer is kept, so the name must outlive the bar. The tests pass string literals,
    // or a row's pointer to one.
    const char* m_name;
};

// Stands in for the property bars without opening anything: the text dialog answers as cancelled,
// and showing a bar or attaching a text does nothing. A test chooses the bar that commands see by
// setting current, where null means that there is no bar.
class BarServices : public kvoPropertyBarServices {
public:
    void ShowBar(qelDialogBar*, BOOL) override {}
    qelDialogBar* GetCurrentBar() override { return current; }
    int RunTextDialog(CWnd*, TextDrawParams*, COLORREF*, BOOL) override { return IDCANCEL; }
    void AttachText(kvoText*, int, int, int) override {}
    void SwitchPalette(int toolId) override { switched.push_back(toolId); }
    void StartFloorPlanEditor() override { ++floorPlanStarts; }

    qelDialogBar* current = nullptr;
    std::vector<int> switched;
    int floorPlanStarts = 0;
};

// What the enabling rules see of a balloon: a polygon holding a text.
class BalloonLike : public kvoPolygon {
public:
    explicit BalloonLike(kvoViewport* owner) : kvoPolygon(owner) { m_nOption = 1; }
};

class ViewTools : public ViewEditing {
protected:
    void SetUp() override
    {
        ViewEditing::SetUp();
        // Replaces the host after the base set-up, so tools hears nothing of what the base fixture
        // does.
        view->SetHost(&tools);
        SetPropertyBarServices(&bars);
    }
    void TearDown() override
    {
        SetPropertyBarServices(nullptr);
        // The view gets the base fixture's host back before the base tears down, so that step does
        // not report to tools.
        view->SetHost(&host);
        ViewEditing::TearDown();
    }
    int Check(UINT id)
    {
        // Starts at -1, which no test expects, so an entry whose update writes no tick fails a
        // comparison with 0 as well as with 1.
        int check = -1;
        route.IsEnabled(id, &check);
        return check;
    }

    ToolHost tools;
    BarServices bars;
};

// A marker put in as the last tool command before a run. If it is still there afterwards, the
// command remembered nothing; no test expects it back.
constexpr UINT kUntouched = 4242;

// Each row starts from the same state: line tool current, polygon selected, records and modified
// flag cleared. What is seen after the command is then due to that command alone.
TEST_F(ViewTools, EachToolCommandMakesItsToolAndTellsWhoNeedsToKnow)
{
    struct Row {
        UINT id;
        int tool;
        bool keepsSelection;
        bool picker;
        bool barUpdated;
    };
    // The flags stand for selection kept, picker told, and property bar updated. For ID_TOOL_PIE
    // the row asks for KVO_TOOL_STEP, an empty selection, a picker list of just ID_TOOL_PIE and at
    // least one bar update. The vertex and rotation rows at the end have only the first flag set:
    // they work on the selected objects, so they keep them.
    const Row rows[] = {
        {ID_TOOL_SELECT, KVO_TOOL_SELECT, true, false, true},
        {ID_TOOL_LINE, KVO_TOOL_LINE, false, true, true},
        {ID_TOOL_RECT, KVO_TOOL_RECT, false, true, true},
        {ID_TOOL_ROUNDRECT, KVO_TOOL_ROUND_RECT, false, true, true},
        {ID_TOOL_ELLIPSE, KVO_TOOL_ELLIPSE, false, true, true},
        {ID_TOOL_PIE, KVO_TOOL_STEP, false, true, true},
        {ID_TOOL_CHORD, KVO_TOOL_CHORD, false, true, true},
        {ID_TOOL_ARC, KVO_TOOL_ARC, false, true, true},
        {ID_TOOL_TEXT, KVO_TOOL_TEXT, false, true, true},
        {ID_TOOL_BANNER, KVO_TOOL_BANNER, false, true, true},
        {ID_TOOL_POLYLINE, KVO_TOOL_POLYLINE, false, true, true},
        {ID_TOOL_POLYGON, KVO_TOOL_POLYGON, false, true, true},
        {ID_TOOL_LINETEXT, KVO_TOOL_LINE_TEXT, false, true, true},
        {ID_TOOL_BALLOON_RECT, KVO_TOOL_BALLOON_RECT, false, false, true},
        {ID_TOOL_BALLOON_ROUNDRECT, KVO_TOOL_BALLOON_ROUND_RECT, false, false, true},
        {ID_TOOL_BALLOON_ELLIPSE, KVO_TOOL_BALLOON_ELLIPSE, false, false, true},
        {ID_TOOL_VERTEX, KVO_TOOL_VERTEX, true, false, false},
        {ID_TOOL_INSERT_VERTEX, KVO_TOOL_INSERT_VERTEX, true, false, false},
        {ID_TOOL_ROTATE, KVO_TOOL_ROTATE, true, false, false},
    };
    // A polygon takes every mode, so that each command is enabled.
    kvoPolygon* polygon = AddPolygon({{100, 500}, {400, 500}, {250, 800}}, false);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        // From the line tool with the polygon selected.
        ASSERT_TRUE(Run(ID_TOOL_LINE));
        // Selecting has to follow the line command, because that command itself drops the
        // selection, as its own row says.
        Select({polygon});
        view->SetLastToolCommandId(kUntouched);
        // The line command above has already reported to the host. Assigning a fresh value drops
        // those records, while the view goes on pointing at the same object.
        tools = ToolHost();
        doc->SetModifiedFlag(FALSE);

        ASSERT_TRUE(Run(r.id));
        ASSERT_NE(view->GetCurrentTool(), nullptr);
        EXPECT_EQ(view->GetCurrentToolId(), r.tool);
        EXPECT_EQ(Selected().size(), r.keepsSelection ? 1u : 0u);
        // The line tool is remembered for "make again", whoever replaced it.
        EXPECT_EQ(view->GetLastToolCommandId(), ID_TOOL_LINE);
        EXPECT_EQ(tools.picker, r.picker ? std::vector<int>{int(r.id)} : std::vector<int>{});
        // Only whether the bar was updated matters here, not how often.
        EXPECT_EQ(tools.barUpdates > 0, r.barUpdated);
        EXPECT_EQ(tools.naviResets, r.id == ID_TOOL_SELECT ? 1 : 0);
        // Only the text tool marks the document.
        EXPECT_EQ(doc->IsModified(), r.id == ID_TOOL_TEXT);
    }
}

TEST_F(ViewTools, ARectangleDrawnAfterItsEntryIsOneUndoStep)
{
    ASSERT_TRUE(Run(ID_TOOL_RECT));
    // The content is taken after the tool command and before the drag, so the undo has to take
    // back the drawing and nothing else.
    const std::vector<BYTE> before = Content();
    view->OnLButtonDown(MK_LBUTTON, Px(300, 300));
    view->OnMouseMove(MK_LBUTTON, Px(900, 700));
    // The release is at the point of the last move, so the rectangle spans 300,300 to 900,700
    // whichever of the two events sets its final corner.
    view->OnLButtonUp(0, Px(900, 700));
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_NE(dynamic_cast<kvoRect*>(Live()[0]), nullptr);
    // Undo must bring back the same bytes and then be disabled. If the drawing had recorded two
    // steps, the command would still be enabled after the first undo.
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Content(), before);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO)) << "exactly one step";
}

TEST_F(ViewTools, TheSelectionAfterNoToolRemembersTheRectangle)
{
    kvoRect* rect = AddRect(100, 100, 400, 300);
    // Inserting an object leaves the view with no current tool, the state this test needs; the
    // assertion below guards that precondition.
    view->InsertObjectAt(Px(500, 500), rect);
    ASSERT_EQ(view->GetCurrentTool(), nullptr);
    view->SetLastToolCommandId(kUntouched);
    // With no tool, these entries must be unticked explicitly: Check would give -1 if the update
    // left the tick alone.
    for (UINT id : {ID_TOOL_LINE, ID_TOOL_SELECT, ID_TOOL_VERTEX, ID_ROTATE_MODE})
        EXPECT_EQ(Check(id), 0) << id;
    ASSERT_TRUE(Run(ID_TOOL_SELECT));
    // There was no tool whose command could be remembered, yet the rectangle's command is expected
    // in place of the marker. This shows that the value is written in this case too.
    EXPECT_EQ(view->GetLastToolCommandId(), ID_TOOL_RECT);
}

TEST_F(ViewTools, RotationModeTogglesBackToTheSelection)
{
    kvoRect* rect = AddRect(100, 100, 400, 300);
    // Rotation mode is disabled with nothing selected, so the first run needs an object. The
    // second run needs none, since by then the mode is ticked.
    Select({rect});
    ASSERT_TRUE(Run(ID_ROTATE_MODE));
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_ROTATE);
    EXPECT_EQ(Check(ID_ROTATE_MODE), 1);
    // Ticked, it stays enabled with nothing selected so that it can be left.
    view->DeselectAll();
    EXPECT_TRUE(Enabled(ID_ROTATE_MODE));
    ASSERT_TRUE(Run(ID_ROTATE_MODE));
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_SELECT);
    EXPECT_EQ(Check(ID_ROTATE_MODE), 0);
}

TEST_F(ViewTools, APaletteKeepsItsToolWhenChosenAgainAndAnotherReplacesIt)
{
    // The palette commands look at the class name of the current bar. Under this name they switch
    // the palette; under the other name used below they do not.
    NamedBar symbolBar("qelSymbolToolBar");
    bars.current = &symbolBar;
    ASSERT_TRUE(Run(ID_NAVI_MAP_PALETTE));
    kvoMouseTool* mapTool = view->GetCurrentTool();
    ASSERT_NE(mapTool, nullptr);
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_MAP);
    EXPECT_EQ(view->GetPaletteBar(), &symbolBar);
    EXPECT_EQ(bars.switched, std::vector<int>{KVO_TOOL_MAP});
    EXPECT_EQ(tools.pressed, std::vector<UINT>{IDC_NAVI_MAPS});

    // The same palette again: the very tool stays, and with it an insertion
    // it has begun.
    ASSERT_TRUE(Run(ID_NAVI_MAP_PALETTE));
    // Compares the tool pointers, because a new map tool would have the same id and pass a check
    // of the id alone.
    EXPECT_EQ(view->GetCurrentTool(), mapTool);
    EXPECT_EQ(view->GetLastToolCommandId(), UINT(ID_NAVI_MAP_PALETTE));

    ASSERT_TRUE(Run(ID_NAVI_PORTRAIT_PALETTE));
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_PORTRAIT);
    // The remembered command is that of the tool being replaced. Choosing the portrait palette
    // therefore leaves the map command remembered, not its own.
    EXPECT_EQ(view->GetLastToolCommandId(), UINT(ID_NAVI_MAP_PALETTE));

    // The floor-plan palette presses its button; the insert tool of the
    // launcher and the property bars presses none.
    tools.pressed.clear();
    ASSERT_TRUE(Run(ID_FLOORPLAN_PALETTE));
    ASSERT_TRUE(Run(ID_TOOL_FLOORPLAN));
    // Both commands ran after the list was cleared, yet only one press is recorded, and it comes
    // from the palette command.
    EXPECT_EQ(tools.pressed, std::vector<UINT>{IDC_NAVI_FLOORPLAN});
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_FLOOR_PLAN);

    // Under another bar nothing is switched, and the two one-shot insert
    // tools never switch.
    NamedBar other("qelSelectToolBar");
    bars.current = &other;
    // Clears the switches made under the symbol bar, so that an empty list after the three
    // commands proves that none of them switched.
    bars.switched.clear();
    for (UINT id : {ID_NAVI_PICTURE_PALETTE, ID_TOOL_NEW_DOC, ID_TOOL_INSERT_IMAGE})
        ASSERT_TRUE(Run(id));
    EXPECT_TRUE(bars.switched.empty());
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_INSERT_IMAGE);
}

TEST_F(ViewTools, APaletteDeselectsOrKeepsAsItsRowSays)
{
    // The flag says whether the selection survives the command. Favourites, map and company keep
    // it; the other four drop it.
    const std::pair<UINT, bool> rows[] = {
        {ID_NAVI_PICTURE_PALETTE, false}, {ID_SYMBOL_PALETTE, false}, {ID_NAVI_FAVOURITES_PALETTE, true},
        {ID_NAVI_MAP_PALETTE, true},      {ID_NAVI_COMPANY_PALETTE, true}, {ID_PERSPECTIVE_PALETTE, false},
        {ID_PRODUCT_IMAGE, false},
    };
    kvoRect* rect = AddRect(100, 100, 400, 300);
    for (const auto& [id, keeps] : rows) {
        // Going back to the selection tool makes every palette start from another tool, not from
        // the one before it. The rectangle is then selected anew, since the previous row may have
        // dropped it.
        ASSERT_TRUE(Run(ID_TOOL_SELECT));
        Select({rect});
        ASSERT_TRUE(Run(id));
        EXPECT_EQ(Selected().size(), keeps ? 1u : 0u) << id;
    }
}

TEST_F(ViewTools, TheEntriesThatOpenOtherPartsRunTheirPaletteFirst)
{
    // The map dialog, the new floor plan (its palette says when the program
    // cannot start) and the company-information wizard are always there.
    EXPECT_TRUE(Enabled(ID_START_MAP_PROGRAM));
    EXPECT_TRUE(Enabled(ID_NEW_FLOORPLAN));
    EXPECT_TRUE(Enabled(ID_COMPANY_INFO_EDIT));
    // Runs the handler without the enabling check, and without testing the pointer, so it may be
    // used only for ids that have a handler.
    auto runHandler = [this](UINT id) { (*view->FindHandler(id))(id); };
    NamedBar symbolBar("qelSymbolToolBar");
    bars.current = &symbolBar;
    runHandler(ID_NEW_FLOORPLAN);
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_FLOOR_PLAN);
    // Both effects are needed: the palette's tool is current and the floor-plan program has been
    // asked for once.
    EXPECT_EQ(bars.floorPlanStarts, 1);
    runHandler(ID_COMPANY_INFO_EDIT);
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_COMPANY);
    runHandler(ID_START_MAP_PROGRAM);
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_MAP);
    // Without the palette bar the floor-plan program is not started.
    bars.current = nullptr;
    runHandler(ID_NEW_FLOORPLAN);
    // The count is still 1 from the run under the symbol bar, so the run without a bar added
    // nothing.
    EXPECT_EQ(bars.floorPlanStarts, 1);
}

// --- ticks and enabling ---

TEST_F(ViewTools, EachToolTicksItsOwnEntryAndItsGroupButton)
{
    // Every id in this list is run in turn, and after each run all sixteen are checked. With
    // ID_TOOL_CHORD current, its own tick is 1 and the other fifteen are 0; the arc group button
    // is 1, and the rectangle and balloon group buttons are 0.
    const UINT tickedByTool[] = {ID_TOOL_SELECT, ID_TOOL_LINE,     ID_TOOL_RECT,    ID_TOOL_ROUNDRECT, ID_TOOL_ELLIPSE,
                                 ID_TOOL_PIE,    ID_TOOL_CHORD,    ID_TOOL_ARC,     ID_TOOL_TEXT,      ID_TOOL_BANNER,
                                 ID_TOOL_POLYLINE, ID_TOOL_POLYGON, ID_TOOL_LINETEXT, ID_TOOL_BALLOON_RECT,
                                 ID_TOOL_BALLOON_ROUNDRECT, ID_TOOL_BALLOON_ELLIPSE};
    // A group button is ticked when the current tool is one of its members, so a tool added to a
    // group must be added to its list here.
    const std::vector<UINT> rectGroup{ID_TOOL_RECT, ID_TOOL_ELLIPSE, ID_TOOL_ROUNDRECT};
    const std::vector<UINT> arcGroup{ID_TOOL_ARC, ID_TOOL_CHORD, ID_TOOL_PIE};
    const std::vector<UINT> balloons{ID_TOOL_BALLOON_RECT, ID_TOOL_BALLOON_ROUNDRECT, ID_TOOL_BALLOON_ELLIPSE};
    const auto in = [](const std::vector<UINT>& v, UINT id) { return std::find(v.begin(), v.end(), id) != v.end(); };
    for (UINT current : tickedByTool) {
        SCOPED_TRACE(current);
        ASSERT_TRUE(Run(current));
        for (UINT id : tickedByTool) {
            EXPECT_TRUE(Enabled(id)) << id;
            EXPECT_EQ(Check(id), id == current ? 1 : 0) << id;
        }
        EXPECT_EQ(Check(ID_TOOL_GROUP_RECT), in(rectGroup, current) ? 1 : 0);
        EXPECT_EQ(Check(ID_TOOL_GROUP_ARC), in(arcGroup, current) ? 1 : 0);
        EXPECT_EQ(Check(ID_TOOL_BALLOON_GROUP), in(balloons, current) ? 1 : 0);
        EXPECT_EQ(Check(ID_TOOL_PICTURE), 0);
    }
    // With no tool, neither group button is pressed.
    view->SetCurrentTool(nullptr);
    EXPECT_EQ(Check(ID_TOOL_GROUP_RECT), 0);
    EXPECT_EQ(Check(ID_TOOL_GROUP_ARC), 0);
}

TEST_F(ViewTools, RotationAndVertexModesFollowTheSelection)
{
    kvoRect* rect = AddRect(100, 100, 400, 300);
    kvoRect* locked = AddRect(500, 100, 700, 300, KVO_LOCKED);
    kvoPolygon* polygon = AddPolygon({{100, 500}, {400, 500}, {250, 800}}, false);
    // Built by hand because AddPolygon is used here for the plain polygon, and the rows need both
    // kinds side by side.
    auto* balloon = new BalloonLike(view->GetViewport());
    const POINT corners[] = {{500, 500}, {800, 500}, {800, 800}};
    balloon->SetPoints(corners, 3, view->GetViewport(), 0x311);
    Page()->AddChild(balloon);
    struct Row {
        const char* what;
        std::vector<kvoGraphicObject*> selection;
        bool rotateMode, rotate, vertex, insertVertex;
    };
    // The rows show three different rules. Rotation mode needs one object that is not a balloon,
    // and a locked one will do. The tool-bar rotation is refused as soon as a locked object or a
    // balloon is selected. The vertex modes need a selection made up of polygons only, where a
    // balloon counts as a polygon: polygon with balloon passes, polygon with rectangle does not.
    const Row rows[] = {
        {"nothing", {}, false, false, false, false},
        {"a locked rectangle", {locked}, true, false, false, false},
        {"a balloon", {balloon}, false, false, true, true},
        {"a rectangle", {rect}, true, true, false, false},
        {"a polygon", {polygon}, true, true, true, true},
        {"a polygon and a balloon", {polygon, balloon}, true, false, true, true},
        {"a polygon and a rectangle", {polygon, rect}, true, true, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        view->DeselectAll();
        // Sets the flag on the objects directly, so the rows depend on the flags alone and not on
        // the view's way of selecting.
        for (kvoGraphicObject* o : r.selection)
            o->SetFlags(o->GetFlags() | KVO_SELECTED);
        EXPECT_EQ(Enabled(ID_ROTATE_MODE), r.rotateMode);
        EXPECT_EQ(Enabled(ID_TOOL_ROTATE), r.rotate);
        EXPECT_EQ(Enabled(ID_TOOL_VERTEX), r.vertex);
        EXPECT_EQ(Enabled(ID_TOOL_INSERT_VERTEX), r.insertVertex);
        // After the last row this leaves nothing selected, which the checks below rely on.
        for (kvoGraphicObject* o : r.selection)
            o->SetFlags(o->GetFlags() & ~KVO_SELECTED);
    }
    // A ticked mode stays enabled whatever is selected.
    for (const auto& [id, tool] : {std::pair{ID_TOOL_VERTEX, KVO_TOOL_VERTEX}, std::pair{ID_TOOL_INSERT_VERTEX, KVO_TOOL_INSERT_VERTEX}}) {
        // Nothing is selected now, and the first row shows both vertex commands disabled in that
        // state. If they are enabled here, it is because their own tool is current.
        view->SetCurrentTool(new StandInTool(view, tool));
        EXPECT_TRUE(Enabled(id)) << id;
        EXPECT_EQ(Check(id), 1) << id;
    }
    EXPECT_EQ(Check(ID_TOOL_ROTATE), 0) << "the tool-bar rotation is never ticked";
}

TEST_F(ViewTools, PalettesAreTickedOnlyUnderTheirBar)
{
    struct Row {
        UINT id;
        const char* bar;
    };
    // Pairs each palette command with the class name of the bar under which it is ticked. The
    // perspective and product image palettes have bars of their own; the rest share the symbol
    // bar.
    const Row rows[] = {
        {ID_NAVI_PICTURE_PALETTE, "qelSymbolToolBar"}, {ID_SYMBOL_PALETTE, "qelSymbolToolBar"},
        {ID_NAVI_FAVOURITES_PALETTE, "qelSymbolToolBar"}, {ID_NAVI_MAP_PALETTE, "qelSymbolToolBar"},
        {ID_NAVI_PORTRAIT_PALETTE, "qelSymbolToolBar"}, {ID_NAVI_COMPANY_PALETTE, "qelSymbolToolBar"},
        {ID_TOOL_FLOORPLAN, "qelSymbolToolBar"}, {ID_FLOORPLAN_PALETTE, "qelSymbolToolBar"},
        {ID_PERSPECTIVE_PALETTE, "qelPerszuToolBar"}, {ID_PRODUCT_IMAGE, "qelPartsToolBar"},
    };
    NamedBar select("qelSelectToolBar");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        NamedBar own(r.bar);
        bars.current = &own;
        ASSERT_TRUE(Run(r.id));
        EXPECT_EQ(Check(r.id), 1);
        EXPECT_EQ(Check(ID_TOOL_SELECT), 0);
        // Only the bar changes here, not the tool, so the lost tick is due to the bar. The command
        // stays enabled and the palette can be chosen again.
        bars.current = &select;
        EXPECT_EQ(Check(r.id), 0);
        EXPECT_TRUE(Enabled(r.id));
        // The bar lives for one round of the loop only, so the pointer is cleared before the bar
        // is destroyed.
        bars.current = nullptr;
    }
}

TEST_F(ViewTools, CommandsWithoutAHandlerStayGreyWhateverTheSelection)
{
    // The text-shape tools, the hidden alignment bar's button and the
    // two-colour print: nothing would run them.
    std::vector<UINT> ids(std::begin(kDeadToolCommands), std::end(kDeadToolCommands));
    ids.insert(ids.end(), {ID_ALIGN_OBJECTS, ID_MENU_PRINT, ID_OLE_EDIT, ID_INSERT_OLE_OBJECT, ID_PASTE_SPECIAL});
    AddRect(100, 100, 400, 300);
    AddRect(500, 100, 700, 300);
    // The second pass has two unlocked rectangles selected, so an empty selection cannot be what
    // keeps these commands grey.
    for (const bool selected : {false, true}) {
        if (selected)
            Select({Live()[0], Live()[1]});
        for (UINT id : ids) {
            EXPECT_FALSE(Enabled(id)) << id;
            // Being grey is not enough: sending the command anyway must also report that nothing
            // took it.
            EXPECT_FALSE(route.Execute(id)) << id;
        }
    }
}

// A menu entry gets its tick; a button of a bitmap tool bar, or the bar
// itself as the entry's control, gets the bar's latch instead.
TEST_F(ViewTools, TheTickGoesToTheMenuOrToTheBitmapBar)
{
    QMenu menu;
    QAction* action = menu.addAction(QStringLiteral("四角(&R)"));
    // An action that is not checkable never reports itself checked, so without this the check
    // below would fail whatever the view did.
    action->setCheckable(true);
    CMenuCmdUI menuUi(action);
    menuUi.m_nID = ID_TOOL_RECT;
    menuUi.m_pOther = &menu;
    qelView::UpdateToolCheck(&menuUi, TRUE, FALSE);
    EXPECT_TRUE(action->isChecked());

    CDibToolBar bar;
    auto* button = new CDibToolBarButton(&bar, int(ID_TOOL_GROUP_RECT));
    CTestCmdUI barUi;
    barUi.m_nID = ID_TOOL_GROUP_RECT;
    // The control may be the bar or one of its buttons, and both must lead to the same latch. Each
    // round sets the latch and releases it again, so the button's round does not begin with a
    // latch left by the bar's.
    for (QObject* control : {static_cast<QObject*>(&bar), static_cast<QObject*>(button)}) {
        barUi.m_pOther = control;
        qelView::UpdateToolCheck(&barUi, TRUE, FALSE);
        EXPECT_TRUE(bar.GetButtonCheck(ID_TOOL_GROUP_RECT));
        EXPECT_EQ(barUi.m_nCheck, 0) << "the entry itself is left alone";
        qelView::UpdateToolCheck(&barUi, FALSE, FALSE);
        EXPECT_FALSE(bar.GetButtonCheck(ID_TOOL_GROUP_RECT));
    }
}

} // namespace
