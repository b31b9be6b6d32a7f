// Bitmap buttons hosted at the items of a CDibToolBar, its etched
// separators and a control in an item, and the hover states of CDibButton.
#include "ControlTestSupport.h"

#include "controls/CDibToolBar.h"
#include "controls/CDibToolBarButton.h"
#include "controls/CDibWnd.h"
#include "platform/image/CDibImage.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/SysColors.h"

#include <QMouseEvent>
#include <QTest>

namespace {

// Id 0 is a separator, 8 pixels wide; a button item takes 23. The items therefore start at 0, 23,
// 31 and 54. Item 102 has no entry below, so it keeps its space without a hosted button.
const UINT kItems[] = {101, 0, 102, 103};
const CDibToolBar::ButtonEntry kEntries[] = {
    {101, 1, 2, 3, 0, 0},
    {103, 4, 5, 6, CDibToolBar::kDropDownButton, 0},
};

CDibImage* Solid(COLORREF colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    CBitmap bmp;
    bmp.CreateFromImage(image);
    auto* picture = new CDibImage;
    picture->CreateFromBitmap(static_cast<HBITMAP>(bmp.GetSafeHandle()));
    return picture;
}

// Gives null both when no child has the id and when the child is some other kind of widget, such
// as the control placed in item 102.
CDibToolBarButton* Hosted(const CDibToolBar& bar, UINT id)
{
    return qobject_cast<CDibToolBarButton*>(GetDlgItem(&bar, int(id)));
}

} // namespace

// Follows one toolbar from its bare items to hosted buttons and then to a control in the middle,
// checking after each step where the buttons sit.
TEST(DibToolBarHosting, ButtonsSitAtTheirItemsAndMoveBehindAPlaceholder)
{
    CDibToolBar bar;
    bar.resize(200, CDibToolBar::kButtonCy);
    bar.SetButtons(kItems, 4);
    const CDibToolBar::ButtonEntry withStray[] = {
        {101, 1, 2, 3, 0, 0}, {103, 4, 5, 6, CDibToolBar::kDropDownButton, 0}, {999, 0, 0, 0, 0, 0}};
    // An entry without an item makes nothing; the others are made.
    EXPECT_FALSE(bar.CreateButtons(3, withStray));
    // The false answer above reports the stray id 999, yet the two entries with matching items
    // still count.
    EXPECT_EQ(bar.GetButtonCount(), 2);
    ASSERT_TRUE(Hosted(bar, 101));
    ASSERT_TRUE(Hosted(bar, 103));
    EXPECT_EQ(Hosted(bar, 102), nullptr);
    EXPECT_EQ(Hosted(bar, 101)->geometry(), QRect(0, 0, 23, 22));
    EXPECT_EQ(Hosted(bar, 103)->geometry(), QRect(23 + 8 + 23, 0, 23, 22));
    EXPECT_FALSE(Hosted(bar, 101)->GetDropDown());
    EXPECT_TRUE(Hosted(bar, 103)->GetDropDown());

    // A control of 60 pixels in item 102 pushes the button behind it along.
    auto* combo = new QWidget;
    combo->resize(10, 18);
    // The control becomes a child of the bar, is widened from 10 to 60 and keeps its height of 18.
    // Item 102 grows from 23 to 60 pixels, so button 103 moves from 54 to 31 + 60 = 91, while 101
    // in front of it stays put.
    ASSERT_TRUE(bar.SetPlaceholder(102, 60, combo));
    EXPECT_EQ(combo->parentWidget(), &bar);
    EXPECT_EQ(combo->geometry(), QRect(31, 0, 60, 18));
    EXPECT_EQ(Hosted(bar, 103)->geometry(), QRect(31 + 60, 0, 23, 22));
    EXPECT_EQ(Hosted(bar, 101)->geometry(), QRect(0, 0, 23, 22));
    EXPECT_FALSE(bar.SetPlaceholder(555, 60, nullptr));

    EXPECT_TRUE(bar.SetButtonBitmaps(101, new CBitmap, new CBitmap, nullptr));
    // Item 102 now holds a plain control, not a bitmap button, so there is nothing to give the
    // pictures to.
    EXPECT_FALSE(bar.SetButtonBitmaps(102, new CBitmap, nullptr, nullptr));

    // Latching reaches the hosted buttons by id.
    bar.SetButtonCheck(103, TRUE);
    EXPECT_TRUE(bar.GetButtonCheck(103));
    EXPECT_FALSE(bar.GetButtonCheck(102));

    CDibToolBar disabled;
    disabled.SetButtons(kItems, 4);
    disabled.CreateButtons(2, kEntries, CDibToolBar::kStyleDisabled);
    EXPECT_FALSE(Hosted(disabled, 101)->isEnabled());
}

