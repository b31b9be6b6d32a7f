/*
 * Turns a set of desktop proxy settings into one verdict record by trying candidate proxies with
 * real requests. DiagnoseProxySettings first settles on at most one script address; without a
 * manual proxy it evaluates that script, otherwise it checks the bypass list and takes the proxies
 * as given. Candidates go as ';' lists through Diagnosis to HttpGetStatus, whose 407 brings up the
 * credentials dialog and whose 200 ends the search. The branch that reaches an answer writes the
 * record, starting from a fresh CProxyDiagnosis. Requests and dialogs run synchronously, so the
 * caller waits for them.
 */
#include "cloudsync/ProxyDiagnosis.h"

#include "cloudsync/ProxyAutoConfig.h"
#include "cloudsync/ProxySystemSettings.h"
#include "cloudsync/ProxyTestUserDlg.h"
#include "cloudsync/SyncLog.h"
#include "platform/ui/MessageBox.h"

#include <curl/curl.h>

#include <QUrl>

#include <regex>
#include <vector>

namespace {

// A message is a heading, detail lines and, for a usable result, the closing question, which fits
// the yes/no box the dialog shows for nResult 1.
const char16_t* const kFailure = u"システムのプロキシ設定を反映できませんでした\n\n";
const char16_t* const kSuccess = u"設定を取得しました\n\n";
const char16_t* const kAskTakeOver = u"設定を反映しますか。";
const char* const kTestPage = "/proxytest/index.html";

CStringW W(const std::string& utf8)
{
    return CStringW::FromUtf8(utf8);
}

// Tells curl that the whole block was taken. A smaller return would end the transfer with a write
// error, and without a callback curl would print the page to standard output.
size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// Resets the record first, so a refusal carries no server, port or password, and nResult stays 0.
void fail(CProxyDiagnosis& record, const CStringW& reasons)
{
    record = CProxyDiagnosis();
    record.strMessage = CStringW(kFailure) + reasons;
}

// The verdict for no proxy at all: usable, with nUseProxy 0 and the address fields empty.
void direct(CProxyDiagnosis& record, const char16_t* line)
{
    record = CProxyDiagnosis();
    record.strMessage = CStringW(kSuccess) + line + kAskTakeOver;
    record.nResult = 1;
}

// One proxy set found by a test.
struct ProxySet {
    CStringW server, port, user, password;
};

// Bundles what the probes share. targets is a reference, so the struct must not outlive the
// caller's ProxyTargets. The two methods that take a record leave it untouched when they return
// false; the caller words the failure.
struct Diagnosis {
    const ProxyTargets& targets;
    QWidget* parent;

    // Fetches the test page through proxy, asking for credentials while it
    // answers 407.
    bool TestProxy(bool https, const std::string& proxy, ProxySet& set)
    {
        const int defaultPort = https ? 443 : 80;
        const std::string host = targets.strTestHost.ToUtf8();
        const int port = https ? targets.nHttpsPort : targets.nHttpPort;
        const std::string ca = targets.strCaFile.ToUtf8();
        // First without credentials, so a proxy that needs none never brings up the dialog.
        int status = HttpGetStatus(https, host, kTestPage, proxy, {}, {}, port, ca);
        SyncInfo("TestProxy ---> proxy=%s https=%d status=%d", proxy.c_str(), int(https), status);
        if (status == 200) {
            // The search starts at 1, as in HttpGetStatus, so a colon in first place is not taken
            // for the separator. "proxy.lan:3128" gives colon 9, server "proxy.lan" and port
            // "3128".
            const size_t colon = proxy.find(':', 1);
            set = ProxySet();
            set.server = W(colon == std::string::npos ? proxy : proxy.substr(0, colon));
            set.port = W(colon == std::string::npos ? std::to_string(defaultPort) : proxy.substr(colon + 1));
            return true;
        }
        // Credentials would not help with any other status: -1, 404 or 500 drops this proxy at
        // once.
        if (status != 407)
            return false;
        // Ends on 200, on a cancelled dialog or on a status other than 407; the number of attempts
        // has no limit.
        for (;;) {
            CProxyTestUserDlg dlg(parent, https);
            if (dlg.DoModal() != IDOK)
                return false;
            const std::string user = dlg.UserName().ToUtf8(), password = dlg.Password().ToUtf8();
            // A refusal of these credentials comes back as 407 even when the proxy said 401, so
            // one test below covers both.
            status = HttpGetStatus(https, host, kTestPage, proxy, user, password, port, ca);
            // The user name may go to the log, the password never.
            SyncInfo("TestProxy ---> proxy=%s https=%d user=%s status=%d", proxy.c_str(), int(https), user.c_str(),
                     status);
            if (status == 200) {
                const size_t colon = proxy.rfind(':');
                set.server = W(colon == std::string::npos ? proxy : proxy.substr(0, colon));
                set.port = W(colon == std::string::npos ? std::to_string(defaultPort) : proxy.substr(colon + 1));
                set.user = dlg.UserName();
                set.password = dlg.Password();
                return true;
            }
            if (status != 407)
                return false;
            NimbrelMessageBox(parent, u"ユーザー名かパスワードが違います。", u"Quillane 設定", MB_OK | MB_ICONEXCLAMATION);
        }
    }

