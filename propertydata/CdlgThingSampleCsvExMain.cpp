/*
 * Shows the records of a property list in a table, turns the selected record into outline text by
 * means of a reading rule, and pastes that text through the host. DoModal fills the dialog once
 * and then runs it in a loop, because the rule wizard has to run while the dialog is hidden. The
 * rule set, the rule box and m_strRuleName must agree on the current rule, so code that fills the
 * box with its signals blocked selects the rule in the set itself. Changes of record, rule or
 * option end in UpdatePreview, and PasteOutline sends what the preview shows. Two free functions
 * ask for a rule file to read and write a rule out to a chosen folder.
 */
#include "propertydata/CdlgThingSampleCsvExMain.h"

#include "platform/system/FileSystem.h"
#include "platform/system/Registry.h"
#include "platform/text/Cp932.h"
#include "platform/ui/DialogButtons.h"
#include "propertydata/DialogParts.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/CdlgThingSampleCsvExSub.h"
#include "propertydata/OutlineObject.h"
#include "propertydata/RuleWizardPages.h"
#include "propertydata/ThingSampleDialogs.h"
#include "resources/OutlineIds.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// Lives under HKEY_CURRENT_USER. OnInitDialog reads the three check box values from here, and
// SaveOptions writes them back when the dialog is done.
const char* const kCsvExKey = "SOFTWARE\\Corvanel\\Tolbreck Brinkelt 3\\CSVEx";

// Cuts the folder off before looking for the dot, so "a.csv/list" has no extension and gives
// false. The extension is lowered first, so "LIST.CSV" gives true.
bool IsCsvListPath(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    CString name = path.Mid(slash + 1);
    const int dot = name.ReverseFind('.');
    if (dot < 0)
        return false;
    CString ext = name.Mid(dot + 1);
    ext.MakeLower();
    return ext == "csv";
}

// The limit counts bytes, not characters, and the three dots come on top of it. A name of exactly
// 60 bytes is returned whole.
CString ListFileNameForDisplay(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    const std::string name = path.Mid(slash + 1).str();
    constexpr size_t kMaxBytes = 60;
    if (name.size() <= kMaxBytes)
        return CString(name);
    // Steps through whole characters so that a double-byte one is never split. With 59 single-byte
    // characters followed by a double-byte one, cut stops at 59, because 59 + 2 exceeds 60, and
    // the result is 62 bytes with the dots.
    size_t cut = 0;
    while (cut < name.size()) {
        const size_t step = IsDBCSLeadByte(BYTE(name[cut])) ? 2 : 1;
        if (cut + step > kMaxBytes)
            break;
        cut += step;
    }
    return CString(name.substr(0, cut) + "...");
}

// The records as the list shows them: a number column, then the table's
// columns; the first line left out when it holds names.
class RecordTableModel : public QAbstractTableModel {
public:
    // Keeps a reference to the table, not a copy, so the table must outlive the model's use.
    // Whoever replaces the records has to call Rebuild afterwards, since the column count is
    // cached there and the view must hear of the reset.
    RecordTableModel(const PropertyRecordTable& table, QObject* parent) : QAbstractTableModel(parent), m_table(table) {}

    void Rebuild(bool firstLineNames)
    {
        beginResetModel();
        m_firstLineNames = firstLineNames;
        // As wide as the widest line: rows keep only the cells their line has.
        size_t widest = 0;
        for (const auto& row : m_table)
            widest = std::max(widest, row.size());
        m_columns = int(widest);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.isValid())
            return 0;
        // Five lines with a names line give 4 rows. An empty table with the names option on would
        // give -1, which is raised to 0.
        const int rows = int(m_table.size()) - (m_firstLineNames ? 1 : 0);
        return std::max(rows, 0);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // One more than the table's columns, for the number column. Cells have no children, hence
        // 0 below a valid parent.
        return parent.isValid() ? 0 : m_columns + 1;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return QVariant();
        // Numbers count list rows from 1, so with a names line the record numbered 1 is the second
        // line of the table.
        if (index.column() == 0)
            return QString::number(index.row() + 1);
        const auto& row = m_table[size_t(index.row() + (m_firstLineNames ? 1 : 0))];
        const size_t c = size_t(index.column() - 1);
        // Lines may be shorter than the widest one, and their missing cells show as empty text.
        return c < row.size() ? ToQString(row[c]) : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (section == 0)
            return QString();
        CString title = "[" + ColumnLetters(section - 1) + "列] "_sj;
        if (m_firstLineNames && size_t(section - 1) < m_table[0].size())
            title += m_table[0][size_t(section - 1)];
        return ToQString(title);
    }

