// nimbrel as the main program meets it: a test build whose component is the
// scripted stand-in runs as its own process; this test plays the main
// program on the message channels and reads the stand-in's calls.
#include "CloudTestSupport.h"

#include "platform/system/MessageChannel.h"
#include "platform/system/KnownFolders.h"
#include "resources/NimbrelMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

// Sanitizer builds start slowly.
constexpr int kStartMs = 60000;

class NimbrelProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLoggingSwitch(1);
        m_root = BrinkeltDataRoot().str();
        // Listens under this process's number before any program is started, so that no early
        // answer is lost.
        m_mainChannel = std::make_unique<MessageChannelServer>([this](const ChannelMessage& m) { m_received.push_back(m); });
        ASSERT_TRUE(m_mainChannel->Listen(MainWindowChannel(mainWindow())));
    }

    void TearDown() override
    {
        for (auto& p : m_programs) {
            // A failed ASSERT can leave a program running. It would keep serving the channel, and
            // the next start would then end at once as a second one.
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }

    static DWORD mainWindow() { return DWORD(getpid()); }
    QString callsFile() const { return QString::fromStdString(m_root + "/calls.txt"); }

    QProcess* start(const std::string& script)
    {
        const QString scriptFile = QString::fromStdString(m_root + "/script.txt");
        QFile f(scriptFile);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Written and closed before the program starts, since it finds the script through the
        // environment. A second start overwrites the same file.
        f.write(script.c_str());
        f.close();
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("NIMBREL_SCRIPT", scriptFile);
        env.insert("NIMBREL_CALLS", callsFile());
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(NIMBREL_SCRIPTED);
        m_programs.push_back(std::move(p));
        // The fixture keeps ownership; the pointer stays good until the test is over.
        return m_programs.back().get();
    }

    // True once nimbrel serves its channel.
    static bool served() { return SendChannelMessages(kNimbrelChannel, {}, 200); }

    std::vector<std::string> calls(bool withLoginQueries = false) const
    {
        std::vector<std::string> out;
        QFile f(callsFile());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        // The split leaves an empty piece after the last line break, which is dropped here. A file
        // that does not exist yet gives an empty list.
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty() && (withLoginQueries || line != "IsLoggedIn"))
                out.push_back(line.toStdString());
        return out;
    }

    std::string m_root;
    std::unique_ptr<MessageChannelServer> m_mainChannel;
    std::vector<ChannelMessage> m_received;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

TEST_F(NimbrelProgramTest, ServesTheMainProgramsMessagesAndEndsAfterTheLogout)
{
    // The delay holds back the update's answer, so the update is still under way when the close
    // message arrives. Without it CancelUpdate might not be called.
    QProcess* nimbrel = start("loggedin 1\ndelay 200\n");
    ASSERT_TRUE(WaitFor(served, kStartMs));

    QDir().mkpath(UserFolder() + "/Brinkelt");
    // The save message without a name below takes its file from here, which is why "SaveFile 1
    // b.rpz" is expected.
    WriteUpdateFileName(CStringW(u"b.rpz"));
    // SETPARENT comes first, because it tells the program where to send its answers. The wParam of
    // the file messages is the folder number and shows up as the first argument of the recorded
    // call.
    const std::vector<ChannelMessage> messages = {
        {WM_NIMBREL_SETPARENT, 0, LPARAM(mainWindow()), {}},
        {WM_NIMBREL_SAVEFILE, 1, 0, "a.rpz"},
        {WM_NIMBREL_SAVEFILE, 1, 0, {}},
        {WM_NIMBREL_DELETEFILE, 2, 0, "r.xml"},
        {WM_NIMBREL_UNDOFILE, 1, 0, "c.rpz"},
        {WM_NIMBREL_UPDATE, 0, 0, {}},
        {WM_NIMBREL_CLOSE, 0, 0, {}},
    };
    ASSERT_TRUE(SendChannelMessages(kNimbrelChannel, messages));
    ASSERT_TRUE(WaitFor([&] { return nimbrel->state() == QProcess::NotRunning; }, kStartMs));
    EXPECT_EQ(nimbrel->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(nimbrel->exitCode(), 0);

    // The close cancels the update run under way before it logs out.
    EXPECT_EQ(calls(), (std::vector<std::string> {"AdviseSink", "SaveFile 1 a.rpz", "SaveFile 1 b.rpz",
                                                  "DeleteFile 2 r.xml", "UndoFile 1 c.rpz", "Synchronize 1",
                                                  "CancelUpdate", "Logout", "UnadviseSink"}));
    std::vector<WPARAM> answers;
    for (const ChannelMessage& m : m_received) {
        EXPECT_EQ(m.message, WM_NIMBREL_UPDATEBUTTON);
        EXPECT_EQ(m.lParam, 0);
        answers.push_back(m.wParam);
    }
    // Saves and deletes while logged in: news; the undo and the update run: refresh.
    EXPECT_EQ(answers, (std::vector<WPARAM> {0, 0, 0, 1, 1}));

    const QString log = LogText();
    const qsizetype answer = log.indexOf("Logout <-- hr=0");
    // Without this check a missing line would give -1, which is smaller than the other position
    // and would pass the comparison below.
    ASSERT_GE(answer, 0) << log.toStdString();
    EXPECT_LT(answer, log.indexOf("【----end----】"));
}

TEST_F(NimbrelProgramTest, SecondStartEndsAtOnce)
{
    QProcess* first = start("");
    ASSERT_TRUE(WaitFor(served, kStartMs));
    QProcess* second = start("");
    // Ends by itself, without a message, because the first program already serves the channel.
    ASSERT_TRUE(second->waitForFinished(kStartMs));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    // Only the first ever made the component.
    EXPECT_EQ(calls(), std::vector<std::string> {"AdviseSink"});

    // Lets the first end in the regular way, so that its exit code can be checked and TearDown has
    // nothing to kill.
    ASSERT_TRUE(SendChannelMessages(kNimbrelChannel, {{WM_NIMBREL_CLOSE, 0, 0, {}}}));
    ASSERT_TRUE(first->waitForFinished(kStartMs));
    EXPECT_EQ(first->exitCode(), 0);
}

} // namespace
