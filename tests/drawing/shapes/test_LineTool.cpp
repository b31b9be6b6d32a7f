#include "ShapesTestSupport.h"

#include "drawing/model/kvoPolygon.h"
#include "drawing/view/kvoLineTool.h"

TEST_F(ShapesSession, ADraggedLineIsAnOpenTwoPointPolygonWithoutFill)
{
    Pick('L');
    DragOut(POINT{100, 100}, POINT{600, 350});
    kvoGraphicObject* o = Only();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetKind(), kvoPolygon::KIND);
    EXPECT_EQ(Points(o), (std::vector<POINT>{{100, 100}, {600, 350}}));
    EXPECT_TRUE(o->HasFlags(KVO_VISIBLE | KVO_LIVE | KVO_OPEN | KVO_SELECTED));
    EXPECT_EQ(o->GetFillDraw(), nullptr);
    for (int i = 0; i < o->GetFrameHandleCount(); ++i)
        EXPECT_FALSE(o->GetFrameHandle(i)->GetFlags() & KVO_VISIBLE);
    for (int i = 0; i < o->GetVertexHandleCount(); ++i)
        EXPECT_TRUE(o->GetVertexHandle(i)->GetFlags() & KVO_VISIBLE);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
}

TEST_F(ShapesSession, LengthReadoutInCentimetres)
{
    Pick('L');
    Press(POINT{100, 100});
    Drag(POINT{1334, 100});
    EXPECT_EQ(Tool()->GetCaption(), CStringFromUtf8("直線の作成 長さ:12.3㎝"));
    Release(POINT{1334, 100});
}

TEST_F(ShapesSession, ShiftMakesLinesHorizontalOrVerticalOnlyWithoutGridSnapping)
{
    struct Case {
        bool snap;
        POINT to;
        POINT end;
    } cases[] = {
        {false, {400, 300}, {400, 100}},
        {false, {300, 400}, {100, 400}},
        {false, {300, 300}, {100, 300}}, // an exact diagonal is vertical
        {true, {400, 300}, {400, 300}},
    };
    for (const Case& c : cases) {
        view->SetViewFlags(c.snap ? KVO_VIEW_SNAP_TO_GRID : 0);
        Pick('L');
        DragOut(POINT{100, 100}, c.to, MK_SHIFT);
        kvoGraphicObject* line = view->GetSelected(0);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(Points(line).back(), c.end) << c.to << (c.snap ? " snapped" : "");
        view->DeselectAll();
    }
}

// Without the fix a line dragged away and back onto its start stayed in the
// page as an invisible one-point figure with an undo step of its own.
TEST_F(ShapesSession, ALineDraggedBackOntoItsStartLeavesNothing)
{
    // The release lies more than 10 units from the press, yet lands on the
    // start: snapped to it, or inside its handle at a small zoom.
    struct Case {
        double zoom;
        bool snap;
        POINT release;
    } cases[] = {{250, true, {315, 300}}, {50, false, {315, 300}}};
    for (const Case& c : cases) {
        view->SetZoom(c.zoom);
        view->SetViewFlags(c.snap ? KVO_VIEW_SNAP_TO_GRID : 0);
        Pick('L');
        Press(POINT{300, 300});
        Drag(POINT{600, 300});
        Drag(c.release);
        Release(c.release);
        EXPECT_EQ(Page()->GetChildCount(), 0) << c.zoom;
        EXPECT_EQ(UndoSteps(), 0) << c.zoom;
        EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
    }
}

TEST_F(ShapesSession, AReleaseWithinTenUnitsLeavesNoLine)
{
    Pick('L');
    DragOut(POINT{300, 300}, POINT{310, 290});
    EXPECT_EQ(Page()->GetChildCount(), 0);
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
}

TEST_F(ShapesSession, EscapeRemovesTheLineAndKeepsTheTool)
{
    Pick('L');
    Press(POINT{300, 300});
    Drag(POINT{500, 400});
    Escape();
    EXPECT_EQ(Page()->GetChildCount(), 0);
    EXPECT_EQ(ToolId(), KVO_TOOL_LINE);
    Release(POINT{500, 400});
    EXPECT_EQ(Page()->GetChildCount(), 0);
    EXPECT_EQ(UndoSteps(), 0);
}

// Without the fix a line whose drag Escape ended before its first step, or
// whose tool was replaced mid-drag, stayed in the page unrecorded.
TEST_F(ShapesSession, ALineCutShortNeverStaysInThePage)
{
    Pick('L');
    Press(POINT{300, 300});
    Escape();
    Release(POINT{300, 300});
    EXPECT_EQ(Page()->GetChildCount(), 0);

    Pick('L');
    Press(POINT{300, 300});
    Drag(POINT{500, 400});
    Pick('R');
    EXPECT_EQ(Page()->GetChildCount(), 0);
    EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(ShapesSession, APressOnTheEndOfASelectedPolylineStartsASeparateLine)
{
    Pick('P');
    Click(POINT{100, 100});
    Click(POINT{400, 100});
    // An end away from the frame handles, which a press would resize by.
    DoubleClick(POINT{300, 400});
    kvoGraphicObject* polyline = Only();
    ASSERT_NE(polyline, nullptr);
    ASSERT_TRUE(polyline->GetFlags() & KVO_SELECTED);
    const std::vector<POINT> before = Points(polyline);

    Pick('L');
    view->SelectObject(polyline, FALSE);
    DragOut(POINT{300, 400}, POINT{700, 400});
    ASSERT_EQ(Objects().size(), 2u);
    EXPECT_EQ(Points(polyline), before);
    EXPECT_EQ(Points(Objects()[1]), (std::vector<POINT>{{300, 400}, {700, 400}}));
    EXPECT_EQ(UndoSteps(), 2);
}
