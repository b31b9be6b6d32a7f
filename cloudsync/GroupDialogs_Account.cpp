// The dialogs of a logged-in computer: logout, the group's credentials and
// the change of the registration.
#include "cloudsync/CNimbrelDlg.h"
#include "cloudsync/GroupDialogs.h"
#include "cloudsync/NimbrelSettings.h"
#include "cloudsync/SyncLog.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "resources/NimbrelDialogIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Runs the three dialogs a logged-in user moves between; each ends with a step code in m_nResult
// that tells the caller which dialog comes next. The logout and change dialogs send a request to
// the engine and wait for OnNotify, which acts only on the tag of its own request, so the sink is
// aimed at that tag before the request goes out. The info dialog works from the stored settings
// alone. The group id and password pass between the dialogs through those settings.
const char16_t* const kCaptionShare = u"共有設定";
const char16_t* const kTextNewFields = u"グループID、メールアドレス、パスワードを正しく入力してください。\n"
                                       u"(変更が無い場合は現在の情報を入力してください)。\n";
const char16_t* const kTextCurrentWrong =
    u"現在のメールアドレス・パスワードに誤りがあります。\n正しいメールアドレスまたはパスワードを入力してください";
const char16_t* const kTextUpdateFailed =
    u"グループIDの更新に失敗しました。インターネット回線が正常につながっているなどをご確認のうえ、\n"
    u"再更新をお試しください。";

} // namespace

CLogoutDlg::CLogoutDlg(QWidget* parent, ISynchronizer* engine, std::shared_ptr<CSynchronizerNotify> sink)
    : CGroupDialog(IDD_LOGOUT, u"共有設定", kStepClosed, parent, engine, std::move(sink))
{
    auto* layout = new QVBoxLayout(this);
    AddLoginRows(layout, IDC_GROUP_GROUPID, m_id, m_password, m_auto);
    // Read-only, because WriteShown stores these edits again: only the automatic login can differ
    // from what ShowGroupSettings put there.
    m_id->setReadOnly(true);
    m_password->setReadOnly(true);
    // Makes a link handler that ends the dialog with the given step. The inner lambda keeps its
    // own copy of code, so it stays valid after step has returned.
    auto step = [this](int code) {
        return [this, code] {
            m_nResult = code;
            EndDialog();
        };
    };
    auto* links = new QHBoxLayout;
    links->addWidget(MakeLink(IDC_LOGOUT_SHOWINFO, u"グループIDとパスワードを表示", step(kStepGroupInfo)));
    links->addWidget(MakeLink(IDC_LOGOUT_CHANGE, u"登録内容の変更", step(kStepChangeGroup)));
    links->addWidget(MakeLink(IDC_LOGOUT_RESULTS, u"共有結果一覧", step(kStepResults)));
    links->addStretch();
    layout->addLayout(links);
    QPushButton* logout = MakeButton(IDC_LOGOUT_LOGOUT, u"ログアウト");
    QPushButton* close = MakeButton(IDC_GROUP_CLOSE, u"閉じる");
    close->setDefault(true);
    AddButtonRow(layout, {logout, close});
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(logout, &QPushButton::clicked, this, [this, logout] {
        WriteShown();
        // Set before the call and taken back below when the engine refuses, so an accepted logout
        // already carries its result.
        m_nResult = kStepLoggedOut;
        AimSink(kTagLogout);
        const HRESULT hr = m_pEngine->Logout();
        SyncInfo("Logout --> hr=%x", unsigned(hr));
        if (hr != S_OK) {
            // Not taken: no answer comes.
            Check(hr);
            m_nResult = kStepClosed;
            EndDialog();
            return;
        }
        // The request is out: a second click must not send another before OnNotify ends the
        // dialog.
        logout->setEnabled(false);
    });

    ShowGroupSettings(m_id, m_password, m_auto);
    AimSink(kTagLogout);
}

void CLogoutDlg::WriteShown()
{
    WriteGroupSettings(TextOf(m_id), TextOf(m_password), m_auto->isChecked() ? 1 : 0);
}

void CLogoutDlg::OnCancel()
{
    // Closing still keeps a changed automatic login.
    WriteShown();
    m_nResult = kStepClosed;
    EndDialog();
}

