/*
 * Draws polylines ('P') and polygons ('G') vertex by vertex through simulated mouse messages and
 * checks the points, flags, undo steps and current tool that result. Clicks add vertices to a
 * figure held by the tool and read through GetFigure(). A double click, a right press or, for a
 * polygon, a click on the first vertex finishes it as one undo step. Figures without extent, taken
 * back, escaped or dropped by a tool change must leave no undo step behind.
 */
#include "ShapesTestSupport.h"

#include "drawing/model/kvoPolygon.h"
#include "drawing/view/kvoPolygonTool.h"

namespace {

// Gives null when the current tool is of another type. Callers dereference the result at once, so
// call it only while 'P' or 'G' is picked.
kvoClickFigureTool* FigureTool(kvoMouseTool* tool)
{
    return dynamic_cast<kvoClickFigureTool*>(tool);
}

} // namespace

TEST_F(ShapesSession, ClickedFiguresAreKeptOpenOrClosedAsOneUndoStep)
{
    struct Case {
        char key;
        DWORD setBits;
        DWORD clearBits;
    } cases[] = {
        {'P', KVO_OPEN, KVO_DRAW_FILL},
        {'G', KVO_DRAW_FILL, KVO_OPEN},
    };
    for (const Case& c : cases) {
        // The history restarts for each case, so the second figure also counts as exactly one
        // step.
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        Pick(c.key);
        Click(POINT{100, 100});
        Hover(POINT{300, 120});
        Click(POINT{300, 120});
        Hover(POINT{350, 400});
        DoubleClick(POINT{350, 400});
        // The first case's figure is still on the page in the second pass, where Only() would give
        // null, so the figure is taken from the selection instead. That is why each pass ends by
        // deselecting.
        kvoGraphicObject* o = view->GetSelected(0);
        ASSERT_NE(o, nullptr) << c.key;
        EXPECT_EQ(o->GetKind(), kvoPolygon::KIND);
        EXPECT_EQ(Points(o), (std::vector<POINT>{{100, 100}, {300, 120}, {350, 400}})) << c.key;
        EXPECT_TRUE(o->HasFlags(KVO_VISIBLE | KVO_LIVE | c.setBits)) << c.key;
        EXPECT_FALSE(o->GetFlags() & c.clearBits) << c.key;
        EXPECT_EQ(UndoSteps(), 1) << c.key;
        EXPECT_EQ(ToolId(), KVO_TOOL_SELECT) << c.key;
        view->DeselectAll();
    }
}

TEST_F(ShapesSession, APolygonClosesOnItsFirstVertexWithoutRepeatingIt)
{
    Pick('G');
    Click(POINT{100, 100});
    Click(POINT{400, 100});
    Click(POINT{400, 400});
    // The fourth click hits the first vertex and closes the figure, so three points remain rather
    // than four.
    Click(POINT{100, 100});
    kvoGraphicObject* o = Only();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Points(o), (std::vector<POINT>{{100, 100}, {400, 100}, {400, 400}}));
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
}

TEST_F(ShapesSession, ATwoVertexPolygonStaysAndARightPressFinishesLikeADoubleClick)
{
    Pick('G');
    Click(POINT{100, 100});
    Click(POINT{400, 100});
    Send(WM_RBUTTONDOWN, MK_RBUTTON, POINT{400, 100});
    // The right press alone does not run the one-shot check; Release() does that after sending its
    // left button-up.
    Release(POINT{400, 100});
    kvoGraphicObject* o = Only();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetPointCount(), 2);
    EXPECT_FALSE(o->GetFlags() & KVO_OPEN);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(ShapesSession, AFigureWithoutExtentIsDroppedAndTheToolStays)
{
    for (char key : {'P', 'G'}) {
        Pick(key);
        Click(POINT{200, 200});
        Click(POINT{200, 200});
        DoubleClick(POINT{200, 200});
        // Counts children of any state, so a leftover without KVO_LIVE, which Objects() would
        // skip, fails too.
        EXPECT_EQ(Page()->GetChildCount(), 0) << key;
        EXPECT_EQ(UndoSteps(), 0) << key;
        EXPECT_NE(ToolId(), KVO_TOOL_SELECT) << key;
        EXPECT_EQ(FigureTool(Tool())->GetFigure(), nullptr);
    }
}

