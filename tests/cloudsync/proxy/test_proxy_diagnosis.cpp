// The diagnosis's verdicts: from the settings alone, and against tinyproxy
// in front of the server kit's Apache, with auto-configuration scripts
// served by the kit.
#include "cloudsync/ProxyDiagnosis.h"
#include "cloudsync/ProxyTestUserDlg.h"
#include "cloudsync/SyncLog.h"
#include "cloudsync/TinyProxy.h"
#include "platform/system/KnownFolders.h"
#include "resources/ProxyTestUserIds.h"

#include "cloudsync/CloudTestSupport.h"
#include "cloudsync/GroupDialogScript.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The fixed parts of a verdict. Tests compare whole messages, so a change of wording or of a line
// break in the diagnosis has to be made here as well.
const char* const kFailure = "システムのプロキシ設定を反映できませんでした\n\n";
const char* const kSuccess = "設定を取得しました\n\n";
const char* const kAsk = "設定を反映しますか。";
const char* const kNoProxyUsable = "設定されているプロキシサーバーを利用できませんでした。\n";

// UTF-8 makes the text comparable with the literals of this file and readable when a check fails.
std::string Message(const CProxyDiagnosis& r)
{
    return r.strMessage.ToUtf8();
}

// A successful verdict ends by asking whether to take the settings over; a failed one has no such
// question.
std::string Success(const std::string& lines)
{
    return kSuccess + lines + kAsk;
}

std::string Failure(const std::string& lines)
{
    return kFailure + lines;
}

// Discovery that finds what a test says.
std::function<std::string(bool)> Finds(std::string dhcp, std::string dns)
{
    // The strings are captured by copy, because the returned function is called long after the
    // parameters are gone.
    return [=](bool byDhcp) { return byDhcp ? dhcp : dns; };
}

const auto kFindsNothing = Finds({}, {});

// The list goes through SetProxyList, so a test can pass plain entries parted by semicolons
// ("a:1;b:2") or entries for one protocol ("http=a:1;https=b:2").
CIEProxySettings Manual(const std::string& list, const std::string& bypass = {})
{
    CIEProxySettings s;
    s.bManualProxy = true;
    SetProxyList(s, list);
    s.strBypassList = bypass;
    return s;
}

// The address is stored as given, also without a scheme, so that the diagnosis has to complete it.
CIEProxySettings Script(const std::string& url)
{
    CIEProxySettings s;
    s.bAutoConfig = true;
    s.strAutoConfigUrl = url;
    return s;
}

// A loopback port nobody listens on.
std::string ClosedProxy()
{
    // The port was free when asked for and nothing is started on it, so a connection is refused at
    // once instead of timing out. Each call asks anew, so keep the result if the same address is
    // needed twice.
    return "127.0.0.1:" + std::to_string(FreeLoopbackPort());
}

// curl's own view of a GET through proxy: "200", "407", "000" for none.
std::string CurlStatus(const std::string& url, const std::string& proxy, const std::string& credentials = {})
{
    // The body is thrown away and -w prints just the status code, so standard output is the whole
    // result. A proxy's refusal and a page's own status look alike here.
    QStringList args {"-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "20", "-x", QString::fromStdString(proxy)};
    if (!credentials.empty())
        args << "-U" << QString::fromStdString(credentials);
    args << QString::fromStdString(url);
    QByteArray out;
    RunProgram("curl", args, {}, &out);
    return out.toStdString();
}

} // namespace