    // Tries the entries in order and stops at the first that works; set then describes that one.
    // Cancelling the credentials dialog counts as a failed entry, so the next one is still tried.
    // Empty entries are skipped, and a list with nothing else gives false.
    bool TestProxyList(bool https, const std::string& list, ProxySet& set)
    {
        for (const std::string& entry : SplitProxyText(list, ';')) {
            const std::string proxy = TrimProxyText(entry);
            if (!proxy.empty() && TestProxy(https, proxy, set))
                return true;
        }
        return false;
    }

    // For settings with a single proxy list: it is probed over plain http, and the result goes
    // into the Http fields while the Https ones stay empty.
    bool TestSingleProxy(CProxyDiagnosis& record, const std::string& proxy)
    {
        ProxySet set;
        if (!TestProxyList(false, proxy, set))
            return false;
        record = CProxyDiagnosis();
        record.nUseProxy = 1;
        record.bHttpSet = 1;
        record.strHttpServer = set.server;
        record.strHttpPort = set.port;
        record.strHttpUser = set.user;
        record.strHttpPassword = set.password;
        record.nResult = 1;
        // The set holds credentials only when the proxy asked for them, so they decide the
        // wording.
        const bool withPassword = !set.user.IsEmpty() || !set.password.IsEmpty();
        record.strMessage = CStringW(kSuccess)
                            + (withPassword ? u"  ○パスワード付きプロキシサーバーを利用する。\n\n"
                                            : u"  ○プロキシサーバーを利用する。\n\n")
                            + kAskTakeOver;
        return true;
    }

    // Each list is probed with its own protocol. An empty one skips its probe, leaves its set
    // empty and is reported as a direct connection. A list without a working entry fails the whole
    // diagnosis, even if the other protocol got through.
    bool TestProtocolProxies(CProxyDiagnosis& record, const std::string& httpProxy, const std::string& httpsProxy)
    {
        ProxySet http, https;
        if (!httpProxy.empty() && !TestProxyList(false, httpProxy, http))
            return false;
        if (!httpsProxy.empty() && !TestProxyList(true, httpsProxy, https))
            return false;
        record = CProxyDiagnosis();
        record.nUseProxy = 1;
        record.bHttpSet = 1;
        record.strHttpServer = http.server;
        record.strHttpPort = http.port;
        record.strHttpUser = http.user;
        record.strHttpPassword = http.password;
        record.strHttpsServer = https.server;
        record.strHttpsPort = https.port;
        record.strHttpsUser = https.user;
        record.strHttpsPassword = https.password;
        record.nResult = 1;
        // One detail line for each protocol. The HTTPS line ends with a blank line because the
        // question follows it.
        auto line = [](const std::string& proxy, const ProxySet& set, bool https) -> CStringW {
            const char16_t* tag = https ? u"  ○[HTTPS]" : u"  ○[HTTP]";
            if (proxy.empty())
                return CStringW(tag) + u"ダイレクト接続を利用する。\n\n";
            const CStringW end = https ? u"\n\n" : u"\n";
            if (!set.user.IsEmpty() || !set.password.IsEmpty())
                return CStringW(tag) + u"パスワード付きプロキシサーバーを利用する。" + end;
            return CStringW(tag) + u"プロキシサーバーを利用する。" + end;
        };
        record.strMessage =
            CStringW(kSuccess) + line(httpProxy, http, false) + line(httpsProxy, https, true) + kAskTakeOver;
        return true;
    }
};

} // namespace

ProxyTargets ProxyTargetsForServer(const CStringW& serverUrl, const CStringW& caFile)
{
    ProxyTargets targets;
    const QUrl url(serverUrl.ToQString());
    const CStringW host(url.host().toStdU16String());
    targets.strHttp = CStringW(u"http://") + host;
    targets.strHttps = CStringW(u"https://") + host;
    targets.strTestHost = host;
    if (url.scheme() == QLatin1String("https"))
        targets.nHttpsPort = url.port(443);
    else
        targets.nHttpPort = url.port(80);
    targets.strCaFile = caFile;
    return targets;
}