private:
    const PropertyRecordTable& m_table;
    bool m_firstLineNames = true;
    int m_columns = 0;
};

namespace {

// A missing value, or one that is not a REG_DWORD, gives the fallback. Other numbers are brought
// down to 0 or 1, so a stored 5 reads as 1.
DWORD readOption(HKEY key, const char* name, DWORD fallback)
{
    DWORD value = 0, type = 0, size = sizeof(value);
    if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return fallback;
    return value ? 1 : 0;
}

} // namespace

// Builds and wires the controls only. Options, rules and records are put in by OnInitDialog, which
// DoModal calls first.
CdlgThingSampleCsvExMain::CdlgThingSampleCsvExMain(QWidget* parent, COutlineHost* host)
    : QDialog(parent), m_pHost(host)
{
    IdentifyDialog(this, IDD_THING_SAMPLE_CSVEX_MAIN, "物件一覧から物件概要を作成");

    m_pFileName = NamedItem(new QLabel(this), IDC_CSVEX_FILENAME, "ファイル名");
    m_pModel = new RecordTableModel(m_records, this);
    m_pList = NamedItem(new QTableView(this), IDC_CSVEX_LIST, "物件一覧");
    m_pList->setModel(m_pModel);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(true);
    m_pList->verticalHeader()->hide();
    m_pList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_pList->horizontalHeader()->setDefaultSectionSize(100);
    m_pList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The current record stays white on blue while the focus is elsewhere.
    QPalette colours = m_pList->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, QColor(0, 0, 255));
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    m_pList->setPalette(colours);
    m_pList->setMinimumSize(640, 220);

    m_pHeader = NamedItem(new QCheckBox(Utf8("CSVの１行目を列名として扱う（&I）"), this), IDC_CSVEX_HEADER,
                          "CSVの１行目を列名として扱う（&I）");
    m_pRule = NamedItem(new QComboBox(this), IDC_CSVEX_RULE, "読み込みルール");
    m_pRule->setMinimumWidth(240);
    m_pEdit = NamedButton(this, IDC_CSVEX_EDIT_RULE, "編集（&E）");
    m_pNew = NamedButton(this, IDC_CSVEX_NEW_RULE, "新規（&N）");
    m_pDelete = NamedButton(this, IDC_CSVEX_DELETE_RULE, "削除（&D）");
    m_pImport = NamedButton(this, IDC_CSVEX_IMPORT_RULE, "読込（&Y）");
    m_pExport = NamedButton(this, IDC_CSVEX_EXPORT_RULE, "出力（&E）");
    auto* options = NamedItem(new QLabel(Utf8("<a href=\"options\">表示オプション（V）</a>"), this), IDC_CSVEX_OPTIONS,
                              "表示オプション（V）");
    options->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_pBreak = NamedItem(new QCheckBox(Utf8("項目ごとに改行"), this), IDC_CSVEX_BREAK, "項目ごとに改行");
    m_pNonValue = NamedItem(new QCheckBox(Utf8("値の無い項目も表示"), this), IDC_CSVEX_NONVALUE, "値の無い項目も表示");
    // These two boxes stay hidden and serve as storage for the display options. OnOptions copies
    // them to and from its own dialog, while UpdatePreview and SaveOptions read them.
    m_pBreak->hide();
    m_pNonValue->hide();
    m_pPreview = NamedItem(new QPlainTextEdit(this), IDC_CSVEX_PREVIEW, "物件概要");
    m_pPreview->setReadOnly(true);
    QPalette paper = m_pPreview->palette();
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    m_pPreview->setPalette(paper);
    m_pPreview->setMinimumHeight(150);
    m_pPaste = NamedButton(this, IDC_CSVEX_PASTE, "チラシに貼り付け（&P）");
    auto* close = NamedButton(this, IDOK, "閉じる（&C）");

    auto* layout = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(NamedLabel("ファイル名：", this));
    fileRow->addWidget(m_pFileName, 1);
    layout->addLayout(fileRow);
    layout->addWidget(m_pList, 1);
    layout->addWidget(m_pHeader);
    auto* ruleRow = new QHBoxLayout;
    ruleRow->addWidget(NamedLabel("読み込みルール", this));
    ruleRow->addWidget(m_pRule, 1);
    for (QPushButton* b : {m_pEdit, m_pNew, m_pDelete, m_pImport, m_pExport})
        ruleRow->addWidget(b);
    layout->addLayout(ruleRow);
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(NamedLabel("プレビュー", this));
    previewRow->addStretch(1);
    previewRow->addWidget(options);
    layout->addLayout(previewRow);
    layout->addWidget(m_pPreview);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pPaste);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(760, 600);

    // Listens to clicked, which a setChecked call does not send, so restoring the stored option in
    // OnInitDialog does not rebuild the list.
    connect(m_pHeader, &QCheckBox::clicked, this, [this] { OnHeaderCheck(); });
    connect(m_pRule, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFillingRules)
            OnRuleChanged();
    });
    connect(m_pNew, &QPushButton::clicked, this, [this] { NewRule(); });
    connect(m_pEdit, &QPushButton::clicked, this, [this] { EditRule(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDeleteRule(); });
    connect(m_pImport, &QPushButton::clicked, this, [this] { OnImportRule(); });
    connect(m_pExport, &QPushButton::clicked, this, [this] { OnExportRule(); });
    connect(options, &QLabel::linkActivated, this, [this] { OnOptions(); });
    // toggled also fires when code sets the box, which is why OnInitDialog and OnOptions block the
    // signals of these two boxes around setChecked.
    connect(m_pBreak, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    connect(m_pNonValue, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    connect(m_pPaste, &QPushButton::clicked, this, [this] { PasteOutline(); });
    connect(close, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // Clicking the record that is already selected changes no selection, so this connection is
    // what redraws the preview in that case.
    connect(m_pList, &QTableView::clicked, this, [this] { UpdatePreview(); });
    // A reset of the model keeps its selection model, and this with it.
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = m_pList->selectionModel()->selectedRows();
        // An empty selection is ignored, and so is the record already noted. BuildRecordList
        // relies on the second test to select its first row without an extra preview.
        if (!rows.isEmpty() && rows.first().row() != m_nCurrentRecord) {
            m_nCurrentRecord = rows.first().row();
            UpdatePreview();
        }
    });
}

CdlgThingSampleCsvExMain::~CdlgThingSampleCsvExMain() = default;

// Hands the present records to the reader and takes back whatever it holds afterwards, whether or
// not the read succeeded. The list is not refreshed here; that happens in BuildRecordList, which
// the first DoModal reaches through OnInitDialog.
BOOL CdlgThingSampleCsvExMain::ReadCsvFile()
{
    CPropertyListReader reader;
    reader.m_strFilePath = m_strFilePath;
    reader.m_records = std::move(m_records);
    const BOOL read = reader.ReadCsvFile();
    m_records = std::move(reader.m_records);
    return read;
}

// Unlike ReadCsvFile, starts the reader without the present records. They are replaced by the
// reader's result even when the read fails.
BOOL CdlgThingSampleCsvExMain::ReadExcelFile()
{
    CPropertyListReader reader;
    reader.m_strFilePath = m_strFilePath;
    const BOOL read = reader.ReadExcelFile();
    m_records = std::move(reader.m_records);
    return read;
}

// Returns IDOK however the dialog was closed. m_nPendingWizard is 0 for a normal close, 1 for a
// new rule and 2 for editing the current one.
int CdlgThingSampleCsvExMain::DoModal()
{
    OnInitDialog();
    // Hiding a dialog ends its modal run, so the wizard that "新規" and
    // "編集" ask for runs between two runs.
    for (;;) {
        m_bInExec = true;
        exec();
        m_bInExec = false;
        if (!m_nPendingWizard)
            break;
        const bool edit = m_nPendingWizard == 2;
        // Cleared before the wizard runs; otherwise the next normal close would start the wizard
        // again.
        m_nPendingWizard = 0;
        RunRuleWizard(edit);
    }
    return IDOK;
}

// Runs its body once, so a second DoModal keeps the rule, record and options as they were. The box
// must be filled before a rule can be selected in it.
void CdlgThingSampleCsvExMain::OnInitDialog()
{
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    // These defaults hold when the registry key cannot be opened, for instance before the options
    // were first saved.
    DWORD header = 1, lineBreak = 1, nonValue = 0;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kCsvExKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        header = readOption(key, "HEADER_CHECK", 1);
        lineBreak = readOption(key, "BREAK_CHECK", 1);
        nonValue = readOption(key, "NONVALUE_CHECK", 0);
        RegCloseKey(key);
    }
    {
        const QSignalBlocker b1(m_pBreak), b2(m_pNonValue);
        m_pHeader->setChecked(header);
        m_pBreak->setChecked(lineBreak);
        m_pNonValue->setChecked(nonValue);
    }
    m_bFirstLineNames = m_pHeader->isChecked();
    FillRuleBox(true);
    BuildRecordList(m_bFirstLineNames);
    m_pFileName->setText(ToQString(ListFileNameForDisplay(m_strFilePath)));
    // A name set beforehand is kept; the first reference rule is taken only when there is none.
    if (m_strRuleName.IsEmpty())
        m_strRuleName = ReferenceRuleName(0);
    m_rules.SelectRule(m_strRuleName);
    SetRuleButtons();
    SelectRuleInBox(m_strRuleName);
    // BuildRecordList already drew a preview, but before the rule was selected, so it has to be
    // drawn again.
    UpdatePreview();
    // showEvent uses this up the first time the dialog is shown with the automatic rule chosen.
    // With another rule it stays set.
    m_bAutoNotePending = TRUE;
}