TEST(ProxyVerdicts, SettingsAloneGiveTheirVerdicts)
{
    ProxyTargets targets;
    targets.strHttp = u"http://sync.example.com";
    targets.strHttps = u"https://sync.example.com";
    targets.strTestHost = u"sync.example.com";
    CIEProxySettings detect;
    detect.bAutoDetect = true;
    CIEProxySettings detectAndScript = Script("wpad.example.com/b.pac");
    detectAndScript.bAutoDetect = true;
    CIEProxySettings manualAndScript = Manual(ClosedProxy());
    manualAndScript.bAutoConfig = true;
    manualAndScript.strAutoConfigUrl = "wpad.example.com/a.pac";
    // Differs from the case before by detection alone. What is detected equals the configured
    // script, so the check for differing scripts passes and the clash with the manual proxy is
    // what gets reported.
    CIEProxySettings detectSameScriptManual = manualAndScript;
    detectSameScriptManual.bAutoDetect = true;

    // Each row brings its own discovery function, so the outcome does not hang on the DHCP or DNS
    // of the machine. When the two sources name different addresses the verdict is a
    // contradiction; when just one finds something, as with Finds({}, url), that one counts.
    const struct {
        const char* what;
        CIEProxySettings settings;
        std::function<std::string(bool)> detect;
        std::string message;
        int result;
    } cases[] = {
        {"nothing set", {}, kFindsNothing, Success("  ○Proxyサーバーは設定されていません。\n\n"), 1},
        {"detection that finds nothing", detect, kFindsNothing, Success("  ○Proxyサーバーは設定されていません。\n\n"), 1},
        {"DHCP and DNS disagree", detect, Finds("http://a/wpad.dat", "http://b/wpad.dat"),
         Failure("「設定を自動的に検出する」にチェックが入っているますが\n  自動構成設定に矛盾があります。\n"
                 "  (DNSとDHCPのオプションで設定値が異なります。)"),
         0},
        {"detected and configured scripts differ", detectAndScript, Finds({}, "http://wpad.example.com/a.pac"),
         Failure("「設定を自動的に検出する」と「自動構成スクリプトを使用する」\n  にチェックが入っているます。\n"
                 "  (どちらも設定があり、設定値が異なります。)\n"),
         0},
        {"manual proxy beside a script", manualAndScript, kFindsNothing,
         Failure("「LANにプロキシサーバーを使用する」設定が有効だが\n  自動構成ファイルが設定されているます。\n  (優先順位が不明です。)"),
         0},
        // The configured address is read with "http://" in front: the same
        // script as the detected one, and then the manual proxy clashes.
        {"detected equals configured", detectSameScriptManual, Finds({}, "http://wpad.example.com/a.pac"),
         Failure("「LANにプロキシサーバーを使用する」設定が有効だが\n  自動構成ファイルが設定されているます。\n  (優先順位が不明です。)"),
         0},
        {"server in the bypass list", Manual(ClosedProxy(), "localhost; *.example.com"), kFindsNothing,
         Success("  ○プロキシサーバー適応例外に指定されています。\n\n"), 1},
        {"bypass list that misses", Manual(ClosedProxy(), "*.example.net;sync(;*"), kFindsNothing, Failure(kNoProxyUsable), 0},
        {"proxy nobody runs", Manual(ClosedProxy()), kFindsNothing, Failure(kNoProxyUsable), 0},
        {"script nobody serves", Script("http://" + ClosedProxy() + "/proxy.pac"), kFindsNothing,
         Failure("設定されている自動構成スクリプトを解析できませんでした。\n"), 0},
    };
    for (const auto& c : cases) {
        CProxyDiagnosis record;
        // A value from an earlier run must not survive: the record is reset even when the
        // diagnosis ends in a failure.
        record.strHttpServer = u"left over";
        DiagnoseProxySettings(record, targets, nullptr, c.settings, c.detect);
        EXPECT_EQ(Message(record), c.message) << c.what;
        EXPECT_EQ(record.nResult, c.result) << c.what;
        // Zero for the successful rows too, since those settle on a direct connection.
        EXPECT_EQ(record.nUseProxy, 0) << c.what;
        EXPECT_TRUE(record.strHttpServer.IsEmpty()) << c.what;
    }
}