bool MatchBypassEntry(const std::string& entry, const std::string& host)
{
    std::string pattern = entry, subject = host;
    if (!pattern.empty() && pattern[0] == '*') {
        // A leading '*' has nothing to repeat and would not compile. Reversed, "*.example.com"
        // becomes "moc.elpmaxe.*", where the star repeats the dot, and the host "a.example.com"
        // becomes "moc.elpmaxe.a", which matches.
        pattern.assign(entry.rbegin(), entry.rend());
        subject.assign(host.rbegin(), host.rend());
    }
    try {
        return std::regex_match(subject, std::regex(pattern, std::regex::ECMAScript));
    } catch (const std::exception&) {
        // regex_error for a pattern that does not compile, or one that
        // runs out of room on this host: neither covers it.
        return false;
    }
}

// Makes one blocking request of at most 20 seconds and reduces the result to the few codes
// TestProxy tells apart. -1 covers both a failure in curl and a status not listed at the end, such
// as 403.
int HttpGetStatus(bool https, const std::string& host, const std::string& path, const std::string& proxy,
                  const std::string& user, const std::string& password, int port, const std::string& caFile)
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return -1;
    const std::string url = std::string(https ? "https://" : "http://") + host + ":" + std::to_string(port) + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "HTTP");
    // Redirects are followed, so both lists are needed to hold curl to http and https; a Location
    // with another scheme ends in an error.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // The status is that of the last page reached. More than five hops make curl fail, which gives
    // -1.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Keeps curl from using signals for its timeouts, which could disturb other threads of the
    // process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    // Through this proxy and no other way, whatever the environment says.
    const std::string proxyUrl = "http://" + proxy;
    curl_easy_setopt(curl, CURLOPT_PROXY, proxyUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    // curl assumes port 1080 for a proxy without one; this makes "proxy.lan" mean port 80.
    if (proxy.find(':', 1) == std::string::npos)
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, 80L);
    // The proxy's credentials go to the proxy, for a tunnel as well, and
    // never to the host behind it.
    if (!user.empty() || !password.empty()) {
        // With Basic as the only method curl sends the credentials at once instead of waiting for
        // a challenge.
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.c_str());
    }
    if (https) {
        // A certificate that fails these checks makes curl fail and so gives -1, the same as a
        // proxy that cannot be reached.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.empty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    }
    // Asks caches on the way not to answer from a stored copy unchecked. curl does not copy the
    // list, so it is freed only after the transfer.
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0, tunnel = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // For https the proxy first answers a CONNECT, and that code is kept apart from the page's
    // status. Both must be read before the handle is cleaned up.
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &tunnel);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    const bool withCredentials = !user.empty() || !password.empty();
    // A proxy that refuses the tunnel makes curl fail, with the reason only in tunnel. Turning it
    // back into 407 is what lets TestProxy ask for credentials over https too. A 401 counts only
    // when credentials were sent.
    if (rc != CURLE_OK) {
        // A tunnel the proxy refused for want of credentials.
        if (tunnel == 407 || (tunnel == 401 && withCredentials))
            return 407;
        return -1;
    }
    // The test page asks nobody for a password: a 401 to a request with
    // the proxy's credentials is the proxy refusing them (as some proxies
    // say instead of 407).
    if (status == 401 && withCredentials)
        return 407;
    switch (status) {
    case 200:
    case 305:
    case 404:
    case 407:
    case 500:
        return int(status);
    case 301:
    case 302:
    case 303:
    case 307:
        return 301; // a redirect without a target
    default:
        return -1;
    }
}

