// The communication settings dialog and the proxy's credentials.
#include "cloudsync/ProxyDialogs.h"

#include "cloudsync/CNimbrelDlg.h"
#include "cloudsync/NimbrelSettings.h"
#include "cloudsync/ProxyDiagnosis.h"
#include "cloudsync/SyncLog.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"
#include "resources/NimbrelDialogIds.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char16_t* const kTextEnterProxy = u"プロキシ設定を入力してください。";
const char16_t* const kTextPortRange = u"ポート番号は0-65535の間で設定ください。";
// The system's proxy settings take the place of the Windows browser's.
const char16_t* const kCaptionDiagnosis = u"システムのプロキシ設定の取得";
const char16_t* const kTextNoSystemSettings =
    u"ネットワーク設定を開くプログラムが見つかりませんでした。\n"
    u"システムのプロキシ設定は、デスクトップの「設定」-「ネットワーク」-「ネットワークプロキシ」\n"
    u"または環境変数 http_proxy、https_proxy、no_proxy で行います。";

// A label that can be looked up by its control id. The accessible name drops the mnemonic mark, so
// "HTTPS(&S):" becomes "HTTPS(S):".
QLabel* idLabel(QWidget* parent, int id, const char16_t* text)
{
    auto* l = new QLabel(QString::fromStdU16String(text), parent);
    SetDlgCtrlID(l, id);
    l->setAccessibleName(l->text().remove('&'));
    return l;
}

// 0 to 65535 in digits only; -1 otherwise.
int portNumber(const CStringW& text)
{
    const std::u16string& s = text.str();
    // Six digits at most keep v at or below 999999, so it cannot overflow before the range test.
    if (s.empty() || s.size() > 6)
        return -1;
    int v = 0;
    for (char16_t c : s) {
        // Only ASCII digits pass; a sign, a blank or a full-width digit gives -1.
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    // "65535" gives 65535, "65536" gives -1.
    return v <= 65535 ? v : -1;
}

// A group frame drawn behind its controls: they stay the dialog's own
// children, where the dialog's control lookup finds them by id.
QGridLayout* framed(QWidget* dlg, const QString& title, QLayout* inner)
{
    auto* box = new QGroupBox(title, dlg);
    box->setAccessibleName(title);
    auto* frame = new QGridLayout;
    frame->addWidget(box, 0, 0);
    // The larger top margin leaves room for the title of the box, which shares cell 0,0 with the
    // inner layout.
    inner->setContentsMargins(14, 26, 14, 12);
    frame->addLayout(inner, 0, 0);
    // Returned without a parent; the caller has to add it to a layout, which then owns it.
    return frame;
}

CStringW helpPath()
{
    CStringW folder = ReadDirectoriesValue("InstallDir");
    // Drops trailing slashes, so "/opt/app//" gives "/opt/app/help/help.html". The length test
    // keeps a lone "/" from being cut to nothing.
    while (folder.GetLength() > 1 && folder.Right(1) == CStringW(u"/"))
        folder = folder.Left(folder.GetLength() - 1);
    return folder + CStringW(u"/help/help.html");
}

} // namespace

