// The hidden window: the ten-minute question whether the group has news.
#include "cloudsync/CNimbrelDlg.h"

#include "cloudsync/SyncLog.h"

// Asks at intervals whether the group has news and tells the main program through the update
// button. OnTimer sends the question for type 1, the answer returns through OnNotify to
// OnQueryResult, and a logged-out state stops the timer. m_bTimerMayStart lets TimerStart act once
// until it is set again.
void CNimbrelDlg::TimerStart()
{
    if (!m_bTimerMayStart)
        return;
    SyncInfo("timerStart");
    m_timer->SetTimer(kQueryTimer, kQueryIntervalMs);
    m_bTimerMayStart = false;
}

void CNimbrelDlg::KillQueryTimer()
{
    m_timer->KillTimer(kQueryTimer);
    SyncInfo("Kill Timer");
}

void CNimbrelDlg::OnTimer(UINT id)
{
    if (id == kCloseWatchdogTimer) {
        OnCloseTimeout();
        return;
    }
    // A tick that falls in a busy time is dropped, not kept for later.
    if (m_bBusy || id != kQueryTimer)
        return;
    if (QueryLoggedIn()) {
        m_nQueryType = 1;
        AimSink(kTagQueryUpdate);
        const HRESULT hr = m_pEngine->QueryUpdate(1);
        SyncInfo("QueryUpdate ---> type = %d hr=%x", 1, unsigned(hr));
    } else {
        KillQueryTimer();
    }
}

void CNimbrelDlg::OnQueryUpdateResult(HRESULT hr)
{
    SyncInfo("QueryUpdate <--- hr=%x", unsigned(hr));
    OnQueryResult(hr, false);
}

void CNimbrelDlg::OnQuerySynchronizeResult(HRESULT hr)
{
    SyncInfo("QuerySynchronize <--- hr=%x", unsigned(hr));
    OnQueryResult(hr, true);
}

void CNimbrelDlg::OnQueryResult(HRESULT hr, bool synchronize)
{
    const char* what = synchronize ? "QuerySynchronize" : "QueryUpdate";
    if (hr == S_OK) {
        PostUpdateButton(0);
        SyncInfo("<---UpdateButtonEnable");
        if (synchronize)
            TimerStart();
    } else if (hr == E_UNEXPECTED) {
        m_flows->ShowSharingInterrupted(*this);
    } else if (m_nQueryType == 1 && m_pEngine) {
        // Nothing new among the floor plans: ask about the reading rules.
        m_nQueryType = 2;
        AimSink(synchronize ? kTagQuerySynchronize : kTagQueryUpdate);
        const HRESULT again = synchronize ? m_pEngine->QuerySynchronize(2) : m_pEngine->QueryUpdate(2);
        SyncInfo("%s --->type = %d hr = %x", what, 2, unsigned(again));
    } else if (synchronize) {
        TimerStart();
    }
}
