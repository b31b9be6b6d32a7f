/*
 * Builds and runs four small modal dialogs, together with the rule name helpers they and other
 * code call. Each constructor only lays out widgets and connects clicks; DoModal then resets or
 * fills the state, runs exec and turns the outcome into a choice number or into IDOK or IDCANCEL.
 * Results are put into members before accept, so a caller reads them once DoModal has returned.
 * Rule names are held as CString and become QString only at the widgets.
 */
#include "propertydata/ThingSampleDialogs.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/text/Cp932.h"
#include "platform/ui/DialogButtons.h"
#include "propertydata/DialogParts.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceLookup.h"
#include "resources/OutlineIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

const char* const kReferenceRuleNames[3] = {"参考ルール1（売買戸建）", "参考ルール2（売買マンション）",
                                            "参考ルール3（売買土地）"};

// The index must be 0, 1 or 2; it is not checked. The names are converted from UTF-8 once, on the
// first call, and the returned reference stays valid afterwards.
const CString& ReferenceRuleName(int i)
{
    static const CString names[3] = {CStringFromUtf8(kReferenceRuleNames[0]), CStringFromUtf8(kReferenceRuleNames[1]),
                                     CStringFromUtf8(kReferenceRuleNames[2])};
    return names[i];
}

const CString& AutomaticRuleName()
{
    static const CString name = "自動作成"_sj;
    return name;
}

// The automatic rule does not count as a reference rule, although RuleBoxNames puts it in the same
// fixed group.
bool IsReferenceRule(const CString& name)
{
    return name == ReferenceRuleName(0) || name == ReferenceRuleName(1) || name == ReferenceRuleName(2);
}

// With a set holding "A", 自動作成 and 参考ルール2（売買マンション）, the result is the reference rule, then 自動作成,
// then "A". Fixed names missing from the set are left out.
std::vector<CString> RuleBoxNames(const CPairWordRuleEx& rules)
{
    std::vector<CString> names;
    const CString fixed[4] = {ReferenceRuleName(0), ReferenceRuleName(1), ReferenceRuleName(2), AutomaticRuleName()};
    for (const CString& name : fixed)
        if (rules.RuleExists(name))
            names.push_back(name);
    // The four fixed names were handled above, so they are skipped here; otherwise they would be
    // listed twice.
    for (const auto& [key, rule] : rules.GetRules())
        if (std::find(std::begin(fixed), std::end(fixed), rule.name) == std::end(fixed))
            names.push_back(rule.name);
    return names;
}

// Returns the text to show, so an empty result means the name is accepted. The first reason found
// decides the message.
CString CheckRuleName(const CString& name)
{
    if (name.IsEmpty())
        return "ルール名を記入してください"_sj;
    // Walked by character, so that a trail byte is never taken for one of them.
    const std::string& s = name.str();
    for (size_t i = 0; i < s.size(); ++i) {
        // In code page 932 the character 表 is 0x95 0x5C. The lead byte 0x95 makes the loop step
        // over 0x5C, which would otherwise match the backslash and refuse the name.
        if (IsDBCSLeadByte(BYTE(s[i]))) {
            ++i;
            continue;
        }
        if (std::string_view("\\/:*?\"<>|").find(s[i]) != std::string_view::npos)
            return CStringFromUtf8("ルール名に使えない文字が含まれています。ルール名を変更してください。\n"
                                   "使えない文字：\\ / : * ? \" < > |");
    }
    return CString();
}

// The caller's name is written only on success, so after a refusal it still holds its former
// value.
bool TakeRuleName(QWidget* owner, QLineEdit* edit, CString& name)
{
    const CString typed = FromQString(edit->text());
    const CString refusal = CheckRuleName(typed);
    if (!refusal.IsEmpty()) {
        MessageBox(owner, refusal, AfxGetAppTitle(), MB_OK);
        edit->setFocus();
        return false;
    }
    name = typed;
    return true;
}

