// The hidden window against the scripted component, in this process: the
// main program's messages, the answers to the main window, the query timer
// and the close sequence.
#include "CloudTestSupport.h"

#include "cloudsync/CNimbrelDlg.h"
#include "standin/ScriptedSynchronizer.h"
#include "cloudsync/SyncLog.h"
#include "cloudsync/SynchronizerMaker.h"
#include "resources/NimbrelMessages.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Puts messages into the hidden window and checks which component calls, answers and log lines
// come out, with the component, the timer and the main window replaced by recorders. A test
// usually calls start(), sends messages through OnChannelMessage or WindowProc, and then settle(),
// because answers come back from the component's thread. It then compares the component's call
// list and the recorded posts. The fake timer does not fire: its map shows which timers are set
// and for how long, and ticks are sent by hand as kWmTimer messages.
class FakeTimer : public INimbrelTimer {
public:
    std::map<UINT, UINT> active;
    void SetTimer(UINT id, UINT ms) override { active[id] = ms; }
    void KillTimer(UINT id) override { active.erase(id); }
};

// lParam is not kept, so no test here can check it. The defaulted comparison lets whole lists of
// posts be compared at once.
struct Sent {
    DWORD window;
    UINT message;
    WPARAM wParam;
    bool operator==(const Sent&) const = default;
};

class RecordingLink : public IMainWindowLink {
public:
    std::vector<Sent> sent;
    void Post(DWORD window, UINT message, WPARAM wParam, LPARAM) override { sent.push_back({window, message, wParam}); }
};

class NimbrelDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The maker hands out this same object, so a test can script and inspect the very
        // component the window uses.
        m_fake = std::make_shared<ScriptedSynchronizer>();
        SetSynchronizerMaker([this] { return m_fake; });
        GetSyncLog().SetEnabled(1);
        m_dlg = std::make_unique<CNimbrelDlg>(NimbrelServices {&m_timer, &m_link, nullptr});
    }

    void TearDown() override
    {
        // The window is destroyed while its component and log still exist. The maker captures this
        // fixture, so it is cleared before the fixture goes.
        m_dlg.reset();
        SetSynchronizerMaker(nullptr);
        FreeSyncLog();
    }

    // The login state is set before the window starts, so it holds from the component's first
    // call. The last step names 4242 as the main window, the number expected in the recorded
    // posts.
    void start(bool loggedIn)
    {
        m_fake->SetLoggedIn(loggedIn);
        ASSERT_TRUE(m_dlg->OnInitDialog());
        m_dlg->WindowProc(WM_NIMBREL_SETPARENT, 0, 4242);
    }

    // Lets the stand-in's thread answer and the answers reach the window.
    void settle()
    {
        // An answer may lead to a further call, whose answer comes the same way.
        for (int round = 0; round < 6; ++round) {
            // Six rounds allow for a chain of calls: QueryUpdate 1 whose answer leads to
            // QueryUpdate 2 takes two of them.
            m_fake->Drain();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Drops AdviseSink as well as the named call, leaving the calls a test wants to compare.
    // Entries are compared as whole strings, arguments included.
    std::vector<std::string> callsWithout(const std::string& skipped) const
    {
        std::vector<std::string> out;
        for (const std::string& c : m_fake->Calls())
            if (c != skipped && c != "AdviseSink")
                out.push_back(c);
        return out;
    }

    std::shared_ptr<ScriptedSynchronizer> m_fake;
    FakeTimer m_timer;
    RecordingLink m_link;
    std::unique_ptr<CNimbrelDlg> m_dlg;
};

TEST_F(NimbrelDlgTest, FileMessagesCallTheComponentAndAnswerTheMainWindow)
{
    struct Case {
        UINT message;
        bool loggedIn;
        const char* call;
        // The expected wParam of each post, in order; an empty list means the main window must
        // hear nothing.
        std::vector<WPARAM> answers;
    };
    const Case cases[] = {
        {WM_NIMBREL_SAVEFILE, true, "SaveFile 1 plan.rpz", {0}},
        {WM_NIMBREL_SAVEFILE, false, "SaveFile 1 plan.rpz", {}},
        {WM_NIMBREL_DELETEFILE, true, "DeleteFile 1 plan.rpz", {0}},
        {WM_NIMBREL_DELETEFILE, false, "DeleteFile 1 plan.rpz", {}},
        // An undo refreshes the main program's command whether logged in or not.
        {WM_NIMBREL_UNDOFILE, false, "UndoFile 1 plan.rpz", {1}},
    };
    start(false);
    for (const Case& c : cases) {
        m_fake->SetLoggedIn(c.loggedIn);
        // All cases share one window and the call list keeps growing, so this index marks where
        // the calls of the present case begin.
        const size_t before = m_fake->Calls().size();
        m_link.sent.clear();
        m_dlg->OnChannelMessage({c.message, 1, 0, "plan.rpz"});
        settle();
        const std::vector<std::string> calls = m_fake->Calls();
        // Guards calls[before] below, which would be out of range if the message had called
        // nothing.
        ASSERT_GT(calls.size(), before);
        EXPECT_EQ(calls[before], c.call);
        std::vector<WPARAM> answers;
        for (const Sent& s : m_link.sent) {
            EXPECT_EQ(s.window, 4242u);
            EXPECT_EQ(s.message, WM_NIMBREL_UPDATEBUTTON);
            answers.push_back(s.wParam);
        }
        EXPECT_EQ(answers, c.answers) << c.call << " logged in " << c.loggedIn;
    }
}

TEST_F(NimbrelDlgTest, NameComesFromTheMessageElseFromTheIni)
{
    start(true);
    QDir().mkpath(UserFolder() + "/Brinkelt");
    // Two quick saves: the ini already names the second file when the
    // first message is handled.
    WriteUpdateFileName(CStringW(u"second.rpz"));
    // This message brings its own name, which wins over second.rpz in the ini. The next one has no
    // data and so falls back to the ini.
    m_dlg->OnChannelMessage({WM_NIMBREL_SAVEFILE, 1, 0, CStringW(u"最初の家").ToCString().str()});
    m_dlg->OnChannelMessage({WM_NIMBREL_SAVEFILE, 1, 0, {}});
    settle();
    // An empty name calls nothing.
    WriteUpdateFileName(CStringW());
    // Neither the message nor the ini has a name now, so the expected list below holds no
    // DeleteFile.
    m_dlg->OnChannelMessage({WM_NIMBREL_DELETEFILE, 2, 0, {}});
    settle();
    EXPECT_EQ(callsWithout("IsLoggedIn"), (std::vector<std::string> {"SaveFile 1 最初の家", "SaveFile 1 second.rpz"}));
}

TEST_F(NimbrelDlgTest, UnknownAndOversizedMessagesAreLoggedAndDropped)
{
    start(true);
    // Posts made during the start must not count against the dropped messages.
    m_link.sent.clear();
    const ChannelMessage dropped[] = {
        {1130, 1, 0, {}},
        {WM_NIMBREL_NOTIFY, WPARAM(0), kTagLogout, {}}, // only the component answers
        {9999, 0, 0, {}},
        {WM_NIMBREL_SAVEFILE, 1, 0, std::string(kNimbrelMaxNameData + 1, 'a')},
    };
    for (const ChannelMessage& m : dropped)
        m_dlg->OnChannelMessage(m);
    settle();
    EXPECT_EQ(callsWithout("IsLoggedIn"), std::vector<std::string> {});
    EXPECT_TRUE(m_link.sent.empty());
    const QString log = LogText();
    EXPECT_TRUE(log.contains("message 1130 from the channel dropped: unknown"));
    EXPECT_TRUE(log.contains("message 9999 from the channel dropped: unknown"));
    // 1132 is the save message, and 1025 is kNimbrelMaxNameData + 1, so the limit is 1024 bytes.
    // The check is on the length of the data, before any call to the component.
    EXPECT_TRUE(log.contains("message 1132 from the channel dropped: 1025 bytes of data"));
}

TEST_F(NimbrelDlgTest, AnswersWaitForTheMainWindow)
{
    // start() is not used here because it would already name the main window.
    m_fake->SetLoggedIn(true);
    ASSERT_TRUE(m_dlg->OnInitDialog());
    m_dlg->OnChannelMessage({WM_NIMBREL_UNDOFILE, 2, 0, "r.xml"});
    settle();
    EXPECT_TRUE(m_link.sent.empty());
    m_dlg->OnChannelMessage({WM_NIMBREL_SETPARENT, 0, 77, {}});
    m_dlg->OnChannelMessage({WM_NIMBREL_UNDOFILE, 2, 0, "r.xml"});
    settle();
    // Two undos but a single post: an answer with no window to go to is dropped, not kept for
    // later.
    EXPECT_EQ(m_link.sent, (std::vector<Sent> {{77, WM_NIMBREL_UPDATEBUTTON, 1}}));
}

TEST_F(NimbrelDlgTest, QueryTimerAsksTypeOneThenTwoSkipsWhileBusyAndStopsLoggedOut)
{
    start(true);
    // The scripted answers are used in order, one for each call. A third QueryUpdate finds none
    // left and gets the component's unscripted answer, which counts as news.
    m_fake->Script("QueryUpdate", {S_OK, S_FALSE}); // type 1: nothing new
    m_fake->Script("QueryUpdate", {S_OK, S_OK});    // type 2: news
    // Permission to start the timer is used up once: the update run sets the timer and the flag is
    // false again afterwards.
    m_dlg->SetTimerMayStart(true);
    m_dlg->WindowProc(WM_NIMBREL_UPDATE, 0, 0);
    ASSERT_EQ(m_timer.active.count(CNimbrelDlg::kQueryTimer), 1u);
    // 600000 ms is ten minutes between queries.
    EXPECT_EQ(m_timer.active[CNimbrelDlg::kQueryTimer], 600000u);
    EXPECT_FALSE(m_dlg->TimerMayStart());
    m_link.sent.clear();

    m_dlg->WindowProc(kWmTimer, CNimbrelDlg::kQueryTimer, 0);
    settle();
    // The update run synchronised both types first.
    EXPECT_EQ(callsWithout("IsLoggedIn"),
              (std::vector<std::string> {"Synchronize 1", "Synchronize 2", "QueryUpdate 1", "QueryUpdate 2"}));
    EXPECT_EQ(m_link.sent, (std::vector<Sent> {{4242, WM_NIMBREL_UPDATEBUTTON, 0}}));

    // A tick during a run is skipped; the component hears nothing.
    const size_t before = m_fake->Calls().size();
    // A tick while busy is skipped, not queued: after busy ends, the test has to send a new one to
    // get a query.
    m_dlg->SetBusy(true);
    m_dlg->WindowProc(kWmTimer, CNimbrelDlg::kQueryTimer, 0);
    EXPECT_EQ(m_fake->Calls().size(), before);
    m_dlg->SetBusy(false);

    // The next tick asks again; news for type 1 asks no more.
    m_dlg->WindowProc(kWmTimer, CNimbrelDlg::kQueryTimer, 0);
    settle();
    const std::vector<std::string> calls = callsWithout("IsLoggedIn");
    // The first four entries are the two Synchronize and two QueryUpdate calls from before; the
    // rest belongs to this tick.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 4, calls.end()), std::vector<std::string> {"QueryUpdate 1"});
    // One post for each tick that found news; the skipped tick added none.
    EXPECT_EQ(m_link.sent.size(), 2u);

    m_fake->SetLoggedIn(false);
    // The timer is stopped inside the tick itself, so no settle() is needed before looking.
    m_dlg->WindowProc(kWmTimer, CNimbrelDlg::kQueryTimer, 0);
    EXPECT_EQ(m_timer.active.count(CNimbrelDlg::kQueryTimer), 0u);
    EXPECT_TRUE(LogText().contains("Kill Timer"));
}

TEST_F(NimbrelDlgTest, ClosingWhileLoggedInEndsAfterTheLogoutAnswer)
{
    start(true);
    // The delay keeps the logout answer away long enough to see that the window has not ended yet.
    m_fake->SetDelay(200);
    m_dlg->WindowProc(WM_NIMBREL_CLOSE, 0, 0);
    EXPECT_FALSE(m_dlg->IsEnded());
    EXPECT_TRUE(WaitFor([&] { return m_dlg->IsEnded(); }));
    EXPECT_EQ(callsWithout("IsLoggedIn"), (std::vector<std::string> {"Logout", "UnadviseSink"}));
    EXPECT_FALSE(m_dlg->IsEngineReady());
}

TEST_F(NimbrelDlgTest, ClosingGivesUpOnAComponentThatStaysLoggedIn)
{
    start(true);
    // The component stays logged in whatever Logout answers. Without the limit on attempts the
    // close sequence would never finish.
    m_fake->SetSticky(true);
    m_dlg->WindowProc(WM_NIMBREL_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return m_dlg->IsEnded(); }));
    const std::vector<std::string> calls = callsWithout("IsLoggedIn");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Logout"), CNimbrelDlg::kMaxCloseLogouts);
    EXPECT_EQ(calls.back(), "UnadviseSink");
}