// tinyproxy, open and with a password, in front of the kit's Apache over
// HTTP and over TLS.
class ProxyDiagnosisLive : public ::testing::Test {
protected:
    // The servers are started once for the whole suite, so their logs and files carry over from
    // test to test. Tests that count requests therefore compare with a count taken beforehand.
    static void SetUpTestSuite()
    {
        const QString root = QString::fromStdString(BrinkeltDataRoot().str());
        s_cert = root + "/proxy-cert.pem";
        const QString key = root + "/proxy-key.pem";
        // The certificate signs itself and so serves as its own authority: the TLS server presents
        // it and the client is given the same file to check against. The name in subjectAltName
        // has to be the host the targets use, localhost.
        ASSERT_EQ(RunProgram("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                         "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout", key,
                                         "-out", s_cert}),
                  0);
        // This replaces the whole permission set. With the owner's bit alone, a server process
        // running under another account could not read the key.
        QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup);
        s_web = new DavServer;
        s_tls = new DavServer({"--tls", s_cert, key});
        s_open = new TinyProxy;
        // The name and password that the tests below type into the dialog or pass along; change
        // them together.
        s_guarded = new TinyProxy("alice", "s3cret");
        ASSERT_TRUE(s_web->Start());
        ASSERT_TRUE(s_tls->Start());
        ASSERT_TRUE(s_open->Start());
        ASSERT_TRUE(s_guarded->Start());
    }

    static void TearDownTestSuite()
    {
        // Deleting a proxy also stops its process and removes its folder. Pointers that were not
        // set yet are null, which delete accepts.
        delete s_guarded;
        delete s_open;
        delete s_tls;
        delete s_web;
    }

    // Logging is on for each test, so that the password test finds log text to search.
    void SetUp() override { GetSyncLog().SetEnabled(1); }
    void TearDown() override { FreeSyncLog(); }

    static ProxyTargets Targets()
    {
        ProxyTargets t;
        t.strHttp = u"http://localhost";
        t.strHttps = u"https://localhost";
        t.strTestHost = u"localhost";
        t.nHttpPort = s_web->port();
        t.nHttpsPort = s_tls->port();
        t.strCaFile = CStringW(s_cert.toStdU16String());
        return t;
    }

    static std::string Page() { return "http://localhost:" + std::to_string(s_web->port()) + "/proxytest/index.html"; }

    // Goes round the desktop's settings and the network's discovery: the settings are the caller's
    // and nothing is detected. Every call starts from a new record.
    static CProxyDiagnosis Diagnose(const CIEProxySettings& settings)
    {
        CProxyDiagnosis record;
        DiagnoseProxySettings(record, Targets(), nullptr, settings, kFindsNothing);
        return record;
    }

    // A script on the kit's open page folder; its address.
    static std::string Serve(const char* name, const std::string& script)
    {
        // Written into the folder Apache serves and closed before the address is handed out, so a
        // fetch finds the complete script. A name used twice overwrites the earlier script.
        QFile f(s_web->serverDir() + "/proxytest/" + name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::fromStdString(script));
        f.close();
        // The web server may run under another account, so group and others need to read the file.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        return "http://127.0.0.1:" + std::to_string(s_web->port()) + "/proxytest/" + name;
    }

    static inline QString s_cert;
    static inline DavServer* s_web = nullptr;
    static inline DavServer* s_tls = nullptr;
    static inline TinyProxy* s_open = nullptr;
    static inline TinyProxy* s_guarded = nullptr;
};

