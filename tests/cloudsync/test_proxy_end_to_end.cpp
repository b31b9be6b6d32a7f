// nimbrel behind a proxy that wants a password, in front of the office's
// server: the settings typed in 通信設定 make the login go through the
// proxy, are stored without a readable user name or password, and the next
// start of nimbrel takes them up and shares through the proxy again.
#include "CloudTestSupport.h"
#include "GroupDialogScript.h"
#include "TinyProxy.h"

#include "cloudsync/CNimbrelDlg.h"
#include "cloudsync/ProxyDialogs.h"
#include "cloudsync/ProxySetting.h"
#include "standin/ScriptedSynchronizer.h"
#include "cloudsync/SyncLog.h"
#include "cloudsync/SynchronizerMaker.h"
#include "platform/cloud/WebDavSynchronizer.h"
#include "platform/system/MessageChannel.h"
#include "platform/system/Profile.h"
#include "resources/NimbrelDialogIds.h"
#include "resources/NimbrelMessages.h"

#include <QCheckBox>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using S = GroupDialogScript;

// Follows proxy settings from where they are entered to the requests they steer. The first test
// types them into the login dialogs of a window in this process, checks the stored file, then
// starts the real program, which has to find them there. The second feeds system settings to the
// proxy dialog alone. TinyProxy's request log is the evidence that traffic took this way, which is
// why counts are noted after the first login and compared after the second. Proxy variables in the
// environment are cleared, as they could steer requests too.
class NoTimer : public INimbrelTimer {
public:
    void SetTimer(UINT, UINT) override {}
    void KillTimer(UINT) override {}
};

// Drops what the window in this process posts; the program started later answers over a real
// channel instead.
class NoLink : public IMainWindowLink {
public:
    void Post(DWORD, UINT, WPARAM, LPARAM) override {}
};

