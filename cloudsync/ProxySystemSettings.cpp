// GIO before anything of Qt: its headers use names Qt takes for macros.
#include <gio/gio.h>

#include "cloudsync/ProxySystemSettings.h"

#include <cstdlib>
#include <vector>

namespace {

bool startsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

// "http://user:secret@host:3128/" → "host:3128": the list holds no
// scheme, path or credentials.
std::string proxyFromUrl(std::string url)
{
    url = TrimProxyText(url);
    const size_t scheme = url.find("://");
    if (scheme != std::string::npos)
        url = url.substr(scheme + 3);
    const size_t slash = url.find('/');
    if (slash != std::string::npos)
        url = url.substr(0, slash);
    const size_t at = url.rfind('@');
    if (at != std::string::npos)
        url = url.substr(at + 1);
    return url;
}

// One list the way the system's dialog writes it: a single proxy when
// HTTP and HTTPS share it, else one entry per protocol.
std::string proxyList(const std::string& http, const std::string& https, const std::string& ftp,
                      const std::string& socks)
{
    if (http == https && ftp.empty() && socks.empty())
        return http;
    std::string list;
    const std::pair<const char*, const std::string*> entries[] = {
        {"http=", &http}, {"https=", &https}, {"ftp=", &ftp}, {"socks=", &socks}};
    for (const auto& [prefix, value] : entries) {
        if (value->empty())
            continue;
        if (!list.empty())
            list += ';';
        list += prefix + *value;
    }
    return list;
}

std::string hostPort(const std::string& host, int port)
{
    if (host.empty())
        return {};
    return port > 0 ? host + ":" + std::to_string(port) : host;
}

} // namespace

void SetProxyList(CIEProxySettings& settings, const std::string& list)
{
    settings.bPerProtocol = false;
    settings.strHttpProxy.clear();
    settings.strHttpsProxy.clear();
    settings.strFtpProxy.clear();
    settings.strSocksProxy.clear();
    if (!(startsWith(list, "http=") || startsWith(list, "https=") || startsWith(list, "ftp=")
          || startsWith(list, "socks="))) {
        settings.strHttpProxy = list;
        return;
    }
    settings.bPerProtocol = true;
    for (const std::string& entry : SplitProxyText(list, ';')) {
        const size_t eq = entry.find('=');
        const std::string value = eq == std::string::npos ? std::string() : entry.substr(eq + 1);
        if (startsWith(entry, "http="))
            settings.strHttpProxy = value;
        else if (startsWith(entry, "https="))
            settings.strHttpsProxy = value;
        else if (startsWith(entry, "ftp="))
            settings.strFtpProxy = value;
        else if (startsWith(entry, "socks="))
            settings.strSocksProxy = value;
    }
}

CIEProxySettings ReadEnvironmentProxySettings(const EnvLookup& lookup)
{
    auto value = [&](const char* lower, const char* upper) {
        const char* v = lookup(lower);
        if (!v || !*v)
            v = lookup(upper);
        return std::string(v ? v : "");
    };
    CIEProxySettings settings;
    const std::string http = proxyFromUrl(value("http_proxy", "HTTP_PROXY"));
    const std::string https = proxyFromUrl(value("https_proxy", "HTTPS_PROXY"));
    if (http.empty() && https.empty())
        return settings;
    settings.bManualProxy = true;
    SetProxyList(settings, proxyList(http, https, {}, {}));
    // no_proxy names hosts and domains: "example.com" and ".example.com"
    // both cover the domain's hosts, which a bypass entry says with a
    // leading "*"; "*" alone covers every host.
    std::string bypass;
    for (const std::string& raw : SplitProxyText(value("no_proxy", "NO_PROXY"), ',')) {
        std::string entry = TrimProxyText(raw);
        if (entry.empty())
            continue;
        std::vector<std::string> entries;
        if (entry == "*") {
            entries.push_back(".*");
        } else {
            if (entry[0] == '.')
                entry = entry.substr(1);
            entries.push_back(entry);
            entries.push_back("*." + entry);
        }
        for (const std::string& e : entries)
            bypass += (bypass.empty() ? "" : ";") + e;
    }
    settings.strBypassList = bypass;
    return settings;
}

bool ReadGnomeProxySettings(CIEProxySettings& settings)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, "org.gnome.system.proxy", TRUE) : nullptr;
    if (!schema)
        return false;
    g_settings_schema_unref(schema);
    GSettings* proxy = g_settings_new("org.gnome.system.proxy");
    auto text = [](GSettings* s, const char* key) {
        gchar* v = g_settings_get_string(s, key);
        std::string result(v ? v : "");
        g_free(v);
        return result;
    };
    auto server = [&](const char* child) {
        GSettings* s = g_settings_get_child(proxy, child);
        const std::string result = hostPort(text(s, "host"), g_settings_get_int(s, "port"));
        g_object_unref(s);
        return result;
    };
    const std::string mode = text(proxy, "mode");
    bool found = true;
    settings = CIEProxySettings();
    if (mode == "manual") {
        settings.bManualProxy = true;
        SetProxyList(settings, proxyList(server("http"), server("https"), server("ftp"), server("socks")));
        gchar** hosts = g_settings_get_strv(proxy, "ignore-hosts");
        for (gchar** h = hosts; h && *h; ++h)
            settings.strBypassList += (settings.strBypassList.empty() ? "" : ";") + std::string(*h);
        g_strfreev(hosts);
    } else if (mode == "auto") {
        // Automatic without an address means: find the script (WPAD).
        settings.strAutoConfigUrl = text(proxy, "autoconfig-url");
        settings.bAutoConfig = !settings.strAutoConfigUrl.empty();
        settings.bAutoDetect = settings.strAutoConfigUrl.empty();
    } else {
        found = false;
    }
    g_object_unref(proxy);
    return found;
}

CIEProxySettings ReadSystemProxySettings()
{
    CIEProxySettings settings;
    if (ReadGnomeProxySettings(settings))
        return settings;
    return ReadEnvironmentProxySettings([](const char* name) { return std::getenv(name); });
}

std::vector<std::string> SplitProxyText(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(sep, from);
        parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

std::string TrimProxyText(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}
