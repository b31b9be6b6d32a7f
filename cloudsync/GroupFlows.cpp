// The login, logout and leave-group conversations of the hidden window, run
// through the group dialogs, and its reactions to the component's answers.
#include "cloudsync/CNimbrelDlg.h"
#include "cloudsync/CProgressDlg.h"
#include "cloudsync/GroupDialogs.h"
#include "cloudsync/NimbrelSettings.h"
#include "cloudsync/ProxyDialogs.h"
#include "cloudsync/SyncLog.h"
#include "platform/ui/MessageBox.h"
#include "resources/NimbrelMessages.h"

namespace {

// Leads the user through the group dialogs and handles the answers that reach the hidden window
// itself. Each dialog returns a step code, and a loop opens the next dialog until a code ends the
// conversation. The busy flag on dlg keeps a second conversation from starting while dialogs are
// up. Answers to requests sent through dlg come in at OnResult, which passes them on by tag; a
// failure can lead through a connection check to a posted login message. The only state kept here
// is the pointer to the running progress dialog.
const char16_t* const kBuiltInRules[] = {
    u"参考ルール1（売買戸建）.xml",
    u"参考ルール2（売買マンション）.xml",
    u"参考ルール3（売買土地）.xml",
    u"自動作成.xml",
};

// The message carries only the type, so the file name goes ahead through the settings. WindowProc
// is called directly and not posted, so one name is dealt with before the next call overwrites it.
void undoBuiltIn(CNimbrelDlg& dlg, const CStringW& name, int type)
{
    WriteUpdateFileName(name);
    dlg.WindowProc(WM_NIMBREL_UNDOFILE, WPARAM(type), 0);
}

// Type 1 goes both to dlg and to the engine, so the two agree. The sink is aimed first so that the
// answer carries kTagQuerySynchronize.
void querySynchronize(CNimbrelDlg& dlg)
{
    dlg.SetQueryType(1);
    dlg.AimSink(kTagQuerySynchronize);
    const HRESULT hr = dlg.Engine()->QuerySynchronize(1);
    SyncInfo("QuerySynchronize ---> hr = %x type = %d", unsigned(hr), 1);
}

// The group dialogs come up over the main program's window, which lives in
// another process: they have no parent here.
QWidget* const kOverMainWindow = nullptr;

class GroupFlows : public IGroupFlows {
public:
    // Tries the stored login first when the start is automatic, falls back to the dialogs, and
    // after a login opens or synchronizes the folders. Every way out after SetBusy(true) has to
    // clear the flag, or later calls would return at once.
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
            // Taken: the answer goes to OnLoginResult, which does the folder work for this path.
            if (hr == S_OK) {
                dlg.SetBusy(false);
                return;
            }
            // After this message, and after a code not named here, control goes on towards the
            // dialogs; only E_UNEXPECTED gives up.
            if (hr == E_INVALIDARG) {
                NimbrelMessageBox(kOverMainWindow, kTextLoginFailed, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
            } else if (hr == E_UNEXPECTED) {
                ShowSharingInterrupted(dlg);
                dlg.SetBusy(false);
                return;
            }
        }
        // Without a sharing server there is nothing to join: the start of
        // the main program invites no one; 共有設定 still opens the dialogs.
        if (automatic && ReadCloudServerSettings().serverUrl.IsEmpty()) {
            SyncInfo("no sharing server is set");
            dlg.SetBusy(false);
            return;
        }
        int code = CShereInfoDlg(kOverMainWindow).DoModal();
        // Codes up to kStepResults are steps still to run. For example, kStepRegister opens the
        // registration, which returns kStepLogin on success, and a login that works then returns
        // kStepLoggedIn and ends the loop. A step without a case here becomes kStepClosed.
        while (code <= kStepResults) {
            switch (code) {
            case kStepLogin: code = CLoginDlg(kOverMainWindow, dlg.Engine(), dlg.Sink()).DoModal(); break;
            case kStepRegister: code = CRegistGroupDlg(kOverMainWindow, dlg.Engine(), dlg.Sink()).DoModal(); break;
            case kStepProxy:
                CProxyDlg(kOverMainWindow, dlg.Engine(), dlg.Sink()).DoModal();
                code = kStepLogin;
                break;
            default: code = kStepClosed; break;
            }
        }
        if (code == kStepClosed) {
            dlg.SetBusy(false);
            return;
        }
        // With the flag set, a query is enough. Otherwise the folders are opened and the built-in
        // files are gone through one by one, the default entry with type 1 and the rules with type
        // 2.
        if (ReadOpenFolderFlag()) {
            querySynchronize(dlg);
        } else {
            if (!dlg.OpenFolders())
                ShowSharingInterrupted(dlg);
            undoBuiltIn(dlg, CStringW(u"_DEFAULT_"), 1);
            for (const char16_t* rule : kBuiltInRules)
                undoBuiltIn(dlg, CStringW(rule), 2);
            if (dlg.LastLoginRequest() != 0)
                dlg.WindowProc(WM_NIMBREL_UPDATE, 0, 0);
        }
        dlg.SetTimerMayStart(true);
        dlg.SetBusy(false);
    }

