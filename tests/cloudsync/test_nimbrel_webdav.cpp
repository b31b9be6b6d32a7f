// The real nimbrel with its WebDAV component against the office's server:
// the automatic login at start, then a saved plan is news for the main
// program and reaches the server at the update run of the other computer.
#include "CloudTestSupport.h"
#include "GroupDialogScript.h"

#include "cloudsync/CNimbrelDlg.h"
#include "cloudsync/SyncLog.h"
#include "cloudsync/SynchronizerMaker.h"
#include "platform/cloud/WebDavSynchronizer.h"
#include "resources/NimbrelDialogIds.h"

#include "platform/cloud/DavTestSupport.h"
#include "platform/system/KnownFolders.h"
#include "platform/system/MessageChannel.h"
#include "platform/system/Profile.h"
#include "resources/NimbrelMessages.h"

#include <QFileInfo>

#include <unistd.h>

namespace {

// Drives the cloud client against a local DavServer, once as a separate process reached over
// message channels and once as a CNimbrelDlg inside this process. The server address travels
// through the shared ini, so each client test writes it there before the client reads it. Results
// are judged from outside: messages received, the log, the stored settings and the files the
// server keeps. One short test in between looks only at the account rules of the server kit.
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
    // The checks at the end read LogText(), so logging is switched on before the process starts.
    SetLoggingSwitch(1);
    WriteGroupSettings(CStringW(u"office-group"), CStringW(u"office-pass"), 1);
    WritePrivateProfileString("Cloud", "ServerURL", server.url().c_str(), GetSharedIniPath().ToCString());

    // Declared before mainChannel, whose callback writes here by reference, so it is destroyed
    // after it.
    std::vector<ChannelMessage> received;
    MessageChannelServer mainChannel([&](const ChannelMessage& m) { received.push_back(m); });
    // The channel is named by this process's id, the same number SETPARENT hands to nimbrel below.
    // It listens first so that no answer can arrive before there is a listener.
    ASSERT_TRUE(mainChannel.Listen(MainWindowChannel(DWORD(getpid()))));

    QProcess nimbrel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform lets the program run on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    nimbrel.setProcessEnvironment(env);
    nimbrel.setProcessChannelMode(QProcess::ForwardedChannels);
    nimbrel.start(NIMBREL_BINARY);
    // start() returns before the program listens, so the channel is tried again and again for up
    // to 60 seconds. The empty list carries no message; success only shows that the channel can be
    // reached.
    ASSERT_TRUE(WaitFor([] { return SendChannelMessages(kNimbrelChannel, {}, 200); }, 60000));

    // SETPARENT comes first in the batch, since answers need a main window to go to by the time
    // later messages are handled.
    ASSERT_TRUE(SendChannelMessages(kNimbrelChannel, {{WM_NIMBREL_SETPARENT, 0, LPARAM(getpid()), {}},
                                                      {WM_NIMBREL_LOGIN, 0, 0, {}}}));
    // The automatic login opens the shared folders.
    ASSERT_TRUE(WaitFor([] { return ReadOpenFolderFlag() == 1; }, 60000)) << LogText().toStdString();

    // The plan lies in a folder of its own name, while the message below carries only the bare
    // name, without folder or extension.
    const QString plan = GetDataTypeFolder(1).ToQString() + "/南町/南町.rpz";
    QDir().mkpath(QFileInfo(plan).path());
    QFile f(plan);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plan bytes");
    // Closing flushes QFile's buffer, so the bytes are in the file before nimbrel is told of it.
    f.close();
    ASSERT_TRUE(SendChannelMessages(kNimbrelChannel, {{WM_NIMBREL_SAVEFILE, 1, 0, CStringW(u"南町").ToCString().str()}}));
    // The ASSERT also guards the next lines, as front() on an empty vector is undefined.
    ASSERT_TRUE(WaitFor([&] { return !received.empty(); }, 30000));
    EXPECT_EQ(received.front().message, WM_NIMBREL_UPDATEBUTTON);
    EXPECT_EQ(received.front().wParam, 0u);

