// Reading the desktop's proxy settings, and the bypass entries.
#include <gio/gio.h>

#include "cloudsync/ProxyDiagnosis.h"
#include "cloudsync/ProxySystemSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

// GSettings of this test binary live in memory: nothing touches the
// user's own, and they start at their defaults (mode "none").
const bool kMemoryBackend = setenv("GSETTINGS_BACKEND", "memory", 1) == 0;

std::string Describe(const CIEProxySettings& s)
{
    return std::string(s.bAutoDetect ? "D" : "-") + (s.bAutoConfig ? "A" : "-") + (s.bManualProxy ? "M" : "-")
           + (s.bPerProtocol ? "P" : "-") + " http=" + s.strHttpProxy + " https=" + s.strHttpsProxy
           + " ftp=" + s.strFtpProxy + " socks=" + s.strSocksProxy + " bypass=" + s.strBypassList
           + " script=" + s.strAutoConfigUrl;
}

} // namespace

TEST(ProxySettings, ProxyListsAreOneProxyOrOnePerProtocol)
{
    const struct {
        const char* list;
        const char* expected;
    } cases[] = {
        {"proxy.example:8080", "---- http=proxy.example:8080 https= ftp= socks= bypass= script="},
        {"http=a:1;https=b:2", "---P http=a:1 https=b:2 ftp= socks= bypass= script="},
        {"https=b:2;socks=s:1080;ftp=f:21", "---P http= https=b:2 ftp=f:21 socks=s:1080 bypass= script="},
        // Only the first "=" splits; an entry of no protocol is dropped.
        {"http=a=b:1;gopher=g:70", "---P http=a=b:1 https= ftp= socks= bypass= script="},
        // Not per protocol when the list does not begin with one.
        {"a:1;https=b:2", "---- http=a:1;https=b:2 https= ftp= socks= bypass= script="},
    };
    for (const auto& c : cases) {
        CIEProxySettings s;
        SetProxyList(s, c.list);
        EXPECT_EQ(Describe(s), c.expected) << c.list;
    }
}

