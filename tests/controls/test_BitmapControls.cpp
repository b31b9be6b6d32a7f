/*
 * Checks the small bitmap-drawn controls by putting each into a state, grabbing the widget as an
 * image and comparing single pixels with system colours or known picture colours. The toolbar
 * button cases share a fixture that registers three one-colour bitmaps and shows a button inside a
 * toolbar. Edge pixels of the grabbed image tell how the button's frame is drawn, while a pixel
 * further in tells which bitmap was chosen. Hovering needs both the cursor and a mouse event,
 * because the button's timer compares its state with the cursor's position. The tooltip case draws
 * nothing and asks the control directly.
 */
#include "ControlTestSupport.h"

#include "controls/CDibToolBar.h"
#include "controls/CDibToolBarButton.h"
#include "controls/CDibWnd.h"
#include "controls/CPushedButton.h"
#include "controls/CToolTipCtrlEx.h"
#include "platform/image/CDibImage.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/ResourceLookup.h"
#include "platform/ui/SysColors.h"

#include <QCursor>
#include <QMouseEvent>
#include <QTest>

namespace {

// The missing-bitmap test relies on 7100 to 7102 having no bitmap, so keep new ids clear of those
// numbers.
constexpr UINT kNormal = 7001, kHover = 7002, kDisabled = 7003;
constexpr COLORREF kBlue = RGB(0, 0, 255), kGreen = RGB(0, 160, 0), kGrey = RGB(128, 128, 128);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// 10 x 10 of one colour with a magenta column on the right: the top-right
// pixel makes magenta the transparent colour.
QImage Swatch(COLORREF c)
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(QColor::fromRgb(ToQRgb(c)));
    for (int y = 0; y < 10; ++y)
        img.setPixel(9, y, ToQRgb(kMagenta));
    return img;
}

// A shown toolbar holding one button with id 42. The button is a child of parent, which deletes
// it, so the raw pointer is valid as long as the fixture lives.
struct ButtonFixture {
    ButtonFixture()
    {
        RegisterBitmapResource(kNormal, Swatch(kBlue));
        RegisterBitmapResource(kHover, Swatch(kGreen));
        RegisterBitmapResource(kDisabled, Swatch(kGrey));
        parent.resize(100, 60);
        button = new CDibToolBarButton(&parent, 42);
        button->setGeometry(10, 10, 24, 24);
        button->SetBitmapIDs(kNormal, kHover, kDisabled);
        parent.show();
        // Lets the show and the first paint happen here, so that a test starts from a settled
        // button.
        QApplication::processEvents();
    }
    // The cursor goes there too, so that the hover timer keeps the state.
    void Hover()
    {
        QCursor::setPos(button->mapToGlobal(QPoint(5, 5)));
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers at once, so the button has handled the move when Hover returns.
        QApplication::sendEvent(button, &move);
    }
    CDibToolBar parent;
    CDibToolBarButton* button;
};

enum class Frame { Flat, Raised, Sunken };

// Reads the frame from row 5 at the left and right edges, away from the corners. Highlight on the
// left with shadow on the right is raised, the reverse is sunken. Otherwise the left pixel must be
// the plain face colour, so an unexpected edge colour fails the test instead of passing quietly as
// flat.
Frame FrameOf(const QImage& shot)
{
    const COLORREF tl = PixelOf(shot, 0, 5), br = PixelOf(shot, shot.width() - 1, 5);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    if (tl == shadow && br == light)
        return Frame::Sunken;
    if (tl == light && br == shadow)
        return Frame::Raised;
    EXPECT_EQ(tl, GetSysColor(COLOR_BTNFACE));
    return Frame::Flat;
}

} // namespace

// The latch outranks the hover: a latched button under the cursor stays sunken and keeps the
// normal bitmap, where an unlatched one is raised and shows the hover bitmap.
TEST(DibToolBarButton, FrameAndBitmapFollowTheState)
{
    // What each state shows: the frame and the colour of the bitmap at (3+2, 3+2).
    struct Case {
        const char* what;
        bool latched, hovered, enabled;
        Frame frame;
        COLORREF image;
    } cases[] = {
        {"at rest", false, false, true, Frame::Flat, kBlue},
        {"hovered", false, true, true, Frame::Raised, kGreen},
        {"latched", true, false, true, Frame::Sunken, kBlue},
        {"latched and hovered", true, true, true, Frame::Sunken, kBlue},
        {"disabled", false, false, false, Frame::Flat, kGrey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case keeps the latch, the hover and the disabled state from
        // leaking into the next one.
        ButtonFixture f;
        f.button->SetCheck(c.latched);
        f.button->setEnabled(c.enabled);
        if (c.hovered)
            f.Hover();
        const QImage shot = Grab(f.button);
        EXPECT_EQ(FrameOf(shot), c.frame);
        // The bitmap starts 3 pixels into the button, so pixel 5 is its column 2, in the plain
        // colour, and pixel 3 + 9 = 12 is its magenta column.
        EXPECT_EQ(PixelOf(shot, 5, 5), c.image);
        // The bitmap's magenta column lets the face show through.
        EXPECT_EQ(PixelOf(shot, 3 + 9, 5), GetSysColor(COLOR_BTNFACE));
    }
}

// GetState gives 2 while the button is held and 0 after the release, even though the release is
// inside the button. No move was sent, so there is no hover to return to.
TEST(DibToolBarButton, PressedStateIsSunkenAndClickReachesTheOwner)
{
    ButtonFixture f;
    int clicks = 0;
    QObject::connect(f.button, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.button->GetState(), 2);
    EXPECT_EQ(FrameOf(Grab(f.button)), Frame::Sunken);
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.button->GetState(), 0);
    EXPECT_EQ(clicks, 1);
}

