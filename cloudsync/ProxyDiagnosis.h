#pragma once

// Works out which proxy the desktop's proxy settings give for the sync
// server, proves it with a test page fetched through it, and returns a
// verdict for the communication settings dialog. Nothing is stored here:
// the dialog decides what to take over.

#include "platform/text/CStringW.h"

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
};

// Fills record; may ask the user for a proxy's credentials over parent.
void DiagnoseIEProxy(CProxyDiagnosis& record, const ProxyTargets& targets, QWidget* parent);
