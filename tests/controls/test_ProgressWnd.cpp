// The progress window: caption percentages, the cancel paths, the modal
// owner chain, the remembered position, and quit or close requests that
// arrive while the operation pumps.

#include "controls/CProgressWnd.h"
#include "platform/system/Profile.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Messages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>

namespace {

// Gives each test its own settings file in a temporary directory, so remembered positions neither
// leak between tests nor touch real settings.
struct ProfileFixture : ::testing::Test {
    void SetUp() override
    {
        profile.m_strProfileName = CString(dir.filePath("brinkelt.ini").toLocal8Bit().constData());
        CProgressWnd::SetAppProfile(&profile);
        CProgressWnd::SetMainWindow(nullptr);
    }
    // The profile is a member of the fixture and dies with it, so the static pointer to it must be
    // cleared here.
    void TearDown() override
    {
        CProgressWnd::SetAppProfile(nullptr);
        CProgressWnd::SetMainWindow(nullptr);
    }
    // Reads the file with an outside program, so the check does not depend on the profile class
    // that wrote it. The result is empty if the program cannot run.
    QString CrudiniGet(const char* key) const
    {
        QProcess p;
        p.start("crudini", {"--get", ToQString(profile.m_strProfileName), "Settings", key});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QTemporaryDir dir;
    CAppProfile profile;
};

using ProgressCaption = ProfileFixture;
using ProgressPosition = ProfileFixture;
using ProgressModal = ProfileFixture;
using ProgressPump = ProfileFixture;

QString Caption(const CProgressWnd& p) { return p.GetWindow()->windowTitle(); }

// The percentage is (pos - lower) / (upper - lower), rounded to the nearest: 85 of 200 is 42.5 and
// shows 43, and 15 in 10..20 shows 50.
TEST_F(ProgressCaption, PercentOfTheRangeRoundedIntoTheTitle)
{
    struct Case {
        int lower, upper, pos;
        const char* caption;
    } cases[] = {
        {0, 100, 42, "X [42%]"},   {0, 200, 85, "X [43%]"},  {10, 20, 15, "X [50%]"},
        {0, 3, 1, "X [33%]"},      {0, 3, 2, "X [67%]"},     {0, 100, 100, "X [100%]"},
        // An empty or reversed range shows 0 %; from a fresh window that is
        // no change, so the title stays as it was.
        {50, 50, 50, "X"},         {100, 0, 50, "X"},
    };
    for (const Case& c : cases) {
        // A new window for each case, because the title is rewritten only when the percentage
        // changes.
        CProgressWnd p(nullptr, "X");
        p.SetRange(c.lower, c.upper);
        p.SetPos(c.pos);
        EXPECT_EQ(Caption(p), QString(c.caption)) << c.lower << ".." << c.upper << " at " << c.pos;
        auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(p.GetWindow(), IDC_PROGRESS_BAR));
        ASSERT_TRUE(bar);
        // Clamped to the bar's own limits, so the check also holds for the empty and the reversed
        // range.
        EXPECT_EQ(bar->value(), std::clamp(c.pos, bar->minimum(), bar->maximum()));
    }
}

TEST_F(ProgressCaption, UnchangedPercentLeavesTheCaptionAlone)
{
    CProgressWnd p(nullptr, "X");
    p.SetRange(0, 1000, 1);
    // 418 of 1000 is 41.8 %, rounded to 42.
    p.SetPos(418);
    EXPECT_EQ(Caption(p), "X [42%]");
    // A foreign title makes a rewrite visible: had the caption been set again with the same 42 %,
    // the marker would be gone.
    p.GetWindow()->setWindowTitle("marker");
    p.SetPos(420); // still 42 %
    p.StepIt();
    EXPECT_EQ(Caption(p), "marker");
    // The step took the position from 420 to 421, so 14 more gives 435.
    p.OffsetPos(14); // 43.5 -> 44 %
    EXPECT_EQ(Caption(p), "X [44%]");
    // Back to 0 % after a reversed range is a change again.
    p.SetRange(5, 5);
    p.SetPos(5);
    // The last percentage shown was 44, so here the empty range's 0 does reach the title, unlike
    // in a fresh window.
    EXPECT_EQ(Caption(p), "X [0%]");
}

TEST_F(ProgressCaption, WithoutAWindowNothingMoves)
{
    // The default constructor makes no window. Each call must then do nothing, and the ones that
    // return a value give 0 or false.
    CProgressWnd p;
    p.SetRange(0, 10);
    EXPECT_EQ(p.SetPos(5), 0);
    EXPECT_EQ(p.StepIt(), 0);
    p.SetText("%s", "nothing");
    p.PeekAndPump(TRUE);
    EXPECT_EQ(p.GetWindow(), nullptr);
    EXPECT_FALSE(p.DestroyWindow());
}

TEST_F(ProgressCaption, LongMessageIsCutBeforeTheCharacterThatWouldOverrun)
{
    CProgressWnd p(nullptr, "X");
    auto* text = qobject_cast<QLabel*>(GetDlgItem(p.GetWindow(), IDC_PROGRESS_TEXT));
    ASSERT_TRUE(text);
    // 510 ASCII bytes, then double-byte characters: the first would end at
    // byte 512, past the 511 the buffer holds with its terminator.
    const std::string ascii(510, 'a');
    p.SetText("%s%s", ascii.c_str(), "透視図透視図"_sj.GetString());
    // The length is in bytes: 510, not 511, so no half of a double-byte character is left at the
    // end.
    EXPECT_EQ(FromQString(text->text()).GetLength(), 510);
    EXPECT_EQ(text->text(), QString::fromStdString(ascii));
    // 509 bytes: one double-byte character still fits.
    p.SetText("%s%s", ascii.substr(1).c_str(), "透視図"_sj.GetString());
    // 509 + 2 fills the 511 bytes exactly; the next character would end at 513.
    EXPECT_EQ(text->text(), QString::fromStdString(ascii.substr(1)) + QStringLiteral("透"));
    p.SetText("%d/%d", 3, 7);
    EXPECT_EQ(text->text(), "3/7");
}

TEST_F(ProgressCaption, ModelessWindowHasNoCancelButtonAndNoCloseBox)
{
    CProgressWnd p(nullptr, "X");
    QWidget* w = p.GetWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    // Hidden, yet it keeps its place in the layout, which the geometry checks below rely on.
    EXPECT_FALSE(GetDlgItem(w, IDC_PROGRESS_CANCEL)->isVisible());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // The bar spans the message line's width, under the button's place.
    const QRect text = GetDlgItem(w, IDC_PROGRESS_TEXT)->geometry();
    const QRect bar = GetDlgItem(w, IDC_PROGRESS_BAR)->geometry();
    const QRect button = GetDlgItem(w, IDC_PROGRESS_CANCEL)->geometry();
    EXPECT_EQ(bar.left(), text.left());
    EXPECT_EQ(bar.right(), button.right());
    EXPECT_EQ(text.width(), 390);
    // The 390 of the message line plus 20 for both sides together.
    EXPECT_EQ(w->width(), 410);
    // QRect::bottom() is the last row inside the rectangle, so 1 leads to the first row below it
    // and 10 is the gap.
    EXPECT_EQ(button.top(), text.bottom() + 1 + 10);
    // The 30 is the gap of 10 between the two rows plus 20 above and below them together.
    EXPECT_EQ(w->height(), text.height() + button.height() + 30);
    for (int id : {IDC_PROGRESS_TEXT, IDC_PROGRESS_BAR, IDC_PROGRESS_CANCEL})
        EXPECT_FALSE(GetDlgItem(w, id)->accessibleName().isEmpty()) << id;
}

TEST_F(ProgressPump, EscapeCancelsOnlyWithItsFlag)
{
    for (BOOL flag : {FALSE, TRUE}) {
        CProgressWnd p(nullptr, "X");
        QWidget* w = p.GetWindow();
        // Posted rather than sent, so the key waits in the queue until PeekAndPump handles it.
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b"));
        p.PeekAndPump(flag);
        EXPECT_EQ(p.Cancelled(), flag);
        // Cancelling also hides the window; Clear then resets the cancelled state.
        EXPECT_EQ(w->isVisible(), !flag);
        p.Clear();
        EXPECT_FALSE(p.Cancelled());
    }
}

TEST_F(ProgressModal, GoModalDisablesTheOwnerChainUntilDestroyed)
{
    QWidget main;
    main.show();
    // Owned by main through the parent link, so it needs no delete.
    auto* dialog = new QWidget(&main, Qt::Dialog);
    dialog->show();
    CProgressWnd::SetMainWindow(&main);
    {
        CProgressWnd p;
        ASSERT_TRUE(p.Create(dialog, "X"));
        ASSERT_TRUE(p.GoModal("X"));
        EXPECT_TRUE(p.IsModal());
        // The top of the enabled chain is the main window.
        EXPECT_EQ(p.GetDisabledWindow(), &main);
        EXPECT_FALSE(main.isEnabled());
        // Its owner chain is disabled, but the progress window itself must stay usable, or nobody
        // could cancel.
        EXPECT_TRUE(p.GetWindow()->isEnabled());
        EXPECT_TRUE(p.DestroyWindow());
        EXPECT_TRUE(main.isEnabled());
        EXPECT_FALSE(p.IsModal());
    }
    // With the main window already disabled the chain stops at the dialog.
    main.setEnabled(false);
    // Disabling a widget in Qt disables its children as well, but a child that is a window can be
    // enabled on its own. Without this line no owner in the chain would be enabled.
    dialog->setEnabled(true);
    CProgressWnd p(dialog, "X");
    p.GoModal();
    EXPECT_EQ(p.GetDisabledWindow(), dialog);
    EXPECT_FALSE(dialog->isEnabled());
    p.DestroyWindow();
    EXPECT_TRUE(dialog->isEnabled());
}

TEST_F(ProgressModal, ReleaseOverTheCancelPlaceCancelsOnlyWhenModal)
{
    for (bool modal : {false, true}) {
        CProgressWnd p(nullptr, "X");
        if (modal)
            p.GoModal();
        QWidget* w = p.GetWindow();
        QWidget* bar = GetDlgItem(w, IDC_PROGRESS_BAR);
        const QRect button = GetDlgItem(w, IDC_PROGRESS_CANCEL)->geometry();
        // The bar lies over the button's place, so the release goes to the bar, at the button's
        // centre converted to the bar's coordinates.
        const QPoint inBar = bar->mapFrom(w, button.center());
        QCoreApplication::postEvent(bar, new QMouseEvent(QEvent::MouseButtonRelease, inBar, bar->mapToGlobal(inBar),
                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        // FALSE leaves Escape cancelling off, so only the mouse release can cancel here.
        p.PeekAndPump(FALSE);
        EXPECT_EQ(bool(p.Cancelled()), modal);
    }
}

TEST_F(ProgressPosition, WrittenOnDestroyAndRestored)
{
    {
        CProgressWnd p(nullptr, "X");
        p.GetWindow()->move(123, 45);
        p.DestroyWindow();
    }
    // Read before the second window exists, so the values can only come from the first window's
    // destruction.
    EXPECT_EQ(CrudiniGet("X"), "123");
    EXPECT_EQ(CrudiniGet("Y"), "45");
    CProgressWnd again(nullptr, "X");
    EXPECT_EQ(again.GetWindow()->pos(), QPoint(123, 45));
}

TEST_F(ProgressPosition, OffScreenOrMissingCentres)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // No stored position, then each coordinate in turn negative, then each beyond the far edge of
    // the screen.
    struct Case {
        const char *x, *y;
    } cases[] = {{nullptr, nullptr}, {"-1", "10"}, {"10", "-5"}, {"99999", "10"}, {"10", "99999"}};
    for (const Case& c : cases) {
        profile.WriteProfileString("Settings", "X", c.x);
        profile.WriteProfileString("Settings", "Y", c.y);
        CProgressWnd p(nullptr, "X");
        p.SetPersistentPosition(FALSE); // the test's own destroy writes nothing
        const QRect frame = p.GetWindow()->frameGeometry();
        // A few pixels of slack allow for rounding when the window is centred.
        EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 3) << (c.x ? c.x : "none");
        EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 3) << (c.y ? c.y : "none");
    }
}