    void ShowLogoutDialogs(CNimbrelDlg& dlg) override
    {
        if (!dlg.IsEngineReady() || dlg.IsBusy())
            return;
        // A second 共有設定 while these dialogs are up must not open more.
        dlg.SetBusy(true);
        int code = kStepLogout;
        // The info and change dialogs can return kStepLogout, which lands in the default case and
        // opens the logout dialog again, as does any other step below kStepLoggedOut.
        while (code < kStepLoggedOut) {
            switch (code) {
            case kStepGroupInfo: code = CGroupInfoDlg(kOverMainWindow).DoModal(); break;
            case kStepChangeGroup: code = CChangeGroupDlg(kOverMainWindow, dlg.Engine(), dlg.Sink()).DoModal(); break;
            default: code = CLogoutDlg(kOverMainWindow, dlg.Engine(), dlg.Sink()).DoModal(); break;
            }
        }
        dlg.SetBusy(false);
        // Only a real logout touches the button and the timer; a closed dialog leaves both alone.
        if (code == kStepLoggedOut) {
            dlg.PostUpdateButton(1);
            dlg.KillQueryTimer();
            dlg.SetTimerMayStart(true);
        }
    }

    void LeaveGroupWithConfirm(CNimbrelDlg& dlg) override
    {
        if (!dlg.IsEngineReady() || dlg.IsBusy())
            return;
        dlg.SetBusy(true);
        const int answer = CInitgroupAlertDlg(kOverMainWindow).DoModal();
        dlg.SetBusy(false);
        if (answer != IDYES)
            return;
        dlg.AimSink(kTagLeaveGroup);
        const HRESULT hr = dlg.Engine()->LeaveGroup();
        SyncInfo("LeaveGroup---> hr=%x", unsigned(hr));
        // The settings go with the answer, and only when the group let go.
        if (hr != S_OK)
            ShowLeaveFailed(dlg, hr);
    }

    void OnResult(CNimbrelDlg& dlg, int tag, HRESULT hr) override
    {
        switch (tag) {
        case kTagLogin: OnLoginResult(dlg, hr); break;
        case kTagLogout:
            SyncInfo("Logout <-- hr=%x", unsigned(hr));
            // A closing window goes on with its close after this answer, whether or not the logout
            // succeeded.
            if (dlg.IsClosing())
                PostMessage(&dlg, WM_NIMBREL_CLOSE, 0, 0);
            break;
        case kTagLeaveGroup: OnLeaveGroupResult(dlg, hr); break;
        case kTagResetPassword: OnResetPasswordResult(dlg, hr); break;
        case kTagCheckConnection: OnCheckConnectionResult(dlg, hr); break;
        default: break;
        }
    }

    void RunUpdate(CNimbrelDlg& dlg) override
    {
        CProgressDlg progress(kOverMainWindow, dlg.Engine(), dlg.Sink(),
                              [this, &dlg](bool withEngine, HRESULT hr, const CStringW& fileName) {
                                  return CheckSyncResult(dlg, withEngine, hr, fileName);
                              });
        // Points at a local, so it is set only while DoModal runs. CancelUpdateRun relies on this
        // and must not find the pointer once the dialog is gone.
        m_progress = &progress;
        progress.DoModal();
        m_progress = nullptr;
    }

    void CancelUpdateRun() override
    {
        if (m_progress && !m_progress->IsEnded())
            m_progress->CancelAndWait();
    }

    void ShowSharingInterrupted(CNimbrelDlg& dlg) override
    {
        CUnexpectedDlg(kOverMainWindow, dlg.Engine(), dlg.Sink()).DoModal();
    }

    bool CheckSyncResult(CNimbrelDlg& dlg, bool withEngine, HRESULT hr, const CStringW& fileName) override
    {
        // The :: is needed, as the member of the same name hides the free function. Without the
        // engine, the function also gets an empty sink.
        return ::CheckSyncResult(kOverMainWindow, withEngine ? dlg.Engine() : nullptr,
                                 withEngine ? dlg.Sink() : std::shared_ptr<CSynchronizerNotify>(), hr, fileName);
    }

private:
    CProgressDlg* m_progress = nullptr;

