// The login dialog and the group registration.
#include "cloudsync/CNimbrelDlg.h"
#include "cloudsync/GroupDialogs.h"
#include "cloudsync/NimbrelSettings.h"
#include "cloudsync/SyncLog.h"
#include "platform/ui/MessageBox.h"
#include "resources/NimbrelDialogIds.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lets a user join a group: one dialog logs in, asks for a new password or leads on to the
// registration and the proxy settings, the other registers a group id. Input is checked locally
// first, then a request goes to the engine, and the answer comes later through OnNotify, sorted by
// tag. A failure without a reason of its own starts a connection check, whose answer arrives the
// same way. m_nResult holds the step the caller opens next; in the login dialog it also decides
// whether the dialog comes back after an answer.
const char16_t* const kTextEnterGroupId = u"グループIDを入力してください。";
const char16_t* const kTextCheckInput = u"グループID、メールアドレス、パスワードを正しく入力してください。";
const char16_t* const kTextIdInUse = u"入力されたグループIDは既に使用されています。\n別のグループIDをご入力ください。";

// The login dialog's links: a small underlined face, blue while they can be
// pressed and grey when not.
void styleLink(QLabel* link, const QString& text)
{
    QFont f(QStringLiteral("MS UI Gothic"));
    f.setPixelSize(12);
    f.setUnderline(true);
    link->setFont(f);
    const QString colour = link->isEnabled() ? QStringLiteral("#0066cc") : QStringLiteral("#919191");
    // Only the enabled form holds an anchor, so a grey link has nothing to press. The two-argument
    // arg fills both places in one pass, so a % sign in the text is not taken for a place marker.
    // The state is read once: a link that is enabled or disabled later needs styling again.
    link->setText(link->isEnabled() ? QStringLiteral("<a href=\"#\" style=\"color:%1\">%2</a>").arg(colour, text.toHtmlEscaped())
                                    : QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour, text.toHtmlEscaped()));
}

} // namespace