TEST(DibToolBarHosting, SeparatorsAreEtchedLines)
{
    CDibToolBar bar;
    bar.resize(100, CDibToolBar::kButtonCy);
    bar.SetButtons(kItems, 4);
    const QImage shot = Grab(&bar);
    // The separator begins at 23, after the first button, and its line is drawn 4 pixels in, at
    // 27. The shadow column runs from row 2 to row 19 with the highlight column right beside it at
    // 28.
    const int x = 23 + 4;
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    EXPECT_EQ(PixelOf(shot, x, 2), shadow);
    EXPECT_EQ(PixelOf(shot, x, 19), shadow);
    EXPECT_EQ(PixelOf(shot, x + 1, 10), light);
    EXPECT_NE(PixelOf(shot, x, 1), shadow);
    EXPECT_NE(PixelOf(shot, x, 20), shadow);
    EXPECT_NE(PixelOf(shot, x - 1, 10), shadow);
}

// The state is 0 at rest, 1 while hovered and 2 while pressed. The timer runs only while the
// button is visible, so showing and hiding the parent starts and stops it.
TEST(DibButton, StatesFollowTheMouseAndTheTimerEndsTheHover)
{
    QWidget parent;
    auto* button = new CDibButton(&parent);
    button->setGeometry(10, 10, 40, 30);
    button->m_pNormal = Solid(RGB(0, 0, 255));
    button->m_pHover = Solid(RGB(0, 160, 0));
    // No pressed picture: that state draws nothing.
    EXPECT_FALSE(button->IsHoverTimerRunning());
    parent.show();
    EXPECT_TRUE(button->IsHoverTimerRunning());
    EXPECT_EQ(button->m_rcClient.right, 40);
    EXPECT_EQ(button->m_rcClient.bottom, 30);

    EXPECT_EQ(PixelOf(Grab(button), 20, 15), RGB(0, 0, 255));
    QTest::mouseMove(button, QPoint(20, 15));
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 15), button->mapToGlobal(QPointF(20, 15)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // Sent directly as well, so that the hover does not depend on the window system reporting the
    // cursor's move.
    QApplication::sendEvent(button, &move);
    EXPECT_EQ(button->m_nState, 1);
    EXPECT_EQ(PixelOf(Grab(button), 20, 15), RGB(0, 160, 0));

    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    EXPECT_EQ(button->m_nState, 2);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    // A release inside the button goes back to the hover state, not to rest.
    EXPECT_EQ(button->m_nState, 1);
    QTest::mouseDClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    EXPECT_EQ(button->m_nState, 2);

    // The cursor inside keeps the state; outside, the timer's check rests it.
    button->CheckHover(QPoint(5, 5));
    EXPECT_EQ(button->m_nState, 2);
    // The point is in the button's own coordinates. With a width of 40, x = 60 is outside, and
    // that ends even the pressed state left by the double click.
    button->CheckHover(QPoint(60, 5));
    EXPECT_EQ(button->m_nState, 0);

    button->resize(50, 20);
    // m_rcClient has to follow a resize, not just keep the size the button was first shown with.
    EXPECT_EQ(button->m_rcClient.right, 50);
    parent.hide();
    EXPECT_FALSE(button->IsHoverTimerRunning());
}