// With reload the rules are loaded again first; without it the box is filled from the set in
// memory. The box is left with nothing chosen and no signal sent, so the caller must choose an
// entry and select the rule in the set.
void CdlgThingSampleCsvExMain::FillRuleBox(bool reload)
{
    if (reload)
        m_rules.LoadRules();
    const QSignalBlocker blocker(m_pRule);
    m_pRule->clear();
    for (const CString& name : RuleBoxNames(m_rules))
        m_pRule->addItem(ToQString(name));
    m_pRule->setCurrentIndex(-1);
}

// Moves the box only, with its signals blocked, so OnRuleChanged does not run. A name that is not
// found leaves the first entry chosen, and an empty box stays at -1.
void CdlgThingSampleCsvExMain::SelectRuleInBox(const CString& name)
{
    const QSignalBlocker blocker(m_pRule);
    m_pRule->setCurrentIndex(m_pRule->count() > 0 ? 0 : -1);
    const int found = m_pRule->findText(ToQString(name), Qt::MatchExactly);
    if (found >= 0)
        m_pRule->setCurrentIndex(found);
}

// MatchFixedString ignores case unless told otherwise, so "abc" counts as held when the box has
// "ABC".
bool CdlgThingSampleCsvExMain::RuleBoxHolds(const CString& name) const
{
    return m_pRule->findText(ToQString(name), Qt::MatchFixedString) >= 0;
}

