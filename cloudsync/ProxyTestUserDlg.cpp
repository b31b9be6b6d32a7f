#include "cloudsync/ProxyTestUserDlg.h"

#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "resources/ProxyTestUserIds.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CProxyTestUserDlg::CProxyTestUserDlg(QWidget* parent, bool https)
    : CGroupDialog(IDD_PROXYTESTUSER, u"Quillane 設定", IDCANCEL, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeNote(u"設定されているプロキシサーバーは認証を要求しています。"));
    const CStringW explanation = CStringW(https ? u"「https://」" : u"「http://」")
                                 + u"のページを表示する際に、パスワードを入力されていませんか。\r\n"
                                   u"システムのプロキシ設定で使われている「ユーザー名」と「パスワード」\r\n"
                                   u"を入力してください。";
    auto* text = new QLabel(explanation.ToQString().remove('\r'), this);
    SetDlgCtrlID(text, IDC_PROXYTEST_TEXT);
    text->setAccessibleName(text->text());
    layout->addWidget(text);

    auto* form = new QFormLayout;
    m_user = MakeEdit(IDC_PROXYTEST_USER, u"ユーザー名");
    m_password = MakeEdit(IDC_PROXYTEST_PASSWORD, u"パスワード", true);
    form->addRow(QStringLiteral("ユーザー名"), m_user);
    form->addRow(QStringLiteral("パスワード"), m_password);
    layout->addLayout(form);

    QPushButton* ok = MakeButton(IDOK, u"OK");
    QPushButton* cancel = MakeButton(IDCANCEL, u"キャンセル");
    ok->setDefault(true);
    AddButtonRow(layout, {ok, cancel});
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CProxyTestUserDlg::OnOK()
{
    m_strUser = CStringW(m_user->text().toStdU16String());
    m_strPassword = CStringW(m_password->text().toStdU16String());
    m_nResult = IDOK;
    EndDialog();
}

void CProxyTestUserDlg::OnCancel()
{
    m_nResult = IDCANCEL;
    EndDialog();
}
