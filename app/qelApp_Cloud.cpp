// The sending side of the link to the cloud-share program nimbrel: it is
// found by its channel, started from the program folder, given the main
// window and told what to share.
#include "app/qelApp.h"

#include "app/qelLog.h"
#include "platform/system/MessageChannel.h"
#include "platform/system/Process.h"
#include "platform/system/Profile.h"
#include "resources/NimbrelMessages.h"

#include <QThread>

#include <ctime>
#include <unistd.h>

namespace {

const char* const kNimbrelProgram = "nimbrel";
constexpr int kFindTries = 50;
constexpr int kFindPauseMs = 100;
// How long a connection attempt may take when looking for the channel.
constexpr int kProbeTimeoutMs = 500;

CString NowText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return CString(text);
}

BOOL SendToNimbrel(UINT message, WPARAM wParam, LPARAM lParam, const CString& data = CString())
{
    ChannelMessage m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.data.assign(data.GetString(), size_t(data.GetLength()));
    return SendChannelMessages(kNimbrelChannel, {m});
}

} // namespace

DWORD qelApp::MainWindowHandle()
{
    return DWORD(getpid());
}

DWORD qelApp::FindNimbrelWindow() const
{
    // Connecting with nothing to say is how we see whether anyone serves it.
    return SendChannelMessages(kNimbrelChannel, {}, kProbeTimeoutMs) ? 1 : 0;
}

BOOL qelApp::PostToNimbrel(UINT message, WPARAM wParam, const CString& data)
{
    if (!m_hNimbrelWnd)
        return FALSE;
    return SendToNimbrel(message, wParam, 0, data);
}

void qelApp::LaunchNimbrel()
{
    if (FindNimbrelWindow()) {
        SendToNimbrel(WM_NIMBREL_CLOSE, 0, 0);
        // The closing one still holds its single-instance block until it
        // has gone; a new one started earlier would end at once.
        for (int i = 0; i < kFindTries && FindNimbrelWindow(); ++i)
            QThread::msleep(kFindPauseMs);
    }
    m_hNimbrelWnd = 0;
    if (!StartDetachedProcess(m_strAppFolder + kNimbrelProgram, {}, m_strAppFolder)) {
        // Nothing to wait for; the messages then reach nobody.
        WriteLog("nimbrel did not start");
        return;
    }
    for (int i = 0; i < kFindTries; ++i) {
        QThread::msleep(kFindPauseMs);
        if ((m_hNimbrelWnd = FindNimbrelWindow()) != 0)
            break;
    }
}

void qelApp::SendParentWindow(QWidget*, int flag)
{
    if (flag != 0)
        return;
    m_hNimbrelWnd = FindNimbrelWindow();
    const DWORD window = MainWindowHandle();
    if (m_hNimbrelWnd)
        SendToNimbrel(WM_NIMBREL_SETPARENT, 0, LPARAM(window));
    CString line;
    line.Format("%s send parent hwnd =%x cloudHwnd =%x", NowText().GetString(), unsigned(window),
                unsigned(m_hNimbrelWnd));
    WriteLog(line);
}

void qelApp::firstLogin(BOOL automatic)
{
    m_hNimbrelWnd = FindNimbrelWindow();
    if (!automatic && m_hNimbrelWnd)
        SendParentWindow(nullptr, 0);
    if (!m_hNimbrelWnd)
        LaunchNimbrel();
    m_hNimbrelWnd = FindNimbrelWindow();
    if (automatic) {
        const BOOL ret = PostToNimbrel(WM_NIMBREL_LOGIN, 0);
        CString line;
        line.Format("===firstLogin=== ret = %x cloudHwnd =%x", unsigned(ret), unsigned(m_hNimbrelWnd));
        WriteLog(line);
    } else {
        PostToNimbrel(WM_NIMBREL_LOGIN, 1);
    }
}

void qelApp::RequestNimbrelUpdate()
{
    m_bNimbrelUpdatesWaiting = FALSE;
    PostToNimbrel(WM_NIMBREL_UPDATE, 0);
}

void qelApp::RequestNimbrelLeaveGroup()
{
    PostToNimbrel(WM_NIMBREL_LEAVEGROUP, 0);
}

void qelApp::NimbrelFileMessage(UINT message, const char* fileName, int dataType)
{
    // nimbrel reads the key when a message comes without a name; the name
    // also travels with the message, so that a second message posted before
    // the first is handled cannot redirect the first one.
    CString name(fileName);
    if (size_t(name.GetLength()) > kNimbrelMaxNameData)
        name.Empty();
    WritePrivateProfileString("Cloud", "UpdateFileName", fileName, m_strUserDataFolder + kSettingsFileName);
    PostToNimbrel(message, WPARAM(dataType), name);
}

void qelApp::NimbrelSaveFile(const char* fileName, int dataType)
{
    NimbrelFileMessage(WM_NIMBREL_SAVEFILE, fileName, dataType);
}

void qelApp::NimbrelDeleteFile(const char* fileName, int dataType)
{
    NimbrelFileMessage(WM_NIMBREL_DELETEFILE, fileName, dataType);
}

void qelApp::NimbrelUndoFile(const char* fileName, int dataType)
{
    NimbrelFileMessage(WM_NIMBREL_UNDOFILE, fileName, dataType);
}

void qelApp::PostNimbrelClose()
{
    SendToNimbrel(WM_NIMBREL_CLOSE, 0, 0);
}