CLoginDlg::CLoginDlg(QWidget* parent, ISynchronizer* engine, std::shared_ptr<CSynchronizerNotify> sink)
    : CGroupDialog(IDD_LOGIN, u"共有設定", kStepClosed, parent, engine, std::move(sink))
{
    auto* layout = new QVBoxLayout(this);
    AddLoginRows(layout, IDC_LOGIN_GROUPID, m_id, m_password, m_auto);

    QLabel* regist = MakeLink(IDC_LOGIN_REGIST, u"グループIDを登録", [this] {
        m_nResult = kStepRegister;
        EndDialog();
    });
    m_forgot = MakeLink(IDC_LOGIN_FORGOT, u"パスワードを忘れた", [this] { OnForgotPassword(); });
    QLabel* proxy = MakeLink(IDC_LOGIN_PROXY, u"プロキシ設定", [this] {
        m_nResult = kStepProxy;
        EndDialog();
    });
    // Asking for a new password makes sense only on a computer that has
    // taken part in the sharing.
    m_forgot->setEnabled(ReadOpenFolderFlag() != 0);
    // Must come after setEnabled above, which decides the face. The plain label is taken from the
    // accessible name, as the text itself is replaced by HTML.
    for (QLabel* l : {regist, m_forgot, proxy})
        styleLink(l, l->accessibleName());
    auto* links = new QHBoxLayout;
    links->addWidget(regist);
    links->addWidget(m_forgot);
    links->addWidget(proxy);
    links->addStretch();
    layout->addLayout(links);

    QPushButton* login = MakeButton(IDC_LOGIN_LOGIN, u"ログイン");
    QPushButton* close = MakeButton(IDC_GROUP_CLOSE, u"閉じる");
    login->setDefault(true);
    AddButtonRow(layout, {login, close});
    connect(login, &QPushButton::clicked, this, [this] { OnLogin(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });

    ShowGroupSettings(m_id, m_password, m_auto);
    AimSink(kTagLogin);
}

void CLoginDlg::OnCancel()
{
    // What was typed is stored only by a login that worked: a mistyped
    // password must not replace the good one.
    m_nResult = kStepClosed;
    EndDialog();
}

void CLoginDlg::OnLogin()
{
    const CStringW id = TextOf(m_id), password = TextOf(m_password);
    if (id.IsEmpty() || password.IsEmpty()) {
        Box(kTextEnterGroupId, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Text that cannot be valid gets the same message as a login the engine rejects with
    // E_INVALIDARG, but no request is sent.
    if (!IsValidGroupText(id) || !IsValidGroupText(password)) {
        Box(u"ログインに失敗しました。グループID、パスワードに誤りがあるか\nグループIDの登録がありません。", kCaptionError,
            MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Aimed again, because a password reset from this dialog points the sink at another tag.
    AimSink(kTagLogin);
    const HRESULT hr = m_pEngine->Login(id, password);
    SyncInfo("Login ---> groupID=%s hr=%x", id.ToUtf8().c_str(), unsigned(hr));
    if (hr == S_OK) {
        // Out of the way until the answer comes.
        hide();
    } else if (hr == E_INVALIDARG) {
        Box(u"ログインに失敗しました。グループID、パスワードに誤りがあるか\nグループIDの登録がありません。", kCaptionError,
            MB_OK | MB_ICONEXCLAMATION);
    } else if (hr == E_UNEXPECTED) {
        ShowUnexpected();
        m_nResult = kStepClosed;
        EndDialog();
    } else {
        // Refused at once: no answer will come.
        Check(hr);
    }
}

void CLoginDlg::OnNotify(HRESULT hr, int tag)
{
    switch (tag) {
    case kTagLogin: OnLoginAnswer(hr); break;
    case kTagCheckConnection: OnCheckConnectionAnswer(hr); break;
    case kTagResetPassword:
        SyncInfo("ResetPassword <-- hr=%x", unsigned(hr));
        if (hr == S_OK || hr == S_FALSE) {
            Box(u"仮パスワードを送信しました。\n"
                u"グループにログイン後、必ず「共有設定」-「登録内容の変更」\n"
                u"から新しいパスワードに変更ください\n",
                u"送信完了", MB_OK);
        } else if (hr == SYNC_E_NO_GROUP) {
            Box(u"リセットするグループはありません", kCaptionError, MB_OK);
        } else if (hr == SYNC_E_ADMIN_ONLY) {
            Box(kTextAdminOnly, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        } else if (!StartConnectionCheck()) {
            m_nResult = kStepClosed;
            EndDialog();
        }
        break;
    default: break;
    }
}

// Sets m_nResult first and leaves the rest to Reappear. For E_FAIL the result is kStepLogin, so a
// message appears and the dialog returns; for another failure whose connection check cannot start
// it becomes kStepClosed and the dialog ends.
void CLoginDlg::OnLoginAnswer(HRESULT hr)
{
    SyncInfo("Login <-- hr=%x", unsigned(hr));
    if (FAILED(hr)) {
        m_nResult = kStepLogin;
        if (hr == SYNC_E_IN_OTHER_GROUP) {
            Box(kTextInOtherGroup, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        } else if (hr == E_FAIL) {
            Box(kTextLoginFailed, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        } else if (!StartConnectionCheck()) {
            m_nResult = kStepClosed;
        }
    } else {
        m_nResult = kStepLoggedIn;
        // The dialog has been hidden since OnLogin, so the edits still hold the id and password
        // that worked.
        WriteGroupSettings(TextOf(m_id), TextOf(m_password), m_auto->isChecked() ? 1 : 0);
    }
    Reappear();
}

void CLoginDlg::OnCheckConnectionAnswer(HRESULT hr)
{
    ShowConnectionCheck(hr);
    Reappear();
}

// Brings back the dialog that OnLogin hid, unless the result says it is finished. It must
// therefore run after m_nResult is set.
void CLoginDlg::Reappear()
{
    if (m_nResult == kStepLoggedIn || m_nResult == kStepClosed) {
        EndDialog();
        return;
    }
    show();
    raise();
    activateWindow();
}

void CLoginDlg::OnForgotPassword()
{
    const int answer = Box(u"現在のパスワードをリセットします。\n"
                           u"仮パスワードを登録のメールアドレスに送信しますか？\n"
                           u"※「はい」をクリックするとグループ全員が新しいパスワードで\n"
                           u"ログインする必要があります\n",
                           u"パスワードを忘れた", MB_YESNO | MB_ICONEXCLAMATION);
    if (answer != IDYES)
        return;
    const CStringW id = TextOf(m_id);
    if (!IsValidGroupText(id)) {
        Box(kTextEnterGroupId, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    AimSink(kTagResetPassword);
    const HRESULT hr = m_pEngine->ResetPassword(id);
    SyncInfo("ResetPassword -->groupName=%s = hr=%x", id.ToUtf8().c_str(), unsigned(hr));
    // The result starts as kStepClosed, and Reappear would end the dialog on it when a connection
    // check after the reset answers. With kStepLogin the dialog stays open.
    m_nResult = kStepLogin;
    if (hr == E_INVALIDARG) {
        Box(u"リセットするグループはありません", kCaptionError, MB_OK);
    } else if (hr != S_OK) {
        ShowUnexpected();
        m_nResult = kStepClosed;
        EndDialog();
    }
}

CRegistGroupDlg::CRegistGroupDlg(QWidget* parent, ISynchronizer* engine, std::shared_ptr<CSynchronizerNotify> sink)
    : CGroupDialog(IDD_REGISTGROUP, u"グループIDの登録", kStepLogin, parent, engine, std::move(sink))
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_mail = MakeEdit(IDC_REGIST_MAIL, u"メールアドレス");
    m_id = MakeEdit(IDC_GROUP_GROUPID, u"グループID");
    m_password = MakeEdit(IDC_GROUP_PASSWORD, u"パスワード", true);
    form->addRow(QStringLiteral("メールアドレス"), m_mail);
    form->addRow(QStringLiteral("グループID"), m_id);
    form->addRow(QStringLiteral("パスワード"), m_password);
    layout->addLayout(form);
    layout->addWidget(MakeNote(u"※半角7～40文字\n※使える文字は、a～z、0～9、‐(ハイフン)、\n_(アンダーバー)、#、@です。"));
    // Our server's accounts are made by its administrator, who also hands
    // out the group ids.
    layout->addWidget(MakeNote(u"※グループIDとパスワードは、共有サーバーの管理者が\n作成したものを入力してください。"));
    m_regist = MakeButton(IDC_REGIST_REGIST, u"グループIDの登録");
    m_cancel = MakeButton(IDC_GROUP_CLOSE, u"キャンセル");
    m_regist->setDefault(true);
    AddButtonRow(layout, {m_regist, m_cancel});
    connect(m_regist, &QPushButton::clicked, this, [this] { OnRegist(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    AimSink(kTagAddGroup);
}

// The cancel button's enabled state doubles as the waiting flag: while a request is out,
// cancelling does nothing, so the dialog is still there when OnNotify is called.
void CRegistGroupDlg::OnCancel()
{
    if (!m_cancel->isEnabled())
        return;
    m_nResult = kStepLogin;
    EndDialog();
}

void CRegistGroupDlg::SetWaiting(bool waiting)
{
    m_regist->setEnabled(!waiting);
    m_cancel->setEnabled(!waiting);
}

void CRegistGroupDlg::OnRegist()
{
    const CStringW mail = TextOf(m_mail), id = TextOf(m_id), password = TextOf(m_password);
    // The first empty field from the top wins, and nullptr means all are filled. With the mail
    // address given and both id and password empty, only the id is asked for.
    const char16_t* missing = mail.IsEmpty() ? u"メールアドレスを入力してください。"
                              : id.IsEmpty() ? kTextEnterGroupId
                              : password.IsEmpty() ? u"パスワードを入力してください。"
                                                   : nullptr;
    if (missing) {
        Box(missing, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!IsValidMailAddress(mail) || !IsValidGroupText(id) || !IsValidGroupText(password)) {
        Box(kTextCheckInput, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Stays the result until something else is set: a failure that leads to a connection check
    // closes the dialog with kStepRegister, and the flow then opens a fresh registration dialog.
    m_nResult = kStepRegister;
    AimSink(kTagAddGroup);
    const HRESULT hr = m_pEngine->AddGroup(id, password, mail);
    // A refused request gets no answer, so waiting is not switched on and both buttons stay
    // usable.
    if (hr != S_OK) {
        Box(u"グループIDまたはパスワードに不正な文字列が含まれています。", kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    SyncInfo("AddGroup ---> groupID=%s mail=%s hr=%x", id.ToUtf8().c_str(), mail.ToUtf8().c_str(), unsigned(hr));
    // From here the buttons are released by OnNotify.
    SetWaiting(true);
}

void CRegistGroupDlg::OnNotify(HRESULT hr, int tag)
{
    if (tag == kTagAddGroup) {
        SyncInfo("AddGroup <--- hr=%x", unsigned(hr));
        if (SUCCEEDED(hr)) {
            // The login dialog opens next and shows the stored settings, so the new id and
            // password are already filled in.
            WriteGroupIdPassword(TextOf(m_id), TextOf(m_password));
            m_nResult = kStepLogin;
            EndDialog();
            return;
        }
        // The cases with a message, and a connection check that cannot start, go on to
        // SetWaiting(false) so the input can be corrected. A started check returns early with the
        // buttons still locked.
        if (hr == SYNC_E_REGISTRATION || hr == SYNC_E_ADMIN_ONLY) {
            Check(hr);
        } else if (hr == SYNC_E_ID_IN_USE) {
            Box(kTextIdInUse, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        } else if (StartConnectionCheck()) {
            // The check's answer goes on from here.
            return;
        }
        SetWaiting(false);
    } else if (tag == kTagCheckConnection) {
        ShowConnectionCheck(hr);
        SetWaiting(false);
        EndDialog();
    }
}
