// What the application makes of the start screen: the start state for each
// result code, and a run of the screen through the application's start-up
// driver with its cloud-share calls and the single-instance block.
#include "AppTestSupport.h"
#include "GuiApp.h"

#include "app/qelApp.h"
#include "app/qelMainFrame.h"
#include "app/qelStartScreenGlue.h"
#include "controls/CImageButtonEx.h"
#include "library/dlgMainMenu.h"
#include "resources/StartScreenIds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <string>
#include <unistd.h>
#include <vector>

TEST(StartScreenGlue, ResultCodesGiveTheirStartStates)
{
    struct Case {
        BOOL ok;
        int result;
        int current; // what the open page may have set
        int state;
    };
    const Case cases[] = {
        {TRUE, 1, 1, 3},   {TRUE, 2, 1, 3},   {TRUE, 3, 1, 3},  {TRUE, 4, 3, 3}, {TRUE, 4, 1, 1},
        {TRUE, 5, 1, 2},   {TRUE, 999, 1, 2}, {TRUE, 0, 1, 2},  {TRUE, 42, 3, 2},
        {FALSE, 1, 1, 2},  {FALSE, 0, 3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartStateAfterScreen(c.ok, c.result, c.current), c.state)
            << "ok " << c.ok << " result " << c.result;
}

namespace {

class CloudSpy : public qelAppServices {
public:
    explicit CloudSpy(std::vector<std::string>* calls) : m_calls(calls) {}
    void CloseNimbrel() override { m_calls->push_back("close"); }
    void LaunchNimbrel() override { m_calls->push_back("launch"); }
    void SendParentWindow(QWidget* window, BOOL) override
    {
        m_calls->push_back(qobject_cast<dlgMainMenu*>(window) ? "parent: screen" : "parent: other");
    }
    void FirstLogin(BOOL automatic) override { m_calls->push_back(automatic ? "login: automatic" : "login"); }

private:
    std::vector<std::string>* m_calls;
};

} // namespace

// The program's driver runs the screen; the close button ends it with no
// document, the block names the screen only while it is up, and the cloud
// program is restarted only when the driver asks for the login.
TEST(StartScreenGlue, DriverRunsTheScreenWithTheCloudFlagAndTheBlock)
{
    GuiApp();
    for (BOOL login : {TRUE, FALSE}) {
        FreshDataRoot root;
        qelApp app;
        app.SetStartScreenRunner([&app](int page, BOOL login, int& code, BOOL& paperChanged) {
            return RunStartScreenDialog(app, page, login, code, paperChanged);
        });
        std::vector<std::string> calls;
        app.SetServices(std::make_unique<CloudSpy>(&calls));
        const std::string blockName = "_start_screen_glue_" + std::to_string(getpid());
        BOOL existed = FALSE;
        ASSERT_TRUE(app.m_hSharedBlock.Create(blockName.c_str(), kSingleInstanceSize, &existed));
        app.m_pSharedBlock = app.m_hSharedBlock.Data();
        app.m_hSharedBlock.WriteFirstWord(0);
        app.m_bShowStartScreen = TRUE;
        app.m_nStartPage = 7;
        DWORD wordWhileShown = 0;
        std::vector<std::string> callsWhileShown; // the main window makes its own when it shows
        WId screenWindow = 0;
        QTimer::singleShot(0, [&] {
            auto* screen = qobject_cast<dlgMainMenu*>(QApplication::activeModalWidget());
            ASSERT_NE(screen, nullptr);
            // The neutral page's tick makes the cloud calls; on a busy machine
            // it may come late, so wait for them rather than a fixed time.
            if (login)
                QTest::qWaitFor([&] { return calls.size() >= 4; }, 10000);
            else
                QTest::qWait(250);
            screenWindow = screen->winId();
            wordWhileShown = app.m_hSharedBlock.ReadFirstWord();
            callsWhileShown = calls;
            QTest::mouseClick(screen->GetButton(IDC_MAINMENU_CLOSE), Qt::LeftButton, {}, QPoint(5, 5));
        });
        app.ShowMainMenu(login);

        EXPECT_EQ(wordWhileShown, DWORD(screenWindow));
        EXPECT_NE(wordWhileShown, 0u);
        EXPECT_EQ(app.m_hSharedBlock.ReadFirstWord(), 0u) << "the block is given back";
        EXPECT_EQ(app.m_nStartResult, START_STATE_NONE);
        if (login) {
            const std::vector<std::string> expected{"close", "launch", "parent: screen", "login: automatic"};
            EXPECT_EQ(callsWhileShown, expected);
        } else {
            EXPECT_TRUE(callsWhileShown.empty());
        }
        app.m_pSharedBlock = nullptr;
        app.m_hSharedBlock.Close();
    }
}
