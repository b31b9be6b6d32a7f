// The main window's navigation palette and the progress window's ties to the
// application: the palette stands at the left with its pictures, its clicks
// come through the frame; a progress window belongs to the main window and
// keeps its place in the application's ini file.
#include "AppTestSupport.h"
#include "GuiApp.h"

#include "app/qelApp.h"
#include "app/qelMainFrame.h"
#include "controls/CImageButtonEx.h"
#include "controls/CProgressWnd.h"
#include "controls/nqNaviPalette.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/ControlId.h"

#include <QDockWidget>
#include <QEnterEvent>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct NaviFrame : ::testing::Test {
    void SetUp() override
    {
        GuiApp();
        app = std::make_unique<qelApp>();
        app->PrepareFolders();
        app->UseUserSettingsFile();
        app->m_bShowStartScreen = FALSE;
        app->ShowMainMenu(TRUE);
        ASSERT_NE(app->GetMainWnd(), nullptr);
        frame = app->GetMainWnd();
        palette = frame->GetNaviPalette();
        ASSERT_NE(palette, nullptr);
    }
    CImageButtonEx* ButtonOf(UINT id) const { return static_cast<CImageButtonEx*>(GetDlgItem(palette, int(id))); }

    FreshDataRoot root;
    std::unique_ptr<qelApp> app;
    qelMainFrame* frame = nullptr;
    nqNaviPalette* palette = nullptr;
};

TEST_F(NaviFrame, ThePaletteStandsAtTheLeftWithItsButtons)
{
    auto* dock = qobject_cast<QDockWidget*>(palette->parentWidget());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(frame->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_EQ(GetDlgCtrlID(palette), 1100);
    EXPECT_EQ(palette->width(), 138);
    // Left of the page, which it does not cover.
    const QPoint pageLeft = frame->GetPageView()->mapTo(frame, QPoint(0, 0));
    EXPECT_GE(pageLeft.x(), palette->mapTo(frame, QPoint(138, 0)).x());
    for (UINT id : {9999u, 10001u, 10000u, 10002u, 10003u, 10005u, 10006u, 10007u, 10008u, 10009u, 10010u}) {
        CImageButtonEx* b = ButtonOf(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->width(), 138) << id;
        EXPECT_NE(b->StateBitmap(CImageButtonEx::CheckedNormal), nullptr) << id;
    }
}

TEST_F(NaviFrame, AClickChecksItsPageAndHandsTheKeysBackToThePage)
{
    frame->GetPageView()->clearFocus();
    ASSERT_NE(frame->focusWidget(), frame->GetPageView());
    QTest::mouseClick(ButtonOf(10002), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(palette->GetSubMode(), 3);
    EXPECT_TRUE(ButtonOf(10002)->m_bChecked);
    EXPECT_EQ(frame->focusWidget(), frame->GetPageView());
}

TEST_F(NaviFrame, AProgressWindowBelongsToTheMainWindowAndKeepsItsPlaceInTheIni)
{
    {
        CProgressWnd progress;
        ASSERT_TRUE(progress.Create(nullptr, "X"));
        EXPECT_EQ(progress.GetWindow()->parentWidget(), frame);
        progress.GetWindow()->move(23, 45);
        progress.DestroyWindow();
    }
    for (const auto& [key, value] : {std::pair{"X", "23"}, std::pair{"Y", "45"}}) {
        QProcess p;
        p.start("crudini", {"--get", ToQString(app->m_strProfileName), "Settings", key});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.readAllStandardOutput().trimmed(), QByteArray(value)) << key;
    }
}

// Under a real display: BRINKELT_SHOT_DIR=dir xvfb-run with QT_QPA_PLATFORM=xcb
// keeps a picture of the main window with 画像 checked and 地図 hot.
TEST_F(NaviFrame, PictureForReview)
{
    const QByteArray out = qgetenv("BRINKELT_SHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP();
    frame->resize(1100, 760);
    QTest::qWait(300);
    QTest::mouseClick(ButtonOf(10002), Qt::LeftButton, {}, QPoint(20, 10));
    QEnterEvent enter(QPointF(20, 10), QPointF(20, 10), QPointF(20, 10));
    QCoreApplication::sendEvent(ButtonOf(10005), &enter);
    QTest::qWait(300);
    EXPECT_TRUE(frame->grab().save(QString::fromLocal8Bit(out) + "/brinkelt-navi.png"));
    // A progress window of the program, at 42 %, over the main window.
    CProgressWnd progress;
    ASSERT_TRUE(progress.Create(nullptr, "X"));
    progress.SetText("%s", static_cast<const char*>("画像を読み込んでいます"_sj));
    progress.SetPos(42);
    QTest::qWait(300);
    EXPECT_EQ(progress.GetWindow()->windowTitle(), QStringLiteral("X [42%]"));
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(screen.save(QString::fromLocal8Bit(out) + "/brinkelt-progress-42.png"));
}

} // namespace