void CdlgThingSampleCsvExMain::BuildRecordList(bool firstLineNames)
{
    m_pModel->Rebuild(firstLineNames);
    // Set before selectRow so that the selection handler finds the record unchanged and leaves the
    // preview to the call below.
    m_nCurrentRecord = 0;
    if (m_pModel->rowCount() > 0)
        m_pList->selectRow(0);
    UpdatePreview();
    m_bFirstLineNames = m_pHeader->isChecked();
    m_pList->viewport()->update();
}

// Sets the current index besides the selection, so that arrow keys continue from this row.
void CdlgThingSampleCsvExMain::SelectRecord(int listRow)
{
    m_pList->selectRow(listRow);
    m_pList->setCurrentIndex(m_pModel->index(listRow, 0));
}

// Works from m_strRuleName, so that must be set before the call. A reference rule cannot be
// deleted but can be edited, because the wizard then works on a copy under another name; the
// automatic rule allows neither.
void CdlgThingSampleCsvExMain::SetRuleButtons()
{
    m_pDelete->setEnabled(!IsReferenceRule(m_strRuleName) && m_strRuleName != AutomaticRuleName());
    m_pEdit->setEnabled(m_strRuleName != AutomaticRuleName());
}

// While exec is running this only notes the wish and hides the dialog, and DoModal then starts the
// wizard. Outside exec the wizard runs at once.
void CdlgThingSampleCsvExMain::NewRule()
{
    if (m_bInExec) {
        m_nPendingWizard = 1;
        hide();
        return;
    }
    RunRuleWizard(false);
}

