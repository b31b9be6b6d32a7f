// Auto-configuration scripts: their answers, their helpers, and scripts
// that fail.
#include "cloudsync/ProxyAutoConfig.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The order counts: scripts are asked for the http address first, which is why a script that hangs
// on https alone still leaves one good answer.
const std::vector<std::string> kTargets {"http://sync.example.com", "https://sync.example.com"};

} // namespace

TEST(AutoConfig, AnswersAreReadTheWayTheDiagnosisComparesThem)
{
    // The first usable entry decides. Proxies are collected in their order and a DIRECT behind
    // them is dropped, while a leading DIRECT wins over what follows. SOCKS entries are passed
    // over, so "SOCKS s:1080; HTTPS h:443" leaves h:443 and SOCKS alone leaves nothing to use.
    const struct {
        const char* pac;
        const char* answer; // nullptr: refused as nonsense
    } cases[] = {
        {"DIRECT", "WINHTTP_ACCESS_TYPE_NO_PROXY;"},
        {"PROXY p.example:3128", "WINHTTP_ACCESS_TYPE_NAMED_PROXY;p.example:3128"},
        {"PROXY a:1; PROXY b:2; DIRECT", "WINHTTP_ACCESS_TYPE_NAMED_PROXY;a:1;b:2"},
        {"direct; PROXY a:1", "WINHTTP_ACCESS_TYPE_NO_PROXY;"},
        {"SOCKS s:1080; HTTPS h:443", "WINHTTP_ACCESS_TYPE_NAMED_PROXY;h:443"},
        {"SOCKS s:1080", nullptr},
        {"", nullptr},
        {"PROXY", nullptr},
        {"banana", nullptr},
        {"PROXY a:1 b:2", nullptr},
    };
    for (const auto& c : cases) {
        std::string answer;
        // A null answer in the table means the call must return false; the text it may have left
        // behind is then not looked at.
        EXPECT_EQ(AutoConfigAnswer(c.pac, answer), c.answer != nullptr) << c.pac;
        if (c.answer)
            EXPECT_EQ(answer, c.answer) << c.pac;
    }
}

TEST(AutoConfig, TheHelperFunctionsAnswerAsScriptsExpect)
{
    // Each check that fails names itself in the answer.
    const char* script = R"JS(
        function FindProxyForURL(url, host) {
            var checks = [
                ['plain', isPlainHostName('sync') && !isPlainHostName('sync.example.com')],
                ['domain', dnsDomainIs(host, '.example.com') && !dnsDomainIs(host, '.example.net')],
                ['localOrDomain', localHostOrDomainIs('sync', 'sync.example.com')
                                  && localHostOrDomainIs('sync.example.com', 'sync.example.com')
                                  && !localHostOrDomainIs('sync.other.com', 'sync.example.com')],
                ['levels', dnsDomainLevels('sync.example.com') === 2 && dnsDomainLevels('sync') === 0],
                ['shExp', shExpMatch(url, 'http*://sync.*') && shExpMatch('a.b', 'a?b') && !shExpMatch('axxb', 'a?b')
                          && shExpMatch('(x)', '(x)')],
                ['inNet', isInNet('10.1.2.3', '10.0.0.0', '255.0.0.0') && !isInNet('11.1.2.3', '10.0.0.0', '255.0.0.0')
                          && isInNet('192.168.7.9', '192.168.7.0', '255.255.255.0')],
                ['resolve', dnsResolve('127.0.0.1') === '127.0.0.1' && isResolvable('localhost')
                            && !isResolvable('no-such-host.invalid')],
                ['myIp', /^\d+\.\d+\.\d+\.\d+$/.test(myIpAddress())],
                ['weekday', weekdayRange('SUN', 'SAT') && weekdayRange('MON', 'SUN', 'GMT')],
                ['time', timeRange(0, 24) && timeRange(0, 0, 0, 23, 59, 59, 'GMT')],
                ['date', dateRange('JAN', 'DEC') && dateRange(1, 31) && dateRange(1970, 2999) && !dateRange(1971, 1972)]
            ];
            var failed = [];
            for (var i = 0; i < checks.length; i++)
                if (!checks[i][1]) failed.push(checks[i][0]);
            return failed.length ? 'FAILED ' + failed.join(',') : 'PROXY ok:1';
        })JS";
    std::vector<std::string> answers;
    ASSERT_TRUE(RunAutoConfigScript(script, kTargets, answers)) << (answers.empty() ? "" : answers.back());
    // One answer for each target, both alike because the script returns the same proxy whatever
    // the address.
    EXPECT_EQ(answers, std::vector<std::string>(2, "WINHTTP_ACCESS_TYPE_NAMED_PROXY;ok:1"));
}

TEST(AutoConfig, ScriptsThatFailDoSoWithinTheTimeLimit)
{
    // "loops on the second" returns DIRECT for the http target and hangs on the https one, hence
    // its single good answer. The others fail before they have answered once, at load or at the
    // first target.
    const struct {
        const char* what;
        const char* script;
        size_t goodAnswers; // before the failure
    } cases[] = {
        {"throws", "function FindProxyForURL(u, h) { throw new Error('no'); }", 0},
        {"loops", "function FindProxyForURL(u, h) { for (;;) {} }", 0},
        {"loops on the second", "function FindProxyForURL(u, h) { if (u.indexOf('https') == 0) for (;;) {} return 'DIRECT'; }", 1},
        {"no function", "var x = 1;", 0},
        {"syntax", "function FindProxyForURL(u, h) { return ", 0},
        {"a number", "function FindProxyForURL(u, h) { return 42; }", 0},
        {"nonsense", "function FindProxyForURL(u, h) { return 'GO AWAY'; }", 0},
        {"eats memory", "function FindProxyForURL(u, h) { var a = []; for (;;) a.push(new Array(1000).join('x') + a.length); }", 0},
        {"loops at load", "while (true) {}", 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> answers;
        const auto start = std::chrono::steady_clock::now();
        // 1500 is the time limit in milliseconds; the five seconds checked below leave slack for a
        // slow machine while still catching a script that is not stopped.
        EXPECT_FALSE(RunAutoConfigScript(c.script, kTargets, answers, 1500)) << c.what;
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(5)) << c.what;
        // A failure adds one "ERROR;" entry and ends the run: a script that throws gives 0 + 1 = 1
        // entry although there are two targets. The size has to be asserted, since back() on an
        // empty vector is undefined.
        ASSERT_EQ(answers.size(), c.goodAnswers + 1) << c.what;
        EXPECT_EQ(answers.back(), "ERROR;") << c.what;
    }
}

TEST(AutoConfig, WpadAsksFromTheNearestDomainUpToTheLastButOne)
{
    // The full domain is asked first, then one leading label goes at a time until two are left;
    // "wpad.com" is not asked.
    EXPECT_EQ(WpadCandidates("a.b.example.com"),
              (std::vector<std::string> {"wpad.a.b.example.com", "wpad.b.example.com", "wpad.example.com"}));
    // The dot that ends a fully qualified name is dropped and does not count as another label.
    EXPECT_EQ(WpadCandidates("example.com."), std::vector<std::string> {"wpad.example.com"});
    // A single label is already below the last domain that may be asked, so there are no
    // candidates, as for an empty name.
    EXPECT_TRUE(WpadCandidates("com").empty());
    EXPECT_TRUE(WpadCandidates("").empty());
    EXPECT_TRUE(DetectAutoConfigUrl(true).empty()) << "DHCP finds nothing here";
}
