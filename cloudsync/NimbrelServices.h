#pragma once

// What the hidden window of nimbrel uses from outside itself, each behind a
// small interface that tests replace: the query timer, the link to the main
// program's window, and the group login flows with their dialogs.

#include "platform/cloud/ISynchronizer.h"

class CNimbrelDlg;

constexpr UINT kWmTimer = 0x0113;

// Timers whose ticks arrive as kWmTimer messages (wParam the id) at the
// window the timer was made for.
class INimbrelTimer {
public:
    virtual ~INimbrelTimer() = default;
    virtual void SetTimer(UINT id, UINT milliseconds) = 0;
    virtual void KillTimer(UINT id) = 0;
};

// Posts a message to the main program's window.
class IMainWindowLink {
public:
    virtual ~IMainWindowLink() = default;
    virtual void Post(DWORD window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// The login, logout and leave conversations with their dialogs, the
// sharing-interrupted dialog, the update run and the common check of the
// component's codes.
class IGroupFlows {
public:
    virtual ~IGroupFlows() = default;
    virtual void StartLogin(CNimbrelDlg& dlg, bool automatic) = 0;
    virtual void ShowLogoutDialogs(CNimbrelDlg& dlg) = 0;
    virtual void LeaveGroupWithConfirm(CNimbrelDlg& dlg) = 0;
    // Answers of ResetPassword (2), Login (3), Logout (5), LeaveGroup (6)
    // and CheckConnection (7).
    virtual void OnResult(CNimbrelDlg& dlg, int tag, HRESULT hr) = 0;
    // The update run over the main program's window; returns when it ends.
    virtual void RunUpdate(CNimbrelDlg& dlg) = 0;
    // Cancels the update run under way, as its キャンセル does.
    virtual void CancelUpdateRun() {}
    virtual void ShowSharingInterrupted(CNimbrelDlg& dlg) = 0;
    // Turns a code into its message; true when the caller goes on.
    virtual bool CheckSyncResult(CNimbrelDlg& dlg, bool withEngine, HRESULT hr, const CStringW& fileName) = 0;
};
