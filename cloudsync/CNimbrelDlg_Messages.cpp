// The hidden window: the main program's messages, the component's answers
// and the close sequence.
#include "cloudsync/CNimbrelDlg.h"

#include "cloudsync/NimbrelSettings.h"
#include "cloudsync/SyncLog.h"
#include "resources/NimbrelMessages.h"

namespace {

// Takes the messages meant for the hidden window and turns them into work. A channel message is
// filtered and queued to the event loop, then WindowProc picks the handler by number: the flows, a
// component call or the close. Component answers come back as WM_NIMBREL_NOTIFY, and OnNotify
// sorts them by the tag given to AimSink before the call. m_bBusy, m_bUpdating and m_bClosing keep
// updates, timer questions and the close out of each other's way. Closing runs in a fixed order:
// end the update, log out, close the folders, then WM_CLOSE.
bool servedFromChannel(UINT message)
{
    // Both ends of each range count. A number inside a range that has no case in WindowProc passes
    // here and ends in the default branch there, without effect.
    return (message >= WM_NIMBREL_LOGIN && message <= WM_NIMBREL_SETTINGBTN)
           || (message >= WM_NIMBREL_LEAVEGROUP && message <= WM_NIMBREL_UNDOFILE);
}

bool isFileMessage(UINT message)
{
    return message == WM_NIMBREL_SAVEFILE || message == WM_NIMBREL_DELETEFILE || message == WM_NIMBREL_UNDOFILE;
}

std::string utf8(const CStringW& s)
{
    // Callers take c_str() of the returned temporary inside the logging call itself; it lives
    // until that statement ends, so the pointer must not be kept.
    return s.ToUtf8();
}

} // namespace

void CNimbrelDlg::OnChannelMessage(const ChannelMessage& m)
{
    if (!servedFromChannel(m.message)) {
        SyncInfo("message %u from the channel dropped: unknown", unsigned(m.message));
        return;
    }
    if (m.data.size() > kNimbrelMaxNameData) {
        SyncInfo("message %u from the channel dropped: %zu bytes of data", unsigned(m.message), m.data.size());
        return;
    }
    // Queued behind what this window posted itself, as a posted message is.
    const CStringW name = isFileMessage(m.message) ? CStringW(CString(m.data.data(), int(m.data.size()))) : CStringW();
    // The lambda runs after this function has returned, so it captures copies and not the
    // reference m.
    const UINT message = m.message;
    const WPARAM wParam = m.wParam;
    const LPARAM lParam = m.lParam;
    QMetaObject::invokeMethod(
        this,
        [this, message, wParam, lParam, name] {
            // The name is set just for this one dispatch. Left in place, it would be taken for the
            // name of a later file message that brings none, and OnFileMessage would not read the
            // ini key.
            m_strMessageName = name;
            WindowProc(message, wParam, lParam);
            m_strMessageName.Empty();
        },
        Qt::QueuedConnection);
}

LRESULT CNimbrelDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NIMBREL_LOGIN:
    case WM_NIMBREL_LOGOUT:
        Trace(u" ==> Login/Logout\r\n", true);
        // The real login state decides, not which of the two messages came: a login message while
        // logged in shows the logout dialogs.
        if (!QueryLoggedIn()) {
            m_nLastLogin = int(wParam);
            SyncInfo("init %d", int(wParam));
            m_flows->StartLogin(*this, wParam == 0);
        } else {
            m_flows->ShowLogoutDialogs(*this);
        }
        break;
    case WM_NIMBREL_UPDATE:
        Trace(u"==> Update\r\n");
        // QueryLoggedIn stands last because it may start the component and re-aims the sink;
        // during a run or a close the flags stop the test before that happens.
        if (!m_bUpdating && !m_bClosing && QueryLoggedIn()) {
            // RunUpdate lets messages in while it works: m_bBusy makes OnTimer skip its question,
            // m_bUpdating turns away a second update and puts off a close.
            m_bBusy = true;
            m_bUpdating = true;
            m_flows->RunUpdate(*this);
            m_bUpdating = false;
            PostUpdateButton(1);
            m_bBusy = false;
            // A close that came during the run was only noted. It is carried out here, with
            // m_bUpdating already false, and the query timer is not started.
            if (m_bCloseAfterUpdate) {
                m_bCloseAfterUpdate = false;
                OnClose();
                break;
            }
            TimerStart();
        }
        break;
    case WM_NIMBREL_SETPARENT:
        Trace(u"==>  Set Pearetn\r\n");
        m_hMainWnd = DWORD(lParam);
        SyncInfo("set parent window HWND=%x", unsigned(m_hMainWnd));
        break;
    case WM_NIMBREL_CLOSE:
        // The run holds the sink: it ends first, then the logout goes.
        if (m_bUpdating) {
            m_bCloseAfterUpdate = true;
            m_flows->CancelUpdateRun();
            break;
        }
        OnClose();
        break;
    case WM_NIMBREL_SETTINGBTN:
        Trace(u"==>  Set SettingBtn\r\n");
        break;
    case WM_NIMBREL_LEAVEGROUP:
        Trace(u"==>  Leave Group\r\n");
        m_flows->LeaveGroupWithConfirm(*this);
        break;
    case WM_NIMBREL_SAVEFILE:
        Trace(u"==>  Add File\r\n");
        OnFileMessage(message, int(wParam));
        break;
    case WM_NIMBREL_DELETEFILE:
    case WM_NIMBREL_UNDOFILE:
        Trace(u"==>  Delete File\r\n");
        OnFileMessage(message, int(wParam));
        break;
    case WM_NIMBREL_NOTIFY:
        Trace(u"\t\t<==  Nortify\r\n");
        OnNotify(HRESULT(uint32_t(wParam)), int(lParam));
        break;
    case kWmTimer:
        OnTimer(UINT(wParam));
        break;
    case WM_CLOSE:
        CloudTerm();
        EndDialog(0);
        break;
    default:
        break;
    }
    return 0;
}