TEST(ProxySettings, TheEnvironmentGivesTheManualProxyAndItsExceptions)
{
    using Env = std::map<std::string, std::string>;
    const struct {
        Env env;
        const char* expected;
    } cases[] = {
        {{}, "---- http= https= ftp= socks= bypass= script="},
        // Scheme, credentials and path are not part of a proxy setting.
        {{{"http_proxy", "http://joe:secret@proxy.example:3128/"}, {"https_proxy", "http://joe:secret@proxy.example:3128"}},
         "--M- http=proxy.example:3128 https= ftp= socks= bypass= script="},
        {{{"HTTP_PROXY", "http://a:1"}, {"HTTPS_PROXY", "b:2"}}, "--MP http=a:1 https=b:2 ftp= socks= bypass= script="},
        // The lower-case form wins; an empty one does not count.
        {{{"http_proxy", ""}, {"HTTP_PROXY", "upper:1"}, {"https_proxy", "lower:2"}, {"HTTPS_PROXY", "x:3"}},
         "--MP http=upper:1 https=lower:2 ftp= socks= bypass= script="},
        {{{"https_proxy", "s:443"}}, "--MP http= https=s:443 ftp= socks= bypass= script="},
        {{{"http_proxy", "p:1"}, {"https_proxy", "p:1"}, {"no_proxy", "localhost, .corp.example,*"}},
         "--M- http=p:1 https= ftp= socks= bypass=localhost;*.localhost;corp.example;*.corp.example;.* script="},
    };
    for (const auto& c : cases) {
        const CIEProxySettings s = ReadEnvironmentProxySettings([&](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(Describe(s), c.expected);
    }
}

TEST(ProxySettings, GnomeSettingsWinOverTheEnvironmentOnceAModeIsChosen)
{
    ASSERT_TRUE(kMemoryBackend);
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, "org.gnome.system.proxy", TRUE) : nullptr;
    if (!schema)
        GTEST_SKIP() << "the desktop's proxy schema is not installed";
    g_settings_schema_unref(schema);
    GSettings* proxy = g_settings_new("org.gnome.system.proxy");
    GSettings* http = g_settings_get_child(proxy, "http");
    GSettings* https = g_settings_get_child(proxy, "https");
    GSettings* socks = g_settings_get_child(proxy, "socks");
    auto reset = [&] {
        for (GSettings* s : {proxy, http, https, socks}) {
            GSettingsSchema* sc = nullptr;
            g_object_get(s, "settings-schema", &sc, nullptr);
            gchar** keys = g_settings_schema_list_keys(sc);
            for (gchar** k = keys; *k; ++k)
                g_settings_reset(s, *k);
            g_strfreev(keys);
            g_settings_schema_unref(sc);
        }
    };
    reset();

    CIEProxySettings s;
    EXPECT_FALSE(ReadGnomeProxySettings(s)) << "mode none leaves the word to the environment";

    g_settings_set_string(proxy, "mode", "manual");
    g_settings_set_string(http, "host", "proxy.example");
    g_settings_set_int(http, "port", 8080);
    g_settings_set_string(https, "host", "proxy.example");
    g_settings_set_int(https, "port", 8080);
    const char* ignore[] = {"localhost", "*.corp.example", nullptr};
    g_settings_set_strv(proxy, "ignore-hosts", ignore);
    ASSERT_TRUE(ReadGnomeProxySettings(s));
    EXPECT_EQ(Describe(s), "--M- http=proxy.example:8080 https= ftp= socks= bypass=localhost;*.corp.example script=");

    g_settings_set_string(https, "host", "secure.example");
    g_settings_set_int(https, "port", 3129);
    g_settings_set_string(socks, "host", "socks.example");
    g_settings_set_int(socks, "port", 1080);
    ASSERT_TRUE(ReadGnomeProxySettings(s));
    EXPECT_EQ(Describe(s), "--MP http=proxy.example:8080 https=secure.example:3129 ftp= socks=socks.example:1080 "
                           "bypass=localhost;*.corp.example script=");

    g_settings_set_string(proxy, "mode", "auto");
    ASSERT_TRUE(ReadGnomeProxySettings(s));
    EXPECT_EQ(Describe(s), "D--- http= https= ftp= socks= bypass= script=") << "auto without an address finds one";
    g_settings_set_string(proxy, "autoconfig-url", "http://wpad.corp.example/proxy.pac");
    ASSERT_TRUE(ReadGnomeProxySettings(s));
    EXPECT_EQ(Describe(s), "-A-- http= https= ftp= socks= bypass= script=http://wpad.corp.example/proxy.pac");

    reset();
    for (GSettings* g : {proxy, http, https, socks})
        g_object_unref(g);
}

TEST(ProxySettings, BypassEntriesAreWholeHostRegularExpressions)
{
    const struct {
        const char* entry;
        const char* host;
        bool matches;
    } cases[] = {
        {"sync.example.com", "sync.example.com", true},
        {"sync.example.com", "sync.example.com.evil", false}, // the whole host
        {"sync", "sync.example.com", false},
        {"sync\\..*", "sync.example.com", true},
        // A leading "*" matches by the ending.
        {"*.example.com", "sync.example.com", true},
        {"*.example.com", "a.b.example.com", true},
        {"*.example.com", "example.com.other", false},
        {"*.example.com", "example.net", false},
        // Reversed, the "*" repeats the last letter: no wildcard without its dot.
        {"*example", "sync.example", false},
        {"*example", "example", true},
        // Patterns that do not compile match nothing.
        {"*", "sync.example.com", false},
        {"sync(", "sync(", false},
        {"[a-", "a", false},
        {"", "", true},
        {"<local>", "sync", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchBypassEntry(c.entry, c.host), c.matches) << c.entry << " / " << c.host;
}