namespace {

// The pair's own accept and reject give way to the dialog's handlers.
void TakeOverOkCancel(QDialog* dialog)
{
    // Cuts every connection from the two buttons to the dialog, so it has to run before the dialog
    // connects its own handlers. Left in place, the ready-made accept would close the dialog even
    // when OnOK refuses the input.
    for (int id : {IDOK, IDCANCEL})
        QObject::disconnect(GetDlgItem(dialog, id), nullptr, dialog, nullptr);
}

} // namespace

// Each picture button records its number and accepts; the number, not the dialog code, is what
// DoModal returns.
dlgThingSampleOpen::dlgThingSampleOpen(QWidget* parent) : QDialog(parent)
{
    IdentifyDialog(this, IDD_THING_SAMPLE_OPEN, "物件概要枠の作成");
    auto* layout = new QGridLayout(this);
    layout->addWidget(NamedLabel("作成方法を選択してください。", this), 0, 0, 1, 2);
    struct Choice {
        int id;
        const char* text;
        const char* note;
        unsigned picture;
        int choice;
    };
    const Choice choices[] = {
        {IDC_OPEN_BY_SAMPLE, "物件概要を入力（&K）", "※サンプルデータを元に一件ずつ情報を入力します。",
         IDB_OUTLINE_BY_SAMPLE, 1},
        {IDC_OPEN_FROM_LIST, "物件一覧から物件概要を作成（&A）",
         "※物件情報が記載されたエクセルファイル（*.xls、*xlsx）や　　CSVファイル（*.csv）を使い、自動的に物件概要を作成します。",
         IDB_OUTLINE_FROM_LIST, 2},
    };
    int row = 1;
    for (const Choice& c : choices) {
        auto* b = NamedButton(this, c.id, c.text);
        CBitmap image;
        // Without a loadable picture the button keeps its text alone and works the same.
        if (LoadBitmapResource(c.picture, &image) && image.Bitmap()) {
            const QImage& picture = image.Bitmap()->image;
            b->setIcon(QPixmap::fromImage(picture));
            b->setIconSize(picture.size());
        }
        b->setMinimumHeight(90);
        // The lambda runs long after the constructor has returned and its choices array is gone,
        // so it captures a plain copy of the number.
        const int choice = c.choice;
        connect(b, &QPushButton::clicked, this, [this, choice] {
            m_nChoice = choice;
            accept();
        });
        layout->addWidget(b, row, 0);
        QLabel* note = NamedLabel(c.note, this);
        note->setWordWrap(true);
        note->setMinimumWidth(260);
        layout->addWidget(note, row, 1);
        ++row;
    }
    auto* cancel = NamedButton(this, IDCANCEL, "キャンセル");
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_nChoice = 0;
        reject();
    });
    layout->addWidget(cancel, row, 1, Qt::AlignRight);
}

int dlgThingSampleOpen::DoModal()
{
    // Clearing first means that closing with Esc, which sets no number, also returns 0 and not the
    // choice of an earlier run.
    m_nChoice = 0;
    exec();
    return m_nChoice;
}

dlgThingSampleRuleSelect::dlgThingSampleRuleSelect(QWidget* parent) : QDialog(parent)
{
    IdentifyDialog(this, IDD_THING_SAMPLE_RULE_SELECT, "読み込みルールを選択");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NamedLabel("作成される物件概要の種類を選択してください。", this));
    auto* row = new QHBoxLayout;
    row->addWidget(NamedLabel("読み込みルール", this));
    m_pCombo = NamedItem(new QComboBox(this), IDC_RULE_SELECT_COMBO, "読み込みルール");
    m_pCombo->setMinimumWidth(260);
    m_pCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(m_pCombo, 1);
    layout->addLayout(row);
    layout->addLayout(AddOkCancelButtons(this));
    TakeOverOkCancel(this);
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDOK)), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDCANCEL)), &QPushButton::clicked, this,
            [this] { OnCancel(); });
}