TEST_F(NimbrelDlgTest, ClosingClosesOpenFoldersFirst)
{
    // Written before start(), so that the window finds the folders marked as open.
    WriteOpenFolderFlag(1);
    start(false);
    m_dlg->WindowProc(WM_NIMBREL_CLOSE, 0, 0);
    ASSERT_TRUE(m_dlg->IsEnded());
    const std::vector<std::string> calls = callsWithout("IsLoggedIn");
    ASSERT_EQ(calls.size(), 5u);
    // rfind with position 0 tests only the beginning, as the rest of an OpenFolder entry is left
    // open here. Both folders are opened before they are closed, and no Logout appears because
    // nobody is logged in.
    EXPECT_EQ(calls[0].rfind("OpenFolder 1 ", 0), 0u);
    EXPECT_EQ(calls[1].rfind("OpenFolder 2 ", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 2, calls.end()),
              (std::vector<std::string> {"CloseFolder 1", "CloseFolder 2", "UnadviseSink"}));
}

TEST_F(NimbrelDlgTest, ComponentThatIsNotThereEndsTheWindowAtOnce)
{
    SetSynchronizerMaker(nullptr);
    // A second window of its own, since the fixture's was made while the maker was set. DoModal
    // has to return by itself, as nothing here would close it.
    CNimbrelDlg dlg(NimbrelServices {&m_timer, &m_link, nullptr});
    EXPECT_EQ(dlg.DoModal(), 0);
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_TRUE(LogText().contains("CloudInit ret=-2 CoCreateInstance"));
}

