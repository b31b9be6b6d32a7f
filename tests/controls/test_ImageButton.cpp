// The image button: which of its eight bitmaps it shows, how it loads them,
// and the clicks it reports for scripted pointer input.

#include "ControlTestSupport.h"

#include "controls/CImageButtonEx.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/ResourceLookup.h"

#include <QEnterEvent>
#include <QTest>

namespace {

using R = CImageButtonEx;

// Fixture bitmaps 9101..9108, one colour per role, 20 x 12.
constexpr UINT kBase = 9100;
UINT Id(int role) { return kBase + 1 + UINT(role); }

struct ImageButton : ::testing::Test {
    // Hues step by 40 degrees, from 0 for role 0 to 280 for role 7, so no two roles share a colour
    // and a wrongly chosen bitmap can be told by its pixels.
    static void SetUpTestSuite()
    {
        for (int role = 0; role < R::RoleCount; ++role) {
            QImage img(20, 12, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(role * 40, 200, 200));
            RegisterBitmapResource(Id(role), img);
        }
    }
    void SetUp() override
    {
        parent.resize(200, 100);
        parent.show();
        button = new CImageButtonEx;
        // RECT holds left, top, right and bottom, so the button is 20 x 12, the size of the
        // bitmaps.
        ASSERT_TRUE(button->Create(RECT{10, 10, 30, 22}, &parent, 77));
    }
    // The eight ids with the roles not in `present` left 0.
    BOOL Load(std::initializer_list<int> present)
    {
        // An id of 0 means that the role has no bitmap and does not make the load fail. The result
        // is FALSE when a nonzero id cannot be found.
        UINT ids[R::RoleCount] = {};
        for (int role : present)
            ids[role] = Id(role);
        return button->LoadBitmaps(ids[0], ids[1], ids[2], ids[3], ids[4], ids[5], ids[6], ids[7]);
    }
    // The event goes straight to the button, so the hot state does not depend on where the real
    // pointer is.
    void Enter()
    {
        QEnterEvent e(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QCoreApplication::sendEvent(button, &e);
    }
    void Leave()
    {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(button, &e);
    }
    // Counts the click notifications since parent.posted was last cleared. The low word of wParam
    // must be the button's id 77, the high word BN_CLICKED, and lParam the button itself.
    int Clicks() const
    {
        int n = 0;
        for (const PostedMessage& m : parent.posted)
            n += m.message == WM_COMMAND && m.wParam == MAKELONG(77, BN_CLICKED)
                 && m.lParam == reinterpret_cast<LPARAM>(button);
        return n;
    }
    RecordingParent parent;
    CImageButtonEx* button = nullptr;
};

TEST_F(ImageButton, ChoiceFollowsTheFallbackTable)
{
    enum State { Rest, HotState, PressedState, DisabledState };
    const std::initializer_list<int> all = {R::Normal,        R::Hot,        R::Pressed,        R::Disabled,
                                            R::CheckedNormal, R::CheckedHot, R::CheckedPressed, R::CheckedDisabled};
    const std::initializer_list<int> plain = {R::Normal, R::Hot, R::Pressed, R::Disabled};
    const std::initializer_list<int> normalOnly = {R::Normal};
    const std::initializer_list<int> checkedNormalOnly = {R::Normal, R::CheckedNormal};
    // Roles lists the bitmaps that are loaded, shown the one expected. With just the two normal
    // bitmaps a checked button shows CheckedNormal whether hot, pressed or disabled, while an
    // unchecked hot one falls back to Normal.
    struct Case {
        std::initializer_list<int> roles;
        State state;
        bool checked;
        int shown;
    } cases[] = {
        {all, Rest, false, R::Normal},           {all, HotState, false, R::Hot},
        {all, PressedState, false, R::Pressed},  {all, DisabledState, false, R::Disabled},
        {all, Rest, true, R::CheckedNormal},     {all, HotState, true, R::CheckedHot},
        {all, PressedState, true, R::CheckedPressed}, {all, DisabledState, true, R::CheckedDisabled},
        // Checked without checked variants borrows the plain pressed and
        // disabled looks, but never the plain hot one.
        {plain, PressedState, true, R::Pressed}, {plain, DisabledState, true, R::Disabled},
        {plain, HotState, true, R::Normal},
        {checkedNormalOnly, PressedState, true, R::CheckedNormal},
        {checkedNormalOnly, DisabledState, true, R::CheckedNormal},
        {checkedNormalOnly, HotState, true, R::CheckedNormal},
        {checkedNormalOnly, HotState, false, R::Normal},
        // Hot, pressed and disabled all 0: always the normal look.
        {normalOnly, Rest, false, R::Normal},    {normalOnly, HotState, false, R::Normal},
        {normalOnly, PressedState, false, R::Normal}, {normalOnly, DisabledState, true, R::Normal},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(c.roles));
        // One button serves all the cases, so hot, pressed and checked left over from the previous
        // case must be cleared first.
        button->ResetStates();
        button->setEnabled(c.state != DisabledState);
        if (c.state == HotState)
            Enter();
        // The button is kept down while the role is read, as the pressed look lasts only until the
        // release.
        if (c.state == PressedState)
            QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        button->m_bChecked = c.checked;
        EXPECT_EQ(button->CurrentRole(), c.shown) << "state " << c.state << " checked " << c.checked;
        // (50, 50) lies outside the 20 x 12 button, so this ends the press without reporting a
        // click.
        if (c.state == PressedState)
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 50));
    }
}

