/*
 * Builds small modal dialogs that keep their result in members. Constructors create the widgets;
 * DoModal loads the members into them, runs the dialog and returns IDOK or IDCANCEL, except in the
 * choice dialog, which returns the chosen number. OnOK takes the input over before closing, so a
 * cancelled replacement editor or name dialog keeps its former values. Callers set the members,
 * call DoModal, then read the getters.
 */
#include "propertydata/RelationDialogs.h"

#include "propertydata/DialogParts.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "resources/RelationIds.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An OK button of its own text and "キャンセル", right-aligned.
QHBoxLayout* okCancel(QDialog* dialog, const char* okText)
{
    // Cancel is wired here but OK is not: each dialog connects IDOK to its own OnOK after this
    // call, which stores or checks the input before accepting.
    auto* ok = NamedButton(dialog, IDOK, okText);
    ok->setDefault(true);
    auto* cancel = NamedButton(dialog, IDCANCEL, "キャンセル");
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ButtonRow({ok, cancel});
}

} // namespace

CdlgPairItem::CdlgPairItem(QWidget* parent) : QWidget(parent)
{
    IdentifyDialog(this, IDD_PAIR_ITEM, nullptr);
    m_pActive = NamedItem(new QCheckBox(this), IDC_PAIR_ACTIVE, "置換する");
    m_pSearch = NamedItem(new QLineEdit(this), IDC_PAIR_SEARCH, "置換前の値");
    m_pReplace = NamedItem(new QLineEdit(this), IDC_PAIR_REPLACE, "置換後の値");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    row->addWidget(m_pActive);
    row->addWidget(m_pSearch, 1);
    row->addWidget(NamedLabel("を", this));
    row->addWidget(m_pReplace, 1);
    row->addWidget(NamedLabel("に置換", this));
    connect(m_pActive, &QCheckBox::toggled, this, [this] { EnableEdits(); });
    // The box starts unticked and toggled fires only on a change, so this call is what disables
    // the edits at first.
    EnableEdits();
}

void CdlgPairItem::SetPair(const CString& a, const CString& b, int active)
{
    m_pSearch->setText(ToQString(a));
    m_pReplace->setText(ToQString(b));
    m_pActive->setChecked(active != 0);
    EnableEdits();
}

// Texts are returned for an unticked row too, so a pair that is switched off keeps its wording.
// Active comes back as 1 or 0, whatever number SetPair got: 5 becomes 1.
void CdlgPairItem::GetPair(CString& a, CString& b, int& active) const
{
    a = FromQString(m_pSearch->text());
    b = FromQString(m_pReplace->text());
    active = m_pActive->isChecked() ? 1 : 0;
}

void CdlgPairItem::EnableEdits()
{
    m_pSearch->setEnabled(m_pActive->isChecked());
    m_pReplace->setEnabled(m_pActive->isChecked());
}

void CdlgPairItem::keyPressEvent(QKeyEvent* event)
{
    // A row neither closes the editor nor lets Enter or Esc through to it.
    switch (event->key()) {
    // QLineEdit passes these keys on to its parent. Accepting them here stops them before QDialog,
    // where Enter would press the default OK button and Esc would reject.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->accept(); return;
    default: QWidget::keyPressEvent(event);
    }
}

CdlgPairItemEdit::CdlgPairItemEdit(QWidget* parent) : QDialog(parent)
{
    IdentifyDialog(this, IDD_PAIR_ITEM_EDIT, "値を置換");
    auto* layout = new QVBoxLayout(this);
    m_pHeading = NamedItem(new QLabel(this), IDC_PAIR_HEADING, "置換ルール");
    layout->addWidget(m_pHeading);
    auto* example = new QHBoxLayout;
    for (const char* text : {"例)", "1", "を", "売主", "に置換"})
        example->addWidget(NamedLabel(text, this));
    example->addStretch();
    layout->addLayout(example);
    for (int i = 0; i < kRelationPairCount; ++i) {
        m_rows[size_t(i)] = new CdlgPairItem(this);
        // Ids count from 0 and accessible names from 1: the row with i = 2 has IDC_PAIR_ROW_FIRST
        // + 2 and the name 置換ルール3.
        SetDlgCtrlID(m_rows[size_t(i)], IDC_PAIR_ROW_FIRST + i);
        m_rows[size_t(i)]->setAccessibleName(Utf8("置換ルール") + QString::number(i + 1));
        m_rows[size_t(i)]->setFixedHeight(35);
        layout->addWidget(m_rows[size_t(i)]);
    }
    layout->setSpacing(0);
    layout->addLayout(okCancel(this, "OK"));
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDOK)), &QPushButton::clicked, this, [this] { OnOK(); });
    resize(520, 480);
}

// Changes m_pairs, not the visible row, so call it before DoModal. A pair set while the dialog is
// open does not show and is overwritten by OnOK.
void CdlgPairItemEdit::SetPairAt(int i, const CString& a, const CString& b, int active)
{
    if (i < 0 || i >= kRelationPairCount)
        return;
    m_pairs[size_t(i)] = {a, b, active};
}

// An index out of range leaves a, b and active untouched, so give them values beforehand.
void CdlgPairItemEdit::GetPairAt(int i, CString& a, CString& b, int& active) const
{
    if (i < 0 || i >= kRelationPairCount)
        return;
    a = m_pairs[size_t(i)].A;
    b = m_pairs[size_t(i)].B;
    active = m_pairs[size_t(i)].active;
}

