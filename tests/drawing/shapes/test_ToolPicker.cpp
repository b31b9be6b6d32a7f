/*
 * Checks that letter keys select the drawing tools and that undo takes back what they draw. The
 * first test calls the picker directly. The second installs it on the view and sends real Qt
 * events, so that key handling, mouse dispatch and the return to the select tool run without the
 * session's helpers.
 */
#include "ShapesTestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

TEST_F(ShapesSession, KeysPickEachToolAndUndoTakesBackWhatItMade)
{
    const std::pair<char, int> keys[] = {
        {'S', KVO_TOOL_SELECT}, {'R', KVO_TOOL_RECT},     {'O', KVO_TOOL_ROUND_RECT}, {'E', KVO_TOOL_ELLIPSE},
        {'L', KVO_TOOL_LINE},   {'P', KVO_TOOL_POLYLINE}, {'G', KVO_TOOL_POLYGON},    {'C', KVO_TOOL_CHORD},
        {'I', KVO_TOOL_STEP},   {'A', KVO_TOOL_ARC},
    };
    for (const auto& [key, id] : keys) {
        Pick(key);
        EXPECT_EQ(ToolId(), id) << key;
    }
    // An unassigned key is refused and leaves the tool alone, here the arc tool from the last
    // table row.
    EXPECT_FALSE(kvoPickToolForKey(view.get(), 'Q'));
    EXPECT_EQ(ToolId(), KVO_TOOL_ARC);

    Pick('R');
    DragOut(POINT{100, 100}, POINT{300, 300});
    Pick('L');
    // Kept clear of the rectangle, which is still selected and would be moved by a press on it.
    DragOut(POINT{100, 500}, POINT{300, 500});
    ASSERT_EQ(Objects().size(), 2u);
    kvoUndoStep(view.get());
    EXPECT_EQ(Objects().size(), 1u);
    kvoUndoStep(view.get());
    EXPECT_TRUE(Objects().empty());
}

// The wiring the program uses: key events pick the tool, and the tool that
// made its object gives way to the select tool at the release event.
TEST_F(ShapesSession, InstalledPickerRoutesKeyAndMouseEvents)
{
    kvoInstallToolPicker(view.get());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, "e");
    QCoreApplication::sendEvent(view.get(), &key);
    ASSERT_EQ(ToolId(), KVO_TOOL_ELLIPSE);

    auto pixel = [&](POINT p) {
        CPoint out;
        view->LogicalToDevice(&out, &p);
        return QPointF(out.x, out.y);
    };
    QWidget* vp = view->viewport();
    // Follows Qt's convention: a move names no button but lists the held one, and a release names
    // the button that is no longer held.
    auto mouse = [&](QEvent::Type type, POINT p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF local = pixel(p);
        QMouseEvent e(type, local, vp->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &e);
    };
    mouse(QEvent::MouseButtonPress, POINT{100, 100}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, POINT{200, 150}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, POINT{300, 200}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, POINT{300, 200}, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(Objects().size(), 1u);
    EXPECT_EQ(Bounds(Objects()[0]), (RECT{100, 100, 300, 200}));
    // Nothing here calls kvoEndOneShotTool() as Release() does, so the installed picker has to
    // bring the select tool back.
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
}