void CLogoutDlg::OnNotify(HRESULT hr, int tag)
{
    if (tag != kTagLogout)
        return;
    SyncInfo("Logout <-- hr=%x", unsigned(hr));
    // Any success code counts as logged out: S_FALSE gives kStepLoggedOut, while E_FAIL gives
    // kStepClosed.
    m_nResult = FAILED(hr) ? kStepClosed : kStepLoggedOut;
    EndDialog();
}

// Needs no engine, as the text is built once from the stored settings. No handler here sets a
// result, so closing goes back to the logout dialog by the kStepLogout given to the base.
CGroupInfoDlg::CGroupInfoDlg(QWidget* parent) : CGroupDialog(IDD_GROUPINFO, u"共有設定", kStepLogout, parent)
{
    CStringW id, password;
    int autoLogin = 0;
    ReadGroupSettings(id, password, autoLogin);
    m_strText = CStringW(u"\r\nブリンケルトデザイナー３　データ共有\r\n\r\n"
                         u"同じグループID・パスワードでログインしたユーザー間でデータを\r\n共有できます。\r\n\r\n"
                         u"グループID：")
                + id + CStringW(u"\r\nパスワード：") + password + CStringW(u"\r\n");

    auto* layout = new QVBoxLayout(this);
    auto* text = new QPlainTextEdit(this);
    SetDlgCtrlID(text, IDC_GROUPINFO_TEXT);
    text->setAccessibleName(QStringLiteral("グループIDとパスワード"));
    text->setReadOnly(true);
    // The edit shows plain line feeds; m_strText keeps its CR LF pairs, and those are what the
    // copy button puts on the clipboard.
    text->setPlainText(m_strText.ToQString().replace("\r\n", "\n"));
    text->setMinimumSize(440, 170);
    layout->addWidget(text);
    QPushButton* copy = MakeButton(IDC_GROUPINFO_COPY, u"本文をコピー(&P)");
    QPushButton* close = MakeButton(IDC_GROUPINFO_CLOSE, u"閉じる(&C)");
    close->setDefault(true);
    AddButtonRow(layout, {copy, close});
    connect(copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(m_strText.ToQString()); });
    connect(close, &QPushButton::clicked, this, [this] { EndDialog(); });
}

