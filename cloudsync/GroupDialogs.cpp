// The group dialogs' common frame, the text rules, the check of the
// component's codes, and the three dialogs that only inform or ask.
#include "cloudsync/GroupDialogs.h"

#include "cloudsync/CNimbrelDlg.h"
#include "cloudsync/NimbrelSettings.h"
#include "cloudsync/SyncLog.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"
#include "resources/NimbrelDialogIds.h"
#include "resources/NimbrelMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

// These constants get external linkage only because the header declares them extern first. Without
// that declaration a const at namespace scope stays local to its source file.
const char16_t* const kTextLoginFailed =
    u"ログインに失敗しました。グループID、パスワードに誤りがあるか、\nグループIDの登録がありません。";
const char16_t* const kTextInOtherGroup = u"すでにグループに参加していますので他のグループには\n"
                                          u"参加できません。\n\n"
                                          u"他のグループに参加する場合は[設定]メニューから\n"
                                          u"共有設定を初期化してください。";
const char16_t* const kTextAdminOnly = u"グループIDの作成、グループIDやパスワードの変更は、\n"
                                       u"共有サーバーの管理者が行います。管理者にご依頼ください。";
const char16_t* const kCaptionError = u"エラー";
const char16_t* const kCaptionProxy = u"プロキシ設定";

namespace {

bool isGroupChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'@' || c == u'_' || c == u'-' || c == u'#';
}

// Replaces the placeholder as plain text and not through printf, so a percent sign in a file name
// is harmless. The format must be UTF-8.
CStringW joinFileText(const char* format, const CStringW& fileName)
{
    QString text = QString::fromUtf8(format);
    text.replace("%s", fileName.ToQString());
    return CStringW(text.toStdU16String());
}

} // namespace

// Nothing is folded or trimmed: "Group01" is long enough with 7 characters, yet fails at its
// capital letter.
bool IsValidGroupText(const CStringW& text)
{
    if (text.GetLength() < 7 || text.GetLength() > 80)
        return false;
    for (char16_t c : text.str())
        if (!isGroupChar(c))
            return false;
    return true;
}

bool IsValidMailAddress(const CStringW& text)
{
    if (text.IsEmpty())
        return false;
    // Half-width means printable ASCII here: half-width katakana and every
    // blank, half- or full-width, are refused with it.
    for (char16_t c : text.str())
        if (c <= u' ' || c > u'~')
            return false;
    // With no "@" or a leading one, `at` is 0 or less. The last test looks for a second "@" behind
    // the first.
    const int at = text.Find(u'@');
    if (at <= 0 || at == text.GetLength() - 1 || text.Find(u'@', at + 1) >= 0)
        return false;
    const CStringW domain = text.Mid(at + 1);
    return domain.Find(u'.', 1) >= 1;
}

int NimbrelMessageBox(QWidget* owner, const CStringW& text, const CStringW& caption, UINT type)
{
    MessageBoxCall call;
    call.owner = owner;
    call.text = text.ToCString();
    call.caption = caption.ToCString();
    call.type = type;
    return ShowMessageBox(call);
}

// An empty result is a signal, not a missing text: ShowConnectionCheck answers it with the
// unexpected-error dialog.
CStringW ProxyCheckText(HRESULT hr)
{
    if (hr == E_FAIL || hr == SYNC_E_NO_CONNECTION)
        return u"通信に失敗しました。インターネットの接続またはプロキシの設定を確認ください。";
    if (hr == SYNC_E_PROXY_NEEDED)
        return u"プロキシの設定を行ってください。";
    if (hr == SYNC_E_PROXY_AUTH)
        return u"プロキシサーバーの認証情報が必要です。";
    return {};
}

