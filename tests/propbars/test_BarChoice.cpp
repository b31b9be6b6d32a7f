/*
 * Checks which property bar goes with a tool and a selection. The parameterised test feeds
 * ChooseBarRow a tool number and a list of selected kinds and compares the row and two flags;
 * another test pins some rows of the table which those numbers index. The session tests then drive
 * a live view and see whether the bar is replaced, kept or read again. In the cases here a
 * selection outweighs a drawing tool's own bar, while the zoom tool keeps the current bar and the
 * symbol tool keeps its own.
 */
#include "PropBarsTestSupport.h"

#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoShellServices.h"

#include <cstring>
#include <functional>

namespace {

struct ChoiceCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    int toolId;
    // An entry reads as kind, whether it is open, and for a balloon the kind of its body; values
    // left out take their defaults.
    std::vector<qelSelectedKind> selection;
    int row;                 // -1 no bar
    BOOL keep = FALSE;
    BOOL floorPlan = FALSE;
};

constexpr DWORD RECT_ = 0x3, ELLIPSE = 0x11003, SYMBOL = 0x200003, POLY = 0x5, BALLOON = 0x80005,
                ROUND = 0x10803, PLAN = 0x400043;

// Being open counts as much as the kind: two open polylines give row 7, but an open and a closed
// one give row 6, just as a rectangle with an ellipse does. A symbol in the selection leads to row
// 0, as do two floor plans; one floor plan alone gives no row and raises the command.
const ChoiceCase kChoices[] = {
    {"EllipseToolWithARectangle", KVO_TOOL_ELLIPSE, {{RECT_}}, 1},
    {"EllipseToolWithNothing", KVO_TOOL_ELLIPSE, {}, 10},
    {"RectangleAndEllipse", KVO_TOOL_SELECT, {{RECT_}, {ELLIPSE}}, 6},
    {"RectangleAndSymbol", KVO_TOOL_SELECT, {{RECT_}, {SYMBOL}}, 0},
    {"TwoSymbols", KVO_TOOL_SELECT, {{SYMBOL}, {SYMBOL}}, 0},
    {"OpenAndClosedPolygons", KVO_TOOL_SELECT, {{POLY, TRUE}, {POLY, FALSE}}, 6},
    {"TwoOpenPolylines", KVO_TOOL_SELECT, {{POLY, TRUE}, {POLY, TRUE}}, 7},
    {"OneClosedPolygon", KVO_TOOL_SELECT, {{POLY, FALSE}}, 2},
    {"BalloonWithRoundedBody", KVO_TOOL_SELECT, {{BALLOON, FALSE, ROUND}}, 17},
    {"BalloonWithEllipseBody", KVO_TOOL_SELECT, {{BALLOON, FALSE, ELLIPSE}}, 16},
    {"OneFloorPlan", KVO_TOOL_SELECT, {{PLAN}}, -1, FALSE, TRUE},
    {"TwoFloorPlans", KVO_TOOL_SELECT, {{PLAN}, {PLAN}}, 0},
    {"ZoomToolWithARectangle", KVO_TOOL_ZOOM, {{RECT_}}, -1, TRUE},
    {"SymbolToolWithASelection", KVO_TOOL_SYMBOL, {{RECT_}}, 19},
    {"UnknownSingleKind", KVO_TOOL_SELECT, {{0x23}}, -1},
    {"ToolWithoutABar", 3001, {}, -1},
    {"LineTool", KVO_TOOL_LINE, {}, 4},
    {"NewDocumentTool", KVO_TOOL_NEW_DOC, {}, 23},
    {"NewDocumentToolWithARectangle", KVO_TOOL_NEW_DOC, {{RECT_}}, 1},
};

} // namespace

class BarChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(BarChoice, FollowsTheToolAndTheSelection)
{
    const ChoiceCase& c = GetParam();
    // Row -1 alone does not say what becomes of the present bar, so the flags are checked with it:
    // the zoom tool sets keepCurrent, a single floor plan sets floorPlanCommand, and an unknown
    // kind sets neither.
    const qelBarChoice got = ChooseBarRow(c.toolId, c.selection);
    EXPECT_EQ(got.row, c.row);
    EXPECT_EQ(got.keepCurrent, c.keep);
    EXPECT_EQ(got.floorPlanCommand, c.floorPlan);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarChoice, testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BarTable, HasTwentyFiveRowsWithTheLineBarTwice)
{
    int n = 0;
    const qelDialogBarEntry* rows = GetDialogBarTable(&n);
    // Must stop the test on failure, because the reads below go up to rows[24].
    ASSERT_EQ(n, 25);
    EXPECT_EQ(rows[0].nID, 11700u);
    // Rows 4 and 7 share one id: the line tool lands on the first and selected open polylines on
    // the second, with the same bar for both.
    EXPECT_EQ(rows[4].nID, 771u);
    EXPECT_EQ(rows[7].nID, 771u);
    EXPECT_STREQ(rows[19].className, "qelSymbolToolBar");
    EXPECT_EQ(rows[24].nID, 11708u);
}

