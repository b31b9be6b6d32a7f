#pragma once

// Works out which proxy the desktop's proxy settings give for the sync
// server, proves it with a test page fetched through it, and returns a
// verdict for the communication settings dialog. Nothing is stored here:
// the dialog decides what to take over.

#include "cloudsync/ProxySystemSettings.h"
#include "platform/text/CStringW.h"

#include <functional>
#include <string>

class QWidget;

// The verdict. nResult 1: usable, with the settings to take over; 0: not
// usable, strMessage says why.
struct CProxyDiagnosis {
    int nUseProxy = 0;
    int bHttpSet = 0;
    CStringW strHttpServer;
    CStringW strHttpPort;
    CStringW strHttpUser;
    CStringW strHttpPassword;
    CStringW strHttpsServer;
    CStringW strHttpsPort;
    CStringW strHttpsUser;
    CStringW strHttpsPassword;
    CStringW strMessage;
    int nResult = 0;
};

// The sync server's two addresses ("http://host", "https://host") and the
// host that serves the test page "/proxytest/index.html".
struct ProxyTargets {
    CStringW strHttp;
    CStringW strHttps;
    CStringW strTestHost;
    // Where the test page answers, and the certificate of an office's own
    // server (empty: the system's authorities).
    int nHttpPort = 80;
    int nHttpsPort = 443;
    CStringW strCaFile;
};

// The targets for the sync server at serverUrl ("https://host[:port]/..."):
// its host for both addresses and the test page, its port for its scheme.
ProxyTargets ProxyTargetsForServer(const CStringW& serverUrl, const CStringW& caFile);

// Fills record; may ask the user for a proxy's credentials over parent.
void DiagnoseIEProxy(CProxyDiagnosis& record, const ProxyTargets& targets, QWidget* parent);

// The same over given settings; detect(dhcp) stands for the automatic
// discovery of the script address (empty: none found).
void DiagnoseProxySettings(CProxyDiagnosis& record, const ProxyTargets& targets, QWidget* parent,
                           const CIEProxySettings& settings, const std::function<std::string(bool dhcp)>& detect);

// Whether a bypass entry covers host: an ECMAScript regular expression over
// the whole host; an entry beginning with "*" is matched with both texts
// reversed, so "*.example.com" covers the domain's hosts. An entry that
// does not compile matches nothing.
bool MatchBypassEntry(const std::string& entry, const std::string& host);

// The status of a GET of path on host:port through proxy ("host[:port]"),
// with the proxy's credentials when user is not empty: 200, 305, 404, 407
// and 500 as they are, any redirect as 301, anything else -1.
int HttpGetStatus(bool https, const std::string& host, const std::string& path, const std::string& proxy,
                  const std::string& user, const std::string& password, int port, const std::string& caFile = {});
