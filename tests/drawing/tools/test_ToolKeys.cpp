// The tools as the program reaches them: picked by key through the view's
// picker, driven by mouse events on the view.
#include "ToolsTestSupport.h"

#include "drawing/view/kvoToolPicker.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

class ToolKeysTest : public ToolsFixture {
protected:
    void SetUp() override
    {
        ToolsFixture::SetUp();
        kvoInstallToolPicker(view.get());
    }
    void Key(Qt::Key key, const char* text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(view.get(), &press);
    }
    void Mouse(QEvent::Type type, POINT p, Qt::MouseButtons buttons)
    {
        CPoint out;
        view->LogicalToDevice(&out, &p);
        const QPointF local(out.x, out.y);
        QWidget* vp = view->viewport();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, vp->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &e);
    }
    void DragOut(std::initializer_list<POINT> path)
    {
        const std::vector<POINT> pts(path);
        Mouse(QEvent::MouseButtonPress, pts.front(), Qt::LeftButton);
        for (size_t i = 1; i < pts.size(); ++i)
            Mouse(QEvent::MouseMove, pts[i], Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, pts.back(), Qt::NoButton);
    }
    int ToolId() { return view->GetCurrentTool()->GetToolId(); }
};

TEST_F(ToolKeysTest, TurnsByMouseAndHandsOverToTheSelectTool)
{
    AddRect(100, 100, 500, 300);
    Key(Qt::Key_T, "t");
    ASSERT_EQ(ToolId(), KVO_TOOL_ROTATE);
    DragOut({{300, 200}}); // selects, and ends the tool
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
    ASSERT_TRUE(Selected(Live()[0]));

    // Picked with the rectangle selected, the tool keeps it and its handles.
    Key(Qt::Key_T, "t");
    ASSERT_TRUE(Selected(Live()[0]));
    // The right-middle handle a quarter turn round the centre (300, 200).
    DragOut({{500, 200}, {500, 500}, {300, 1200}});
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(int(Live()[0]->GetRotationAngle()), 90);
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 0);
}

TEST_F(ToolKeysTest, VertexToolsInsertAndMoveVerticesByMouse)
{
    AddPolygon({{100, 100}, {900, 100}, {900, 700}, {100, 700}}, false);
    Key(Qt::Key_V, "v");
    ASSERT_EQ(ToolId(), KVO_TOOL_VERTEX);
    DragOut({{500, 100}, {500, 80}, {500, 40}});
    // The vertex tool stays for the next vertex.
    EXPECT_EQ(ToolId(), KVO_TOOL_VERTEX);
    ASSERT_EQ(Live().size(), 1u);
    ASSERT_EQ(Live()[0]->GetPointCount(), 5);
    // Pixels round the logical point by a unit or two.
    EXPECT_NEAR(Pt(Live()[0], 1).y, 40, 3);
    DragOut({{900, 700}, {950, 750}, {1000, 800}});
    EXPECT_NEAR(Pt(Live()[0], 3).x, 1000, 3);
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 2);

    Key(Qt::Key_N, "n");
    ASSERT_EQ(ToolId(), KVO_TOOL_INSERT_VERTEX);
    DragOut({{100, 400}});
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Live()[0]->GetPointCount(), 6);
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 3);
    EXPECT_EQ(ToolId(), KVO_TOOL_INSERT_VERTEX);
}

TEST_F(ToolKeysTest, TheSelectToolThatTakesOverGivesTheHandlesBack)
{
    kvoBalloon* balloon = AddBalloon(RECT{100, 100, 500, 300});
    Select(balloon);
    POINT corner;
    balloon->GetFrameHandle(0)->GetCenter(&corner);
    ASSERT_TRUE(IsHandleAt(corner));
    Key(Qt::Key_T, "t");
    // A balloon's handles are greyed out for the rotate tool.
    EXPECT_FALSE(IsHandleAt(corner));
    DragOut({{300, 200}});
    ASSERT_EQ(ToolId(), KVO_TOOL_SELECT);
    ASSERT_TRUE(Selected(Live()[0]));
    EXPECT_TRUE(IsHandleAt(corner));
}

TEST_F(ToolKeysTest, UndoWaitsWhileADragHoldsItsStepOpen)
{
    AddPolygon({{100, 100}, {900, 100}, {900, 700}, {100, 700}}, false);
    Key(Qt::Key_V, "v");
    Mouse(QEvent::MouseButtonPress, POINT{500, 100}, Qt::LeftButton);
    Mouse(QEvent::MouseMove, POINT{500, 60}, Qt::LeftButton);
    ASSERT_EQ(GetCareTaker().GetCurrentStep(), 0); // the insertion
    kvoUndoStep(view.get());
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 0);
    Mouse(QEvent::MouseMove, POINT{500, 40}, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, POINT{500, 40}, Qt::NoButton);
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 1);
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Live()[0]->GetPointCount(), 5);
    kvoUndoStep(view.get());
    kvoUndoStep(view.get());
    EXPECT_EQ(Live()[0]->GetPointCount(), 4);
}
