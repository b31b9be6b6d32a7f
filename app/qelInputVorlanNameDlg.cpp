#include "app/qelInputVorlanNameDlg.h"

#include "app/qelDialogParts.h"
#include "app/qelView.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The characters no file name may hold, in the order the message lists them.
const char kForbidden[] = {'\\', '/', ':', '*', '?', '"', '<', '>', '|'};

CString ForbiddenMessage()
{
    CString text = "間取り図名に以下の半角文字はお使いいただけません。"_sj;
    text += "\r\n\r\n\t";
    for (size_t i = 0; i < sizeof kForbidden; ++i) {
        if (i)
            text += " ";
        text += CString(kForbidden[i]);
    }
    return text;
}

// Whether a single-byte character of the name is one of them; the second
// byte of a double-byte character (a backslash in "ソ") never counts.
BOOL HasForbidden(const CString& name)
{
    const char* p = name.GetString();
    for (int i = 0; p[i]; ++i) {
        if (IsDBCSLeadByte(BYTE(p[i])) && p[i + 1]) {
            ++i;
            continue;
        }
        for (char c : kForbidden)
            if (p[i] == c)
                return TRUE;
    }
    return FALSE;
}

} // namespace

qelInputVorlanNameDlg::qelInputVorlanNameDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("間取り図名の入力"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, IDD_INPUT_VORLAN_NAME);

    // The statics in 9 points of the dialog's Japanese face.
    QFont small(QString::fromUtf8("ＭＳ Ｐゴシック"));
    small.setPixelSize(12);
    small.setWeight(QFont::Normal);
    const auto label = [this, &small](int id, const char* utf8) {
        QLabel* l = NewDialogLabel(utf8, this);
        SetDlgCtrlID(l, id);
        l->setFont(small);
        return l;
    };
    QLabel* intro = label(IDC_VORLAN_NAME_INTRO, "この間取り図をコピーして新しい間取り図を作成します。");
    QLabel* ask = label(IDC_VORLAN_NAME_ASK, "新しい間取り図の名前を入力してください。");
    QLabel* name = label(IDC_VORLAN_NAME_LABEL, "名称(&N):");
    name->setAccessibleName(QString::fromUtf8("名称"));
    QLabel* example = label(IDC_VORLAN_NAME_EXAMPLE, "例) 桜ヶ丘マンション");
    QLabel* limit = label(IDC_VORLAN_NAME_LIMIT, "（全角8文字/半角16文字以内）");

    m_edit = new QLineEdit(this);
    SetDlgCtrlID(m_edit, IDC_VORLAN_NAME);
    m_edit->setAccessibleName(QString::fromUtf8("名称"));
    name->setBuddy(m_edit);
    // The limit counts bytes of the stored name, so a double-byte character
    // takes two.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        const std::string bytes = Utf8ToCp932(text.toStdString());
        if (int(bytes.size()) <= kMaxNameBytes)
            return;
        const int cut = Cp932SafeCut(bytes, kMaxNameBytes);
        m_edit->setText(QString::fromStdString(Cp932ToUtf8(bytes.substr(0, size_t(cut)))));
    });

    auto* grid = new QGridLayout(this);
    grid->addWidget(intro, 0, 0, 1, 3);
    grid->addWidget(ask, 1, 0, 1, 3);
    grid->addWidget(name, 2, 0);
    grid->addWidget(m_edit, 2, 1);
    grid->addWidget(example, 2, 2);
    grid->addWidget(limit, 3, 1, 1, 2);
    grid->addWidget(NewOkCancelButtons(this), 4, 0, 1, 3);
}

int qelInputVorlanNameDlg::DoModal()
{
    return qelView::RunDialog(this);
}

CString qelInputVorlanNameDlg::CheckName(const CString& name) const
{
    if (name.IsEmpty())
        return "間取り図名を入力してください"_sj;
    // "." and ".." would name the folder itself or the one above it.
    if (name == "." || name == ".." || HasForbidden(name))
        return ForbiddenMessage();
    // The list's exact search ignores the letter case.
    if (m_pNames && m_pNames->findText(ToQString(name), Qt::MatchFixedString) >= 0) {
        CString text;
        text.Format("%sは既に存在します。別の間取り図名を入力してください。"_sj, name.GetString());
        return text;
    }
    return CString();
}

void qelInputVorlanNameDlg::accept()
{
    m_strName = FromQString(m_edit->text());
    const CString refusal = CheckName(m_strName);
    if (!refusal.IsEmpty()) {
        RefuseEntry(this, m_edit, refusal);
        return;
    }
    QDialog::accept();
}
