// The real nimbrel with its WebDAV component against the office's server:
// the automatic login at start, then a saved plan is news for the main
// program and reaches the server at the update run of the other computer.
#include "CloudTestSupport.h"

#include "platform/cloud/DavTestSupport.h"
#include "platform/system/KnownFolders.h"
#include "platform/system/MessageChannel.h"
#include "platform/system/Profile.h"
#include "resources/NimbrelMessages.h"

#include <QFileInfo>

#include <unistd.h>

namespace {

TEST(NimbrelWithServer, LogsInAtStartAndSharesASavedPlan)
{
    DavServer server;
    ASSERT_TRUE(server.AddGroup("office-group", "office-pass"));
    ASSERT_TRUE(server.Start());
    // The group was registered from this computer before.
    ASSERT_EQ(RunProgram("curl", {"-s", "-f", "-u", "office-group:office-pass", "-T", "-",
                                  QString::fromStdString(server.url()) + "/office-group/.nimbrel-group"},
                         "mail=a@example.jp\n"),
              0);
    SetLoggingSwitch(1);
    WriteGroupSettings(CStringW(u"office-group"), CStringW(u"office-pass"), 1);
    WritePrivateProfileString("Cloud", "ServerURL", server.url().c_str(), GetSharedIniPath().ToCString());

    std::vector<ChannelMessage> received;
    MessageChannelServer mainChannel([&](const ChannelMessage& m) { received.push_back(m); });
    ASSERT_TRUE(mainChannel.Listen(MainWindowChannel(DWORD(getpid()))));

    QProcess nimbrel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    nimbrel.setProcessEnvironment(env);
    nimbrel.setProcessChannelMode(QProcess::ForwardedChannels);
    nimbrel.start(NIMBREL_BINARY);
    ASSERT_TRUE(WaitFor([] { return SendChannelMessages(kNimbrelChannel, {}, 200); }, 60000));

    ASSERT_TRUE(SendChannelMessages(kNimbrelChannel, {{WM_NIMBREL_SETPARENT, 0, LPARAM(getpid()), {}},
                                                      {WM_NIMBREL_LOGIN, 0, 0, {}}}));
    // The automatic login opens the shared folders.
    ASSERT_TRUE(WaitFor([] { return ReadOpenFolderFlag() == 1; }, 60000)) << LogText().toStdString();

    const QString plan = GetDataTypeFolder(1).ToQString() + "/南町/南町.rpz";
    QDir().mkpath(QFileInfo(plan).path());
    QFile f(plan);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plan bytes");
    f.close();
    ASSERT_TRUE(SendChannelMessages(kNimbrelChannel, {{WM_NIMBREL_SAVEFILE, 1, 0, CStringW(u"南町").ToCString().str()}}));
    ASSERT_TRUE(WaitFor([&] { return !received.empty(); }, 30000));
    EXPECT_EQ(received.front().message, WM_NIMBREL_UPDATEBUTTON);
    EXPECT_EQ(received.front().wParam, 0u);

    ASSERT_TRUE(SendChannelMessages(kNimbrelChannel, {{WM_NIMBREL_CLOSE, 0, 0, {}}}));
    ASSERT_TRUE(WaitFor([&] { return nimbrel.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(nimbrel.exitCode(), 0);
    const QString log = LogText();
    EXPECT_TRUE(log.contains("Login <-- hr=0")) << log.toStdString();
    EXPECT_TRUE(log.contains("SaveFile --->type=1 fileName=南町 hr=0")) << log.toStdString();
    EXPECT_FALSE(log.contains("office-pass"));
}

} // namespace