TEST_F(ProxyDiagnosisLive, StatusesAreCurlsOwn)
{
    const std::string https = "https://localhost:" + std::to_string(s_tls->port()) + "/proxytest/index.html";
    // The same fetch is made by HttpGetStatus and by curl, with the expected result of each side
    // by side. Where no answer comes at all, HttpGetStatus gives -1 and curl prints "000".
    const struct {
        std::string proxy, user, password;
        int status;
        const char* curl;
    } cases[] = {
        {s_open->address(), "", "", 200, "200"},
        {s_guarded->address(), "", "", 407, "407"},
        {s_guarded->address(), "alice", "s3cret", 200, "200"},
        {ClosedProxy(), "", "", -1, "000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HttpGetStatus(false, "localhost", "/proxytest/index.html", c.proxy, c.user, c.password, s_web->port()),
                  c.status)
            << c.proxy << " " << c.user;
        // curl takes the pair as one "user:password" argument; an empty user leaves the option out
        // altogether.
        EXPECT_EQ(CurlStatus(Page(), c.proxy, c.user.empty() ? "" : c.user + ":" + c.password), c.curl) << c.proxy;
    }
    // A status from the web server behind the proxy is passed on unchanged: a missing page is
    // still an answer, not a failed connection.
    EXPECT_EQ(HttpGetStatus(false, "localhost", "/proxytest/missing.html", s_open->address(), "", "", s_web->port()), 404);
    // This tinyproxy says 401 to a wrong pair, which is the proxy's refusal.
    EXPECT_EQ(CurlStatus(Page(), s_guarded->address(), "alice:wrong"), "401");
    // The same wrong pair for which curl sees 401 has to come back as 407 here, so that callers
    // have one status to test for a refusal by the proxy.
    EXPECT_EQ(HttpGetStatus(false, "localhost", "/proxytest/index.html", s_guarded->address(), "alice", "wrong",
                            s_web->port()),
              407);
    // Through a tunnel: the proxy's answer to CONNECT.
    const std::string ca = s_cert.toStdString();
    // Over TLS the proxy is first asked to open a tunnel. Its refusal ends the exchange before the
    // web server sees a request, so the 407 can only be the proxy's.
    EXPECT_EQ(HttpGetStatus(true, "localhost", "/proxytest/index.html", s_guarded->address(), "", "", s_tls->port(), ca), 407);
    EXPECT_EQ(HttpGetStatus(true, "localhost", "/proxytest/index.html", s_guarded->address(), "alice", "s3cret",
                            s_tls->port(), ca),
              200);
    // The office's certificate is checked: without it the fetch fails.
    EXPECT_EQ(HttpGetStatus(true, "localhost", "/proxytest/index.html", s_open->address(), "", "", s_tls->port()), -1);
    EXPECT_EQ(CurlStatus(https, s_guarded->address(), "alice:s3cret"), "000") << "curl without the certificate";
}

TEST_F(ProxyDiagnosisLive, AManualProxyIsTestedAndTakenOver)
{
    // A proxy is sent the full address in its request line, so this text matches fetches of the
    // test page in its log.
    const QString fetch = QString::fromStdString("GET " + Page());
    const int before = s_open->Requests(fetch);
    // The first proxy of the list is dead, so the diagnosis has to go on to the second. The port
    // checked below shows that the working one was taken over.
    const CProxyDiagnosis record = Diagnose(Manual(ClosedProxy() + ";" + s_open->address()));
    EXPECT_EQ(Message(record), Success("  ○プロキシサーバーを利用する。\n\n"));
    EXPECT_EQ(record.nResult, 1);
    EXPECT_EQ(record.nUseProxy, 1);
    EXPECT_EQ(record.bHttpSet, 1);
    EXPECT_EQ(record.strHttpServer.ToUtf8(), "127.0.0.1");
    EXPECT_EQ(record.strHttpPort.ToUtf8(), std::to_string(s_open->port()));
    EXPECT_TRUE(record.strHttpUser.IsEmpty());
    // Exactly one more fetch: the verdict rests on a real request through the proxy, and that
    // request is not repeated.
    EXPECT_EQ(s_open->Requests(fetch), before + 1);
}

TEST_F(ProxyDiagnosisLive, PerProtocolProxiesAreTestedEachOverItsScheme)
{
    // Counts tunnels to any port, while the check below counts those to the TLS server. The two
    // can be compared because the tests here tunnel through this proxy to that one port.
    const int tunnels = s_open->Requests("CONNECT localhost:");
    CProxyDiagnosis record = Diagnose(Manual("http=" + s_open->address() + ";https=" + s_open->address()));
    EXPECT_EQ(Message(record), Success("  ○[HTTP]プロキシサーバーを利用する。\n  ○[HTTPS]プロキシサーバーを利用する。\n\n"));
    EXPECT_EQ(record.nResult, 1);
    EXPECT_EQ(record.strHttpServer.ToUtf8(), "127.0.0.1");
    EXPECT_EQ(record.strHttpsServer.ToUtf8(), "127.0.0.1");
    EXPECT_EQ(record.strHttpsPort.ToUtf8(), std::to_string(s_open->port()));
    EXPECT_EQ(s_open->Requests("CONNECT localhost:" + QString::number(s_tls->port())), tunnels + 1);

    // With an entry for https alone, http counts as direct and its server fields stay empty.
    record = Diagnose(Manual("https=" + s_open->address()));
    EXPECT_EQ(Message(record), Success("  ○[HTTP]ダイレクト接続を利用する。\n\n  ○[HTTPS]プロキシサーバーを利用する。\n\n"));
    EXPECT_TRUE(record.strHttpServer.IsEmpty());

    // One dead proxy fails the whole diagnosis, although the http one works: both schemes have to
    // pass.
    record = Diagnose(Manual("http=" + s_open->address() + ";https=" + ClosedProxy()));
    EXPECT_EQ(Message(record), Failure(kNoProxyUsable));
    EXPECT_EQ(record.nResult, 0);
}

