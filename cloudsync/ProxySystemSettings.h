#pragma once

// The desktop's proxy settings, read the way the diagnosis wants them: the
// flags, the per-protocol proxies, the bypass list and the script address.
// GNOME's org.gnome.system.proxy when its schema is installed and a mode is
// chosen there, else the usual environment (http_proxy, https_proxy,
// no_proxy and their upper-case forms). Texts are UTF-8.

#include <functional>
#include <string>
#include <vector>

struct CIEProxySettings {
    bool bAutoDetect = false;
    bool bAutoConfig = false;
    bool bManualProxy = false;
    bool bPerProtocol = false;
    std::string strHttpProxy;
    std::string strHttpsProxy;
    std::string strFtpProxy;
    std::string strSocksProxy;
    std::string strAutoConfigUrl;
    std::string strBypassList; // entries separated by ";"
};

// Takes a proxy list apart: "http=a:1;https=b:2" per protocol, anything
// else is the HTTP proxy with the per-protocol flag clear.
void SetProxyList(CIEProxySettings& settings, const std::string& list);

// The environment's settings; getenv by default, a table in tests.
using EnvLookup = std::function<const char*(const char*)>;
CIEProxySettings ReadEnvironmentProxySettings(const EnvLookup& lookup);

// GNOME's settings; false when the schema is not installed or its mode is
// "none" (the environment then speaks for the desktop).
bool ReadGnomeProxySettings(CIEProxySettings& settings);

// GNOME's, else the environment's.
CIEProxySettings ReadSystemProxySettings();

// The pieces of s between separators (an empty s gives one empty piece),
// and s without blanks and tabs at either end: the lists of the settings
// and of the diagnosis are read alike.
std::vector<std::string> SplitProxyText(const std::string& s, char sep);
std::string TrimProxyText(const std::string& s);