// True does not mean success. Conflict, invalid argument and membership in another group also
// return true, without a message, so a caller that must react to them has to test hr itself.
bool CheckSyncResult(QWidget* parent, ISynchronizer* engine, const std::shared_ptr<CSynchronizerNotify>& sink,
                     HRESULT hr, const CStringW& fileName)
{
    switch (uint32_t(hr)) {
    case uint32_t(S_OK):
    case uint32_t(S_FALSE):
    case uint32_t(E_INVALIDARG):
    case uint32_t(SYNC_E_CONFLICT):
    case uint32_t(SYNC_E_IN_OTHER_GROUP):
        return true;
    // These codes stop the caller silently; if the user is to see something, the caller has to
    // show it.
    case uint32_t(SYNC_E_GENERAL):
    case uint32_t(SYNC_E_SERVER):
    case uint32_t(SYNC_E_NOT_LOGGED_IN):
    case uint32_t(SYNC_E_FOLDER_NOT_OPEN):
    case uint32_t(SYNC_E_ID_IN_USE):
    case uint32_t(SYNC_E_BAD_NAME):
    case uint32_t(SYNC_E_NO_FILE):
    case uint32_t(SYNC_E_BUSY):
    case uint32_t(SYNC_E_NO_GROUP):
        return false;
    case uint32_t(SYNC_E_REGISTRATION):
        NimbrelMessageBox(parent,
                          u"グループIDの登録に失敗しました。インターネット回線がつながっているかなどをお確かめのうえ、\n"
                          u"再度登録をお試しください。",
                          kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        return false;
    case uint32_t(SYNC_E_ADMIN_ONLY):
        NimbrelMessageBox(parent, kTextAdminOnly, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        return false;
    case uint32_t(SYNC_E_FILE_TOO_LARGE):
        NimbrelMessageBox(parent,
                          joinFileText("%sのファイルが大きいためアップロード\n"
                                       "出来ません。更新を中断します。\n\n"
                                       "部屋数や(下絵を設定されている場合)下絵などを削除した後\n"
                                       "再度「更新」ボタンをクリックしてください。",
                                       fileName),
                          kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        return false;
    case uint32_t(SYNC_E_TOO_MANY_PLANS):
        NimbrelMessageBox(parent,
                          u"共有可能な間取り図の件数(100件)を越えました。\n"
                          u"更新を中断します。\n"
                          u"不要な間取り図を削除した後、再度「更新」ボタンをクリック\n"
                          u"してください。",
                          kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        return false;
    // Any code without a case ends here, SYNC_E_PROXY_NEEDED for example. The call blocks until
    // the dialog is closed, which may include a logout.
    default: {
        CUnexpectedDlg dlg(parent, engine, sink);
        dlg.DoModal();
        return false;
    }
    }
}

// initialCode is what DoModal returns when the dialog ends without a handler setting m_nResult, as
// with the default OnCancel. The engine is a plain pointer that is not deleted here, so it must
// outlive the dialog. It may be null for dialogs that never talk to the component.
CGroupDialog::CGroupDialog(int idd, const char16_t* caption, int initialCode, QWidget* parent, ISynchronizer* engine,
                           std::shared_ptr<CSynchronizerNotify> sink)
    : QDialog(parent), m_nResult(initialCode), m_pEngine(engine), m_pSink(std::move(sink))
{
    SetDlgCtrlID(this, idd);
    setObjectName(QString::number(idd));
    setWindowTitle(QString::fromStdU16String(caption));
    setAccessibleName(windowTitle());
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

CGroupDialog::~CGroupDialog()
{
    if (m_loop)
        m_loop->exit();
}

int CGroupDialog::DoModal()
{
    // Clearing the flag lets the same object be shown again. m_nResult is not reset, so a second
    // run starts with the code the first one left.
    m_bEnded = false;
    // Modality takes effect only when set before the window is shown, and the size must be settled
    // before centring. On a free area of 1920x1040 at the origin, a 400x200 dialog moves to
    // (959,519) - (199,99) = (760,420).
    setWindowModality(Qt::ApplicationModal);
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    // If a handler already ended the dialog during show or activation, the loop must not start:
    // EndDialog found no loop to exit then, and nothing would stop this one.
    if (!m_bEnded) {
        // Our own loop: a dialog that hides while it waits for an answer
        // must not end with it.
        QEventLoop loop;
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
    }
    hide();
    return m_nResult;
}

// Hiding alone does not stop the loop in DoModal, so it is told to exit explicitly. That takes
// effect once control returns to the loop: the handler that called EndDialog still runs to its end
// before DoModal returns.
void CGroupDialog::EndDialog()
{
    m_bEnded = true;
    QDialog::setVisible(false);
    if (m_loop)
        m_loop->exit();
}

// QDialog::reject is deliberately not called, so OnCancel decides whether the window goes. An
// override that does not call EndDialog keeps the dialog open. The flag keeps a late close event
// from cancelling twice.
void CGroupDialog::reject()
{
    if (!m_bEnded)
        OnCancel();
}

// Posted messages arrive as Qt events. They are offered to WindowProc first, and only what is not
// consumed goes on to QDialog.
bool CGroupDialog::event(QEvent* e)
{
    if (DeliverPostedMessage(this, e))
        return true;
    return QDialog::event(e);
}

LRESULT CGroupDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts reverse those of the sink: E_FAIL is posted as 0x80004005 and comes back as the
    // same HRESULT. Progress is left out because its wParam is a percentage, not a code. Answers
    // that arrive after the dialog has ended are dropped.
    if (message == WM_NIMBREL_NOTIFY && !m_bEnded && int(lParam) != kNotifyTagProgress)
        OnNotify(HRESULT(uint32_t(wParam)), int(lParam));
    return 0;
}

// Call this before the component call it belongs to: the answer comes on another thread and may be
// posted before that call returns, and it carries whatever target and tag are set then. Without a
// sink it does nothing.
void CGroupDialog::AimSink(int tag)
{
    if (m_pSink)
        m_pSink->SetTarget(this, tag);
}

int CGroupDialog::Box(const CStringW& text, const char16_t* caption, UINT type)
{
    return NimbrelMessageBox(this, text, CStringW(caption), type);
}

// Blocks until the user closes the dialog, which may aim the sink at itself for a logout. The
// caller must aim the sink again before its next component call.
void CGroupDialog::ShowUnexpected()
{
    CUnexpectedDlg dlg(this, m_pEngine, m_pSink);
    dlg.DoModal();
}

QPushButton* CGroupDialog::MakeButton(int id, const char16_t* text)
{
    auto* b = new QPushButton(QString::fromStdU16String(text), this);
    SetDlgCtrlID(b, id);
    // The accessible name loses the shortcut marker: "はい(&Y)" is read as "はい(Y)".
    b->setAccessibleName(b->text().remove('&'));
    // Push buttons in a QDialog are auto-default unless told otherwise. Switching that off leaves
    // Enter to the button a dialog marks with setDefault.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* CGroupDialog::MakeEdit(int id, const char16_t* name, bool password)
{
    auto* e = new QLineEdit(this);
    SetDlgCtrlID(e, id);
    e->setAccessibleName(QString::fromStdU16String(name));
    e->setMinimumWidth(240);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QCheckBox* CGroupDialog::MakeCheck(int id, const char16_t* text)
{
    auto* c = new QCheckBox(QString::fromStdU16String(text), this);
    SetDlgCtrlID(c, id);
    c->setAccessibleName(c->text());
    return c;
}

QLabel* CGroupDialog::MakeLink(int id, const char16_t* text, std::function<void()> onClick)
{
    const QString plain = QString::fromStdU16String(text);
    // The text is escaped because the label shows rich text. The "#" target leads nowhere; it only
    // makes the label emit linkActivated.
    auto* l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(plain.toHtmlEscaped()), this);
    SetDlgCtrlID(l, id);
    l->setAccessibleName(plain);
    l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The dialog is the connection's context, so the handler is disconnected when the dialog is
    // destroyed. The checks ignore activations of a disabled link or after the dialog has ended.
    connect(l, &QLabel::linkActivated, this, [this, l, onClick](const QString&) {
        if (l->isEnabled() && !m_bEnded)
            onClick();
    });
    return l;
}

QLabel* CGroupDialog::MakeNote(const char16_t* text)
{
    auto* l = new QLabel(QString::fromStdU16String(text), this);
    l->setAccessibleName(l->text());
    return l;
}

QLabel* CGroupDialog::MakeIcon(int id)
{
    auto* l = new QLabel(this);
    SetDlgCtrlID(l, id);
    l->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    l->setAccessibleName(QStringLiteral("注意"));
    return l;
}

QLabel* CGroupDialog::MakePageLink(int id, const char16_t* text, const CStringW& url)
{
    // The address is captured by value because the label outlives this call and its argument.
    QLabel* l = MakeLink(id, text, [url] {
        if (!ShellOpen(url.ToCString()))
            SyncInfo("page %s could not be opened", url.ToUtf8().c_str());
    });
    if (url.IsEmpty()) {
        // A greyed label keeps its link colour: show plain grey text.
        l->setEnabled(false);
        // The plain text is taken from the accessible name, where MakeLink stored it; text() would
        // return the link's markup. The replacement has no anchor, so nothing is left to activate.
        l->setText(QStringLiteral("<span style=\"color:#919191\">%1</span>").arg(l->accessibleName().toHtmlEscaped()));
    }
    return l;
}

CStringW CGroupDialog::TextOf(const QLineEdit* edit)
{
    return CStringW(edit->text().toStdU16String());
}

// The stretch comes first and takes the spare width, which pushes the buttons right in the order
// of the list.
void CGroupDialog::AddButtonRow(QBoxLayout* layout, std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    layout->addLayout(row);
}

// The pointers are handed back through the reference parameters for the caller to keep, but the
// dialog owns the controls as their parent. The caller must not delete them.
void CGroupDialog::AddLoginRows(QBoxLayout* layout, int idCtrl, QLineEdit*& id, QLineEdit*& password,
                                QCheckBox*& autoLogin)
{
    auto* form = new QFormLayout;
    id = MakeEdit(idCtrl, u"グループID");
    password = MakeEdit(IDC_GROUP_PASSWORD, u"パスワード", true);
    form->addRow(QStringLiteral("グループID"), id);
    form->addRow(QStringLiteral("パスワード"), password);
    layout->addLayout(form);
    autoLogin = MakeCheck(IDC_GROUP_AUTOLOGIN, u"次回起動時から自動的にログイン");
    layout->addWidget(autoLogin);
}

void CGroupDialog::ShowGroupSettings(QLineEdit* id, QLineEdit* password, QCheckBox* autoLogin)
{
    CStringW groupId, groupPassword;
    int automatic = 0;
    ReadGroupSettings(groupId, groupPassword, automatic);
    id->setText(groupId.ToQString());
    password->setText(groupPassword.ToQString());
    if (autoLogin)
        autoLogin->setChecked(automatic != 0);
}

// Needs a non-null engine. Anything but S_OK counts as a refusal, S_FALSE included, and then no
// answer should be awaited. On true the dialog has to stay alive until its OnNotify gets the tag.
bool CGroupDialog::StartConnectionCheck()
{
    AimSink(kTagCheckConnection);
    const HRESULT check = m_pEngine->CheckConnection();
    SyncInfo("CheckConnection ---> hr = %x", unsigned(check));
    if (check == S_OK)
        return true;
    ShowUnexpected();
    return false;
}

void CGroupDialog::ShowConnectionCheck(HRESULT hr)
{
    SyncInfo("CheckConnection <--- hr=%x", unsigned(hr));
    const CStringW text = ProxyCheckText(hr);
    if (!text.IsEmpty()) {
        Box(text, kCaptionProxy, MB_OK | MB_ICONEXCLAMATION);
    } else {
        ShowUnexpected();
        // Only the code is set here. The dialog stays open until its caller ends it.
        m_nResult = kStepClosed;
    }
}

namespace {

// The sharing information's picture: two computers under one cloud.
QPixmap SharingPicture()
{
    QPixmap pm(300, 120);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9C, 0xC8, 0xEE));
    p.drawEllipse(QRectF(110, 10, 50, 40));
    p.drawEllipse(QRectF(140, 4, 50, 48));
    p.drawEllipse(QRectF(170, 14, 40, 36));
    p.drawRoundedRect(QRectF(112, 30, 96, 22), 10, 10);
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2, Qt::DashLine));
    // The lines are drawn before the computers, whose filled screens then cover the inner ends:
    // (80,85) lies inside the left screen, which spans x 30 to 90 and y 70 to 106.
    p.drawLine(QPointF(80, 85), QPointF(130, 52));
    p.drawLine(QPointF(220, 85), QPointF(190, 52));
    for (int x : {30, 210}) {
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
        p.setBrush(QColor(0xE8, 0xF0, 0xF8));
        p.drawRect(QRectF(x, 70, 60, 36));
        p.drawLine(QPointF(x + 20, 112), QPointF(x + 40, 112));
    }
    return pm;
}

void whiteBackground(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

// Closing the window leaves kStepClosed, the same as Cancel; only the Next button leads on to the
// login. No engine or sink is passed, so helpers that call the component must not be used here.
CShereInfoDlg::CShereInfoDlg(QWidget* parent) : CGroupDialog(IDD_SHEREINFO, u"共有設定", kStepClosed, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(SharingPicture());
    picture->setAccessibleName(QStringLiteral("データ共有"));
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    QPushButton* next = MakeButton(IDC_SHARE_NEXT, u"次へ(&N) ＞");
    QPushButton* cancel = MakeButton(IDC_GROUP_CLOSE, u"キャンセル");
    next->setDefault(true);
    AddButtonRow(layout, {next, cancel});
    connect(next, &QPushButton::clicked, this, [this] {
        m_nResult = kStepLogin;
        EndDialog();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_nResult = kStepClosed;
        EndDialog();
    });
}

// Every way out except the Yes button means No: the initial code covers the close box and Escape,
// and the default button covers Enter.
CInitgroupAlertDlg::CInitgroupAlertDlg(QWidget* parent)
    : CGroupDialog(IDD_INITGROUPALERT, u"共有設定を初期化", IDNO, parent)
{
    whiteBackground(this);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(MakeIcon(IDC_INITGROUP_ICON), 0, Qt::AlignTop);
    auto* text = MakeNote(u"共有設定を初期化すると、このパソコンはグループから外れ、\n"
                          u"データの共有を終了します。\n"
                          u"必要なデータはあらかじめバックアップしてください。\n\n"
                          u"共有設定を初期化しますか？");
    top->addWidget(text, 1);
    layout->addLayout(top);
    layout->addWidget(MakePageLink(IDC_INITGROUP_BACKUP, u"データのバックアップ方法", ReadCloudServerSettings().backupUrl));
    // The control ids are IDOK and IDCANCEL, but the dialog returns IDYES or IDNO. Callers must
    // compare with the latter.
    QPushButton* yes = MakeButton(IDOK, u"はい(&Y)");
    QPushButton* no = MakeButton(IDCANCEL, u"いいえ(&N)");
    no->setDefault(true);
    AddButtonRow(layout, {yes, no});
    connect(yes, &QPushButton::clicked, this, [this] {
        m_nResult = IDYES;
        EndDialog();
    });
    connect(no, &QPushButton::clicked, this, [this] {
        m_nResult = IDNO;
        EndDialog();
    });
}

// The result stays IDOK on each path, so it tells the caller nothing about whether the logout
// worked.
CUnexpectedDlg::CUnexpectedDlg(QWidget* parent, ISynchronizer* engine, std::shared_ptr<CSynchronizerNotify> sink)
    : CGroupDialog(IDD_UNEXPECTED, u"共有を中断", IDOK, parent, engine, std::move(sink))
{
    whiteBackground(this);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(MakeIcon(IDC_UNEXPECTED_ICON), 0, Qt::AlignTop);
    top->addWidget(MakeNote(u"エラーが発生しました。共有設定を中断し、ログアウトします。\n"
                            u"インターネットに接続されているかご確認の上、再度ログインしてください。"),
                   1);
    layout->addLayout(top);
    layout->addWidget(MakePageLink(IDC_UNEXPECTED_SUPPORT, u"サポートページを見る", ReadCloudServerSettings().supportUrl));
    QPushButton* ok = MakeButton(IDOK, u"OK");
    ok->setDefault(true);
    AddButtonRow(layout, {ok});
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
}

// Logs out before closing when a session is still open. Logout only starts the operation; the
// dialog then stays up until OnNotify receives the answer. Close box and Escape take the same
// route through OnCancel.
void CUnexpectedDlg::OnOK()
{
    if (!m_pEngine) {
        EndDialog();
        return;
    }
    // Starting at 0 means that a query which fails without writing the value counts as logged out,
    // and the dialog simply closes. The returned code is only logged.
    int login = 0;
    const HRESULT hr = m_pEngine->IsLoggedIn(&login);
    SyncInfo("IsLoggedIn --> hr=%x login=%d", unsigned(hr), login);
    // Logged out already: no logout, whose answer would find no one here.
    if (!login) {
        EndDialog();
        return;
    }
    AimSink(kTagLogout);
    const HRESULT out = m_pEngine->Logout();
    SyncInfo("Logout --> hr=%x", unsigned(out));
    // A refused logout sends no answer to wait for, so the dialog ends at once.
    if (out != S_OK)
        EndDialog();
}

void CUnexpectedDlg::OnNotify(HRESULT hr, int tag)
{
    // Leftover answers of earlier operations may still reach this dialog; only the logout's own
    // answer may close it.
    if (tag != kTagLogout)
        return;
    // Any message is shown over the parent, since this dialog is about to end. The return value is
    // not needed: the dialog closes whether or not the logout succeeded.
    CheckSyncResult(parentWidget(), m_pEngine, m_pSink, hr, CStringW());
    EndDialog();
}