TEST_F(NimbrelDlgTest, StaysHiddenAndItsConsoleWorks)
{
    start(true);
    m_dlg->show();
    m_dlg->setVisible(true);
    EXPECT_FALSE(m_dlg->isVisible());

    QDir().mkpath(UserFolder() + "/Brinkelt");
    // The console's fields are found by object names that are numbers. 1041 takes the type and
    // 1048 the name, as the resulting call shows.
    m_dlg->findChild<QLineEdit*>("1041")->setText("2");
    m_dlg->findChild<QLineEdit*>("1048")->setText("rule.xml");
    m_dlg->findChild<QPushButton*>("1049")->click();
    m_dlg->findChild<QLineEdit*>("1041")->setText("3"); // out of range: refused
    m_dlg->findChild<QPushButton*>("1050")->click();
    settle();
    EXPECT_EQ(ReadUpdateFileName().ToUtf8(), "rule.xml");
    // The type is still 2: the refused 3 left the earlier value in force.
    EXPECT_EQ(callsWithout("IsLoggedIn"), std::vector<std::string> {"SaveFile 2 rule.xml"});
    // One line for each of the two clicks and none for the refused value. The text is compared
    // exactly, spelling included.
    EXPECT_EQ(m_dlg->TraceText().ToUtf8(), "==>  Set Pearetn\r\n==>  Add File\r\n");
    for (const char* id : {"1028", "1045", "1046", "1047", "1049", "1050"})
        EXPECT_FALSE(m_dlg->findChild<QPushButton*>(id)->accessibleName().isEmpty()) << id;
}

} // namespace
