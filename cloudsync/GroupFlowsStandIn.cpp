// The group flows until the login dialogs exist: the steps that need no
// dialog run as they will, the dialogs themselves are only logged.
#include "cloudsync/CNimbrelDlg.h"

#include "cloudsync/NimbrelSettings.h"
#include "cloudsync/SyncLog.h"
#include "resources/NimbrelMessages.h"

namespace {

// Gives the hidden window its login and answer handling without opening a dialog. A stored
// automatic login is sent to the engine, and its answer comes back through OnResult, which opens
// the folders on first use and asks for a synchronization when a login request is pending. Steps
// that would need the user are only written to the log. SyncResultAccepted decides which result
// codes let a synchronization go on.
const char16_t* const kBuiltInRules[] = {
    u"参考ルール1（売買戸建）.xml",
    u"参考ルール2（売買マンション）.xml",
    u"参考ルール3（売買土地）.xml",
    u"自動作成.xml",
};

// The name is stored before the direct WindowProc call, which has only the type to pass, so the
// two lines cannot change places.
void undoBuiltIn(CNimbrelDlg& dlg, const CStringW& name, int type)
{
    WriteUpdateFileName(name);
    dlg.WindowProc(WM_NIMBREL_UNDOFILE, WPARAM(type), 0);
}

void querySynchronize(CNimbrelDlg& dlg)
{
    dlg.SetQueryType(1);
    dlg.AimSink(kTagQuerySynchronize);
    const HRESULT hr = dlg.Engine()->QuerySynchronize(1);
    SyncInfo("QuerySynchronize ---> hr = %x type = %d", unsigned(hr), 1);
}

class StandInGroupFlows : public IGroupFlows {
public:
    void StartLogin(CNimbrelDlg& dlg, bool automatic) override
    {
        if (dlg.IsBusy())
            return;
        dlg.SetBusy(true);
        if (!dlg.IsEngineReady()) {
            dlg.SetBusy(false);
            return;
        }
        CStringW id, password;
        int autoLogin = 0;
        ReadGroupSettings(id, password, autoLogin);
        if (autoLogin && automatic) {
            dlg.AimSink(kTagLogin);
            const HRESULT hr = dlg.Engine()->Login(id, password);
            SyncInfo("Login ---> groupID=%s hr=%x", id.ToUtf8().c_str(), unsigned(hr));
            if (hr == S_OK) {
                dlg.SetBusy(false);
                return;
            }
        }
        // Reached when no automatic login was wanted or the engine did not take it. Busy is
        // cleared here too, so that the next call can try again.
        SyncInfo("login dialogs are not available");
        dlg.SetBusy(false);
    }

    void ShowLogoutDialogs(CNimbrelDlg&) override { SyncInfo("logout dialogs are not available"); }

    void LeaveGroupWithConfirm(CNimbrelDlg&) override { SyncInfo("leave-group confirmation is not available"); }

    void OnResult(CNimbrelDlg& dlg, int tag, HRESULT hr) override
    {
        switch (tag) {
        case kTagLogin: OnLoginResult(dlg, hr); break;
        case kTagLogout:
            SyncInfo("Logout <-- hr=%x", unsigned(hr));
            if (dlg.IsClosing())
                PostMessage(&dlg, WM_NIMBREL_CLOSE, 0, 0);
            break;
        case kTagLeaveGroup:
            if (hr == S_OK)
                dlg.PostUpdateButton(1);
            else if (hr == E_UNEXPECTED)
                ShowSharingInterrupted(dlg);
            break;
        case kTagResetPassword: SyncInfo("ResetPassword <-- hr=%x", unsigned(hr)); break;
        case kTagCheckConnection: SyncInfo("CheckConnection <--- hr=%x", unsigned(hr)); break;
        }
    }

    void RunUpdate(CNimbrelDlg&) override { SyncInfo("update run is not available"); }

    void ShowSharingInterrupted(CNimbrelDlg&) override { SyncInfo("sharing interrupted"); }

    bool CheckSyncResult(CNimbrelDlg& dlg, bool, HRESULT hr, const CStringW&) override
    {
        // The result code alone decides here; the engine and the file name play no part.
        const bool accepted = SyncResultAccepted(hr);
        if (!accepted)
            SyncInfo("result %x refused", unsigned(hr));
        return accepted;
    }

private:
    void OnLoginResult(CNimbrelDlg& dlg, HRESULT hr)
    {
        SyncInfo("Login <-- hr=%x", unsigned(hr));
        if (FAILED(hr)) {
            // Keeps the next automatic start from sending the same login again.
            ClearAutoLogin();
            return;
        }
        // With the flag unset and a request pending, the update runs first and the query follows;
        // with the flag set, only the query is sent.
        if (!ReadOpenFolderFlag()) {
            dlg.OpenFolders();
            for (const char16_t* rule : kBuiltInRules)
                undoBuiltIn(dlg, CStringW(rule), 2);
            if (dlg.LastLoginRequest() != 0)
                dlg.WindowProc(WM_NIMBREL_UPDATE, 0, 0);
        }
        if (dlg.LastLoginRequest() != 0)
            querySynchronize(dlg);
        dlg.SetLastLoginRequest(0);
    }
};

} // namespace

// SUCCEEDED(hr) would not do here: E_INVALIDARG and SYNC_E_IN_OTHER_GROUP are accepted although
// they are failure codes, while E_FAIL is refused.
bool SyncResultAccepted(HRESULT hr)
{
    return hr == S_OK || hr == S_FALSE || hr == E_INVALIDARG || hr == SYNC_E_CONFLICT || hr == SYNC_E_IN_OTHER_GROUP;
}

std::unique_ptr<IGroupFlows> MakeStandInGroupFlows()
{
    return std::make_unique<StandInGroupFlows>();
}