// Runs at each DoModal, so the combo is emptied and refilled and shows the rules as they are
// loaded now.
void dlgThingSampleRuleSelect::OnInitDialog()
{
    m_rules.LoadRules();
    std::vector<CString> names = RuleBoxNames(m_rules);
    // The list sorts its entries itself.
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.str() < b.str(); });
    m_pCombo->clear();
    for (const CString& name : names)
        m_pCombo->addItem(ToQString(name));
    // Without a preset the automatic rule is the one looked for.
    m_strRuleName = m_strPreset;
    if (m_strRuleName.IsEmpty())
        m_strRuleName = AutomaticRuleName();
    m_rules.SelectRule(m_strRuleName);
    // The first entry is the fallback when the wanted name is not in the list; -1 stands for an
    // empty list.
    m_pCombo->setCurrentIndex(m_pCombo->count() > 0 ? 0 : -1);
    const int found = m_pCombo->findText(ToQString(m_strRuleName), Qt::MatchExactly);
    if (found >= 0)
        m_pCombo->setCurrentIndex(found);
}

int dlgThingSampleRuleSelect::DoModal()
{
    OnInitDialog();
    // Set before exec, so that any way of closing other than OnOK counts as cancelled. The return
    // value comes from this flag, not from exec.
    m_bCancelled = TRUE;
    exec();
    return m_bCancelled ? IDCANCEL : IDOK;
}

void dlgThingSampleRuleSelect::OnOK()
{
    m_strRuleName = FromQString(m_pCombo->currentText());
    m_bCancelled = FALSE;
    accept();
}

void dlgThingSampleRuleSelect::OnCancel()
{
    m_bCancelled = TRUE;
    QDialog::reject();
}

dlgThingSampleExMainOption::dlgThingSampleExMainOption(QWidget* parent) : QDialog(parent)
{
    IdentifyDialog(this, IDD_THING_SAMPLE_EXMAIN_OPTION, "表示オプション");
    auto* layout = new QVBoxLayout(this);
    m_pBreak = NamedItem(new QCheckBox(Utf8("項目ごとに改行（E）"), this), IDC_OPTION_BREAK, "項目ごとに改行（E）");
    m_pNonValue =
        NamedItem(new QCheckBox(Utf8("値の無い項目も表示（V）"), this), IDC_OPTION_NONVALUE, "値の無い項目も表示（V）");
    layout->addWidget(m_pBreak);
    layout->addWidget(m_pNonValue);
    layout->addLayout(AddOkCancelButtons(this));
    TakeOverOkCancel(this);
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDOK)), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

// The boxes are set from the members at each run, so ticks left by a cancelled run do not
// reappear.
int dlgThingSampleExMainOption::DoModal()
{
    m_pBreak->setChecked(m_bBreak);
    m_pNonValue->setChecked(m_bNonValue);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void dlgThingSampleExMainOption::OnOK()
{
    // The members change only here, so cancelling keeps the former options.
    m_bBreak = m_pBreak->isChecked();
    m_bNonValue = m_pNonValue->isChecked();
    accept();
}

dlgThingSampleRuleInport::dlgThingSampleRuleInport(QWidget* parent) : QDialog(parent)
{
    IdentifyDialog(this, IDD_THING_SAMPLE_RULE_INPORT, "読込ルールの名称変更");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NamedLabel("読み込みルール名", this));
    m_pName = NamedItem(new QLineEdit(this), IDC_RULE_INPORT_NAME, "読み込みルール名");
    m_pName->setMinimumWidth(280);
    layout->addWidget(m_pName);
    layout->addWidget(NamedLabel("例）賃貸マンション等", this));
    layout->addLayout(AddOkCancelButtons(this));
    TakeOverOkCancel(this);
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDOK)), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDCANCEL)), &QPushButton::clicked, this,
            [this] { OnCancel(); });
}

// m_strName is both the name offered and, after IDOK, the name accepted.
int dlgThingSampleRuleInport::DoModal()
{
    m_pName->setText(ToQString(m_strName));
    m_pName->setFocus();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// A refused name leaves the dialog open, with the message already shown by TakeRuleName.
void dlgThingSampleRuleInport::OnOK()
{
    if (TakeRuleName(this, m_pName, m_strName))
        accept();
}

// Closes through QDialog::reject by name, because this class's own reject() calls OnCancel and
// would ask the question again.
void dlgThingSampleRuleInport::OnCancel()
{
    if (MessageBox(this, "読み込みルールの作成を終了してよろしいですか？"_sj, AfxGetAppTitle(),
                   MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
        QDialog::reject();
}