void CdlgThingSampleCsvExMain::EditRule()
{
    if (m_bInExec) {
        m_nPendingWizard = 2;
        hide();
        return;
    }
    RunRuleWizard(true);
}

// Walks through the pages as a small state machine: items, guide, settings, save. All changes go
// into a working copy, and the rule set is untouched until SaveWizardRule, so cancelling on a page
// needs no undoing.
void CdlgThingSampleCsvExMain::RunRuleWizard(bool edit)
{
    // Coming from DoModal the dialog is already hidden, so it is not shown at the end and the next
    // exec does that.
    const bool wasVisible = isVisible();
    hide();
    ReadingRule work;
    int key = -1;
    if (edit) {
        work = m_rules.GetCurrentRule();
        key = m_rules.GetCurrentIndex();
        // The copy gets a free name made from the reference rule's name plus a suffix, so saving
        // under it adds a rule and leaves the reference rule alone.
        if (IsReferenceRule(work.name))
            work.name = FirstFreeRuleName(m_rules, work.name + "のコピー"_sj);
    } else {
        work.name = FirstFreeRuleName(m_rules, "新しいルール"_sj);
        RuleItem item;
        item.name = NewItemName();
        work.items.push_back(item);
    }

    // The page dialogs live for the whole run, so going back opens the same object again.
    dlgThingSampleRuleMake make(this);
    dlgThingSampleRuleGuide guide(this);
    CdlgThingSampleCsvExSub settings(this);
    dlgThingSampleRuleSave save(this);
    enum { Items, Guide, Settings, Save, Ended } page = Items;
    while (page != Ended) {
        switch (page) {
        case Items:
            make.SetRule(work);
            if (make.DoModal() == kPageCancelled) {
                page = Ended;
                break;
            }
            work = make.GetRule();
            page = Guide;
            break;
        case Guide: {
            const int result = guide.DoModal();
            page = result == kPageNext ? Settings : result == kPageBack ? Items : Ended;
            break;
        }
        case Settings: {
            settings.SetHost(m_pHost);
            // Table and rule are handed over on each visit, because going back to the items page
            // may have changed the working copy.
            settings.SetTable(m_records, m_pHeader->isChecked());
            settings.SetRule(work, edit ? key : -1);
            const int result = settings.DoModal();
            if (result == kPageCancelled) {
                page = Ended;
                break;
            }
            // Taken over before the direction is looked at, so settings are kept when the user
            // goes back to the guide.
            work = settings.GetRule();
            page = result == kPageNext ? Save : Guide;
            break;
        }
        case Save:
            save.m_strName = work.name;
            if (save.DoModal() != kSavePageOk)
                page = Ended;
            else if (SaveWizardRule(edit, work, save.m_strName))
                page = Ended;
            break;
        case Ended: break;
        }
    }
    if (edit)
        UpdatePreview();
    if (wasVisible)
        show();
}

