/*
 * Sends keys to the view and checks what arrows, Tab, Backspace and Esc do to the selection, the
 * scroll bars, the undo history and the figure being drawn. Key() delivers the event to the
 * widget, and the tests then read the page's objects, the saved bytes or the scroll values. Where
 * the answer of the view matters, a test calls OnCancelStep or OnBackspace directly, since their
 * result tells whether the step was used. The table tests share one page between rows, so they
 * clear the objects or the selection flags before each row.
 */
#include "ViewTestFixture.h"

#include "app/qelKeyManager.h"
#include "drawing/view/kvoPolygonTool.h"
#include "drawing/view/kvoRectTool.h"
#include "drawing/view/kvoStepTool.h"

#include <QTest>

namespace {

void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // keyClick sends press and release and returns after both are handled, so callers can check
    // the outcome on the next line.
    QTest::keyClick(w, key, mods);
}

} // namespace

TEST_F(ViewInFrame, AnArrowMovesTheSelectionAsOneUndoStep)
{
    kvoRect* a = AddRect(100, 100, 300, 300, KVO_SELECTED);
    kvoRect* b = AddRect(500, 500, 700, 700, KVO_SELECTED);
    AddRect(900, 900, 1000, 1000);
    const std::vector<BYTE> before = Saved();
    Key(view, Qt::Key_Right);
    ASSERT_EQ(Live().size(), 3u);
    std::vector<RECT> moved;
    for (kvoGraphicObject* o : Live())
        moved.push_back(Bounds(o));
    EXPECT_EQ(moved[0].left, 200);
    EXPECT_EQ(moved[1].left, 600);
    EXPECT_EQ(moved[2].left, 900);  // the unselected one stays
    // The step index counts from 0, so 0 after moving two objects means that both moves went into
    // one step.
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 0);
    EXPECT_TRUE(doc->IsModified());
    GetCareTaker().Undo();
    EXPECT_EQ(Saved(), before);
    (void)a, (void)b;
}

TEST_F(ViewInFrame, ArrowsByDirectionAndModifier)
{
    // Enlarged and scrolled to the middle, the view has room both ways. At either end of a bar a
    // scroll would be cut off and look like a key that did nothing.
    view->SetZoom(400);
    QScrollBar* h = frame->GetScrollBar(0);
    QScrollBar* v = frame->GetScrollBar(1);
    h->setValue(h->maximum() / 2);
    v->setValue(v->maximum() / 2);
    // With something selected, a plain or Ctrl arrow moves it by 100 units; Shift, or an empty
    // selection, turns the arrow into one scroll line. Ctrl and Shift together do neither.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool selected;
        int dx, dy;   // selection move
        int sh, sv;   // scroll lines
    } cases[] = {
        {Qt::Key_Left, Qt::NoModifier, true, -100, 0, 0, 0},
        {Qt::Key_Up, Qt::NoModifier, true, 0, -100, 0, 0},
        {Qt::Key_Right, Qt::ControlModifier, true, 100, 0, 0, 0},
        {Qt::Key_Down, Qt::NoModifier, true, 0, 100, 0, 0},
        {Qt::Key_Left, Qt::NoModifier, false, 0, 0, -1, 0},
        {Qt::Key_Down, Qt::NoModifier, false, 0, 0, 0, 1},
        {Qt::Key_Right, Qt::ShiftModifier, true, 0, 0, 1, 0},
        {Qt::Key_Up, Qt::ShiftModifier, true, 0, 0, 0, -1},
        {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, true, 0, 0, 0, 0},
        {Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " mods " << int(c.mods) << " selected " << c.selected);
        while (Page()->GetChildCount() > 0)
            Page()->RemoveChild(Page()->GetChild(0), 1);
        kvoRect* r = AddRect(1000, 1000, 1200, 1200, c.selected ? KVO_SELECTED : 0);
        (void)r;
        const int h0 = h->value(), v0 = v->value();
        Key(view, c.key, c.mods);
        const RECT b = Bounds(Live()[0]);
        EXPECT_EQ(b.left - 1000, c.dx);
        EXPECT_EQ(b.top - 1000, c.dy);
        EXPECT_EQ(h->value() - h0, c.sh * h->singleStep());
        EXPECT_EQ(v->value() - v0, c.sv * v->singleStep());
    }
}

