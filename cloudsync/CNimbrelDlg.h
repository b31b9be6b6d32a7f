#pragma once

// The hidden window of nimbrel. It owns the synchronisation component and
// its sink, serves the main program's messages from the channel "Nimbrel",
// asks the component every ten minutes whether the group has news, and ends
// the program when it closes. It never becomes visible; its controls are a
// debugging console that stays hidden too.

#include "cloudsync/CSynchronizerNotify.h"
#include "cloudsync/NimbrelServices.h"
#include "platform/system/MessageChannel.h"
#include "platform/ui/Messages.h"

#include <QDialog>
#include <QEventLoop>

#include <memory>

class QLineEdit;
class QPlainTextEdit;

// Notification tags: which operation the next notification answers.
enum NimbrelTag : int {
    kTagAddGroup = 0,
    kTagUpdateGroup = 1,
    kTagResetPassword = 2,
    kTagLogin = 3,
    kTagIsLoggedIn = 4,
    kTagLogout = 5,
    kTagLeaveGroup = 6,
    kTagCheckConnection = 7,
    kTagCommitFiles = 8,
    kTagUpdateFiles = 9,
    kTagSynchronize = 10,
    kTagQueryUpdate = 11,
    kTagQuerySynchronize = 12,
    kTagProgress = 14,
    kTagOpenFolder = 15,
};

struct NimbrelServices {
    INimbrelTimer* timer = nullptr;       // QTimer-based when null
    IMainWindowLink* mainLink = nullptr;  // the message channel when null
    IGroupFlows* flows = nullptr;         // the program's own flows when null
};

class CNimbrelDlg : public QDialog, public qelMessageTarget {
public:
    static constexpr UINT IDD = 102;
    static constexpr UINT kQueryTimer = 1;
    static constexpr UINT kQueryIntervalMs = 600000;
    // Closing gives up on a component that keeps answering "logged in"
    // after this many logouts, or that has not let go after this long.
    static constexpr int kMaxCloseLogouts = 3;
    static constexpr UINT kCloseWatchdogTimer = 2;
    static constexpr UINT kCloseWatchdogMs = 30000;

    explicit CNimbrelDlg(NimbrelServices services = {}, QWidget* parent = nullptr);
    ~CNimbrelDlg() override;

    // Runs the window until it closes; the program then ends.
    int DoModal();
    BOOL OnInitDialog();
    void EndDialog(int result);
    bool IsEnded() const { return m_bEnded; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A message from the channel: checked, then queued for WindowProc.
    void OnChannelMessage(const ChannelMessage& message);

    int CloudInit();
    void CloudTerm();
    BOOL QueryLoggedIn();
    BOOL OpenFolders();
    void CloseFolders();
    void TimerStart();
    void KillQueryTimer();

    // Aims the sink at this window with the tag.
    void AimSink(int tag);
    // WM_NIMBREL_UPDATEBUTTON to the main window, when known.
    void PostUpdateButton(WPARAM wParam);

    // State the flows read and change.
    ISynchronizer* Engine() const { return m_pEngine.get(); }
    const std::shared_ptr<CSynchronizerNotify>& Sink() const { return m_pSink; }
    BOOL IsEngineReady() const { return m_bEngineReady; }
    DWORD MainWindow() const { return m_hMainWnd; }
    int LastLoginRequest() const { return m_nLastLogin; }
    void SetLastLoginRequest(int value) { m_nLastLogin = value; }
    int QueryType() const { return m_nQueryType; }
    void SetQueryType(int type) { m_nQueryType = type; }
    bool IsBusy() const { return m_bBusy; }
    void SetBusy(bool busy) { m_bBusy = busy; }
    bool TimerMayStart() const { return m_bTimerMayStart; }
    void SetTimerMayStart(bool may) { m_bTimerMayStart = may; }
    bool IsClosing() const { return m_bClosing; }
    const CStringW& TraceText() const { return m_strTrace; }
    IGroupFlows& Flows() { return *m_flows; }

    // Never shown, whoever asks.
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* e) override;

private:
    void BuildConsole();
    void Trace(const char16_t* text, bool replace = false);
    void OnFileMessage(UINT message, int type);
    void OnClose();
    void OnCloseTimeout();
    void OnTimer(UINT id);
    void OnNotify(HRESULT hr, int tag);
    void OnQueryUpdateResult(HRESULT hr);
    void OnQuerySynchronizeResult(HRESULT hr);
    void OnQueryResult(HRESULT hr, bool synchronize);
    void FinishClosing(const char* why);
    void PostDebugFileMessage(UINT message);

    std::unique_ptr<INimbrelTimer> m_ownTimer;
    std::unique_ptr<IMainWindowLink> m_ownLink;
    std::unique_ptr<IGroupFlows> m_ownFlows;
    INimbrelTimer* m_timer;
    IMainWindowLink* m_mainLink;
    IGroupFlows* m_flows;

    std::shared_ptr<ISynchronizer> m_pEngine;
    std::shared_ptr<CSynchronizerNotify> m_pSink;
    BOOL m_bEngineReady = FALSE;
    DWORD m_hMainWnd = 0;
    int m_nLastLogin = 0;
    int m_nQueryType = 1;
    bool m_bBusy = false;
    bool m_bTimerMayStart = false;
    bool m_bClosing = false;
    // A close asked for during the update run waits for its end.
    bool m_bUpdating = false;
    bool m_bCloseAfterUpdate = false;
    int m_nCloseLogouts = 0;
    CStringW m_strTrace;
    // The name a file message carried, for the message being handled.
    CStringW m_strMessageName;

    std::unique_ptr<MessageChannelServer> m_channel;
    QEventLoop m_loop;
    bool m_bEnded = false;
    int m_nResult = 0;

    QPlainTextEdit* m_traceEdit = nullptr;
    QLineEdit* m_debugTypeEdit = nullptr;
    QLineEdit* m_debugNameEdit = nullptr;
};

// The group flows with their dialogs, as the program runs them.
std::unique_ptr<IGroupFlows> MakeGroupFlows();