TEST_F(ImageButton, DrawsTheChosenBitmapAndSizesToTheNormalOne)
{
    ASSERT_TRUE(Load({R::Normal, R::Hot}));
    // Starts from a wrong size so that SizeToContent has something to correct. The position must
    // stay as it was.
    button->resize(5, 5);
    button->SizeToContent();
    EXPECT_EQ(button->size(), QSize(20, 12));
    EXPECT_EQ(button->pos(), QPoint(10, 10));
    Enter();
    const QImage shot = Grab(button);
    // (19, 11) is the last pixel of the bitmap, so a match shows it drawn unscaled and in full.
    // The normal bitmap has another hue and would fail.
    EXPECT_EQ(shot.pixel(19, 11), button->StateBitmap(R::Hot)->Bitmap()->image.pixel(19, 11));
}

// StateBitmap pointers are compared, so roles given the same id must share one object and not hold
// equal copies. The arguments follow the order of the roles, and the final 0 leaves
// CheckedDisabled null without failing the load.
TEST_F(ImageButton, EqualIdsShareOneBitmap)
{
    ASSERT_TRUE(button->LoadBitmaps(Id(0), Id(0), Id(2), Id(2), Id(0), Id(5), Id(2), 0));
    EXPECT_EQ(button->StateBitmap(R::Hot), button->StateBitmap(R::Normal));
    EXPECT_EQ(button->StateBitmap(R::CheckedNormal), button->StateBitmap(R::Normal));
    EXPECT_EQ(button->StateBitmap(R::Disabled), button->StateBitmap(R::Pressed));
    EXPECT_EQ(button->StateBitmap(R::CheckedPressed), button->StateBitmap(R::Pressed));
    EXPECT_NE(button->StateBitmap(R::CheckedHot), button->StateBitmap(R::Pressed));
    EXPECT_EQ(button->StateBitmap(R::CheckedDisabled), nullptr);
}

// Id kBase + 99 is 9199, outside the registered 9101 to 9108. The normal bitmap is required and
// the others are optional, so FALSE alone does not tell a caller that the button is empty.
TEST_F(ImageButton, MissingBitmapsFailTheLoad)
{
    // No normal bitmap: nothing at all is loaded.
    EXPECT_FALSE(button->LoadBitmaps(kBase + 99, Id(1), Id(2)));
    for (int role = 0; role < R::RoleCount; ++role)
        EXPECT_EQ(button->StateBitmap(role), nullptr) << role;
    // -1 stands for no role at all, so the result must be checked before it is used as an index.
    EXPECT_EQ(button->CurrentRole(), -1);
    Grab(button); // painting without bitmaps is harmless
    // A missing optional one: the rest load, the result says it failed.
    EXPECT_FALSE(button->LoadBitmaps(Id(0), kBase + 99, Id(2)));
    EXPECT_NE(button->StateBitmap(R::Normal), nullptr);
    EXPECT_EQ(button->StateBitmap(R::Hot), nullptr);
    EXPECT_NE(button->StateBitmap(R::Pressed), nullptr);
}

TEST_F(ImageButton, ClicksAreSentAtOnceOnlyForAReleaseInside)
{
    ASSERT_TRUE(Load({R::Normal}));
    // Press and release inside: one click, handed over before any event
    // processing.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button->IsPressed());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Clicks(), 1);
    EXPECT_TRUE(button->IsHot());
    EXPECT_FALSE(button->IsPressed());

    // Released outside: no click, not hot.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // x = 40 is beyond the button's width of 20.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_EQ(Clicks(), 1);
    EXPECT_FALSE(button->IsHot());

    // Dragged out and back in with the button down: hot again, but not
    // pressed, so the release sends nothing.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // The move is built by hand to carry the held button: Qt gives moves no button of their own,
    // so Left appears only in the set of buttons that are down.
    QMouseEvent out(QEvent::MouseMove, QPointF(40, 5), button->mapToGlobal(QPointF(40, 5)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &out);
    EXPECT_FALSE(button->IsHot());
    QMouseEvent in(QEvent::MouseMove, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &in);
    EXPECT_TRUE(button->IsHot());
    // Being dragged out ends the press for good. Coming back restores only the hot look.
    EXPECT_FALSE(button->IsPressed());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Clicks(), 1);

    // A double click, as the window system delivers it, reports two clicks.
    parent.posted.clear();
    // Qt delivers the second press of a double click as MouseButtonDblClick in place of a press,
    // so the button must treat that event as a press or the second click would be lost.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        // On a release, the set of held buttons no longer contains the one being released.
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent e(type, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &e);
    }
    EXPECT_EQ(Clicks(), 2);

    // Leaving takes the hot look away; a disabled button ignores presses.
    Leave();
    EXPECT_FALSE(button->IsHot());
    button->setEnabled(false);
    // Cleared so that the count of 0 below speaks for the disabled button alone.
    parent.posted.clear();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Clicks(), 0);
}

TEST_F(ImageButton, CheckedMarkSurvivesThePointerUntilReset)
{
    ASSERT_TRUE(Load({R::Normal, R::CheckedNormal, R::Hot}));
    button->m_bChecked = TRUE;
    Enter();
    // A click does not toggle the mark. It is up to the owner of the button to set or clear
    // m_bChecked.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    Leave();
    EXPECT_EQ(button->CurrentRole(), R::CheckedNormal);
    // ResetStates clears the check along with the pointer states, so code that wants the mark must
    // set it after this call, as the fallback test does.
    button->ResetStates();
    EXPECT_EQ(button->CurrentRole(), R::Normal);
}

} // namespace