void CdlgPairItemEdit::OnInitDialog()
{
    for (int i = 0; i < kRelationPairCount; ++i)
        m_rows[size_t(i)]->SetPair(m_pairs[size_t(i)].A, m_pairs[size_t(i)].B, m_pairs[size_t(i)].active);
    // The first row is always open for typing.
    m_rows[0]->SetPair(m_pairs[0].A, m_pairs[0].B, 1);
    m_pHeading->setText(ToQString("項目「"_sj + m_strItemName + "」の置換ルール"_sj));
}

// Refilling the rows at each opening drops what was typed in a cancelled one.
int CdlgPairItemEdit::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CdlgPairItemEdit::OnOK()
{
    for (int i = 0; i < kRelationPairCount; ++i) {
        ReplaceRulePair& pair = m_pairs[size_t(i)];
        m_rows[size_t(i)]->GetPair(pair.A, pair.B, pair.active);
    }
    accept();
}

CdlgSaveRuleName::CdlgSaveRuleName(QWidget* parent) : QDialog(parent)
{
    IdentifyDialog(this, IDD_SAVE_RULE_NAME, "設定を保存");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NamedLabel("選択肢に表示する名前を決定してください。", this));
    m_pName = NamedItem(new QLineEdit(this), IDC_SAVE_RULE_NAME, "選択肢に表示する名前");
    m_pName->setMinimumWidth(280);
    layout->addWidget(m_pName);
    layout->addLayout(okCancel(this, "保存"));
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDOK)), &QPushButton::clicked, this, [this] { OnOK(); });
}

int CdlgSaveRuleName::DoModal()
{
    m_pName->setText(ToQString(m_strName));
    m_pName->setFocus();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CdlgSaveRuleName::OnOK()
{
    // An empty name keeps the dialog open and m_strName as it was. Nothing else is tested here:
    // a/b is accepted, and RelationRuleSet::WriteFile returns FALSE for it.
    const CString name = FromQString(m_pName->text());
    if (name.IsEmpty()) {
        MessageBox(this, "保存名を入力してください"_sj, AfxGetAppTitle(), MB_OK);
        m_pName->setFocus();
        return;
    }
    m_strName = name;
    accept();
}

CString& CdlgSelectCsvFile::LastPath()
{
    static CString last;
    return last;
}

CdlgSelectCsvFile::CdlgSelectCsvFile(QWidget* parent) : QDialog(parent)
{
    IdentifyDialog(this, IDD_SELECT_CSV_FILE, "物件概要をCSVから読み込む");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_pPath = NamedItem(new QLineEdit(this), IDC_SELECT_CSV_PATH, "CSVファイル");
    m_pPath->setReadOnly(true);
    m_pPath->setMinimumWidth(320);
    // Fixed colours keep the read-only field black on white under any colour theme.
    QPalette paper = m_pPath->palette();
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    m_pPath->setPalette(paper);
    row->addWidget(m_pPath, 1);
    auto* browse = NamedButton(this, IDC_SELECT_CSV_BROWSE, "CSVファイルを指定");
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addLayout(okCancel(this, "開く"));
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDOK)), &QPushButton::clicked, this, [this] { OnOK(); });
}

// Starts from the last confirmed path, so a file picked in a cancelled opening is dropped here.
// Until then GetPath still returns it; use it only after IDOK.
int CdlgSelectCsvFile::DoModal()
{
    m_strPath = LastPath();
    m_pPath->setText(ToQString(m_strPath));
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CdlgSelectCsvFile::OnBrowse()
{
    FileDialogCall call;
    call.owner = this;
    call.open = true;
    call.title = "CSVファイルを開く"_sj;
    call.folder = m_strPath;
    call.filters = {{"CSVファイル(*.CSV)"_sj, "*.CSV"}};
    call.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    CString chosen;
    if (!ShowFileDialog(call, chosen))
        return;
    m_strPath = chosen;
    m_pPath->setText(ToQString(m_strPath));
}

void CdlgSelectCsvFile::OnOK()
{
    LastPath() = m_strPath;
    accept();
}

CdlgSelectThingSample::CdlgSelectThingSample(QWidget* parent) : QDialog(parent)
{
    IdentifyDialog(this, IDD_SELECT_THING_SAMPLE, "物件概要枠の作成");
    auto* layout = new QVBoxLayout(this);
    const struct {
        int id;
        const char* text;
        int choice;
    } choices[] = {{IDC_SELECT_SAMPLE_INPUT, "物件概要を入力", 1},
                   {IDC_SELECT_SAMPLE_CSV, "CSVから物件概要を読み込む", 2},
                   {IDCANCEL, "閉じる", 0}};
    for (const auto& c : choices) {
        auto* b = NamedButton(this, c.id, c.text);
        b->setMinimumHeight(c.choice ? 40 : 0);
        // The click comes after the constructor has returned and choices is gone, so the lambda
        // holds a copy of the number, not a reference to c.
        const int choice = c.choice;
        connect(b, &QPushButton::clicked, this, [this, choice] {
            m_nChoice = choice;
            done(choice ? QDialog::Accepted : QDialog::Rejected);
        });
        layout->addWidget(b);
    }
}

int CdlgSelectThingSample::DoModal()
{
    // Cleared first because Esc and the window's close button end exec without a click handler;
    // after an earlier 2 they would otherwise return 2 again.
    m_nChoice = 0;
    exec();
    return m_nChoice;
}