CChangeGroupDlg::CChangeGroupDlg(QWidget* parent, ISynchronizer* engine, std::shared_ptr<CSynchronizerNotify> sink)
    : CGroupDialog(IDD_CHANGEGROUP, u"登録内容の変更", kStepLogout, parent, engine, std::move(sink))
{
    auto* layout = new QVBoxLayout(this);
    // Plain rows under two headings: the edits stay the dialog's own
    // children, found by their ids.
    auto* form = new QFormLayout;
    // The form labels below are the same in both halves, so the names given here tell the current
    // and the new edits apart.
    m_id = MakeEdit(IDC_CHANGE_ID, u"現在のグループID");
    m_mail = MakeEdit(IDC_CHANGE_MAIL, u"現在のメールアドレス");
    m_password = MakeEdit(IDC_CHANGE_PASSWORD, u"現在のパスワード", true);
    m_newId = MakeEdit(IDC_CHANGE_NEWID, u"新しいグループID");
    m_newMail = MakeEdit(IDC_CHANGE_NEWMAIL, u"新しいメールアドレス");
    m_newPassword = MakeEdit(IDC_CHANGE_NEWPASSWORD, u"新しいパスワード", true);
    form->addRow(MakeNote(u"現在の登録内容"));
    form->addRow(QStringLiteral("グループID"), m_id);
    form->addRow(QStringLiteral("メールアドレス"), m_mail);
    form->addRow(QStringLiteral("パスワード"), m_password);
    form->addRow(MakeNote(u"新しい登録内容"));
    form->addRow(QStringLiteral("グループID"), m_newId);
    form->addRow(QStringLiteral("メールアドレス"), m_newMail);
    form->addRow(QStringLiteral("パスワード"), m_newPassword);
    layout->addLayout(form);
    QPushButton* change = MakeButton(IDC_CHANGE_CHANGE, u"登録内容を変更");
    QPushButton* cancel = MakeButton(IDC_GROUP_CLOSE, u"キャンセル");
    change->setDefault(true);
    AddButtonRow(layout, {change, cancel});
    connect(change, &QPushButton::clicked, this, [this] { OnChange(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    // Fills in only the current id and password; the current mail address has to be typed.
    ShowGroupSettings(m_id, m_password);
    AimSink(kTagUpdateGroup);
}

// Checks the input in stages, asks for confirmation and only then calls the engine. Input errors
// leave the dialog open for correction, and S_OK leaves it waiting for OnNotify.
void CChangeGroupDlg::OnChange()
{
    const CStringW id = TextOf(m_id), mail = TextOf(m_mail), password = TextOf(m_password);
    const CStringW newId = TextOf(m_newId), newMail = TextOf(m_newMail), newPassword = TextOf(m_newPassword);
    // An empty new field is an error and not a wish to keep the old value: unchanged values are
    // typed again, as the text says. With a new field and the current mail both empty, only this
    // message appears.
    if (newId.IsEmpty() || newMail.IsEmpty() || newPassword.IsEmpty()) {
        Box(kTextNewFields, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (password.IsEmpty() || mail.IsEmpty()) {
        Box(kTextCurrentWrong, kCaptionShare, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!IsValidGroupText(password) || !IsValidGroupText(newId) || !IsValidGroupText(newPassword)
        || !IsValidMailAddress(mail) || !IsValidMailAddress(newMail)) {
        Box(kTextNewFields, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (Box(u"登録内容を変更しますか？\n", u"登録内容の変更", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        // Answering no drops what was typed and goes back to the logout dialog.
        m_nResult = kStepLogout;
        EndDialog();
        return;
    }
    AimSink(kTagUpdateGroup);
    // The password comes before the mail address in both halves, unlike the order on the form. All
    // six are CStringW, so a swap would still compile.
    const HRESULT hr = m_pEngine->UpdateGroup(id, password, mail, newId, newPassword, newMail);
    SyncInfo("UpdateGroup ---> groupID=%s mail=%s newGroupID=%s newMail=%s hr=%x", id.ToUtf8().c_str(),
             mail.ToUtf8().c_str(), newId.ToUtf8().c_str(), newMail.ToUtf8().c_str(), unsigned(hr));
    m_nResult = kStepChangeGroup;
    // Wrong current data or a bad argument can be corrected, so those branches leave the dialog
    // open; the branches that set kStepClosed end the conversation.
    if (hr == SYNC_E_NO_GROUP) {
        Box(kTextCurrentWrong, kCaptionShare, MB_OK | MB_ICONINFORMATION);
    } else if (hr == E_UNEXPECTED) {
        ShowUnexpected();
        m_nResult = kStepClosed;
        EndDialog();
    } else if (hr == E_INVALIDARG) {
        Box(kTextNewFields, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
    } else if (hr == SYNC_E_NOT_LOGGED_IN || hr == SYNC_E_REGISTRATION) {
        Box(kTextUpdateFailed, kCaptionShare, MB_OK | MB_ICONEXCLAMATION);
        m_nResult = kStepClosed;
        EndDialog();
    } else if (hr != S_OK) {
        Check(hr);
    }
}

void CChangeGroupDlg::OnNotify(HRESULT hr, int tag)
{
    if (tag != kTagUpdateGroup)
        return;
    SyncInfo("UpdateGroup <--- hr=%x", unsigned(hr));
    if (hr == S_OK) {
        // Stored only on S_OK, so a refused change leaves the working id and password in the
        // settings. The logout dialog that follows shows them from there.
        WriteGroupIdPassword(TextOf(m_newId), TextOf(m_newPassword));
        Box(u"登録内容を変更しました。", kCaptionShare, MB_OK);
        m_nResult = kStepLogout;
        EndDialog();
    } else if (hr == SYNC_E_ID_IN_USE) {
        Box(u"入力されたグループIDは既に使用されています。\n別のグループIDをご入力ください。", kCaptionError,
            MB_OK | MB_ICONEXCLAMATION);
    } else if (hr == E_UNEXPECTED) {
        ShowUnexpected();
        m_nResult = kStepClosed;
        EndDialog();
    } else if (hr == SYNC_E_NOT_LOGGED_IN || hr == SYNC_E_REGISTRATION) {
        Box(kTextUpdateFailed, kCaptionError, MB_OK | MB_ICONEXCLAMATION);
        m_nResult = kStepClosed;
        EndDialog();
    } else if (hr == SYNC_E_NO_GROUP) {
        Box(u"現在のメールアドレス・パスワードに誤りがあります。\n正しいメールアドレスまたはパスワードを入力してください。",
            kCaptionError, MB_OK | MB_ICONEXCLAMATION);
    } else {
        Check(hr);
    }
}
