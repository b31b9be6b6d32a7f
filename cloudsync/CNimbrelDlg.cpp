// The hidden window: construction, its console, the component's start and end.
#include "cloudsync/CNimbrelDlg.h"

#include "cloudsync/NimbrelSettings.h"
#include "cloudsync/ProxySetting.h"
#include "cloudsync/SyncLog.h"
#include "cloudsync/SynchronizerMaker.h"
#include "resources/NimbrelMessages.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <map>

#include <unistd.h>

namespace {

// Keeps one repeating QTimer per id, made on first use. A timeout is not handled here but posted
// to the target as kWmTimer with the id, so it takes the same way as other window messages.
class QtNimbrelTimer : public INimbrelTimer {
public:
    explicit QtNimbrelTimer(QObject* target) : m_target(target) {}
    ~QtNimbrelTimer() override
    {
        // The timers have no Qt parent, so nothing else deletes them.
        for (auto& [id, timer] : m_timers)
            delete timer;
    }

    void SetTimer(UINT id, UINT milliseconds) override
    {
        // A reference into the map: an unknown id inserts a null slot, which the assignment below
        // fills. Setting an id again connects nothing new and only restarts its timer with the new
        // interval.
        QTimer*& timer = m_timers[id];
        if (!timer) {
            timer = new QTimer;
            QObject::connect(timer, &QTimer::timeout, m_target, [this, id] { PostMessage(m_target, kWmTimer, id, 0); });
        }
        timer->start(int(milliseconds));
    }

    void KillTimer(UINT id) override
    {
        auto it = m_timers.find(id);
        // An unknown id is ignored. The timer is stopped but kept for the next SetTimer; a
        // kWmTimer message already posted is not withdrawn.
        if (it != m_timers.end())
            it->second->stop();
    }

private:
    QObject* m_target;
    std::map<UINT, QTimer*> m_timers;
};

class ChannelMainWindowLink : public IMainWindowLink {
public:
    void Post(DWORD window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A failed delivery is only logged; the caller is not told and nothing is sent again.
        if (!SendChannelMessages(MainWindowChannel(window), {{message, wParam, lParam, {}}}, 2000))
            SyncInfo("main window %u did not take message %u", unsigned(window), unsigned(message));
    }
};

struct ConsoleButton {
    UINT id;
    const char16_t* text;
};

// The ids must match the cases of the switch in BuildConsole, and they also become the buttons'
// object names.
const ConsoleButton kButtons[] = {
    {1028, u"ログイン/ログアウト"}, {1045, u"表示クリア"}, {1046, u"グループ初期化"},
    {1047, u"同期処理"},             {1049, u"SaveFile"},   {1050, u"DeleteFile"},
};

} // namespace

// A service passed in is used but not owned, so it must outlive the window. For each one left null
// the window makes and owns a default.
CNimbrelDlg::CNimbrelDlg(NimbrelServices services, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle("Nimbrel");
    setObjectName(QString::number(IDD));
    if (!services.timer)
        m_ownTimer = std::make_unique<QtNimbrelTimer>(this);
    if (!services.mainLink)
        m_ownLink = std::make_unique<ChannelMainWindowLink>();
    if (!services.flows)
        m_ownFlows = MakeGroupFlows();
    m_timer = services.timer ? services.timer : m_ownTimer.get();
    m_mainLink = services.mainLink ? services.mainLink : m_ownLink.get();
    m_flows = services.flows ? services.flows : m_ownFlows.get();
    BuildConsole();
}

CNimbrelDlg::~CNimbrelDlg()
{
    // CloudTerm also frees the log, so it is skipped when the component never started or was
    // already let go.
    if (m_bEngineReady)
        CloudTerm();
}

void CNimbrelDlg::BuildConsole()
{
    auto* layout = new QVBoxLayout(this);
    m_traceEdit = new QPlainTextEdit(this);
    m_traceEdit->setObjectName("1040");
    m_traceEdit->setReadOnly(true);
    m_traceEdit->setAccessibleName("トレース");
    m_debugTypeEdit = new QLineEdit("1", this);
    m_debugTypeEdit->setObjectName("1041");
    m_debugTypeEdit->setAccessibleName("データ種別");
    m_debugNameEdit = new QLineEdit(this);
    m_debugNameEdit->setObjectName("1048");
    m_debugNameEdit->setAccessibleName("ファイル名");
    layout->addWidget(m_traceEdit);
    layout->addWidget(m_debugTypeEdit);
    layout->addWidget(m_debugNameEdit);
    for (const ConsoleButton& b : kButtons) {
        const QString text = QString::fromStdU16String(b.text);
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::number(b.id));
        button->setAccessibleName(text);
        layout->addWidget(button);
        const UINT id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            switch (id) {
            case 1028: PostMessage(this, WM_NIMBREL_LOGIN, 0, 0); break;
            case 1045:
                // Both copies must be emptied: Trace rewrites the edit from m_strTrace, so the old
                // text would otherwise return with the next trace.
                m_strTrace.Empty();
                m_traceEdit->clear();
                break;
            case 1046: PostMessage(this, WM_NIMBREL_LEAVEGROUP, 0, 0); break;
            case 1047: PostMessage(this, WM_NIMBREL_UPDATE, 0, 0); break;
            case 1049: PostDebugFileMessage(WM_NIMBREL_SAVEFILE); break;
            case 1050: PostDebugFileMessage(WM_NIMBREL_DELETEFILE); break;
            }
        });
    }
}

