/*
 * Takes the pie ('I'), chord ('C') and arc ('A') tools through their three steps: dragging the
 * frame, setting the start angle and setting the end angle. The shape stays with the tool as its
 * working object, and the page shows no live object until the end angle is set; then it becomes
 * one selected object and one undo step. Stored angles run clockwise in degrees from 12 o'clock,
 * while the caption counts the other way. GetStep() tells how far a gesture has come, and a
 * cancelled or too small frame puts it at 0.
 */
#include "ShapesTestSupport.h"

#include "drawing/model/kvoArc.h"
#include "drawing/model/kvoChord.h"
#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoPie.h"
#include "drawing/view/kvoStepTool.h"

namespace {

// Gives null for a tool of another type; the tests dereference it directly, so a step tool must be
// current.
kvoStepTool* StepTool(kvoMouseTool* tool)
{
    return dynamic_cast<kvoStepTool*>(tool);
}

} // namespace

TEST(StepToolGeometry, EllipsePointLiesOnTheRayFromTheCentre)
{
    // Left and right are swapped on purpose. Once sorted, the frame has its centre at (200, 300)
    // and a radius of 100 each way.
    RECT frame{300, 200, 100, 400}; // normalised in place
    struct Case {
        POINT towards;
        POINT on;
    } cases[] = {
        {{200, 250}, {200, 200}}, // 12 o'clock
        {{290, 300}, {300, 300}}, // 3 o'clock
        {{200, 390}, {200, 400}},
        {{110, 300}, {100, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvoStepTool::GetEllipsePoint(frame, c.towards.x, c.towards.y), c.on) << c.towards;
    EXPECT_EQ(frame, (RECT{100, 200, 300, 400}));
}

TEST_F(ShapesSession, FrameReadoutAndShiftSquare)
{
    Pick('I');
    Press(POINT{100, 100});
    Drag(POINT{300, 200});
    EXPECT_EQ(Tool()->GetCaption(), CStringFromUtf8("扇形の作成 幅: 2.0㎝ 高さ: 1.0㎝"));
    // The frame was dragged 200 by 100 without Shift; holding Shift just at the release makes it a
    // square with the longer side, 200.
    Release(POINT{300, 200}, MK_SHIFT);
    EXPECT_EQ(StepTool(Tool())->GetStep(), 1);
    EXPECT_EQ(StepTool(Tool())->GetFrame(), (RECT{100, 100, 300, 300}));
}

TEST_F(ShapesSession, TheStartAngleIsShownCountedTheOtherWayRound)
{
    Pick('C');
    DragOut(POINT{100, 100}, POINT{300, 300});
    ASSERT_EQ(StepTool(Tool())->GetStep(), 1);
    Hover(POINT{300, 200});
    // The pointer is at 3 o'clock, 90 degrees clockwise, and the caption shows 360 - 90 = 270. The
    // press below stores the 90.
    EXPECT_EQ(Tool()->GetCaption(), CStringFromUtf8("弓形の作成 角度 開始:270度"));
    Press(POINT{300, 200});
    auto* chord = dynamic_cast<kvoChord*>(StepTool(Tool())->GetWorkingObject());
    ASSERT_NE(chord, nullptr);
    EXPECT_EQ(chord->GetStartAngle(), 90);
    EXPECT_EQ(StepTool(Tool())->GetStartAnglePoint(), (POINT{300, 200}));
}

namespace {

struct StepCase {
    char key;
    DWORD kind;
    bool dragEnd; // the end angle dragged from the start-angle press
};

const StepCase kStepCases[] = {
    {'I', kvoPie::KIND, false}, {'C', kvoChord::KIND, false}, {'A', kvoArc::KIND, false},
    {'I', kvoPie::KIND, true},  {'C', kvoChord::KIND, true},  {'A', kvoArc::KIND, true},
};

} // namespace

class StepTools : public ShapesSession, public testing::WithParamInterface<StepCase> {};

TEST_P(StepTools, ThreeGesturesMakeOneSelectedShapeAsOneUndoStep)
{
    const StepCase c = GetParam();
    Pick(c.key);
    DragOut(POINT{100, 100}, POINT{500, 300});
    EXPECT_TRUE(Objects().empty());
    Hover(POINT{300, 100});
    Press(POINT{300, 100}); // 12 o'clock
    // The frame's centre is (300, 200). In the drag form one press sets the start angle and its
    // release the end angle; in the click form the release on the same spot leaves the end angle
    // to a further click.
    if (c.dragEnd) {
        Drag(POINT{500, 200});
        Release(POINT{500, 200}); // 3 o'clock
    } else {
        Release(POINT{300, 100});
        ASSERT_TRUE(Objects().empty());
        Hover(POINT{500, 200});
        Click(POINT{500, 200});
    }
    kvoGraphicObject* o = Only();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetKind(), c.kind);
    auto* shape = static_cast<kvoClockArcShape*>(o);
    EXPECT_EQ(shape->GetStartAngle(), 0);
    EXPECT_EQ(shape->GetEndAngle(), 90);
    EXPECT_TRUE(o->HasFlags(KVO_VISIBLE | KVO_LIVE | KVO_SELECTED));
    kvoGraphicObject* proto = kvoObjectFactory::GetInstance()->FindPrototype(c.kind);
    ASSERT_EQ(proto->GetKind(), c.kind);
    // A new shape takes over its prototype's flags. The selected bit is masked out because the
    // finished shape is selected.
    EXPECT_EQ(o->GetFlags() & ~KVO_SELECTED, proto->GetFlags());
    EXPECT_EQ(o->GetFillDraw() != nullptr, proto->GetFillDraw() != nullptr);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
}

// Each key occurs twice in the table, so the suffix is needed to keep the test names unique.
INSTANTIATE_TEST_SUITE_P(Kinds, StepTools, testing::ValuesIn(kStepCases), [](const auto& info) {
    return std::string(1, info.param.key) + (info.param.dragEnd ? "_drag" : "_click");
});

TEST_F(ShapesSession, AClickInTheFirstStepSelectsWhatLiesThereAndEndsTheTool)
{
    Pick('R');
    DragOut(POINT{100, 100}, POINT{400, 400});
    kvoGraphicObject* rect = Only();
    view->DeselectAll();
    Pick('A');
    Click(POINT{200, 200});
    EXPECT_TRUE(rect->GetFlags() & KVO_SELECTED);
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
    // The one step is the rectangle's own; selecting by click records nothing.
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(ShapesSession, AFrameUnderOneMillimetreMakesNothingAndTheToolStays)
{
    Pick('I');
    // The width of 200 is ample, but the height of 5 units is half a millimetre, which is enough
    // to refuse the frame.
    DragOut(POINT{100, 100}, POINT{300, 105});
    EXPECT_EQ(StepTool(Tool())->GetStep(), 0);
    EXPECT_EQ(StepTool(Tool())->GetWorkingObject(), nullptr);
    EXPECT_EQ(ToolId(), KVO_TOOL_STEP);
    EXPECT_TRUE(Objects().empty());
}

TEST_F(ShapesSession, CancellingAStepToolLeavesNothing)
{
    Pick('A');
    DragOut(POINT{100, 100}, POINT{500, 300});
    Hover(POINT{300, 100});
    Press(POINT{300, 100});
    Release(POINT{300, 100});
    // Frame and start angle are set by now, and this move shows the band for the end angle, so
    // Escape has something to cancel.
    Hover(POINT{500, 200});
    EXPECT_TRUE(kvoRouteEscape(view.get()));
    EXPECT_EQ(StepTool(Tool())->GetStep(), 0);
    EXPECT_EQ(StepTool(Tool())->GetWorkingObject(), nullptr);
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(UndoSteps(), 0);
}