TEST_F(BarSession, TheBarFollowsTheToolAndIsBuiltAfresh)
{
    EXPECT_EQ(BarClass(), "qelSelectToolBar");
    EXPECT_TRUE(owner->IsBarVisible());
    Pick('E');
    EXPECT_EQ(BarClass(), "qelEllipseToolBar");
    kvoGraphicObject* r = Add(0x3);
    Select({r});
    EXPECT_EQ(BarClass(), "qelRectToolBar");
    EXPECT_EQ(Bar()->parentWidget(), &host.area);
    // The former bar must be gone from the host area, not merely hidden behind the new one.
    EXPECT_EQ(host.area.findChildren<qelDialogBar*>().size(), 1u);
    view->DeselectAll();
    // The choice is made again with nothing selected, so it falls back to the ellipse tool, which
    // is still the current one.
    ShowBar();
    EXPECT_EQ(BarClass(), "qelEllipseToolBar");
}

TEST_F(BarSession, FromTheLineToolToASelectedPolylineTheBarStays)
{
    Pick('L');
    qelDialogBar* lineBar = Bar();
    ASSERT_EQ(BarClass(), "qelLineToolBar");
    auto* polyline = new kvoPolygon(view->GetViewport());
    const POINT pts[] = {{100, 100}, {300, 200}, {500, 100}};
    // KVO_OPEN makes this a polyline for row 7; a single closed polygon would take row 2 and
    // another bar.
    polyline->SetPoints(pts, 3, view->GetViewport(), KVO_VISIBLE | KVO_LIVE | KVO_OPEN);
    Page()->AddChild(polyline);
    Select({polyline});
    // Compares the pointer, since a class name would also match a bar that had been built again.
    EXPECT_EQ(Bar(), lineBar);
}

TEST_F(BarSession, AFloorPlanSendsCommand93AndKeepsTheBar)
{
    kvoGraphicObject* plan = Add(0x3);
    // Made as a rectangle and then given another kind, because the choice goes by the kind value.
    plan->SetKind(0x400043);
    qelDialogBar* before = Bar();
    Select({plan});
    EXPECT_EQ(Bar(), before);
    EXPECT_EQ(host.viewCommands, std::vector<UINT>{93});
}

TEST_F(BarSession, RowsOfBarsNotBuiltYetKeepTheCurrentBar)
{
    // A tool whose bar comes with later work: the perspective palette's.
    struct PerspectiveTool : kvoMouseTool {
        explicit PerspectiveTool(kvoView* v) : kvoMouseTool(v) { m_nToolId = KVO_TOOL_PERSPECTIVE; }
    };
    Pick('R');
    qelDialogBar* before = Bar();
    view->SetCurrentTool(new PerspectiveTool(view.get()));
    ShowBar();
    EXPECT_EQ(Bar(), before);
    EXPECT_EQ(BarClass(), "qelRectToolBar");
}

TEST_F(BarSession, HiddenBarsComeBackReadFresh)
{
    Pick('R');
    owner->ShowBars(FALSE);
    EXPECT_FALSE(owner->IsBarVisible());
    owner->ShowBars(TRUE);
    EXPECT_TRUE(owner->IsBarVisible());
    EXPECT_EQ(BarClass(), "qelRectToolBar");
}

TEST_F(BarSession, ThePrinterIsAskedOnlyWhenTheBarChanges)
{
    // A slow print server makes every question felt: a click that keeps
    // the bar asks none.
    struct CountingShell : kvoForwardingShellServices {
        void RefreshFontsForPrinter() override { ++asked; }
        int asked = 0;
    };
    CountingShell shell;
    // The shell services are global and the counting one lives on the stack, so the former ones
    // must be back before this test returns.
    kvoShellServices* before = GetShellServices();
    SetShellServices(&shell);
    kvoGraphicObject* r = Add(0x3);
    // The order matters, as a step starts from the bar the one before it left. Picking the ellipse
    // tool changes the bar and asks once; selecting the rectangle changes it again and asks once
    // more; updating that bar asks nothing.
    const struct {
        const char* step;
        std::function<void()> run;
        int asked;
    } steps[] = {
        {"the same bar again", [&] { ShowBar(); }, 0},
        {"a selection that keeps the bar", [&] { Select({}); }, 0},
        {"another tool's bar", [&] { Pick('E'); }, 1},
        {"the rectangle's bar for a selection", [&] { Select({r}); }, 1},
        {"the same bar, updated", [&] { owner->UpdateBar(); }, 0},
        {"the bar hidden and shown anew", [&] { owner->ShowBars(FALSE); owner->ShowBars(TRUE); }, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // Cleared for each step, so the expected numbers are per step and not running totals.
        shell.asked = 0;
        s.run();
        EXPECT_EQ(shell.asked, s.asked);
    }
    SetShellServices(before);
}