    void OnLoginResult(CNimbrelDlg& dlg, HRESULT hr)
    {
        SyncInfo("Login <-- hr=%x", unsigned(hr));
        if (FAILED(hr)) {
            if (hr == E_UNEXPECTED) {
                // While a check is under way the automatic login stays as it is, and
                // OnCheckConnectionResult carries on. The other failures reach ClearAutoLogin
                // below.
                if (checkConnection(dlg))
                    return;
                // The connection check itself failed: the interrupted
                // dialog said all there is to say.
                ShowSharingInterrupted(dlg);
            } else {
                const char16_t* text = hr == SYNC_E_IN_OTHER_GROUP ? kTextInOtherGroup : kTextLoginFailed;
                NimbrelMessageBox(kOverMainWindow, text, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
            }
            // Cleared before the login message is posted, so that a login started by it does not
            // send the same stored values again by itself.
            ClearAutoLogin();
            PostMessage(&dlg, WM_NIMBREL_LOGIN, WM_NIMBREL_LOGIN, 0);
            return;
        }
        if (!ReadOpenFolderFlag()) {
            if (!dlg.OpenFolders())
                ShowSharingInterrupted(dlg);
            for (const char16_t* rule : kBuiltInRules)
                undoBuiltIn(dlg, CStringW(rule), 2);
            if (dlg.LastLoginRequest() != 0)
                dlg.WindowProc(WM_NIMBREL_UPDATE, 0, 0);
        }
        if (dlg.LastLoginRequest() != 0)
            querySynchronize(dlg);
        // A request counts for one login only, so it is cleared after both tests above have used
        // it.
        dlg.SetLastLoginRequest(0);
    }

    // True when the check was taken and its answer will come.
    bool checkConnection(CNimbrelDlg& dlg)
    {
        dlg.AimSink(kTagCheckConnection);
        const HRESULT hr = dlg.Engine()->CheckConnection();
        SyncInfo("CheckConnection ---> hr = %x", unsigned(hr));
        return hr == S_OK;
    }

    void OnResetPasswordResult(CNimbrelDlg& dlg, HRESULT hr)
    {
        SyncInfo("ResetPassword <-- hr=%x", unsigned(hr));
        if (hr == S_OK || hr == S_FALSE) {
            NimbrelMessageBox(kOverMainWindow,
                              u"仮パスワードを送信しました。\n"
                              u"グループにログイン後、必ず「共有設定」-「登録内容の変更」\n"
                              u"から新しいパスワードに変更ください\n",
                              u"送信完了", MB_OK);
        } else if (hr == SYNC_E_NO_GROUP) {
            NimbrelMessageBox(kOverMainWindow, u"リセットするグループはありません", kCaptionError, MB_OK);
        } else if (hr == SYNC_E_ADMIN_ONLY) {
            NimbrelMessageBox(kOverMainWindow, kTextAdminOnly, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        } else if (!checkConnection(dlg)) {
            ShowSharingInterrupted(dlg);
        }
    }

    void OnLeaveGroupResult(CNimbrelDlg& dlg, HRESULT hr)
    {
        SyncInfo("LeaveGroup <-- hr=%x", unsigned(hr));
        if (hr == S_OK) {
            // The local traces go only after S_OK: the folders are closed, the flag is cleared so
            // that the next login opens them again, and the stored id, password and automatic
            // login are emptied.
            dlg.CloseFolders();
            WriteOpenFolderFlag(0);
            WriteGroupSettings(CStringW(), CStringW(), 0);
            dlg.PostUpdateButton(1);
        } else if (hr == E_UNEXPECTED) {
            ShowSharingInterrupted(dlg);
        } else {
            ShowLeaveFailed(dlg, hr);
        }
    }

    void ShowLeaveFailed(CNimbrelDlg&, HRESULT hr)
    {
        SyncInfo("leaving the group failed: hr=%x", unsigned(hr));
        NimbrelMessageBox(kOverMainWindow,
                          u"共有設定を初期化できませんでした。\n"
                          u"インターネットに接続されているかご確認の上、再度お試しください。",
                          kCaptionError, MB_OK | MB_ICONEXCLAMATION);
    }

    void OnCheckConnectionResult(CNimbrelDlg& dlg, HRESULT hr)
    {
        SyncInfo("CheckConnection <--- hr=%x", unsigned(hr));
        const CStringW text = ProxyCheckText(hr);
        // An empty text means there is no message for this result, so the interrupted dialog is
        // shown and no new login is asked for.
        if (text.IsEmpty()) {
            ShowSharingInterrupted(dlg);
            return;
        }
        NimbrelMessageBox(kOverMainWindow, text, kCaptionProxy, MB_OK | MB_ICONEXCLAMATION);
        PostMessage(&dlg, WM_NIMBREL_LOGIN, WM_NIMBREL_LOGIN, 0);
    }
};

} // namespace

std::unique_ptr<IGroupFlows> MakeGroupFlows()
{
    return std::make_unique<GroupFlows>();
}