TEST_F(ShapesSession, BackspaceTakesVerticesBackAndAOneVertexFigureWhole)
{
    Pick('P');
    Click(POINT{100, 100});
    Click(POINT{300, 100});
    Click(POINT{300, 300});
    kvoClickFigureTool* tool = FigureTool(Tool());
    ASSERT_EQ(tool->GetFigure()->GetPointCount(), 3);
    EXPECT_TRUE(kvoRouteBackspace(view.get()));
    EXPECT_EQ(Points(tool->GetFigure()), (std::vector<POINT>{{100, 100}, {300, 100}}));
    // The band now runs from the new last vertex.
    Hover(POINT{250, 250});
    EXPECT_EQ(tool->GetStartPoint(), (POINT{300, 100}));
    // Two points are left here: the first call removes (300, 100), the second the lone (100, 100)
    // and with it the whole figure.
    kvoRouteBackspace(view.get());
    kvoRouteBackspace(view.get());
    EXPECT_EQ(tool->GetFigure(), nullptr);
    EXPECT_EQ(Page()->GetChildCount(), 0);
    EXPECT_EQ(ToolId(), KVO_TOOL_POLYLINE);
}

TEST_F(ShapesSession, EscapeAbandonsAFigureOnlyOnceItsBandIsShown)
{
    Pick('P');
    Click(POINT{100, 100});
    Click(POINT{300, 100});
    // Right after a release no band is on the screen.
    EXPECT_FALSE(kvoRouteEscape(view.get()));
    ASSERT_NE(FigureTool(Tool())->GetFigure(), nullptr);
    Click(POINT{300, 300});
    EXPECT_EQ(FigureTool(Tool())->GetFigure()->GetPointCount(), 3);

    // Picking the polygon tool drops the unfinished polyline, so the zero undo steps below cover
    // both figures.
    Pick('G');
    Click(POINT{100, 100});
    Click(POINT{300, 100});
    // The polygon shows its band at once.
    Escape();
    EXPECT_EQ(FigureTool(Tool())->GetFigure(), nullptr);
    EXPECT_EQ(ToolId(), KVO_TOOL_POLYGON);
    EXPECT_EQ(UndoSteps(), 0);
    // The next click begins a new figure.
    Click(POINT{500, 500});
    ASSERT_NE(FigureTool(Tool())->GetFigure(), nullptr);
    EXPECT_EQ(FigureTool(Tool())->GetFigure()->GetPointCount(), 1);
}

TEST_F(ShapesSession, ShiftMakesSegmentsHorizontalOrVertical)
{
    Pick('P');
    Click(POINT{100, 100});
    Click(POINT{300, 300}, MK_SHIFT); // |dx| = |dy|: vertical
    // From (100, 300) the pointer is 400 across and 20 up, so the segment is horizontal and y
    // stays 300.
    Click(POINT{500, 280}, MK_SHIFT);
    // Sent directly because DoubleClick() would first add a click without Shift; the shifted click
    // above serves as the first half.
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, POINT{500, 280});
    Release(POINT{500, 280});
    kvoGraphicObject* o = view->GetSelected(0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Points(o), (std::vector<POINT>{{100, 100}, {100, 300}, {500, 300}}));
}

TEST_F(ShapesSession, APressOnASelectedObjectWhileDrawingMovesIt)
{
    Pick('R');
    DragOut(POINT{600, 600}, POINT{900, 900});
    kvoGraphicObject* rect = Only();
    ASSERT_NE(rect, nullptr);

    Pick('P');
    Click(POINT{100, 100});
    // Selected by hand, since the polyline tool is already current with one vertex placed. The
    // press lands in the middle of the rectangle and must not add a second vertex.
    view->SelectObject(rect, FALSE);
    Press(POINT{750, 750});
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_MOVE);
    EXPECT_EQ(FigureTool(Tool())->GetFigure()->GetPointCount(), 1);
}

TEST_F(ShapesSession, ReplacingTheToolDropsTheFigureInProgress)
{
    Pick('G');
    Click(POINT{100, 100});
    Click(POINT{300, 100});
    Pick('S');
    EXPECT_EQ(Page()->GetChildCount(), 0);
    EXPECT_EQ(UndoSteps(), 0);
}