TEST_F(ProxyDiagnosisLive, AProxyThatWantsAPasswordAsksForItUntilItFitsOrIsCancelled)
{
    // A wrong pair, then the right one.
    {
        // The script has to exist before the diagnosis starts. Diagnose does not return while the
        // dialog is open; the script's timer fires inside the dialog's own event loop and fills it
        // in from there.
        GroupDialogScript script;
        QString explanation;
        script.On(IDD_PROXYTESTUSER, [&](QWidget& dlg) {
            // The text is copied out here because the dialog may be gone by the time Diagnose
            // returns.
            explanation = qobject_cast<QLabel*>(GetDlgItem(&dlg, IDC_PROXYTEST_TEXT))->text();
            GroupDialogScript::Type(dlg, IDC_PROXYTEST_USER, "alice");
            GroupDialogScript::Type(dlg, IDC_PROXYTEST_PASSWORD, "wrong-pass");
            GroupDialogScript::Click(dlg, IDOK);
        });
        // A second step for the same id waits for its turn: it acts on the dialog that is shown
        // after the wrong pair was turned down.
        script.On(IDD_PROXYTESTUSER, [](QWidget& dlg) {
            GroupDialogScript::Type(dlg, IDC_PROXYTEST_USER, "alice");
            GroupDialogScript::Type(dlg, IDC_PROXYTEST_PASSWORD, "s3cret");
            GroupDialogScript::Click(dlg, IDOK);
        });
        const CProxyDiagnosis record = Diagnose(Manual(s_guarded->address()));
        EXPECT_TRUE(script.Done());
        EXPECT_TRUE(explanation.startsWith("「http://」のページを表示する際に"));
        // One box for one wrong pair. The script answers it by itself with OK, as no answer was
        // queued. The size is asserted before the first element is read.
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, "ユーザー名かパスワードが違います。");
        EXPECT_EQ(script.boxes[0].caption, "Quillane 設定");
        // Only the pair that was accepted ends up in the record; the wrong password typed first
        // must not.
        EXPECT_EQ(Message(record), Success("  ○パスワード付きプロキシサーバーを利用する。\n\n"));
        EXPECT_EQ(record.strHttpUser.ToUtf8(), "alice");
        EXPECT_EQ(record.strHttpPassword.ToUtf8(), "s3cret");
        EXPECT_EQ(record.strHttpPort.ToUtf8(), std::to_string(s_guarded->port()));
    }
    // Over a tunnel the dialog speaks of the https page; cancelling refuses.
    {
        GroupDialogScript script;
        QString explanation;
        script.On(IDD_PROXYTESTUSER, [&](QWidget& dlg) {
            explanation = qobject_cast<QLabel*>(GetDlgItem(&dlg, IDC_PROXYTEST_TEXT))->text();
            GroupDialogScript::Click(dlg, IDCANCEL);
        });
        // Cancelling brings no message box of its own. The proxy then counts as unusable, the same
        // verdict as for one that is not running.
        const CProxyDiagnosis record = Diagnose(Manual("https=" + s_guarded->address()));
        EXPECT_TRUE(script.Done());
        EXPECT_TRUE(explanation.startsWith("「https://」"));
        EXPECT_TRUE(script.boxes.empty());
        EXPECT_EQ(Message(record), Failure(kNoProxyUsable));
    }
    {
        GroupDialogScript script;
        script.On(IDD_PROXYTESTUSER, [](QWidget& dlg) {
            GroupDialogScript::Type(dlg, IDC_PROXYTEST_USER, "alice");
            GroupDialogScript::Type(dlg, IDC_PROXYTEST_PASSWORD, "s3cret");
            GroupDialogScript::Click(dlg, IDOK);
        });
        // Here the right pair is typed at once. It belongs to the https side, while http, having
        // no proxy, is reported as direct.
        const CProxyDiagnosis record = Diagnose(Manual("https=" + s_guarded->address()));
        EXPECT_EQ(Message(record),
                  Success("  ○[HTTP]ダイレクト接続を利用する。\n\n  ○[HTTPS]パスワード付きプロキシサーバーを利用する。\n\n"));
        EXPECT_EQ(record.strHttpsUser.ToUtf8(), "alice");
    }
    // The log now holds all three runs. Finding "TestProxy" proves that something was logged;
    // without that, the two checks for missing passwords would pass on an empty log.
    const QString log = LogText();
    EXPECT_TRUE(log.contains("TestProxy")) << log.toStdString();
    EXPECT_FALSE(log.contains("s3cret"));
    EXPECT_FALSE(log.contains("wrong-pass"));
}