TEST(NimbrelBehindAProxy, SettingsTypedAtLoginCarryTheSharingThroughTheProxy)
{
    DavServer server;
    ASSERT_TRUE(server.AddGroup("office-group", "office-pass"));
    ASSERT_TRUE(server.Start());
    // The record goes straight to the server: --noproxy keeps curl off any proxy still named in
    // the environment at this point. With -f an HTTP error gives a non-zero exit code, so the
    // comparison with 0 catches it.
    ASSERT_EQ(RunProgram("curl", {"-s", "-f", "--noproxy", "*", "-u", "office-group:office-pass", "-T", "-",
                                  QString::fromStdString(server.url()) + "/office-group/.nimbrel-group"},
                         "mail=a@example.jp\n"),
              0);
    TinyProxy proxy("proxy-agent", "proxy-pass-7");
    ASSERT_TRUE(proxy.Start());
    // Only the settings bring the proxy in, not the environment.
    for (const char* name : {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY", "ALL_PROXY", "all_proxy"})
        unsetenv(name);
    SetLoggingSwitch(1);
    QDir().mkpath(GetShareFolder().ToQString());
    WritePrivateProfileString("Cloud", "ServerURL", server.url().c_str(), GetSharedIniPath().ToCString());
    // A client sends a proxy the full address of a plain HTTP request, so this text picks out the
    // requests meant for our server.
    const QString toServer = QString::fromStdString(server.url());

    // The login of a computer that never shared, with the proxy typed in.
    SetSynchronizerMaker([]() -> std::shared_ptr<ISynchronizer> {
        // Built when the maker is called, so the address comes from the ini written above. The
        // folder of the state file is made before the component gets its path.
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
    // The path runs from the login to the proxy settings, on to the user name and password, back
    // to the proxy settings and back to the login. That is why IDD_LOGIN and IDD_PROXY each have
    // two handlers.
    GroupDialogScript script;
    script.On(IDD_SHEREINFO, [](QWidget& d) { S::Click(d, IDC_SHARE_NEXT); });
    script.On(IDD_LOGIN, [](QWidget& d) { S::Follow(d, IDC_LOGIN_PROXY); });
    script.On(IDD_PROXY, [&](QWidget& d) {
        qobject_cast<QCheckBox*>(GetDlgItem(&d, IDC_PROXY_USE))->setChecked(true);
        S::Type(d, IDC_PROXY_SERVER, "127.0.0.1");
        // The proxy's port is known only at run time, so it is asked for rather than written down.
        S::Type(d, IDC_PROXY_PORT, std::to_string(proxy.port()).c_str());
        S::Click(d, IDC_PROXY_CREDENTIALS);
    });
    script.On(IDD_PROXYUSER, [](QWidget& d) {
        S::Type(d, IDC_PROXYUSER_USER, "proxy-agent");
        S::Type(d, IDC_PROXYUSER_PASSWORD, "proxy-pass-7");
        S::Click(d, IDOK);
    });
    bool settingsClosed = false;
    script.On(IDD_PROXY, [&](QWidget& d) {
        S::Click(d, IDC_PROXY_APPLY);
        // The result is kept in a variable and checked in the test body, since an ASSERT inside
        // the handler would leave only the handler.
        settingsClosed = WaitFor([&] { return !d.isVisible(); }, 30000);
    });
    script.On(IDD_LOGIN, [](QWidget& d) {
        S::Type(d, IDC_LOGIN_GROUPID, "office-group");
        S::Type(d, IDC_GROUP_PASSWORD, "office-pass");
        // With automatic login stored, the program started below can log in without dialogs, as
        // its login message carries 0 instead of the 1 used here.
        qobject_cast<QCheckBox*>(GetDlgItem(&d, IDC_GROUP_AUTOLOGIN))->setChecked(true);
        S::Click(d, IDC_LOGIN_LOGIN);
    });
    dlg->WindowProc(WM_NIMBREL_LOGIN, 1, 0);
    ASSERT_TRUE(WaitFor([&] { return script.Done() && !dlg->IsBusy(); }, 60000)) << LogText().toStdString();
    EXPECT_TRUE(settingsClosed);
    EXPECT_TRUE(script.unscripted.empty());
    // Any box would mean that a step was refused or failed; its text is printed to tell which.
    EXPECT_TRUE(script.boxes.empty()) << script.boxes[0].text;
    EXPECT_TRUE(dlg->QueryLoggedIn());
    const int atLogin = proxy.Requests(toServer);
    // PROPFIND is the WebDAV request that lists a folder, so this counts the listings of the
    // group's folder so far.
    const int listingsAtLogin = proxy.Requests("PROPFIND " + toServer + "/office-group/");
    EXPECT_GE(atLogin, 2) << proxy.Log().toStdString();
    // The window in this process goes away before the program starts, since both work with the
    // same stored settings and sync state.
    dlg.reset();
    SetSynchronizerMaker(nullptr);
    FreeSyncLog();

    QFile store(CProxySetting::StorePath().ToQString());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray line = store.readAll();
    // Neither the user name, the password nor the proxy's address may stand in the file as plain
    // text.
    EXPECT_FALSE(line.contains("proxy-agent"));
    EXPECT_FALSE(line.contains("proxy-pass-7"));
    EXPECT_FALSE(line.contains("127.0.0.1"));
    // The mask keeps just the read bits of group and others, and both must be off.
    EXPECT_EQ(QFileInfo(store).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions {});

    // The next start: nimbrel as the main program starts it.
    std::vector<ChannelMessage> received;
    // Takes the part of the main program: the child's answers are collected here, under the
    // process id sent with SETPARENT.
    MessageChannelServer mainChannel([&](const ChannelMessage& m) { received.push_back(m); });
    ASSERT_TRUE(mainChannel.Listen(MainWindowChannel(DWORD(getpid()))));
    QProcess nimbrel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    nimbrel.setProcessEnvironment(env);
    nimbrel.setProcessChannelMode(QProcess::ForwardedChannels);
    nimbrel.start(NIMBREL_BINARY);
    // Tried repeatedly because the program needs time before it listens; no message is sent yet.
    ASSERT_TRUE(WaitFor([] { return SendChannelMessages(kNimbrelChannel, {}, 200); }, 60000));
    ASSERT_TRUE(SendChannelMessages(kNimbrelChannel, {{WM_NIMBREL_SETPARENT, 0, LPARAM(getpid()), {}},
                                                      {WM_NIMBREL_LOGIN, 0, 0, {}}}));
    // The first login is in the log already: this start's is the second.
    ASSERT_TRUE(WaitFor([&] { return LogText().count("Login <-- hr=0") == 2; }, 60000)) << LogText().toStdString();

    const QString plan = GetDataTypeFolder(1).ToQString() + "/南町/南町.rpz";
    QDir().mkpath(QFileInfo(plan).path());
    QFile f(plan);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plan bytes");
    // Closed first, so that the content is written out before the save message names the plan.
    f.close();
    ASSERT_TRUE(SendChannelMessages(kNimbrelChannel, {{WM_NIMBREL_SAVEFILE, 1, 0, CStringW(u"南町").ToCString().str()}}));
    ASSERT_TRUE(WaitFor([&] { return !received.empty(); }, 30000)) << LogText().toStdString();
    EXPECT_EQ(received.front().message, WM_NIMBREL_UPDATEBUTTON);
    // The program is asked to close and awaited before the log is read for the last time, so its
    // last lines are included.
    ASSERT_TRUE(SendChannelMessages(kNimbrelChannel, {{WM_NIMBREL_CLOSE, 0, 0, {}}}));
    ASSERT_TRUE(WaitFor([&] { return nimbrel.state() == QProcess::NotRunning; }, 60000));

    const QString log = LogText();
    EXPECT_TRUE(log.contains("SetProxyInfo --->  hr=0 ")) << log.toStdString();
    EXPECT_FALSE(log.contains("proxy-pass-7"));
    // Strictly more than after the first login: the new requests can only come from the second
    // start.
    EXPECT_GT(proxy.Requests(toServer), atLogin);
    // The group's folder was listed again, through the proxy.
    EXPECT_GT(proxy.Requests("PROPFIND " + toServer + "/office-group/"), listingsAtLogin) << proxy.Log().toStdString();
}

// The system's proxy settings taken over: a usable proxy fills the dialog
// when the user says yes; one that does not answer is refused with the
// stop icon and changes nothing; no proxy at all clears the box.
TEST(NimbrelBehindAProxy, TheSystemsSettingsAreTakenOverOnlyWhenTheyWork)
{
    // GLib then keeps its settings in memory, so the proxy settings of the desktop running the
    // test do not take part.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    DavServer server;
    ASSERT_TRUE(server.Start());
    // Made without a user name and password, unlike the one in the test above.
    TinyProxy proxy;
    ASSERT_TRUE(proxy.Start());
    QDir().mkpath(GetShareFolder().ToQString());
    WritePrivateProfileString("Cloud", "ServerURL", server.url().c_str(), GetSharedIniPath().ToCString());
    const std::string port = std::to_string(proxy.port());
    // Nothing is expected to listen on a free port, so a connection to it fails and this stands
    // for a proxy that does not answer.
    const std::string closed = "http://127.0.0.1:" + std::to_string(FreeLoopbackPort());
    // Each case starts from the stored proxy stored.example:8080. The working one replaces it, the
    // dead one leaves box, server and port as they were, and having none clears all three.
    const struct {
        const char* what;
        std::string httpProxy; // "" for none
        const char* message;   // a line of the verdict
        UINT icon;
        bool checked;          // the box after the answer
        std::string server, port;
    } cases[] = {
        {"a working proxy", proxy.url(), "○[HTTP]プロキシサーバーを利用する。", MB_ICONQUESTION, true, "127.0.0.1", port},
        {"a proxy that does not answer", closed, "設定されているプロキシサーバーを利用できませんでした。", MB_ICONSTOP, true,
         "stored.example", "8080"},
        {"no proxy", "", "○Proxyサーバーは設定されていません。", MB_ICONQUESTION, false, "", ""},
    };
    ScriptedSynchronizer engine;
    for (const auto& c : cases) {
        // Variables set for the previous case last beyond the loop's turn, so each case begins
        // with none.
        for (const char* name : {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY"})
            unsetenv(name);
        if (!c.httpProxy.empty())
            setenv("http_proxy", c.httpProxy.c_str(), 1);
        // Saved afresh for each case, so that no result depends on what the case before it left
        // behind.
        CProxySetting stored;
        stored.m_nUseProxy = 1;
        stored.m_strServer = u"stored.example";
        stored.m_strPort = u"8080";
        ASSERT_TRUE(stored.Save());
        GroupDialogScript script;
        bool checked = false;
        std::string shownServer, shownPort;
        script.On(IDD_PROXY, [&](QWidget& d) {
            S::Click(d, IDC_PROXY_DIAGNOSE);
            // Box and fields are copied out while the dialog is open, since they cannot be read
            // after it closes. Leaving by Cancel shows that the values appear in the dialog
            // without being applied.
            checked = qobject_cast<QCheckBox*>(GetDlgItem(&d, IDC_PROXY_USE))->isChecked();
            shownServer = S::Text(d, IDC_PROXY_SERVER).toStdString();
            shownPort = S::Text(d, IDC_PROXY_PORT).toStdString();
            S::Click(d, IDCANCEL);
        });
        CProxyDlg(nullptr, &engine, nullptr).DoModal();
        // Exactly one box for each verdict; the ASSERT also guards the uses of boxes[0] below.
        ASSERT_EQ(script.boxes.size(), 1u) << c.what;
        EXPECT_EQ(script.boxes[0].caption, "システムのプロキシ設定の取得");
        EXPECT_NE(script.boxes[0].text.find(c.message), std::string::npos) << c.what << ": " << script.boxes[0].text;
        // The box type holds buttons and icon together, and 0xF0 keeps the icon part. Yes and No
        // buttons with a question icon are 0x24, which leaves 0x20, MB_ICONQUESTION.
        EXPECT_EQ(script.boxes[0].type & 0xF0, c.icon) << c.what;
        EXPECT_EQ(checked, c.checked) << c.what;
        EXPECT_EQ(shownServer, c.server) << c.what;
        EXPECT_EQ(shownPort, c.port) << c.what;
    }
    // The verdict on the working proxy rests on a real request: the test page was fetched from the
    // server through it.
    EXPECT_GE(proxy.Requests("GET " + QString::fromStdString(server.url()) + "/proxytest/index.html"), 1);
    // The environment belongs to the whole process, so what was set here is removed for the tests
    // that follow.
    for (const char* name : {"http_proxy", "GSETTINGS_BACKEND"})
        unsetenv(name);
}

} // namespace
