#include "cloudsync/ProxyDiagnosis.h"

// Stand-in until the diagnosis is built: it reports that nothing was found.
void DiagnoseIEProxy(CProxyDiagnosis& record, const ProxyTargets&, QWidget*)
{
    record = CProxyDiagnosis();
}
