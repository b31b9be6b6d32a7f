/*
 * Drags out rectangles, rounded rectangles and ellipses and checks the object made, its undo step
 * and the tool left current. The parameterised tests run the same gestures for each of the three
 * tools, while the others cover size limits, the Shift square, the caption, Escape and presses on
 * existing objects. A press on a selected object moves it instead of drawing, so tests that draw
 * over an earlier object deselect it first.
 */
#include "ShapesTestSupport.h"

#include "drawing/model/kvoFillDraw.h"
#include "drawing/view/kvoRectTool.h"

namespace {

struct RectToolCase {
    char key;
    int toolId;
    DWORD kind;
};

const RectToolCase kRectTools[] = {
    {'R', KVO_TOOL_RECT, KVO_KIND_RECT},
    {'O', KVO_TOOL_ROUND_RECT, 0x10803},
    {'E', KVO_TOOL_ELLIPSE, 0x11003},
};

} // namespace

class RectTools : public ShapesSession, public testing::WithParamInterface<RectToolCase> {};

TEST_P(RectTools, ADragMakesOneSelectedObjectAsOneUndoStepAndEndsTheTool)
{
    const RectToolCase c = GetParam();
    Pick(c.key);
    ASSERT_EQ(ToolId(), c.toolId);
    // Dragged up and to the left, so the expected bounds also show that the corners get sorted.
    DragOut(POINT{400, 300}, POINT{100, 120});

    kvoGraphicObject* o = Only();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetKind(), c.kind);
    EXPECT_EQ(Bounds(o), (RECT{100, 120, 400, 300}));
    EXPECT_TRUE(o->HasFlags(KVO_VISIBLE | KVO_LIVE | KVO_SELECTED));
    kvoGraphicObject* proto = kvoObjectFactory::GetInstance()->FindPrototype(c.kind);
    // Stops here if the factory answers with another kind, because the style comparisons below
    // would then mean nothing.
    ASSERT_EQ(proto->GetKind(), c.kind);
    EXPECT_EQ(o->GetLineDraw()->GetColor(), proto->GetLineDraw()->GetColor());
    ASSERT_NE(o->GetFillDraw(), nullptr);
    EXPECT_EQ(o->GetFillDraw()->GetKind(), proto->GetFillDraw()->GetKind());
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
    EXPECT_TRUE(doc->IsModified());

    kvoUndoStep(view.get());
    // Objects() lists live children, so this holds whether undo removes the child or just clears
    // its KVO_LIVE flag.
    EXPECT_TRUE(Objects().empty());
}

TEST_P(RectTools, ADragOfTenUnitsEachWayIsAClick)
{
    Pick(GetParam().key);
    DragOut(POINT{200, 200}, POINT{210, 210});
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
    EXPECT_FALSE(doc->IsModified());
}

// The key letter becomes the test name suffix. GoogleTest needs unique names, so no two table rows
// may share a key.
INSTANTIATE_TEST_SUITE_P(Kinds, RectTools, testing::ValuesIn(kRectTools),
                         [](const auto& info) { return std::string(1, info.param.key); });

TEST_F(ShapesSession, ElevenByFiveIsTooLowForARectangleButMakesAnEllipse)
{
    Pick('R');
    // The width of 11 is past the ten units that still count as a click, so it is the height of 5
    // that rejects the rectangle.
    DragOut(POINT{200, 200}, POINT{211, 205});
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);

    Pick('E');
    DragOut(POINT{200, 200}, POINT{211, 205});
    kvoGraphicObject* o = Only();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Bounds(o), (RECT{200, 200, 211, 205}));
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(ShapesSession, SquareGrowsIntoThePointersQuadrant)
{
    // The side is the longer of the two distances: (120, 60) is 20 right and 40 up, giving a side
    // of 40 and {100, 60, 140, 100}. With no horizontal distance, as at (100, 80), the square goes
    // to the left.
    struct Case {
        POINT to;
        RECT square;
    } cases[] = {
        {{130, 110}, {100, 100, 130, 130}}, {{70, 110}, {70, 100, 100, 130}},
        {{70, 80}, {70, 70, 100, 100}},     {{120, 60}, {100, 60, 140, 100}},
        {{100, 80}, {80, 80, 100, 100}},   {{100, 100}, {100, 100, 100, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvoRectTool::SquareRect(100, 100, c.to.x, c.to.y), c.square) << c.to;

    Pick('R');
    DragOut(POINT{500, 500}, POINT{300, 440}, MK_SHIFT);
    kvoGraphicObject* o = Only();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Bounds(o), (RECT{300, 300, 500, 500}));
}

TEST_F(ShapesSession, SizeReadoutTruncatesToWholeMillimetres)
{
    Pick('R');
    Press(POINT{100, 100});
    // One unit is a tenth of a millimetre: 1234 units read 12.3 and 59 units read 0.5, where
    // rounding would show 0.6.
    Drag(POINT{1334, 159});
    EXPECT_EQ(Tool()->GetCaption(), CStringFromUtf8("四角の作成 幅: 12.3㎝ 高さ: 0.5㎝"));
    // With Shift the square's side shows twice.
    Drag(POINT{1334, 159}, MK_SHIFT);
    EXPECT_EQ(Tool()->GetCaption(), CStringFromUtf8("四角の作成 幅: 12.3㎝ 高さ: 12.3㎝"));
    // Released without Shift, so the rectangle follows the pointer and not the square shown last.
    Release(POINT{1334, 159});
    EXPECT_EQ(Only() ? Bounds(Only()) : RECT{}, (RECT{100, 100, 1334, 159}));
}

TEST_F(ShapesSession, EscapeDuringTheBandKeepsTheToolAndMakesNothing)
{
    Pick('R');
    Press(POINT{100, 100});
    // Before the first band step Escape only ends the gesture.
    EXPECT_FALSE(kvoRouteEscape(view.get()));
    Drag(POINT{300, 300});
    Escape();
    EXPECT_EQ(ToolId(), KVO_TOOL_RECT);
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_NONE);
    // The button is still down after Escape. Its release runs the one-shot check too, yet must
    // neither make an object nor end the tool.
    Release(POINT{300, 300});
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(ToolId(), KVO_TOOL_RECT);

    // The tool still draws the next rectangle.
    DragOut(POINT{100, 100}, POINT{300, 300});
    EXPECT_EQ(Objects().size(), 1u);
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
}

TEST_F(ShapesSession, ARectangleMayStartOnAnUnselectedObjectButAPressOnASelectedOneMovesIt)
{
    Pick('R');
    DragOut(POINT{100, 100}, POINT{400, 400});
    kvoGraphicObject* first = Only();
    ASSERT_NE(first, nullptr);
    view->DeselectAll();

    Pick('R');
    DragOut(POINT{200, 200}, POINT{600, 500});
    EXPECT_EQ(Objects().size(), 2u);

    view->DeselectAll();
    Pick('R');
    view->SelectObject(first, FALSE);
    // This point lies in the first rectangle but outside the second, which starts at (200, 200).
    Press(POINT{150, 150});
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_MOVE);
}