// True means the wizard is finished, false that it must ask for a name again. If the name exists,
// declining the update while editing gives false. Declining the overwrite for a new rule gives
// true: nothing is written, and the stored rule of that name is shown.
bool CdlgThingSampleCsvExMain::SaveWizardRule(bool edit, ReadingRule& work, const CString& name)
{
    if (IsReferenceRule(name) || name == AutomaticRuleName()) {
        MessageBox(this, "自動作成・参考ルールは変更できません。"_sj, AfxGetAppTitle(), MB_OK);
        return false;
    }
    auto& rules = m_rules.GetRules();
    bool write = true;
    if (m_rules.RuleExists(name)) {
        if (edit) {
            if (MessageBox(this, "既に存在するルールです。更新しますか？"_sj, AfxGetAppTitle(),
                           MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
                return false;
        } else if (MessageBox(this, "同名ルールが存在します、上書きしますか？"_sj, AfxGetAppTitle(),
                              MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
            write = false;
        }
        if (write) {
            const int key = m_rules.SelectRule(name);
            work.name = name;
            rules[key] = work;
        }
    } else {
        work.name = name;
        // One above the highest key in use, or 0 for an empty set. Keys 0, 1 and 4 give 5; gaps
        // are not filled, so existing keys keep their rules.
        const int key = rules.empty() ? 0 : rules.rbegin()->first + 1;
        rules.emplace(key, work);
    }
    if (write) {
        m_rules.SelectRule(name);
        // The cloud-share program hears only of a file that was written.
        const bool written = m_rules.SaveRule(name);
        if (written) {
            if (m_pHost)
                m_pHost->RuleFileSaved(name + ".xml");
        } else {
            MessageBox(this, "読み込みルールを保存できませんでした。"_sj, AfxGetAppTitle(), MB_ICONEXCLAMATION);
        }
        // An unwritten rule is kept in the set, so the folder is not read again then.
        if (!edit)
            FillRuleBox(written);
    }
    ShowSavedRule(name);
    return true;
}

// Brings box, rule set, m_strRuleName, buttons and preview into line on one rule. The name is
// added to the box if missing, as when an edited rule was saved under a new name and the box was
// not refilled.
void CdlgThingSampleCsvExMain::ShowSavedRule(const CString& name)
{
    if (!RuleBoxHolds(name)) {
        const QSignalBlocker blocker(m_pRule);
        m_pRule->addItem(ToQString(name));
    }
    SelectRuleInBox(name);
    m_rules.SelectRule(name);
    m_strRuleName = name;
    SetRuleButtons();
    UpdatePreview();
}

// Takes the row from the list's selection, -1 if there is none, and counts it as the list does,
// without the names line. firstLineNames therefore has to travel with it in the options.
void CdlgThingSampleCsvExMain::UpdatePreview()
{
    const QModelIndexList rows =
        m_pList->selectionModel() ? m_pList->selectionModel()->selectedRows() : QModelIndexList();
    const int listRow = rows.isEmpty() ? -1 : rows.first().row();
    OutlineOptions options;
    options.firstLineNames = m_pHeader->isChecked();
    options.lineBreak = m_pBreak->isChecked();
    options.showEmpty = m_pNonValue->isChecked();
    CString text;
    switch (BuildOutlineText(m_rules.GetCurrentRule(), m_records, listRow, options, text)) {
    case OutlineResult::NoSelection:
        m_pPreview->clear();
        return;
    case OutlineResult::NoRecord:
        // The preview keeps its earlier text in this case; only a missing selection clears it.
        MessageBox(this, OutlineNoRecordMessage(), AfxGetAppTitle(), MB_OK);
        return;
    case OutlineResult::Text:
        // The text uses CR LF and the edit control LF. PasteOutline turns the line ends back.
        m_pPreview->setPlainText(ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return;
    }
}

// Sends the text on display instead of building it anew, and does nothing when the preview is
// empty or there is no host.
void CdlgThingSampleCsvExMain::PasteOutline()
{
    const QString shown = m_pPreview->toPlainText();
    if (shown.isEmpty() || !m_pHost)
        return;
    CString text = FromQString(QString(shown).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    // The offset is 0 for the first paste, one step for the second and two for the third. A failed
    // paste does not raise the count, so the next try uses the same offset.
    if (!m_pHost->PasteOutlineText(text, kOutlinePasteStep * m_nPasteCount))
        return;
    ++m_nPasteCount;
    activateWindow();
    setFocus();
    MessageBox(this, "物件概要をチラシ作成画面に貼り付けました。"_sj, "物件概要をチラシに貼り付け"_sj, MB_OK);
}

void CdlgThingSampleCsvExMain::OnHeaderCheck()
{
    BuildRecordList(m_pHeader->isChecked());
}

void CdlgThingSampleCsvExMain::OnRuleChanged()
{
    const CString name = FromQString(m_pRule->currentText());
    // A box with nothing chosen gives an empty text; the current rule is then kept.
    if (name.IsEmpty())
        return;
    m_rules.SelectRule(name);
    m_strRuleName = name;
    UpdatePreview();
    SetRuleButtons();
}

void CdlgThingSampleCsvExMain::OnOptions()
{
    dlgThingSampleExMainOption options(this);
    options.m_bBreak = m_pBreak->isChecked();
    options.m_bNonValue = m_pNonValue->isChecked();
    if (options.DoModal() == IDOK) {
        // With the signals blocked, changing both options leads to the single UpdatePreview below
        // instead of one for each box as well.
        const QSignalBlocker b1(m_pBreak), b2(m_pNonValue);
        m_pBreak->setChecked(options.m_bBreak);
        m_pNonValue->setChecked(options.m_bNonValue);
    }
    UpdatePreview();
}

void CdlgThingSampleCsvExMain::OnDeleteRule()
{
    const CString question = "読み込みルール「"_sj + m_strRuleName +
                             "」を削除します。\n(共有されている場合は他のユーザも削除されます)\nよろしいですか？"_sj;
    if (MessageBox(this, question, AfxGetAppTitle(), MB_OKCANCEL) != IDOK)
        return;
    const int selected = m_pRule->currentIndex();
    // The entry after the deleted one moves up into its place, so the same index selects it. Of
    // five entries, deleting index 2 keeps 2, while deleting the last, index 4, goes back to 0.
    const int next = selected == m_pRule->count() - 1 ? 0 : selected;
    const CString name = FromQString(m_pRule->currentText());
    // The cloud-share program hears of it only once the file is gone.
    if (m_rules.DeleteRule(name).IsEmpty()) {
        MessageBox(this, "削除できませんでした。"_sj, AfxGetAppTitle(), MB_ICONEXCLAMATION);
        return;
    }
    if (m_pHost)
        m_pHost->RuleFileDeleted(name + ".xml");
    // The set in memory has already lost the rule, so the box is refilled without loading the
    // rules again.
    FillRuleBox(false);
    {
        const QSignalBlocker blocker(m_pRule);
        // The limit covers a box that came back shorter than expected; an empty one gets -1.
        m_pRule->setCurrentIndex(m_pRule->count() > 0 ? std::min(next, m_pRule->count() - 1) : -1);
    }
    m_strRuleName = FromQString(m_pRule->currentText());
    m_rules.SelectRule(m_strRuleName);
    SetRuleButtons();
    UpdatePreview();
}

// Fills rule only on success, so on false the caller's value is unchanged. The host may be null;
// the file dialog then starts with an empty folder and no folder is remembered.
bool AskRuleFile(QWidget* owner, COutlineHost* host, ReadingRule& rule)
{
    FileDialogCall call;
    call.owner = owner;
    call.open = true;
    call.folder = host ? host->GetRuleImportFolder() : CString();
    call.filters = {{"XML ファイル (*.xml)"_sj, "*.xml"}};
    call.defaultExtension = "xml";
    call.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    CString path;
    if (!ShowFileDialog(call, path))
        return false;
    if (host)
        host->SetRuleImportFolder(path);
    // Read into a set of its own, so a file that holds no rule leaves the dialog's rules as they
    // are.
    CPairWordRuleEx read;
    read.ReadRuleFile(path);
    if (read.GetRules().empty()) {
        MessageBox(owner, "読み込みルールのファイルではないため、読み込めませんでした。"_sj, AfxGetAppTitle(),
                   MB_ICONEXCLAMATION);
        return false;
    }
    // If the file gives several rules, the first one in the set is taken.
    rule = read.GetRules().begin()->second;
    return true;
}

// Takes the rule by value because its path is changed to the export target; the caller's rule
// keeps its own path.
void ExportRuleFile(QWidget* owner, COutlineHost* host, ReadingRule rule, const CString& fileName)
{
    FileDialogCall call;
    call.owner = owner;
    call.open = true;
    call.title = "ルール保存"_sj;
    call.folder = host ? host->GetRuleExportFolder() : CString();
    call.prepare = [](QFileDialog& dialog) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    };
    CString folder;
    if (!ShowFileDialog(call, folder) || folder.IsEmpty())
        return;
    // Strips trailing slashes before the file name is joined on, so "C:/out//" becomes "C:/out".
    // Stopping at one character keeps a root "/" from becoming empty.
    while (folder.GetLength() > 1 && folder.Right(1) == "/")
        folder = folder.Left(folder.GetLength() - 1);
    const CString target = folder + "/" + fileName + ".xml";
    if (GetFileAttributes(target) != INVALID_FILE_ATTRIBUTES &&
        MessageBox(owner, "既にファイルが存在します。上書きしますか？"_sj, AfxGetAppTitle(), MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
        return;
    // Reached after the overwrite question, so declining it leaves the remembered folder as it
    // was.
    if (host)
        host->SetRuleExportFolder(target);
    rule.path = target;
    if (!WriteRuleFile(rule, FALSE)) {
        MessageBox(owner, "ルールを出力できませんでした。"_sj, AfxGetAppTitle(), MB_ICONEXCLAMATION);
        return;
    }
    MessageBox(owner, "ルールが出力されました。"_sj, AfxGetAppTitle(), MB_OK);
}

void CdlgThingSampleCsvExMain::OnImportRule()
{
    ReadingRule rule;
    if (!AskRuleFile(this, m_pHost, rule))
        return;
    CString name = rule.name;
    for (;;) {
        // The loop goes on until the name is free in both box and set and CheckRuleName has no
        // objection. Nothing has been added yet, so cancelling the renaming drops the import
        // without a trace.
        const bool taken = RuleBoxHolds(name) || m_rules.RuleExists(name);
        const CString refusal = CheckRuleName(name);
        if (!taken && refusal.IsEmpty())
            break;
        if (taken)
            MessageBox(this, "既に存在するルール名です。"_sj, AfxGetAppTitle(), MB_ICONSTOP);
        else
            MessageBox(this, refusal, AfxGetAppTitle(), MB_OK);
        dlgThingSampleRuleInport rename(this);
        rename.m_strName = name;
        if (rename.DoModal() != IDOK)
            return;
        name = rename.m_strName;
    }
    // Adding to an empty box makes the entry current and would call OnRuleChanged before the rule
    // is in the set.
    m_pRule->blockSignals(true);
    m_pRule->addItem(ToQString(name));
    m_pRule->blockSignals(false);
    // The rule must carry the accepted name before it goes into the set, because it is selected
    // and saved by that name below.
    rule.name = name;
    auto& rules = m_rules.GetRules();
    const int key = rules.empty() ? 0 : rules.rbegin()->first + 1;
    rules.emplace(key, rule);
    m_rules.SelectRule(name);
    if (m_rules.SaveRule(name) && m_pHost)
        m_pHost->RuleFileSaved(name + ".xml");
    m_strRuleName = name;
    SelectRuleInBox(name);
    m_rules.SelectRule(name);
    SetRuleButtons();
    UpdatePreview();
}

void CdlgThingSampleCsvExMain::OnExportRule()
{
    ExportRuleFile(this, m_pHost, m_rules.GetCurrentRule(), FromQString(m_pRule->currentText()));
}

void CdlgThingSampleCsvExMain::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc close nothing here.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Accepted without passing on to QDialog, which would reject the dialog on Esc and press the
    // default button on Enter.
    case Qt::Key_Escape: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void CdlgThingSampleCsvExMain::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_bAutoNotePending && m_strRuleName == AutomaticRuleName()) {
        m_bAutoNotePending = FALSE;
        // The rule read nothing from the list (its headings are not the
        // rule's, or the list is empty): that is no outline made.
        OutlineOptions options;
        options.firstLineNames = m_pHeader->isChecked();
        CString text;
        // Tests the first record, whatever is selected, and treats an empty text as a failure too.
        const bool made = BuildOutlineText(m_rules.GetCurrentRule(), m_records, 0, options, text) ==
                              OutlineResult::Text &&
                          !text.IsEmpty();
        // The zero timer lets the show event finish before the modal message opens. made is
        // captured by value since the local is gone by then, and with this as context the call is
        // dropped if the dialog is destroyed first.
        QTimer::singleShot(0, this, [this, made] {
            MessageBox(this,
                       made ? "物件概要を自動作成しました。物件情報が正しくない場合は「新規」ボタンから新しいルールを作成してください。"_sj
                            : "物件概要を自動作成できませんでした。この物件情報から読み取れる項目がありません。「新規」ボタンから新しいルールを作成してください。"_sj,
                       AfxGetAppTitle(), made ? MB_OK : MB_OK | MB_ICONEXCLAMATION);
        });
    }
}

// Writes each option as a REG_DWORD of 0 or 1, the type readOption insists on. If the key cannot
// be created, the options are not kept and no message appears.
void CdlgThingSampleCsvExMain::SaveOptions()
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kCsvExKey, KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    const std::pair<const char*, QCheckBox*> values[] = {
        {"HEADER_CHECK", m_pHeader}, {"BREAK_CHECK", m_pBreak}, {"NONVALUE_CHECK", m_pNonValue}};
    for (const auto& [name, box] : values) {
        const DWORD value = box->isChecked() ? 1 : 0;
        RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    }
    RegCloseKey(key);
}

// Accepting, rejecting and closing the window all end here, whereas the hide before the wizard
// does not. Without the test, a dialog that was never initialised would overwrite the stored
// options with boxes that were never loaded.
void CdlgThingSampleCsvExMain::done(int result)
{
    if (m_bInitialised)
        SaveOptions();
    QDialog::done(result);
}