// Offers the given user name and password for editing and stores nothing itself. User and Password
// read the edit fields, so the caller must ask while the dialog object still exists, and take the
// values only on IDOK.
CProxyUserDlg::CProxyUserDlg(QWidget* parent, const CStringW& user, const CStringW& password)
    : CGroupDialog(IDD_PROXYUSER, u"ユーザー認証", IDCANCEL, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_user = MakeEdit(IDC_PROXYUSER_USER, u"ユーザー名");
    m_password = MakeEdit(IDC_PROXYUSER_PASSWORD, u"パスワード", true);
    grid->addWidget(new QLabel(QStringLiteral("ユーザー名"), this), 0, 0);
    grid->addWidget(m_user, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("パスワード"), this), 1, 0);
    grid->addWidget(m_password, 1, 1);
    layout->addLayout(framed(this, QStringLiteral("プロキシサーバーの認証"), grid));
    QPushButton* ok = MakeButton(IDOK, u"OK");
    QPushButton* cancel = MakeButton(IDCANCEL, u"キャンセル");
    ok->setDefault(true);
    AddButtonRow(layout, {ok, cancel});
    connect(ok, &QPushButton::clicked, this, [this] {
        // Set before EndDialog, so the result is in place when the dialog closes.
        m_nResult = IDOK;
        EndDialog();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    m_user->setText(user.ToQString());
    m_password->setText(password.ToQString());
}

CStringW CProxyUserDlg::User() const
{
    return TextOf(m_user);
}

CStringW CProxyUserDlg::Password() const
{
    return TextOf(m_password);
}

// Builds the controls, connects them and then fills them from the stored setting. ShowRecord has
// to come last: it uses m_use, m_server, m_port and m_proxyControls.
CProxyDlg::CProxyDlg(QWidget* parent, ISynchronizer* engine, std::shared_ptr<CSynchronizerNotify> sink)
    : CGroupDialog(IDD_PROXY, u"通信設定", kStepLogin, parent, engine, std::move(sink))
{
    auto* layout = new QVBoxLayout(this);
    m_use = MakeCheck(IDC_PROXY_USE, u"プロキシサーバーを利用する");
    layout->addWidget(m_use);

    auto* grid = new QGridLayout;
    QLabel* addressLabel = idLabel(this, IDC_PROXY_ADDRESS_LABEL, u"プロキシのアドレス");
    QLabel* portLabel = idLabel(this, IDC_PROXY_PORT_LABEL, u"ポート");
    QLabel* schemeLabel = idLabel(this, IDC_PROXY_SCHEME_LABEL, u"HTTPS(&S):");
    QLabel* colon = idLabel(this, IDC_PROXY_COLON, u"：");
    QLabel* authLabel = idLabel(this, IDC_PROXY_AUTH_LABEL, u"認証");
    m_server = MakeEdit(IDC_PROXY_SERVER, u"プロキシのアドレス");
    m_port = MakeEdit(IDC_PROXY_PORT, u"ポート");
    m_port->setMinimumWidth(60);
    m_port->setMaximumWidth(80);
    // Five characters hold 65535 but also 99999, so OnApply still has to check the range.
    m_port->setMaxLength(5);
    // Makes the label's mnemonic, Alt+S, move the focus to the address field.
    schemeLabel->setBuddy(m_server);
    QPushButton* credentials = MakeButton(IDC_PROXY_CREDENTIALS, u"設定(&T)");
    grid->addWidget(addressLabel, 0, 1);
    grid->addWidget(portLabel, 0, 3);
    grid->addWidget(schemeLabel, 1, 0);
    grid->addWidget(m_server, 1, 1);
    grid->addWidget(colon, 1, 2);
    grid->addWidget(m_port, 1, 3);
    grid->addWidget(authLabel, 2, 0);
    grid->addWidget(credentials, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    // The controls that follow the check box. EnableProxyControls walks this list, so a new proxy
    // control must be added here. The support buttons are not in it and stay usable while the
    // proxy is off.
    m_proxyControls = {addressLabel, portLabel, authLabel, schemeLabel, m_server, m_port, credentials};

    auto* supportLayout = new QVBoxLayout;
    QPushButton* systemSettings = MakeButton(IDC_PROXY_SYSTEM_SETTINGS, u"システムのネットワーク設定を開く(&O)");
    QPushButton* diagnose = MakeButton(IDC_PROXY_DIAGNOSE, u"システムのプロキシ設定を取得する(&E)");
    supportLayout->addWidget(systemSettings);
    supportLayout->addWidget(diagnose);
    layout->addLayout(framed(this, QStringLiteral("その他サポート"), supportLayout));

    m_apply = MakeButton(IDC_PROXY_APPLY, u"適用(&R)");
    QPushButton* cancel = MakeButton(IDCANCEL, u"ｷｬﾝｾﾙ(&C)");
    QPushButton* help = MakeButton(IDC_PROXY_HELP, u"ヘルプ(&H)");
    m_apply->setDefault(true);
    AddButtonRow(layout, {m_apply, cancel, help});
    // Without the installed help there is nothing to open.
    help->setEnabled(QFileInfo::exists(helpPath().ToQString()));

    connect(m_use, &QCheckBox::toggled, this, [this] { EnableProxyControls(); });
    connect(credentials, &QPushButton::clicked, this, [this] { OnCredentials(); });
    connect(systemSettings, &QPushButton::clicked, this, [this] { OnSystemSettings(); });
    connect(diagnose, &QPushButton::clicked, this, [this] { OnDiagnose(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });

    // The dialog works on its own copy of the stored setting; within this class only OnApply
    // saves.
    CProxySetting stored;
    stored.Load();
    m_nUseProxy = stored.m_nUseProxy;
    m_strServer = stored.m_strServer;
    m_strPort = stored.m_strPort;
    m_strUser = stored.m_strUser;
    m_strPassword = stored.m_strPassword;
    m_nSchemePort = stored.m_nSchemePort;
    ShowRecord();
}

// Copies the record into the controls, so text typed there and not yet applied is overwritten.
// User name and password have no field here; OnCredentials edits them.
void CProxyDlg::ShowRecord()
{
    m_use->setChecked(m_nUseProxy != 0);
    m_server->setText(m_strServer.ToQString());
    m_port->setText(m_strPort.ToQString());
    // setChecked emits toggled only on a change. The box starts unchecked, so without this call a
    // record with the proxy off would leave the controls enabled at the start.
    EnableProxyControls();
}

void CProxyDlg::EnableProxyControls()
{
    for (QWidget* w : m_proxyControls)
        w->setEnabled(m_use->isChecked());
}

void CProxyDlg::OnCredentials()
{
    // The new pair goes into the dialog's record and takes effect with OnApply. Cancelling keeps
    // the old pair.
    CProxyUserDlg dlg(this, m_strUser, m_strPassword);
    if (dlg.DoModal() != IDOK)
        return;
    m_strUser = dlg.User();
    m_strPassword = dlg.Password();
}

// Each entry is a program followed by its argument. OnSystemSettings stops at the first that
// starts, so the order is the order of preference.
std::vector<std::vector<CString>> CProxyDlg::SystemSettingsCommands()
{
    return {
        {"gnome-control-center", "network"},
        {"systemsettings", "kcm_proxy"},
        {"systemsettings5", "proxy"},
    };
}

void CProxyDlg::OnSystemSettings()
{
    for (const std::vector<CString>& command : SystemSettingsCommands()) {
        // By the WinExec convention a value above 31 means that the program was started.
        if (WinExec(command) > 31)
            return;
    }
    Box(kTextNoSystemSettings, u"通信設定", MB_OK | MB_ICONINFORMATION);
}

void CProxyDlg::OnHelp()
{
    // A failure to open the help is only logged; the user gets no message.
    if (!ShellOpen(helpPath().ToCString()))
        SyncInfo("help %s could not be opened", helpPath().ToUtf8().c_str());
}

// Runs the diagnosis for the configured server and, if the user agrees, copies the result into the
// dialog. The engine and the stored setting stay as they are until OnApply. Credentials dialogs
// may appear over this one meanwhile.
void CProxyDlg::OnDiagnose()
{
    const CloudServerSettings server = ReadCloudServerSettings();
    const ProxyTargets targets = ProxyTargetsForServer(server.serverUrl, server.caFile);
    CProxyDiagnosis record;
    DiagnoseIEProxy(record, targets, this);
    if (record.strMessage.IsEmpty())
        return;
    if (record.nResult == 0) {
        Box(record.strMessage, kCaptionDiagnosis, MB_OK | MB_ICONSTOP);
        return;
    }
    if (Box(record.strMessage, kCaptionDiagnosis, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_nUseProxy = record.nUseProxy;
    // A direct connection comes with bHttpSet 0 and empty fields, so the second branch then clears
    // the address and the credentials.
    if (record.bHttpSet) {
        m_strServer = record.strHttpServer;
        m_strPort = record.strHttpPort;
        m_strUser = record.strHttpUser;
        m_strPassword = record.strHttpPassword;
        m_nSchemePort = 80;
    } else {
        m_strServer = record.strHttpsServer;
        m_strPort = record.strHttpsPort;
        m_strUser = record.strHttpsUser;
        m_strPassword = record.strHttpsPassword;
        m_nSchemePort = 443;
    }
    ShowRecord();
}

// Checks the input, stores and hands over the setting if it changed, then starts the connection
// check. The dialog stays open until OnNotify receives a good answer.
void CProxyDlg::OnApply()
{
    const bool use = m_use->isChecked();
    const CStringW server = TextOf(m_server), port = TextOf(m_port);
    if (use) {
        // A missing value and a bad number get different messages: an empty port asks for the
        // settings, "70000" names the range. With the box off neither is checked, since no proxy
        // will be used.
        if (server.IsEmpty() || port.IsEmpty()) {
            Box(kTextEnterProxy, kCaptionProxy, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (portNumber(port) < 0) {
            Box(kTextPortRange, kCaptionProxy, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    // Taken over only after the checks, so a rejected entry leaves the record as it was.
    m_nUseProxy = use ? 1 : 0;
    m_strServer = server;
    m_strPort = port;

    CProxySetting stored;
    // Loaded afresh to compare with what is stored now. Without a difference, saving and handing
    // over are skipped and only the connection check runs.
    stored.Load();
    CProxySetting shown;
    shown.m_nUseProxy = m_nUseProxy;
    shown.m_strServer = m_strServer;
    shown.m_strPort = m_strPort;
    shown.m_strUser = m_strUser;
    shown.m_strPassword = m_strPassword;
    shown.m_nSchemePort = m_nSchemePort;
    if (IsProxySettingChanged(stored, shown)) {
        HRESULT hr;
        if (use) {
            if (!shown.Save())
                SyncInfo("proxy settings could not be stored");
            hr = SetProxyFromSetting(*m_pEngine, shown);
        } else {
            // Switching off saves a default setting and not shown, so the address and credentials
            // still held by the dialog are not what gets stored.
            if (!CProxySetting().Save())
                SyncInfo("proxy settings could not be stored");
            hr = m_pEngine->RemoveProxyInfo();
            SyncInfo("RemoveProxyInfo --->  hr=%x ", unsigned(hr));
        }
        if (hr == E_INVALIDARG) {
            Box(kTextEnterProxy, kCaptionProxy, MB_OK);
            return;
        }
        // S_FALSE counts as success here, as it does for the check below and in OnNotify.
        if (hr != S_OK && hr != S_FALSE) {
            ShowUnexpected();
            return;
        }
    }
    // OnNotify acts on this tag alone, so the sink is aimed before the check that will answer
    // through it.
    AimSink(kTagCheckConnection);
    const HRESULT hr = m_pEngine->CheckConnection();
    SyncInfo("CheckConnection --->  hr=%x ", unsigned(hr));
    if (hr != S_OK && hr != S_FALSE) {
        ShowUnexpected();
        return;
    }
    // One check at a time: its answer gives the button back.
    if (hr == S_OK)
        m_apply->setEnabled(false);
}

// Receives the answer to the check OnApply started; notifications with another tag are ignored.
void CProxyDlg::OnNotify(HRESULT hr, int tag)
{
    if (tag != kTagCheckConnection)
        return;
    SyncInfo("CheckConnection <---  hr=%x ", unsigned(hr));
    // The button comes back whatever the answer, so after a failed check the user can correct the
    // entry and apply again.
    m_apply->setEnabled(true);
    if (hr == S_OK || hr == S_FALSE) {
        EndDialog();
        return;
    }
    // An empty text means that there is no wording for this hr, and the general message is shown
    // instead. Either way the dialog stays open.
    const CStringW text = ProxyCheckText(hr);
    if (!text.IsEmpty())
        Box(text, kCaptionProxy, MB_OK | MB_ICONEXCLAMATION);
    else
        ShowUnexpected();
}