void CNimbrelDlg::OnFileMessage(UINT message, int type)
{
    // The name the message carries wins: a second save may already have
    // changed the ini key by the time this message is handled.
    const CStringW name = m_strMessageName.IsEmpty() ? ReadUpdateFileName() : m_strMessageName;
    if (name.IsEmpty() || !m_pEngine)
        return;
    HRESULT hr = S_OK;
    const char* what = "";
    // The comma sets the result and its log name together. WindowProc passes in just three
    // messages, so default stands for the undo.
    switch (message) {
    case WM_NIMBREL_SAVEFILE: hr = m_pEngine->SaveFile(type, name), what = "SaveFile"; break;
    case WM_NIMBREL_DELETEFILE: hr = m_pEngine->DeleteFile(type, name), what = "DeleteFileW"; break;
    default: hr = m_pEngine->UndoFile(type, name), what = "UndoFile"; break;
    }
    SyncInfo("%s --->type=%d fileName=%s hr=%x", what, type, utf8(name).c_str(), unsigned(hr));
    // An undo always refreshes; a save or delete is news only to a group member.
    if (message == WM_NIMBREL_UNDOFILE)
        PostUpdateButton(1);
    else if (QueryLoggedIn())
        PostUpdateButton(0);
    else
        return;
    SyncInfo("<---UpdateButtonEnable");
}

void CNimbrelDlg::OnNotify(HRESULT hr, int tag)
{
    switch (tag) {
    case kTagResetPassword:
    case kTagLogin:
    case kTagLogout:
    case kTagLeaveGroup:
    case kTagCheckConnection:
        m_flows->OnResult(*this, tag, hr);
        // From here OnTimer may ask for news again; it skips its question while m_bBusy is set.
        if (tag == kTagLogin)
            m_bBusy = false;
        break;
    case kTagQueryUpdate:
        OnQueryUpdateResult(hr);
        break;
    case kTagQuerySynchronize:
        OnQuerySynchronizeResult(hr);
        break;
    default:
        break;
    }
}

BOOL CNimbrelDlg::QueryLoggedIn()
{
    // The component is started on first use. m_pEngine is used untested below, so a CloudInit that
    // returns 0 must have set it.
    if (!m_bEngineReady && CloudInit() != 0)
        return FALSE;
    AimSink(kTagIsLoggedIn);
    int login = 0;
    const HRESULT hr = m_pEngine->IsLoggedIn(&login);
    m_flows->CheckSyncResult(*this, false, hr, CStringW());
    SyncInfo("IsLoggedIn --> hr=%x login=%d", unsigned(hr), login);
    return login;
}

BOOL CNimbrelDlg::OpenFolders()
{
    bool failed = false;
    for (int type = 1; type <= 2; ++type) {
        AimSink(kTagOpenFolder);
        const CStringW folder = GetDataTypeFolder(type);
        SyncInfo("OpenFolder --->type=%d folder = %s", type, utf8(folder).c_str());
        const HRESULT hr = m_pEngine ? m_pEngine->OpenFolder(type, folder) : E_UNEXPECTED;
        SyncInfo("OpenFolder <--- hr = %x", unsigned(hr));
        // One failure does not stop the loop, so type 2 is tried even when type 1 failed. S_FALSE
        // counts as opened; the flag that CloseFolders reads is written when both went well.
        if (hr != S_OK && hr != S_FALSE)
            failed = true;
    }
    if (!failed)
        WriteOpenFolderFlag(1);
    return !failed;
}

void CNimbrelDlg::CloseFolders()
{
    if (ReadOpenFolderFlag() && m_pEngine) {
        for (int type = 1; type <= 2; ++type) {
            const HRESULT hr = m_pEngine->CloseFolder(type);
            SyncInfo("CloseFolder --->type=%d  hr=%x", type, unsigned(hr));
        }
    }
    // During a close this call makes the final step, which is why FinishClosing sends WM_CLOSE
    // itself only when the folder flag is not set.
    if (m_bClosing)
        WindowProc(WM_CLOSE, 0, 0);
}

void CNimbrelDlg::OnClose()
{
    // OnClose can be entered again during one close. Only the first entry starts the watchdog, so
    // its time runs from the first request.
    if (!m_bClosing) {
        m_bClosing = true;
        m_timer->SetTimer(kCloseWatchdogTimer, kCloseWatchdogMs);
    }
    if (QueryLoggedIn()) {
        // Tested before the count goes up, so exactly kMaxCloseLogouts logouts can be sent; the
        // next pass that still finds a login ends the close.
        if (m_nCloseLogouts >= kMaxCloseLogouts) {
            FinishClosing("still logged in after the logouts");
            return;
        }
        ++m_nCloseLogouts;
        AimSink(kTagLogout);
        const HRESULT hr = m_pEngine->Logout();
        SyncInfo("Logout --> hr=%x", unsigned(hr));
        // No answer will come for a logout that was not taken.
        if (hr != S_OK)
            FinishClosing("the logout was not taken");
        return;
    }
    FinishClosing(nullptr);
}

void CNimbrelDlg::FinishClosing(const char* why)
{
    if (why)
        SyncInfo("close: %s, ending", why);
    // Stopped first, or a late watchdog tick could start the ending a second time.
    m_timer->KillTimer(kCloseWatchdogTimer);
    if (ReadOpenFolderFlag())
        CloseFolders();
    else
        WindowProc(WM_CLOSE, 0, 0);
}

void CNimbrelDlg::OnCloseTimeout()
{
    if (!m_bEnded)
        FinishClosing("no answer to the logout");
}