// Stands in for a file message from the main program. Type " 2 " is accepted after trimming, while
// "3" or "abc" is logged and nothing is posted.
void CNimbrelDlg::PostDebugFileMessage(UINT message)
{
    bool ok = false;
    const int type = m_debugTypeEdit->text().trimmed().toInt(&ok);
    if (!ok || type < 1 || type > 2) {
        SyncInfo("debug data type %s is not 1 or 2", m_debugTypeEdit->text().toUtf8().constData());
        return;
    }
    // The message carries only the type, so the name has to be written before it is posted.
    WriteUpdateFileName(CStringW::FromUtf8(m_debugNameEdit->text().toStdString()));
    PostMessage(this, message, WPARAM(type), 0);
}

void CNimbrelDlg::setVisible(bool)
{
    QDialog::setVisible(false);
}

bool CNimbrelDlg::event(QEvent* e)
{
    // Posted messages arrive as Qt events and are unwrapped here for WindowProc, whose result is
    // dropped. Other events go on to QDialog.
    if (e->type() == qelMessageEvent::EventType()) {
        auto* m = static_cast<qelMessageEvent*>(e);
        WindowProc(m->message, m->wParam, m->lParam);
        return true;
    }
    return QDialog::event(e);
}

// Text is appended as it stands, with no line break added: "a" and then "b" shows "ab". With
// replace set, the earlier text is dropped first.
void CNimbrelDlg::Trace(const char16_t* text, bool replace)
{
    if (replace)
        m_strTrace = CStringW(text);
    else
        m_strTrace += CStringW(text);
    m_traceEdit->setPlainText(m_strTrace.ToQString());
}

int CNimbrelDlg::DoModal()
{
    m_bEnded = false;
    OnInitDialog();
    // Initialisation may already have called EndDialog. Exiting a loop that is not yet running has
    // no effect, so exec would then wait with nothing left to end it.
    if (!m_bEnded)
        m_loop.exec();
    return m_nResult;
}

void CNimbrelDlg::EndDialog(int result)
{
    m_nResult = result;
    m_bEnded = true;
    // Dropping the server first means no more channel messages are taken once the window has
    // ended.
    m_channel.reset();
    m_loop.exit(result);
}

// Starts the component, then the channel, the proxy and the folders. Only a failed component ends
// the program; DoModal notices that through m_bEnded, not through the return value.
BOOL CNimbrelDlg::OnInitDialog()
{
    SyncInfo("========Initalize=========");
    if (CloudInit() < 0) {
        EndDialog(0);
        return FALSE;
    }
    m_channel = std::make_unique<MessageChannelServer>([this](const ChannelMessage& m) { OnChannelMessage(m); });
    if (!m_channel->Listen(kNimbrelChannel)) {
        SyncInfo("channel %s not available", kNimbrelChannel);
        // Without its channel the window keeps running, but messages from the main program cannot
        // reach it.
        m_channel.reset();
    }
    CProxySetting proxy;
    proxy.Load();
    if (proxy.m_nUseProxy)
        SetProxyFromSetting(*m_pEngine, proxy);
    // The folders are opened only when the flag is set. If that fails, the user flow is told and
    // the window still stays open.
    if (ReadOpenFolderFlag() && !OpenFolders()) {
        m_flows->ShowSharingInterrupted(*this);
        return TRUE;
    }
    SyncInfo("cloudHwnd=%x", unsigned(getpid()));
    return TRUE;
}

// Returns 0 when the component and its sink are both in place, -2 when there is no component and
// -3 when the sink is refused. After a failure both pointers are null and m_bEngineReady is not
// set.
int CNimbrelDlg::CloudInit()
{
    m_pEngine = CreateSynchronizer();
    if (!m_pEngine) {
        SyncInfo("CloudInit ret=-2 CoCreateInstance");
        return -2;
    }
    m_pSink = std::make_shared<CSynchronizerNotify>(this, WM_NIMBREL_NOTIFY);
    if (m_pEngine->AdviseSink(m_pSink) != S_OK) {
        m_pSink.reset();
        m_pEngine.reset();
        SyncInfo("CloudInit ret=-3 AdviseSink");
        return -3;
    }
    m_bEngineReady = TRUE;
    SyncInfo("CloudInit ret=0 OK");
    return 0;
}

void CNimbrelDlg::CloudTerm()
{
    if (m_bEngineReady) {
        // The sink is detached while the component still exists, and only then are the two
        // references dropped.
        m_pEngine->UnadviseSink(m_pSink);
        m_pSink.reset();
        m_pEngine.reset();
    }
    m_bEngineReady = FALSE;
    FreeSyncLog();
}

// Call this before starting an operation, so that its notification comes back with the right tag.
// Without a sink, before CloudInit or after CloudTerm, it does nothing.
void CNimbrelDlg::AimSink(int tag)
{
    if (m_pSink)
        m_pSink->SetTarget(this, tag);
}

void CNimbrelDlg::PostUpdateButton(WPARAM wParam)
{
    // Zero means the main window is not known, and the update is then dropped without a log line.
    if (m_hMainWnd)
        m_mainLink->Post(m_hMainWnd, WM_NIMBREL_UPDATEBUTTON, wParam, 0);
}