TEST_F(ProxyDiagnosisLive, TheProxysPasswordNeverReachesTheHostBehindIt)
{
    // A plain server that writes down the headers it is sent.
    const QString headers = QString::fromStdString(BrinkeltDataRoot().str()) + "/headers.txt";
    const int port = FreeLoopbackPort();
    QProcess server;
    // With "-c", Python puts the arguments after the program into sys.argv from index 1: the port,
    // then the file. The file is opened for appending, so the headers of every request are kept.
    server.start("python3", {"-c", R"PY(
import http.server, sys
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        open(sys.argv[2], 'a').write(str(self.headers))
        self.send_response(200); self.send_header('Content-Length', '2'); self.end_headers(); self.wfile.write(b'ok')
    def log_message(self, *a): pass
http.server.HTTPServer(('127.0.0.1', int(sys.argv[1])), H).serve_forever()
)PY", QString::number(port), headers});
    // Python needs a moment to listen, so the fetch is repeated until it gets 200. These tries go
    // through the open proxy and carry no password.
    ASSERT_TRUE(WaitFor([&] { return HttpGetStatus(false, "127.0.0.1", "/", s_open->address(), "", "", port) == 200; }, 10000));
    // The request that matters: it has to give the guarded proxy the pair, or it would get 407
    // instead of 200.
    EXPECT_EQ(HttpGetStatus(false, "127.0.0.1", "/proxytest/index.html", s_guarded->address(), "alice", "s3cret", port), 200);
    // The handler writes the headers before it answers, so after a 200 they are there and the
    // server can be killed.
    server.kill();
    server.waitForFinished();
    QFile f(headers);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString seen = QString::fromUtf8(f.readAll());
    // Shows that the fetches were really recorded, without which the next check would prove
    // nothing.
    EXPECT_TRUE(seen.contains("User-Agent: HTTP")) << seen.toStdString();
    // The search also covers "Proxy-Authorization", and it ignores case because header names may
    // be written either way.
    EXPECT_FALSE(seen.contains("Authorization", Qt::CaseInsensitive)) << seen.toStdString();
}

TEST_F(ProxyDiagnosisLive, AutoConfigurationScriptsGiveTheirVerdicts)
{
    const std::string proxy = s_open->address();
    // The script is asked for the http and the https target and both must get the same answer,
    // which "split.pac" breaks. In "direct.pac" the host is localhost, a name without a dot, so
    // isPlainHostName is true and the answer is DIRECT; PROXY x:1 would show that the helper
    // failed.
    const struct {
        const char* name;
        std::string script;
        std::string message;
    } cases[] = {
        {"same.pac", "function FindProxyForURL(url, host) { return 'PROXY " + proxy + "; DIRECT'; }",
         Success("  ○プロキシサーバーを利用する。\n\n")},
        {"split.pac",
         "function FindProxyForURL(url, host) { return url.indexOf('https:') == 0 ? 'DIRECT' : 'PROXY " + proxy + "'; }",
         Failure("設定されている自動構成スクリプトではQuillaneを運用できません。\n  (利用するサーバーごとにProxyアドレスが異なります。)")},
        {"direct.pac", "function FindProxyForURL(url, host) { return isPlainHostName(host) ? 'DIRECT' : 'PROXY x:1'; }",
         Success("  ○自動構成スクリプトでダイレクト接続が設定されています。\n\n")},
        {"dead.pac", "function FindProxyForURL(url, host) { return 'PROXY " + ClosedProxy() + "'; }",
         Failure("自動構成スクリプトの指定プロキシサーバーを利用できませんでした。\n")},
        {"throws.pac", "function FindProxyForURL(url, host) { return undefinedHelper(host); }",
         Failure("設定されている自動構成スクリプトを解析できませんでした。\n")},
        {"loops.pac", "function FindProxyForURL(url, host) { while (true) {} }",
         Failure("設定されている自動構成スクリプトを解析できませんでした。\n")},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const CProxyDiagnosis record = Diagnose(Script(Serve(c.name, c.script)));
        EXPECT_EQ(Message(record), c.message) << c.name;
        // Diagnose passes no time limit, so this bound is what notices a looping script that is
        // not cut off.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << c.name;
    }
    // Without its scheme the address is an http one.
    const std::string address = Serve("noscheme.pac", "function FindProxyForURL(u, h) { return 'DIRECT'; }");
    EXPECT_EQ(Message(Diagnose(Script(address.substr(7)))), Success("  ○自動構成スクリプトでダイレクト接続が設定されています。\n\n"));
}

TEST(ProxyTargetsFor, TheServerAddressGivesTheTargetsAndTheTestPagesPort)
{
    // The port in the address goes to its own scheme only: 8443 for https, while http keeps its
    // default of 80. The path is dropped, and the target addresses themselves carry no port.
    ProxyTargets t = ProxyTargetsForServer(u"https://sync.example.com:8443/dav/", u"/etc/office.pem");
    EXPECT_EQ(t.strHttp.ToUtf8(), "http://sync.example.com");
    EXPECT_EQ(t.strHttps.ToUtf8(), "https://sync.example.com");
    EXPECT_EQ(t.strTestHost.ToUtf8(), "sync.example.com");
    EXPECT_EQ(t.nHttpsPort, 8443);
    EXPECT_EQ(t.nHttpPort, 80);
    EXPECT_EQ(t.strCaFile.ToUtf8(), "/etc/office.pem");
    // The other way round: 8080 goes to http and https falls back to 443.
    t = ProxyTargetsForServer(u"http://127.0.0.1:8080", {});
    EXPECT_EQ(t.nHttpPort, 8080);
    EXPECT_EQ(t.nHttpsPort, 443);
}

TEST(ProxyTestUserDlg, ShowsItsTextsAndHandsBackWhatWasTyped)
{
    GroupDialogScript script;
    script.On(IDD_PROXYTESTUSER, [](QWidget& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Quillane 設定");
        const QString text = qobject_cast<QLabel*>(GetDlgItem(&dlg, IDC_PROXYTEST_TEXT))->text();
        EXPECT_EQ(text, "「http://」のページを表示する際に、パスワードを入力されていませんか。\n"
                        "システムのプロキシ設定で使われている「ユーザー名」と「パスワード」\n"
                        "を入力してください。");
        for (int id : {IDC_PROXYTEST_TEXT, IDC_PROXYTEST_USER, IDC_PROXYTEST_PASSWORD, IDOK, IDCANCEL})
            EXPECT_FALSE(GetDlgItem(&dlg, id)->accessibleName().isEmpty()) << id;
        EXPECT_EQ(qobject_cast<QLineEdit*>(GetDlgItem(&dlg, IDC_PROXYTEST_PASSWORD))->echoMode(), QLineEdit::Password);
        GroupDialogScript::Type(dlg, IDC_PROXYTEST_USER, "山田");
        // A comma and a semicolon, which separate entries in lists, must come back as part of the
        // password.
        GroupDialogScript::Type(dlg, IDC_PROXYTEST_PASSWORD, "p,a;ss");
        GroupDialogScript::Click(dlg, IDOK);
    });
    CProxyTestUserDlg dlg(nullptr, false);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.UserName().ToUtf8(), "山田");
    EXPECT_EQ(dlg.Password().ToUtf8(), "p,a;ss");
}