TEST_F(ViewInFrame, ArrowsOnLockedObjectsAloneNeitherMoveNorScrollNorRecord)
{
    view->SetZoom(400);
    QScrollBar* h = frame->GetScrollBar(0);
    h->setValue(h->maximum() / 2);
    const int h0 = h->value();
    AddRect(100, 100, 300, 300, KVO_SELECTED | KVO_LOCKED);
    const std::vector<BYTE> before = Saved();
    // A plain arrow scrolls when nothing is selected. A locked object still counts as a selection,
    // so the bar has to stay where it is although nothing can move.
    Key(view, Qt::Key_Left);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(h->value(), h0);
    // No step was recorded and the document is as it was saved.
    EXPECT_FALSE(GetCareTaker().CanUndo());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ViewInFrame, TabCyclesTheSelectionInPageOrder)
{
    // Going backwards from no selection also gives the first object, not the last. From several,
    // the search starts at the first of them: with 1 and 2 selected, Tab gives 2 alone. Object 1
    // is locked and is reached all the same.
    const struct {
        const char* name;
        std::vector<int> selectedBefore;  // indexes into the three objects
        bool backwards;
        int expected;                     // -1: nothing selected after
    } cases[] = {
        {"nothing selected", {}, false, 0},
        {"nothing selected, backwards", {}, true, 0},
        {"next", {0}, false, 1},
        {"wraps at the end", {2}, false, 0},
        {"previous wraps at the start", {0}, true, 2},
        {"from the first of several", {1, 2}, false, 2},
    };
    std::vector<kvoRect*> objects = {AddRect(100, 100, 200, 200), AddRect(300, 100, 400, 200, KVO_LOCKED),
                                     AddRect(500, 100, 600, 200)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (kvoRect* o : objects)
            o->SetFlags(o->GetFlags() & ~KVO_SELECTED);
        for (int i : c.selectedBefore)
            objects[size_t(i)]->SetFlags(objects[size_t(i)]->GetFlags() | KVO_SELECTED);
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
        Key(view, c.backwards ? Qt::Key_Backtab : Qt::Key_Tab, c.backwards ? Qt::ShiftModifier : Qt::NoModifier);
        // Tab must not carry the focus to another widget. The second half allows for a run in
        // which no widget has the focus at all.
        EXPECT_TRUE(view->hasFocus() || !QApplication::focusWidget());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((objects[size_t(i)]->GetFlags() & KVO_SELECTED) != 0, i == c.expected) << i;
    }
}

TEST_F(ViewInFrame, TabOnAnEmptyPageDoesNothing)
{
    AddRect(100, 100, 200, 200)->SetFlags(KVO_VISIBLE);  // deleted
    // The object is still a child of the page but no longer live, so there is nothing to cycle to
    // and the result is -1.
    EXPECT_EQ(view->GetQelKeyManager()->CycleSelection(TRUE), -1);
    Key(view, Qt::Key_Tab);
    EXPECT_FALSE(Page()->GetChild(0)->GetFlags() & KVO_SELECTED);
}

// Backspace and Esc reach the tool's own step back; which one by tool id.
TEST_F(ViewInFrame, BackspaceAndEscByTool)
{
    const struct {
        const char* name;
        std::function<kvoMouseTool*(kvoView*)> make;
        Qt::Key key;
        int childrenAfter;
    } cases[] = {
        {"polygon backspace drops the last vertex", [](kvoView* v) { return new kvoPolygonTool(v); }, Qt::Key_Backspace,
         1},
        {"polyline esc drops the figure", [](kvoView* v) { return new kvoPolyLineTool(v); }, Qt::Key_Escape, 0},
        {"polygon esc drops the figure", [](kvoView* v) { return new kvoPolygonTool(v); }, Qt::Key_Escape, 0},
        {"select tool backspace does nothing", [](kvoView* v) { return new kvoSelectTool(v); }, Qt::Key_Backspace, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tool lets go of its figure before the page deletes it.
        view->SetCurrentTool(nullptr);
        while (Page()->GetChildCount() > 0)
            Page()->RemoveChild(Page()->GetChild(0), 1);
        kvoMouseTool* tool = c.make(view);
        view->SetCurrentTool(tool);
        if (auto* figure = dynamic_cast<kvoClickFigureTool*>(tool)) {
            // Three clicks set vertices and the move stretches the open end, so the key arrives
            // while the figure is unfinished. The select tool gets a finished rectangle instead,
            // which Backspace must leave alone.
            for (CPoint p : {Px(300, 300), Px(900, 300), Px(900, 900)}) {
                view->OnLButtonDown(MK_LBUTTON, p);
                view->OnLButtonUp(0, p);
            }
            view->OnMouseMove(0, Px(600, 1200));
            ASSERT_EQ(figure->GetDrawState(), 1);
        } else {
            AddRect(100, 100, 200, 200);
        }
        const int pointsBefore = Live().empty() ? 0 : Live()[0]->GetPointCount();
        Key(view, c.key);
        EXPECT_EQ(int(Live().size()), c.childrenAfter);
        // Of the rows, just the polygon with Backspace gets here: Esc leaves no figure, and the
        // select tool draws none.
        if (c.key == Qt::Key_Backspace && dynamic_cast<kvoClickFigureTool*>(tool) && !Live().empty()) {
            EXPECT_EQ(Live()[0]->GetPointCount(), pointsBefore - 1);
        }
    }
}

TEST_F(ViewInFrame, EscDuringADragOrAPaletteDragDoesNothing)
{
    AddRect(100, 100, 500, 500);
    auto* tool = new kvoRectTool(view);
    view->SetCurrentTool(tool);
    // A press starts the gesture: Esc waits until it is under way.
    view->OnLButtonDown(MK_LBUTTON, Px(1000, 1000));
    ASSERT_TRUE(tool->IsFirstFeedback());
    EXPECT_FALSE(view->OnCancelStep());
    view->OnMouseMove(MK_LBUTTON, Px(1400, 1400));
    ASSERT_FALSE(tool->IsFirstFeedback());
    // A part dragged out of the palette takes the first Esc.
    host.paletteDrag = TRUE;
    // The first call ends the palette drag and returns FALSE, leaving the rectangle tool's gesture
    // alone. The second call then cancels that gesture, and the page keeps its one old rectangle.
    EXPECT_FALSE(view->OnCancelStep());
    EXPECT_FALSE(host.paletteDrag);
    EXPECT_TRUE(view->OnCancelStep());
    EXPECT_EQ(Live().size(), 1u);
    view->SetCurrentTool(nullptr);
    EXPECT_FALSE(view->OnCancelStep());
    EXPECT_FALSE(view->OnBackspace());
}