// A quit or a close of the main window during the operation must not pull
// the windows away under it; both happen once the operation is over.
TEST_F(ProgressPump, QuitAndCloseWaitForTheEndOfTheOperation)
{
    struct Counter : QObject {
        int quits = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Counted and kept from the application: acted on, it would
            // end every event loop the later tests of this program start.
            quits += e->type() == QEvent::Quit;
            return e->type() == QEvent::Quit;
        }
    };
    QWidget main;
    main.show();
    CProgressWnd::SetMainWindow(&main);
    CProgressWnd p(&main, "X");
    // Pumps once before the requests are posted, so events left from showing the windows are out
    // of the way.
    p.PeekAndPump(TRUE);
    Counter counter;
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
    // Queued, so the close runs from inside the pump, as a user's click during the operation
    // would.
    QMetaObject::invokeMethod(&main, &QWidget::close, Qt::QueuedConnection);
    p.PeekAndPump(TRUE);
    // Installed only after the pump that meets the posted quit. The filter swallows quits, so in
    // place earlier it could take the request before the progress window held it back.
    qApp->installEventFilter(&counter);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(p.GetWindow());
    p.SetPos(50);
    p.PeekAndPump(TRUE);
    EXPECT_EQ(counter.quits, 0);
    p.DestroyWindow();
    // Ending the operation releases both requests; they take effect when events are next
    // processed, and the quit arrives exactly once.
    QCoreApplication::processEvents();
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(counter.quits, 1);
    qApp->removeEventFilter(&counter);
}

TEST(SplashWnd, ShowsNothingAndPassesEveryMessageOn)
{
    QWidget main;
    // topLevelWidgets() lists hidden windows too, so even a splash window that was never shown
    // would change the count.
    const int before = QApplication::topLevelWidgets().size();
    CSplashWnd::ShowSplashScreen(&main);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(&main, &key));
}

} // namespace