// Settles the sources of the settings against each other before a proxy is tried: where two
// disagree, or a script meets a manual proxy, the answer is a refusal and not a choice.
void DiagnoseProxySettings(CProxyDiagnosis& record, const ProxyTargets& targets, QWidget* parent,
                           const CIEProxySettings& settings, const std::function<std::string(bool)>& detect)
{
    record = CProxyDiagnosis();
    Diagnosis d {targets, parent};
    std::string script;
    if (settings.bAutoDetect) {
        const std::string dhcp = detect(true), dns = detect(false);
        // One answer is enough. When both come they must be equal, so the order of these
        // assignments does not affect a script that gets used.
        if (!dhcp.empty())
            script = dhcp;
        if (!dns.empty())
            script = dns;
        if (!dhcp.empty() && !dns.empty() && dhcp != dns)
            return fail(record, u"「設定を自動的に検出する」にチェックが入っているますが\n"
                                u"  自動構成設定に矛盾があります。\n"
                                u"  (DNSとDHCPのオプションで設定値が異なります。)");
    }
    if (settings.bAutoConfig && !settings.strAutoConfigUrl.empty()) {
        std::string address = settings.strAutoConfigUrl;
        // The desktop may name a script file of this computer.
        if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0 && address.rfind("file://", 0) != 0)
            address = "http://" + address;
        if (!script.empty() && script != address)
            return fail(record, u"「設定を自動的に検出する」と「自動構成スクリプトを使用する」\n"
                                u"  にチェックが入っているます。\n"
                                u"  (どちらも設定があり、設定値が異なります。)\n");
        script = address;
    }

    if (!settings.bManualProxy) {
        if (script.empty())
            return direct(record, u"  ○Proxyサーバーは設定されていません。\n\n");
        // Filled with one answer for the http and one for the https address, in that order. They
        // must be the same text, because a single proxy is taken over.
        std::vector<std::string> answers;
        if (!EvaluateAutoConfigScript(script, {targets.strHttp.ToUtf8(), targets.strHttps.ToUtf8()}, answers)) {
            SyncInfo("EvaluateAutoConfigScript ---> %s failed", script.c_str());
            return fail(record, u"設定されている自動構成スクリプトを解析できませんでした。\n");
        }
        if (answers[0] != answers[1])
            return fail(record, u"設定されている自動構成スクリプトではQuillaneを運用できません。\n"
                                u"  (利用するサーバーごとにProxyアドレスが異なります。)");
        const std::string& answer = answers[0];
        // Only the first semicolon separates the type from the proxy. Further ones stay in the
        // rest, which TestSingleProxy splits as a list.
        const size_t semicolon = answer.find(';');
        const std::string type = answer.substr(0, semicolon);
        const std::string proxy = type == "WINHTTP_ACCESS_TYPE_NO_PROXY" ? std::string() : answer.substr(semicolon + 1);
        if (proxy.empty())
            return direct(record, u"  ○自動構成スクリプトでダイレクト接続が設定されています。\n\n");
        if (!d.TestSingleProxy(record, proxy))
            fail(record, u"自動構成スクリプトの指定プロキシサーバーを利用できませんでした。\n");
        return;
    }

    if (!script.empty())
        return fail(record, u"「LANにプロキシサーバーを使用する」設定が有効だが\n"
                            u"  自動構成ファイルが設定されているます。\n"
                            u"  (優先順位が不明です。)");
    if (!settings.strBypassList.empty()) {
        int considered = 0, matched = 0;
        for (const CStringW& target : {targets.strHttp, targets.strHttps}) {
            const std::string t = target.ToUtf8();
            if (t.rfind("https://", 0) == 0)
                continue;
            const std::string host = t.size() > 7 ? t.substr(7) : std::string();
            ++considered;
            for (const std::string& entry : SplitProxyText(settings.strBypassList, ';')) {
                const std::string e = TrimProxyText(entry);
                if (!e.empty() && MatchBypassEntry(e, host)) {
                    ++matched;
                    // One match settles this address; counting a second would spoil the comparison
                    // of matched with considered.
                    break;
                }
            }
        }
        if (considered > 0 && matched == considered)
            return direct(record, u"  ○プロキシサーバー適応例外に指定されています。\n\n");
        if (matched > 0)
            return fail(record, u"現在の「適応例外に指定」設定されているリストではQuillaneを運用できません。\n"
                                u"  (利用するサーバーごとにProxyアドレスが異なります。)");
    }
    // Without per-protocol settings the one list is in strHttpProxy.
    const bool ok = settings.bPerProtocol ? d.TestProtocolProxies(record, settings.strHttpProxy, settings.strHttpsProxy)
                                          : d.TestSingleProxy(record, settings.strHttpProxy);
    if (!ok)
        fail(record, u"設定されているプロキシサーバーを利用できませんでした。\n");
}

void DiagnoseIEProxy(CProxyDiagnosis& record, const ProxyTargets& targets, QWidget* parent)
{
    // Supplies the desktop's current settings and the real discovery; the rules themselves are in
    // DiagnoseProxySettings.
    DiagnoseProxySettings(record, targets, parent, ReadSystemProxySettings(), DetectAutoConfigUrl);
}
