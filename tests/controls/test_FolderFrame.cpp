/*
 * Checks the frame that sets a scrolling view among a tab strip, a splitter and two scroll bars,
 * by reading widget positions and by sending mouse events. Each test builds its frame on a
 * document held by the fixture, shows the bars and then resizes, scrolls or drags. A drag goes
 * from the button to its owner as messages, and the owner's answer decides whether the drag goes
 * on. Two tests look at the buttons more closely, one with an owner that refuses and one by
 * counting the scroll messages a held arrow posts. Press, moves and release must come in that
 * order, since the button keeps the state of the drag between them.
 */
#include "ControlTestSupport.h"

#include "controls/CResizeButton.h"
#include "controls/CTabScrollButton.h"
#include "controls/ControlMessages.h"
#include "platform/system/DesktopMetrics.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace {

QRect Geo(QWidget* w)
{
    return w->geometry();
}

// Mouse events with the buttons a held drag has, at points of the parent.
void SendMouse(QWidget* w, QEvent::Type type, QPoint inParent, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The widget may have moved since the last event, so the local point is worked out from its
    // present position each time. With a point kept from the press, a dragged splitter would see
    // its own movement as movement of the mouse.
    const QPointF local = inParent - w->pos();
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Press(QWidget* w, QPoint p) { SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
// A move is caused by no button but reports the left one as held. A release is the opposite: the
// left button causes it and none is held afterwards.
void Drag(QWidget* w, QPoint p) { SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
void Release(QWidget* w, QPoint p) { SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

class FolderFrameTest : public testing::Test {
protected:
    void SetUp() override { doc = MakeDocument(5); }
    // Frames take a plain pointer to this. They are locals of the tests and so go before it does.
    std::unique_ptr<kvoDocument> doc;
};

} // namespace

TEST_F(FolderFrameTest, LaysOutBarsAroundTheViewOverFrameSizes)
{
    // The width of a scroll bar comes from the system, so the expected values are built from it
    // and not written as numbers.
    const int sb = GetSystemMetrics(SM_CXVSCROLL);
    ASSERT_GT(sb, 0);
    struct Case {
        int cx, cy;
        // Four bar widths are the narrowest frame that still shows its bars, and one pixel less
        // hides them.
        bool barsShown;
    } cases[] = {{800, 600, true}, {1000, 300, true}, {4 * sb, 200, true}, {4 * sb - 1, 200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << " x " << c.cy);
        FrameFixture f(doc.get(), c.cx, c.cy);
        f.frame->ShowBars(-1);
        f.frame->resize(c.cx, c.cy);
        QApplication::processEvents();
        if (c.barsShown) {
            // The vertical bar takes sb pixels at the right and the strip 15 at the bottom. Along
            // the strip lie the arrows from 0 to 40, the tabs to 200, the splitter to 205 and then
            // the horizontal bar up to w. With sb 20 and a frame of 800, w is 780 and that bar is
            // 575 wide.
            const int w = c.cx - sb, h = c.cy - 15;
            EXPECT_EQ(Geo(f.view), QRect(0, 0, w, h));
            EXPECT_EQ(Geo(f.frame->GetScrollBar(1)), QRect(w, 0, sb, h));
            EXPECT_EQ(Geo(f.frame->GetTabScroll()), QRect(0, h, 40, 15));
            EXPECT_EQ(Geo(f.frame->GetSplitter()), QRect(200, h, 5, 15));
            EXPECT_EQ(Geo(f.frame->GetTabCtrl()), QRect(40, h, 160, 15));
            EXPECT_EQ(Geo(f.frame->GetScrollBar(0)), QRect(205, h, w - 205, 15));
        } else {
            // Too narrow: the view takes everything, the bars lie outside.
            EXPECT_EQ(Geo(f.view), QRect(0, 0, c.cx, c.cy));
            // Bars that are not shown stand just past the edge of the frame, where the parent
            // clips them.
            EXPECT_EQ(f.frame->GetScrollBar(1)->x(), c.cx);
            EXPECT_EQ(f.frame->GetTabCtrl()->y(), c.cy);
        }
    }
}

TEST_F(FolderFrameTest, BarsStayHiddenUntilShowBarsWithTheRowWidth)
{
    // With -2 the frame starts without bars, and the view has all of its area.
    FrameFixture f(doc.get(), 800, 600, -2);
    EXPECT_EQ(f.frame->GetBarVisibility(), -2);
    EXPECT_EQ(Geo(f.view), QRect(0, 0, 800, 600));
    EXPECT_EQ(f.frame->GetScrollBar(0)->y(), 600);
    EXPECT_EQ(f.frame->GetScrollBar(1)->x(), 800);

    // The tabs have to be filled in first, because ShowBars(-1) takes the width of their row as
    // the new value.
    f.frame->FillPageTabs(0, 5, 0);
    f.frame->ShowBars(-1);
    EXPECT_EQ(f.frame->GetBarVisibility(), f.frame->GetTabCtrl()->GetRowWidth());
    EXPECT_EQ(Geo(f.view), QRect(0, 0, 800 - GetSystemMetrics(SM_CXVSCROLL), 585));
    EXPECT_EQ(f.frame->GetScrollBar(2), nullptr);

    // A positive width is kept below the frame width less four bar widths.
    f.frame->SetBarWidth(5000);
    EXPECT_EQ(f.frame->GetBarVisibility(), 800 - 4 * GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(FolderFrameTest, FrameBarsAndViewScrollEachOther)
{
    FrameFixture f(doc.get(), 600, 400);
    f.frame->ShowBars(-1);
    // The zoom makes the page larger than the view in both directions. Without a range over 100
    // the positions set below would be cut off.
    f.view->SetZoom(400);
    QApplication::processEvents();
    QScrollBar* h = f.frame->GetScrollBar(0);
    QScrollBar* v = f.frame->GetScrollBar(1);
    ASSERT_GT(h->maximum(), 100);
    ASSERT_GT(v->maximum(), 100);
    // The view's own bars stay hidden but still hold range and page size, and the frame's bars
    // repeat them.
    EXPECT_EQ(h->maximum(), f.view->horizontalScrollBar()->maximum());
    EXPECT_EQ(v->pageStep(), f.view->verticalScrollBar()->pageStep());
    EXPECT_FALSE(f.view->horizontalScrollBar()->isVisible());

    // The frame's bars move the view...
    h->setValue(50);
    v->setValue(70);
    EXPECT_EQ(f.view->GetScrollPosition(), CPoint(50, 70));
    // ...and the view moves the frame's bars.
    f.view->ScrollToPosition(CPoint(30, 40));
    EXPECT_EQ(h->value(), 30);
    EXPECT_EQ(v->value(), 40);
}

TEST_F(FolderFrameTest, SplitterDragsFollowTheLimits)
{
    // Drags of the splitter (pressed at x 202): mouse x of each move, where
    // the splitter ends after the release and where the tab area then ends.
    struct Case {
        const char* what;
        std::vector<int> moves;
        // The splitter starts at 200 and is held 2 pixels from its left edge, so it follows at
        // mouse x less 2: 302 gives 300. The move to 52 would give 50 and ends at 61. In the last
        // case 698 is not followed, and the splitter stays at 598 from the move before.
        int splitterX;
    } cases[] = {
        {"to the right", {260, 302}, 300},
        {"left of 60 lands at 61", {150, 52}, 61},
        {"onto the left limit stays, then follows again", {37, 152}, 150},
        {"within 100 pixels of the right edge stops", {600, 698}, 598},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameFixture f(doc.get(), 800, 600);
        f.frame->ShowBars(-1);
        CResizeButton* s = f.frame->GetSplitter();
        const int y = s->y() + 7;
        Press(s, QPoint(202, y));
        EXPECT_TRUE(s->IsDrawnPressed());
        for (int x : c.moves) {
            Drag(s, QPoint(x, y));
            EXPECT_TRUE(s->IsDragging());
        }
        // The release comes at the last mouse point even where the splitter did not follow, and
        // must not make it jump there.
        Release(s, QPoint(c.moves.back(), y));
        EXPECT_FALSE(s->IsDragging());
        EXPECT_FALSE(s->IsDrawnPressed());
        EXPECT_EQ(s->x(), c.splitterX);
        // Everything beside the splitter moves with it. At 300 the tabs are 300 - 40 = 260 wide
        // and the horizontal bar starts at 305.
        EXPECT_EQ(f.frame->GetTabAreaEnd(), c.splitterX);
        EXPECT_EQ(f.frame->GetTabCtrl()->width(), c.splitterX - 40);
        EXPECT_EQ(f.frame->GetScrollBar(0)->x(), c.splitterX + 5);
    }
}

namespace {

// A parent that refuses the press and, when told, the moves.
class RefusingOwner : public QWidget, public CResizeButtonOwner {
public:
    // Nonzero lets a move happen and zero refuses it. The press and the release are answered with
    // zero in either case.
    LRESULT moveAnswer = 1;
    std::vector<UINT> got;
    LRESULT OnResizeButton(UINT message, int, int) override
    {
        got.push_back(message);
        return message == WM_RESIZEBUTTON_MOVE ? moveAnswer : 0;
    }
};

} // namespace

TEST(ResizeButton, RefusedPressLeavesItUnpressedButTheDragRuns)
{
    RefusingOwner owner;
    owner.resize(600, 100);
    // The owner is the parent and deletes the button, so the test does not.
    auto* button = new CResizeButton(&owner);
    button->setGeometry(100, 10, 5, 15);
    button->SetLeftLimit(40);
    owner.show();
    Press(button, QPoint(102, 15));
    // The answer to the press decides only how the button is drawn. The drag has begun regardless,
    // and the first accepted move draws it pressed.
    EXPECT_FALSE(button->IsDrawnPressed());
    EXPECT_TRUE(button->IsDragging());
    Drag(button, QPoint(152, 15));
    EXPECT_EQ(button->x(), 150);
    EXPECT_TRUE(button->IsDrawnPressed());

    // A refused move ends the drag at once and reports the release.
    owner.moveAnswer = 0;
    Drag(button, QPoint(170, 15));
    EXPECT_EQ(button->x(), 150);
    EXPECT_FALSE(button->IsDragging());
    EXPECT_FALSE(button->IsDrawnPressed());
    // The refused move is followed by the release message although the mouse button is still down,
    // so an owner sees an end to each drag.
    EXPECT_EQ(owner.got, (std::vector<UINT>{WM_RESIZEBUTTON_DOWN, WM_RESIZEBUTTON_MOVE, WM_RESIZEBUTTON_MOVE,
                                            WM_RESIZEBUTTON_UP}));
}

TEST_F(FolderFrameTest, HeldArrowPostsTheTabScrollAtThePressAndOnEachTick)
{
    FrameFixture f(doc.get(), 800, 600);
    f.frame->ShowBars(-1);
    CTabScrollButton* arrows = f.frame->GetTabScroll();
    auto scrolls = [&](WPARAM dir) {
        // The parent records what is posted to it. Direction 0 is the left arrow and 1 the right.
        return std::count_if(f.parent->posted.begin(), f.parent->posted.end(), [&](const PostedMessage& m) {
            return m.message == WM_QEL_PAGETABSCROLL && m.wParam == dir && m.lParam == 0;
        });
    };
    // The control is 40 pixels wide with one arrow in each half, so 30 is on the right one and 5,
    // used below, on the left.
    const QPoint right = arrows->pos() + QPoint(30, 7);
    Press(arrows, right);
    EXPECT_EQ(arrows->GetPressedHalf(), 1);
    EXPECT_TRUE(arrows->RepeatTimer()->isActive());
    EXPECT_EQ(arrows->RepeatTimer()->interval(), 300);
    // The ticks are driven by hand from here, whatever the machine's load.
    arrows->RepeatTimer()->setInterval(3600 * 1000);
    // The scroll is posted and not called directly, so it is counted only after events have run.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(scrolls(1), 1);
    // Each tick of the repeat timer posts once more.
    for (int tick = 0; tick < 2; ++tick)
        QMetaObject::invokeMethod(arrows->RepeatTimer(), "timeout", Qt::DirectConnection);
    QApplication::processEvents();
    QApplication::processEvents();
    // One came from the press and two from the ticks.
    EXPECT_EQ(scrolls(1), 3);
    Release(arrows, right);
    EXPECT_FALSE(arrows->RepeatTimer()->isActive());
    EXPECT_EQ(arrows->GetPressedHalf(), -1);

    Press(arrows, arrows->pos() + QPoint(5, 7));
    Release(arrows, arrows->pos() + QPoint(5, 7));
    QApplication::processEvents();
    QApplication::processEvents();
    // A short click on the left arrow scrolls once through the press alone, without any tick, and
    // the count to the right stays at 3.
    EXPECT_EQ(scrolls(0), 1);
    EXPECT_EQ(scrolls(1), 3);
}