// A picture of the dialog for a person to look at: run under an X server
// with NIMBREL_DIALOG_SHOTS naming the folder for it.
TEST(ProxyTestUserDlg, OnTheScreen)
{
    const char* dir = std::getenv("NIMBREL_DIALOG_SHOTS");
    if (!dir || !*dir)
        GTEST_SKIP() << "NIMBREL_DIALOG_SHOTS names no folder";
    GroupDialogScript script;
    script.On(IDD_PROXYTESTUSER, [dir](QWidget& dlg) {
        GroupDialogScript::Type(dlg, IDC_PROXYTEST_USER, "alice");
        GroupDialogScript::Type(dlg, IDC_PROXYTEST_PASSWORD, "s3cret");
        // The condition cannot come true, so this simply runs the event loop for 700 ms and lets
        // the dialog be painted before the picture is taken. The result false is expected and not
        // checked.
        WaitFor([] { return false; }, 700);
        const QString file = QString("%1/%2.png").arg(dir).arg(IDD_PROXYTESTUSER);
        bool ok = false;
        // ImageMagick's import takes the whole screen, not the dialog alone.
        RunTool("import", {"-window", "root", file}, &ok);
        EXPECT_TRUE(ok) << file.toStdString();
        static_cast<QDialog&>(dlg).reject();
    });
    CProxyTestUserDlg(nullptr, true).DoModal();
    EXPECT_TRUE(script.Done());
}