TEST(DibToolBarButton, HoverTimerClearsTheRaisedFrameOnceTheCursorLeft)
{
    ButtonFixture f;
    EXPECT_EQ(f.button->HoverTimer()->interval(), 50);
    EXPECT_TRUE(f.button->HoverTimer()->isActive());
    QCursor::setPos(f.button->mapToGlobal(QPoint(5, 5)));
    f.Hover();
    // Raising the timeout signal by hand runs the check immediately, so the test need not wait out
    // the 50 ms interval.
    QMetaObject::invokeMethod(f.button->HoverTimer(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(f.button->GetState(), 1);
    // Point (60, 40) lies outside the 24 x 24 button, so the next check has to drop the hover.
    QCursor::setPos(f.button->mapToGlobal(QPoint(60, 40)));
    QMetaObject::invokeMethod(f.button->HoverTimer(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(f.button->GetState(), 0);
    EXPECT_EQ(FrameOf(Grab(f.button)), Frame::Flat);
}

TEST(DibToolBarButton, UnchangedLatchCausesNoRepaint)
{
    ButtonFixture f;
    f.button->SetCheck(TRUE);
    // Flushes the repaint caused by the first latch before the count is read; otherwise it would
    // be counted against the unchanged calls below.
    QApplication::processEvents();
    const int painted = f.button->PaintCount();
    f.button->SetCheck(TRUE);
    // The toolbar finds the button by its id, and this route must skip the repaint for an
    // unchanged latch just as the direct call does.
    f.parent.SetButtonCheck(42, TRUE);
    QApplication::processEvents();
    EXPECT_EQ(f.button->PaintCount(), painted);
    f.parent.SetButtonCheck(42, FALSE);
    QApplication::processEvents();
    EXPECT_GT(f.button->PaintCount(), painted);
    EXPECT_FALSE(f.parent.GetButtonCheck(42));
    f.parent.SetButtonCheck(43, TRUE); // no such child
    EXPECT_FALSE(f.parent.GetButtonCheck(43));
}

TEST(DibToolBarButton, MissingBitmapDrawsNoImageButTheFrameFollows)
{
    ButtonFixture f;
    f.button->SetBitmapIDs(7100, 7101, 7102);
    f.button->SetCheck(TRUE);
    const QImage shot = Grab(f.button);
    EXPECT_EQ(FrameOf(shot), Frame::Sunken);
    EXPECT_EQ(PixelOf(shot, 5, 5), GetSysColor(COLOR_BTNFACE));
}

// The button starts without a parent and takes the placeholder's geometry, id and accessible name,
// after which a lookup by id finds the button. An id with no item in the dialog answers false.
TEST(DibToolBarButton, TakesOverADialogItem)
{
    QWidget dialog;
    auto* placeholder = new QWidget(&dialog);
    SetDlgCtrlID(placeholder, 1500);
    placeholder->setGeometry(20, 30, 24, 22);
    placeholder->setAccessibleName(QStringLiteral("太字"));
    auto* button = new CDibToolBarButton;
    ASSERT_TRUE(button->SubclassDlgItem(1500, &dialog));
    EXPECT_EQ(button->geometry(), QRect(20, 30, 24, 22));
    EXPECT_EQ(GetDlgItem(&dialog, 1500), button);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("太字"));
    EXPECT_FALSE(CDibToolBarButton().SubclassDlgItem(1501, &dialog));
}

TEST(DibWnd, FitsAndCentresThePictureAndFramesItWhenSelected)
{
    QImage wide(40, 10, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    CDibImage picture;
    CBitmap bmp;
    bmp.CreateFromImage(wide);
    ASSERT_TRUE(picture.CreateFromBitmap(static_cast<HBITMAP>(bmp.GetSafeHandle())));

    // Declared after the picture, so the window is destroyed first and its m_pImage does not
    // outlive what it points to.
    CDibWnd wnd;
    wnd.resize(80, 80);
    struct Case {
        bool picture, selected;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "picture " << c.picture << ", selected " << c.selected);
        wnd.m_pImage = c.picture ? &picture : nullptr;
        wnd.m_bSelected = c.selected;
        const QImage shot = Grab(&wnd);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        // Scaled to the width, 20 pixels high, centred vertically.
        EXPECT_EQ(PixelOf(shot, 40, 40), c.picture ? kBlue : face);
        // A 40 x 10 picture in an 80 x 80 window is scaled by 2 to 80 x 20 and covers rows 30 to
        // 49. Rows 25 and 55 are therefore face colour above and below it.
        EXPECT_EQ(PixelOf(shot, 40, 25), face);
        EXPECT_EQ(PixelOf(shot, 40, 55), face);
        // The red frame needs both a picture and the selection; a selected but empty window stays
        // plain. It is 2 pixels thick, so columns 0, 1 and 79 are red and column 2 is not.
        const COLORREF frame = c.picture && c.selected ? RGB(255, 0, 0) : face;
        EXPECT_EQ(PixelOf(shot, 0, 10), frame);
        EXPECT_EQ(PixelOf(shot, 1, 10), frame);
        EXPECT_EQ(PixelOf(shot, 79, 70), frame);
        EXPECT_EQ(PixelOf(shot, 2, 10), face);
    }
}

TEST(PushedButton, PushedLooksDifferentAndTheTextIsCentred)
{
    QWidget parent;
    auto* button = new CPushedButton(&parent);
    button->setGeometry(0, 0, 80, 30);
    button->SetWindowText("縦"_sj);
    parent.show();
    const QImage up = Grab(button);
    button->SetPushed(TRUE);
    const QImage down = Grab(button);
    EXPECT_NE(up, down);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("縦"));
    // The text's ink lies around the centre.
    auto inkBox = [](const QImage& img) {
        // Starts as a null rectangle, which the first united pixel replaces. The 4-pixel margin
        // keeps the button's edges out of the box, and a grey value below 100 counts as ink.
        QRect box;
        for (int y = 4; y < img.height() - 4; ++y)
            for (int x = 4; x < img.width() - 4; ++x)
                if (qGray(img.pixel(x, y)) < 100)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect ink = inkBox(up);
    ASSERT_FALSE(ink.isEmpty());
    // The button is 80 x 30, so its centre is (40, 15); the tolerance of 3 allows for the shape of
    // the glyph.
    EXPECT_NEAR(ink.center().x(), 40, 3);
    EXPECT_NEAR(ink.center().y(), 15, 3);

    // Before the window exists the state is only stored.
    CPushedButton hidden;
    hidden.SetPushed(TRUE);
    EXPECT_TRUE(hidden.GetPushed());
}

TEST(ToolTipCtrlEx, ToolsAreWindowsOrRectanglesWithIds)
{
    QWidget bar;
    bar.resize(200, 30);
    auto* child = new QWidget(&bar);
    child->setGeometry(150, 0, 30, 30);
    CToolTipCtrlEx tips;
    // Adding a tool before Create is refused and leaves nothing behind: the count further down is
    // 3, not 4.
    EXPECT_FALSE(tips.AddTool(child, "x"_sj));
    ASSERT_TRUE(tips.Create(&bar));
    tips.AddTool(child, "拡大"_sj);
    // Both of these tools belong to the same window, so the id tells them apart for updates and
    // deletion, and the rectangle does so for hit tests.
    tips.AddTool(&bar, "太字"_sj, RECT{0, 0, 20, 20}, 5);
    tips.AddTool(&bar, "斜体"_sj, RECT{20, 0, 40, 20}, 6);
    EXPECT_EQ(tips.GetToolCount(), 3);
    EXPECT_EQ(child->accessibleName(), QStringLiteral("拡大"));
    struct Case {
        QWidget* window;
        POINT p;
        const char* text;
    } cases[] = {{&bar, {5, 5}, "太字"}, {&bar, {25, 5}, "斜体"}, {&bar, {60, 5}, nullptr}, {child, {3, 3}, "拡大"}};
    for (const Case& c : cases) {
        CString text;
        // Points are relative to the window passed in. On the bar, x = 5 falls in the first
        // rectangle, 25 in the second and 60 in neither, which answers false.
        EXPECT_EQ(tips.HitTest(c.window, c.p, &text), c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(text, CStringFromUtf8(c.text));
        }
    }
    tips.UpdateTipText("下線"_sj, &bar, 6);
    CString text;
    ASSERT_TRUE(tips.GetText(&text, &bar, 6));
    EXPECT_EQ(text, "下線"_sj);
    tips.DelTool(&bar, 5);
    // HitTest can be asked without a text buffer. Deleting id 5 leaves id 6 on the same window and
    // the child's own tool, hence a count of 2.
    EXPECT_FALSE(tips.HitTest(&bar, POINT{5, 5}, nullptr));
    EXPECT_EQ(tips.GetToolCount(), 2);
}