    ASSERT_TRUE(SendChannelMessages(kNimbrelChannel, {{WM_NIMBREL_CLOSE, 0, 0, {}}}));
    // exitCode() means something only once the process has finished, so the state is awaited
    // first.
    ASSERT_TRUE(WaitFor([&] { return nimbrel.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(nimbrel.exitCode(), 0);
    const QString log = LogText();
    EXPECT_TRUE(log.contains("Login <-- hr=0")) << log.toStdString();
    EXPECT_TRUE(log.contains("SaveFile --->type=1 fileName=南町 hr=0")) << log.toStdString();
    EXPECT_FALSE(log.contains("office-pass"));
}

// nimbrel sends no password outside its rule, so the kit takes none either.
TEST(NimbrelWithServer, TheKitTakesOnlyPasswordsNimbrelCanSend)
{
    DavServer server;
    // One password for each reason to refuse: capital letters, only five characters, a space
    // inside, and a full-width space at the end. The last is several bytes in UTF-8, hence
    // fromUtf8.
    for (const char* refused : {"Office-Pass", "short", "office pass", "office-pass\u3000"})
        EXPECT_FALSE(server.AddGroup("office-group", QString::fromUtf8(refused))) << refused;
    // A refused call must leave no account file behind, and the same id can still be added
    // afterwards.
    EXPECT_FALSE(QFile::exists(server.serverDir() + "/groups.d/office-group.conf"));
    EXPECT_TRUE(server.AddGroup("office-group", "office-pass"));
}

// Timer requests go nowhere, so no tick can start a query in the middle of the scripted dialogs.
class NoTimer : public INimbrelTimer {
public:
    void SetTimer(UINT, UINT) override {}
    void KillTimer(UINT) override {}
};

// Posts to the main window are dropped; the test reads the boxes, the login state and the files
// instead.
class NoLink : public IMainWindowLink {
public:
    void Post(DWORD, UINT, WPARAM, LPARAM) override {}
};

// Our server's accounts are the administrator's: registering an id it does
// not know and asking for a new password both say so; registering the id it
// made records the mail address, and the login dialog then logs in.
TEST(NimbrelWithServer, RegistrationLogsInToTheAdministratorsAccount)
{
    DavServer server;
    ASSERT_TRUE(server.AddGroup("office-group", "office-pass"));
    ASSERT_TRUE(server.Start());
    // A computer that shared before: its password link is live.
    WriteOpenFolderFlag(1);
    WritePrivateProfileString("Cloud", "ServerURL", server.url().c_str(), GetSharedIniPath().ToCString());
    // The address is read from the ini when the maker is called, not here, so the ini must be
    // written before the window asks for its component.
    SetSynchronizerMaker([]() -> std::shared_ptr<ISynchronizer> {
        WebDavConfig config;
        config.dav.baseUrl = ReadCloudServerSettings().serverUrl.ToUtf8();
        QDir().mkpath(UserFolder());
        config.stateFile = GetSyncStatePath().ToUtf8();
        return std::make_shared<WebDavSynchronizer>(config);
    });
    GetSyncLog().SetEnabled(1);
    NoTimer timer;
    NoLink link;
    auto dlg = std::make_unique<CNimbrelDlg>(NimbrelServices {&timer, &link, nullptr});
    ASSERT_TRUE(dlg->OnInitDialog());

    using S = GroupDialogScript;
    // Handlers are listed in the order the dialogs open. IDD_LOGIN appears twice because
    // registration leads back to it.
    GroupDialogScript script;
    script.On(IDD_SHEREINFO, [](QWidget& d) { S::Click(d, IDC_SHARE_NEXT); });
    script.On(IDD_LOGIN, [&](QWidget& d) {
        S::Type(d, IDC_LOGIN_GROUPID, "office-group");
        S::Follow(d, IDC_LOGIN_FORGOT);
        // Following the forgotten-password link brings two boxes, the captioned one and then the
        // administrator text. Waiting for both keeps the order of boxes fixed for the checks
        // below.
        WaitFor([&] { return script.boxes.size() == 2; }, 30000);
        S::Follow(d, IDC_LOGIN_REGIST);
    });
    script.On(IDD_REGISTGROUP, [&](QWidget& d) {
        S::Type(d, IDC_REGIST_MAIL, "agent@example.jp");
        S::Type(d, IDC_GROUP_GROUPID, "made-by-nobody");
        S::Type(d, IDC_GROUP_PASSWORD, "some-pass");
        S::Click(d, IDC_REGIST_REGIST);
        // The unknown id brings the third box and leaves the dialog open for a second try. The
        // mail address is not typed again, so the one given at first must survive the refusal to
        // reach the server's record.
        WaitFor([&] { return script.boxes.size() == 3; }, 30000);
        S::Type(d, IDC_GROUP_GROUPID, "office-group");
        S::Type(d, IDC_GROUP_PASSWORD, "office-pass");
        S::Click(d, IDC_REGIST_REGIST);
    });
    // Nothing is typed here: id and password have to come over from the registration.
    script.On(IDD_LOGIN, [](QWidget& d) { S::Click(d, IDC_LOGIN_LOGIN); });
    dlg->WindowProc(WM_NIMBREL_LOGIN, 1, 0);
    ASSERT_TRUE(WaitFor([&] { return script.Done() && !dlg->IsBusy(); }, 60000));
    EXPECT_TRUE(script.unscripted.empty());

    const std::string admin = CStringW(kTextAdminOnly).ToUtf8();
    ASSERT_EQ(script.boxes.size(), 3u);
    EXPECT_EQ(script.boxes[0].caption, "パスワードを忘れた");
    EXPECT_EQ(script.boxes[1].text, admin);
    EXPECT_EQ(script.boxes[2].text, admin);
    EXPECT_TRUE(dlg->QueryLoggedIn());
    CStringW id, password;
    int autoLogin = 0;
    ReadGroupSettings(id, password, autoLogin);
    EXPECT_EQ(id.ToUtf8(), "office-group");
    EXPECT_EQ(password.ToUtf8(), "office-pass");
    // This is the server's own copy of the record, so it shows that the address was really sent
    // and not merely kept on this computer.
    QFile record(server.dataDir("office-group") + "/.nimbrel-group");
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_TRUE(record.readAll().startsWith("mail=agent@example.jp\n"));
    // The window goes first, while the log still exists; then the global maker is cleared so that
    // a later test does not inherit it.
    dlg.reset();
    SetSynchronizerMaker(nullptr);
    FreeSyncLog();
}

} // namespace