// The entry point reads the desktop's settings: in this binary GSettings
// are in memory and chose no mode, so the environment speaks.
TEST_F(ProxyDiagnosisLive, TheDesktopsSettingsAreReadAtTheStart)
{
    // Both spellings are cleared, since a variable left over from the machine in either one could
    // decide the outcome.
    const char* names[] = {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* n : names) {
        // Copied into a string before unsetenv, after which the pointer may no longer be valid.
        // Variables that were not set are not saved and so stay unset at the end.
        if (const char* v = std::getenv(n))
            saved.emplace_back(n, v);
        unsetenv(n);
    }
    // The slash at the end, common in such variables, must not end up in the port, which is
    // compared below.
    const std::string proxy = "http://" + s_open->address() + "/";
    setenv("http_proxy", proxy.c_str(), 1);
    setenv("https_proxy", proxy.c_str(), 1);
    CProxyDiagnosis record;
    DiagnoseIEProxy(record, Targets(), nullptr);
    EXPECT_EQ(Message(record), Success("  ○プロキシサーバーを利用する。\n\n"));
    EXPECT_EQ(record.strHttpPort.ToUtf8(), std::to_string(s_open->port()));

    // The proxy variables stay set, so this shows that the exception for the target host outranks
    // them.
    setenv("no_proxy", "localhost", 1);
    // The same record is passed again, so what the run before put into it has to be replaced.
    DiagnoseIEProxy(record, Targets(), nullptr);
    EXPECT_EQ(Message(record), Success("  ○プロキシサーバー適応例外に指定されています。\n\n"));

    for (const char* n : names)
        unsetenv(n);
    DiagnoseIEProxy(record, Targets(), nullptr);
    EXPECT_EQ(Message(record), Success("  ○Proxyサーバーは設定されていません。\n\n"));
    // Reached even when a check above failed, because EXPECT does not leave the function; later
    // tests get the environment back as it was.
    for (const auto& [n, v] : saved)
        setenv(n.c_str(), v.c_str(), 1);
}
