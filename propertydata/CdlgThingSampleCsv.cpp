/*
 * Shows a CSV file's records, relates its columns to property outline items by a named rule, and
 * turns the chosen record into outline text for a flyer. The loaded file sits in m_csv, which both
 * table models read by reference, and m_rules holds each item's column and replacement pairs.
 * RecomputeItems carries translated fields from there to the current page, UpdatePreview builds
 * the text from that page, and OnPaste hands the text to the host. OnInitDialog must run before
 * OnShowWindow, which loads the file; each does its work once. Unsaved rule edits are tracked by
 * m_bEditMode and a marked entry in the rule box.
 */
#include "propertydata/CdlgThingSampleCsv.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/OutlineObject.h"
#include "propertydata/ReadingRule.h"
#include "propertydata/RelationDialogs.h"
#include "propertydata/ThingSampleDialogs.h"
#include "resources/RelationIds.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Entries of the rule box are told apart by their text alone, so these strings serve both as
// labels and as the names looked up in m_rules.
const char* const kRuleReference1 = "参考ルール1（売買）";
const char* const kRuleReference2 = "参考ルール2（賃貸）";
const char* const kRuleAutomatic = "自動作成";
const char* const kRuleNew = "新規ルール";
// Appended to a rule's text to form the entry that stands for unsaved edits. EditedEntry finds
// that entry by this mark, and withoutMark takes it off to get the rule name back.
const char* const kEditedMark = "(変更あり)";
const char* const kDiscardQuestion = "ルールが編集されています。ルールを破棄しますか？";

const QColor kChosenText(255, 255, 255);
const QColor kChosenBack(0, 0, 255);
const QColor kGreyText(0x96, 0x96, 0x96);

// The constants above are UTF-8; they are converted here before being compared with or joined to
// CString texts.
CString sj(const char* utf8)
{
    return CStringFromUtf8(utf8);
}

QString utf8(const char* s)
{
    return QString::fromUtf8(s);
}

// A negative column means that no column is related. It gives an empty text, which UpdatePreview
// in turn reads as "not related".
CString letters(int column)
{
    return column < 0 ? CString() : ColumnLetters(column);
}

// Auto-default is switched off because a QDialog would otherwise let Enter press one of these
// buttons while the user is working in another control.
QPushButton* button(QWidget* parent, int id, const char* text)
{
    auto* b = NamedItem(new QPushButton(utf8(text), parent), id, text);
    b->setAutoDefault(false);
    return b;
}

CString withoutMark(CString text)
{
    text.Replace(sj(kEditedMark), "");
    return text;
}

// Rows here are file rows: 0 is the header line, so record r is row r + 1. The result can be null,
// which the record model tests for.
const char* fieldOf(const CCsvFile& csv, int fileRow, int column)
{
    return CsvRowField(CsvFileGetRow(&csv, fileRow), column);
}

// Where the pages sit, below the tabs and 5 pixels in.
class TabFrame : public QWidget {
public:
    explicit TabFrame(QWidget* parent) : QWidget(parent) {}
    std::vector<QWidget*> pages;

protected:
    // The pages are in no layout, so their size follows the frame only through this handler. The
    // lower bound of 10 keeps the size positive while the frame is still tiny.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        for (QWidget* page : pages)
            page->setGeometry(5, 1, std::max(width() - 12, 10), std::max(height() - 8, 10));
    }
};

} // namespace

// The records: a number column, then the 256 fields under "[letters]header".
class CsvRecordModel : public QAbstractTableModel {
public:
    // Keeps only a reference to the file, so the file object must stay in place for as long as the
    // model is used.
    CsvRecordModel(const CCsvFile& csv, QObject* parent) : QAbstractTableModel(parent), m_csv(csv) {}

    // Must be called after each load or failed load, because the row and column counts are cached
    // here and the views learn of new contents only through the reset. The header line is not
    // counted: a file of 5 rows gives 4 records, and an empty one gives 0 rather than -1.
    void Rebuild(bool loaded)
    {
        beginResetModel();
        m_rows = loaded ? std::max(int(m_csv.rowCount) - 1, 0) : 0;
        m_columns = loaded ? CSV_MAX_FIELDS + 1 : 0;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return QVariant();
        if (index.column() == 0)
            return QString::number(index.row() + 1);
        // Both indexes are shifted by one, for the header line and for the number column. The cell
        // at row 0, column 3 therefore shows field 2 of file row 1.
        const char* field = fieldOf(m_csv, index.row() + 1, index.column() - 1);
        return field ? ToQString(CString(field)) : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (section == 0)
            return QString();
        // Section 0 is the number column, so section s belongs to field s - 1 of the header line.
        const char* header = fieldOf(m_csv, 0, section - 1);
        return ToQString("[" + letters(section - 1) + "]" + CString(header));
    }

private:
    const CCsvFile& m_csv;
    int m_rows = 0;
    int m_columns = 0;
};

// One row per CSV column: "[letters]header"; greyed outside edit mode.
class CsvHeaderModel : public QAbstractTableModel {
public:
    // Turns the header line on its side: the row number of this model is the CSV column number,
    // which is why the selected row can be stored directly as a relation's column.
    CsvHeaderModel(const CCsvFile& csv, QObject* parent) : QAbstractTableModel(parent), m_csv(csv) {}

    void Rebuild(bool loaded)
    {
        beginResetModel();
        m_loaded = loaded;
        endResetModel();
    }
    // Only the text colour changes, so the selection survives, which a model reset would clear.
    // Without a loaded file there are no rows and thus no valid indexes to report.
    void SetGreyed(bool greyed)
    {
        m_greyed = greyed;
        if (m_loaded)
            emit dataChanged(index(0, 0), index(CSV_MAX_FIELDS - 1, 0), {Qt::ForegroundRole});
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_loaded ? 0 : CSV_MAX_FIELDS;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ForegroundRole)
            return m_greyed ? QVariant(kGreyText) : QVariant();
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return QVariant();
        return ToQString("[" + letters(index.row()) + "]" + CString(fieldOf(m_csv, 0, index.row())));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section != 0)
            return QAbstractTableModel::headerData(section, orientation, role);
        return utf8(m_loaded ? "CSVのヘッダ(先頭の行)" : "CSVヘッダ");
    }

private:
    const CCsvFile& m_csv;
    bool m_loaded = false;
    bool m_greyed = true;
};

// Builds the controls and connects them, but reads neither rules nor CSV; that is left to
// OnInitDialog and OnShowWindow. Both pages get the dialog as their owner, through which they can
// ask for a new preview or new button states.
CdlgThingSampleCsv::CdlgThingSampleCsv(QWidget* parent, COutlineHost* host) : QDialog(parent), m_pHost(host)
{
    const char* caption = "物件概要をCSVから読み込む";
    setObjectName(QStringLiteral("IDD_%1").arg(IDD_THING_SAMPLE_CSV));
    setWindowTitle(utf8(caption));
    setAccessibleName(utf8(caption));

    m_pRecordModel = new CsvRecordModel(m_csv, this);
    m_pRecords = NamedItem(new QTableView(this), IDC_TSCSV_RECORDS, "チラシに載せる物件を選択");
    m_pRecords->setModel(m_pRecordModel);
    m_pHeaderModel = new CsvHeaderModel(m_csv, this);
    m_pHeaders = NamedItem(new QTableView(this), IDC_TSCSV_HEADERS, "CSVのヘッダ(先頭の行)");
    m_pHeaders->setModel(m_pHeaderModel);
    for (QTableView* list : {m_pRecords, m_pHeaders}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setShowGrid(true);
        list->verticalHeader()->hide();
        list->verticalHeader()->setDefaultSectionSize(20);
        list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    }
    m_pRecords->horizontalHeader()->setDefaultSectionSize(100);
    m_pHeaders->horizontalHeader()->setDefaultSectionSize(160);
    m_pRecords->setMinimumHeight(150);
    m_pHeaders->setMinimumWidth(190);

    m_pRule = NamedItem(new QComboBox(this), IDC_TSCSV_RULE, "関連付けルール");
    m_pRule->setMinimumWidth(200);
    m_pEdit = button(this, IDC_TSCSV_EDIT, "編集");
    m_pEdit->setCheckable(true);
    m_pSave = button(this, IDC_TSCSV_SAVE, "保存");
    m_pDelete = button(this, IDC_TSCSV_DELETE, "削除");
    m_pRelate = button(this, IDC_TSCSV_RELATE, ">>>");
    m_pRelease = button(this, IDC_TSCSV_RELEASE, "解除");
    m_pReplace = button(this, IDC_TSCSV_REPLACE, "値を置換");

    // The group boxes are drawn behind their controls, which stay the
    // dialog's own children so that they are found by id.
    auto* relate = new QGroupBox(utf8("CSVと物件概要を関連付け"), this);
    relate->setAccessibleName(relate->title());
    auto* paste = new QGroupBox(utf8("物件概要をチラシに貼り付け"), this);
    paste->setAccessibleName(paste->title());
    m_pTabs = NamedItem(new QTabBar(this), IDC_TSCSV_TAB, "売買・賃貸");
    m_pTabs->setDrawBase(true);
    // The frame places both pages on top of each other and sizes them itself, so they must be
    // listed in its pages member.
    auto* frame = new TabFrame(this);
    frame->setMinimumSize(360, 330);
    m_pSalePage = new CdlgRelatePage(frame, this);
    m_pRentPage = new CdlgRelatePage(frame, this);
    frame->pages = {m_pSalePage, m_pRentPage};
    m_pSalePage->hide();
    m_pRentPage->hide();

    m_pBreak = NamedItem(new QCheckBox(utf8("項目ごとに改行"), this), IDC_TSCSV_BREAK, "項目ごとに改行");
    m_pNonValue = NamedItem(new QCheckBox(utf8("値の有無に関わらず項目を表示"), this), IDC_TSCSV_NONVALUE,
                            "値の有無に関わらず項目を表示");
    m_pPreview = NamedItem(new QPlainTextEdit(this), IDC_TSCSV_PREVIEW, "プレビュー(チラシ貼り付け後、編集可能)");
    // Fixes the preview to black on white, independent of the colours the desktop theme gives to
    // edit fields.
    QPalette paper = m_pPreview->palette();
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    m_pPreview->setPalette(paper);
    m_pPaste = button(this, IDC_TSCSV_PASTE, "チラシに貼付");
    auto* close = button(this, IDOK, "閉じる");
    auto* cancel = button(this, IDCANCEL, "キャンセル");

    auto* layout = new QGridLayout(this);
    layout->addWidget(NamedLabel("チラシに載せる物件を選択", this), 0, 0, 1, 2);
    layout->addWidget(m_pRecords, 1, 0, 1, 2);
    layout->setRowStretch(1, 2);
    layout->setRowStretch(2, 3);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);

    layout->addWidget(relate, 2, 0);
    auto* grid = new QGridLayout;
    // The group box and this grid share one cell of the outer layout, so the box surrounds the
    // controls without being their parent. The top margin of 24 leaves room for its title.
    grid->setContentsMargins(10, 24, 10, 10);
    grid->addWidget(m_pHeaders, 0, 0, 2, 1);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {m_pRelate, m_pRelease, m_pReplace})
        middle->addWidget(b);
    middle->addStretch();
    grid->addLayout(middle, 0, 1, 2, 1);
    grid->addWidget(m_pTabs, 0, 2);
    grid->addWidget(frame, 1, 2);
    // No gap between the rows, so that the tab bar sits directly on the page frame below it.
    grid->setVerticalSpacing(0);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 2);
    auto* ruleRow = new QHBoxLayout;
    ruleRow->addWidget(NamedLabel("関連付けルール", this));
    ruleRow->addWidget(m_pRule, 1);
    for (QPushButton* b : {m_pEdit, m_pSave, m_pDelete})
        ruleRow->addWidget(b);
    grid->addLayout(ruleRow, 2, 0, 1, 3);
    layout->addLayout(grid, 2, 0);

    layout->addWidget(paste, 2, 1);
    auto* pasteLayout = new QVBoxLayout;
    pasteLayout->setContentsMargins(10, 24, 10, 10);
    pasteLayout->addWidget(m_pBreak);
    pasteLayout->addWidget(m_pNonValue);
    pasteLayout->addWidget(NamedLabel("プレビュー(チラシ貼り付け後、編集可能)", this));
    pasteLayout->addWidget(m_pPreview, 1);
    pasteLayout->addWidget(m_pPaste);
    layout->addLayout(pasteLayout, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 3, 0, 1, 2);
    resize(1060, 760);

    // SelectRecord itself selects a row and so comes back here. The comparison with
    // m_nChosenRecord ends that round trip, because the member is set before the row is selected.
    connect(m_pRecords->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = m_pRecords->selectionModel()->selectedRows();
        if (!rows.isEmpty() && rows.first().row() != m_nChosenRecord)
            SelectRecord(rows.first().row());
    });
    connect(m_pHeaders->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = m_pHeaders->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            m_nChosenHeader = rows.first().row();
    });
    // m_bFilling keeps changes made by the code from being handled as a choice of the user, which
    // would load another rule and could ask about discarding edits.
    connect(m_pRule, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFilling)
            OnRuleChosen();
    });
    connect(m_pEdit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(m_pSave, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_pRelate, &QPushButton::clicked, this, [this] { OnRelate(); });
    connect(m_pRelease, &QPushButton::clicked, this, [this] { OnRelease(); });
    connect(m_pReplace, &QPushButton::clicked, this, [this] { OnReplace(); });
    connect(m_pTabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (!m_bFilling)
            OnTab(tab);
    });
    connect(m_pBreak, &QCheckBox::toggled, this, [this] {
        m_bLineBreak = m_pBreak->isChecked();
        UpdatePreview();
    });
    connect(m_pNonValue, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    connect(m_pPaste, &QPushButton::clicked, this, [this] { OnPaste(); });
    connect(close, &QPushButton::clicked, this, [this] { OnClose(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Releases the rows held by m_csv; the error value is required by the call but not evaluated.
CdlgThingSampleCsv::~CdlgThingSampleCsv()
{
    int error = 0;
    CsvFileFree(&m_csv, &error);
}

// Initialises before exec, so the controls are filled by the time the window appears. The show
// event calls OnInitDialog again, which then returns at once.
int CdlgThingSampleCsv::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Fills the rule box, loads the rule of its first entry and prepares both pages, all without a CSV
// file. It is reached from DoModal and from showEvent, hence the guard.
void CdlgThingSampleCsv::OnInitDialog()
{
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    m_rules.ScanFolder();
    FillRuleBox();
    {
        const QSignalBlocker blocker(m_pRule);
        m_pRule->setCurrentIndex(0);
    }
    // The first entry is 新規ルール when none of the three fixed rules exists. The dialog then starts
    // in edit mode, since the new rule has nothing to show but what is edited into it.
    m_bEditMode = SelectedRuleText() == sj(kRuleNew);
    m_rules.Reset();
    m_rules.Select(SelectedRuleText());

    // Adding the first tab to a QTabBar already makes it current and emits currentChanged; the
    // flag keeps OnTab from running before the pages are initialised.
    m_bFilling = true;
    m_pTabs->addTab(utf8("売買"));
    m_pTabs->addTab(utf8("賃貸"));
    m_pTabs->setCurrentIndex(0);
    m_bFilling = false;
    m_pSalePage->Init(0);
    m_pRentPage->Init(1);
    m_pSalePage->show();
    m_pCurrentPage = m_pSalePage;
    m_pCurrentPage->SetActive(m_bEditMode);

    for (RelationRuleItem& item : m_rules.Items()) {
        item.name.Empty();
        item.pairs = {};
    }
    {
        // With the signals blocked the toggled handlers do not run, so m_bLineBreak has to be set
        // by hand here, and the preview is built once below.
        const QSignalBlocker b1(m_pBreak), b2(m_pNonValue);
        m_pNonValue->setChecked(true);
        m_pBreak->setChecked(true);
        m_bLineBreak = 1;
    }
    UpdatePreview();
    UpdateButtons();
}

void CdlgThingSampleCsv::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    OnInitDialog();
    OnShowWindow();
}

// Loads the CSV and restores the rule named by m_strRuleName. The flag is set before loading, so a
// later show event does not load again, even after a failure. When loading fails, the dialog stays
// open with both lists empty.
void CdlgThingSampleCsv::OnShowWindow()
{
    if (m_bShown)
        return;
    m_bShown = true;
    if (!LoadCsvFile())
        return;
    if (m_rules.Exists(m_strRuleName)) {
        m_rules.Select(m_strRuleName);
        SelectEntry(m_strRuleName);
    } else if (m_strRuleName == sj(kRuleNew)) {
        SelectEntry(m_strRuleName);
    }
    // With a header line but no records this does nothing and m_nChosenRecord stays -1; values are
    // then empty and OnRelate refuses to work.
    SelectRecord(0);
    SelectHeader(0);
    // The new rule is only ever edited, so its edit mode stays on.
    SetEditMode(SelectedRuleText() == sj(kRuleNew));
    RecomputeItems();
    UpdatePreview();
    UpdateButtons();
}

// Loads m_strCsvPath into m_csv and brings the models in line with the result. A failure is
// reported with the specific limit message if there is one, otherwise with a general text.
// Replaced content only leads to a notice, and loading still counts as successful.
BOOL CdlgThingSampleCsv::LoadCsvFile()
{
    int error = 0;
    if (!CsvFileLoad(&m_csv, m_strCsvPath, &error)) {
        m_pRecordModel->Rebuild(false);
        m_pHeaderModel->Rebuild(false);
        const CString limit = CsvLimitMessage(error);
        MessageBox(this, limit.IsEmpty() ? "CSVが読み込めませんでした。"_sj : limit, AfxGetAppTitle(), MB_OK);
        return FALSE;
    }
    const CString replaced = CsvReplacedMessage(m_csv);
    if (!replaced.IsEmpty())
        MessageBox(this, replaced, AfxGetAppTitle(), MB_OK);
    m_pRecordModel->Rebuild(true);
    m_pHeaderModel->Rebuild(true);
    // The width can be set only now, because the model has no columns before the rebuild.
    m_pRecords->setColumnWidth(0, 40);
    // Forgets the choices made in the previous contents, so that selecting row 0 afterwards counts
    // as a change.
    m_nChosenRecord = -1;
    m_nChosenHeader = -1;
    m_pSalePage->Init(0);
    m_pRentPage->Init(1);
    return TRUE;
}

// The row is a record index, so record 0 is the second line of the file.
CString CdlgThingSampleCsv::GetField(int row, int column) const
{
    return CString(fieldOf(m_csv, row + 1, column));
}

// Rebuilds the box: the fixed rules that exist, then 新規ルール in any case, then the other names
// without duplicates. A marked entry is dropped, which is how callers discard the edit mark. The
// previous selection is lost too, so callers read the current text first and select an entry
// afterwards.
void CdlgThingSampleCsv::FillRuleBox()
{
    const QSignalBlocker blocker(m_pRule);
    // The former state is restored at the end, so a caller that has already set the flag keeps its
    // protection.
    const bool filling = m_bFilling;
    m_bFilling = true;
    m_pRule->clear();
    std::vector<CString> names;
    m_rules.GetNames(names);
    const CString fixed[] = {sj(kRuleReference1), sj(kRuleReference2), sj(kRuleAutomatic)};
    for (const CString& name : fixed)
        if (m_rules.Exists(name))
            m_pRule->addItem(ToQString(name));
    m_pRule->addItem(utf8(kRuleNew));
    for (const CString& name : names)
        if (std::find(std::begin(fixed), std::end(fixed), name) == std::end(fixed) && name != sj(kRuleNew) &&
            m_pRule->findText(ToQString(name), Qt::MatchExactly) < 0)
            m_pRule->addItem(ToQString(name));
    m_bFilling = filling;
}

// Changes only what the box displays: signals are blocked, so OnRuleChosen does not run and the
// caller must load the rule itself. An unknown text leaves the selection as it was.
void CdlgThingSampleCsv::SelectEntry(const CString& text)
{
    const QSignalBlocker blocker(m_pRule);
    const int found = m_pRule->findText(ToQString(text), Qt::MatchExactly);
    if (found >= 0)
        m_pRule->setCurrentIndex(found);
}

// Returns the index of the marked entry, or -1 if there are no unsaved edits. MarkEdited adds one
// only when none is present.
int CdlgThingSampleCsv::EditedEntry() const
{
    for (int i = 0; i < m_pRule->count(); ++i)
        if (m_pRule->itemText(i).contains(utf8(kEditedMark)))
            return i;
    return -1;
}

CString CdlgThingSampleCsv::SelectedRuleText() const
{
    return FromQString(m_pRule->currentText());
}

// Sets the mode for the page and the list colours but not for the buttons; callers follow it with
// UpdateButtons.
void CdlgThingSampleCsv::SetEditMode(bool on)
{
    m_bEditMode = on;
    if (m_pCurrentPage)
        m_pCurrentPage->SetActive(on);
    ApplyListColours();
}

void CdlgThingSampleCsv::ApplyListColours()
{
    // The chosen record, and the chosen header in edit mode, white on blue.
    QPalette records = m_pRecords->palette();
    QPalette headers = m_pHeaders->palette();
    // Both groups are set so that the chosen row keeps its colours while another window is active.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        records.setColor(group, QPalette::Highlight, kChosenBack);
        records.setColor(group, QPalette::HighlightedText, kChosenText);
        // Outside edit mode the highlight takes the background colour and grey text, so the
        // selected header looks like its neighbours although it stays selected.
        headers.setColor(group, QPalette::Highlight, m_bEditMode ? kChosenBack : headers.color(QPalette::Base));
        headers.setColor(group, QPalette::HighlightedText, m_bEditMode ? kChosenText : kGreyText);
    }
    m_pRecords->setPalette(records);
    m_pHeaders->setPalette(headers);
    m_pHeaderModel->SetGreyed(!m_bEditMode);
    m_pHeaders->viewport()->update();
}

// Also puts the checkable edit button back in step with m_bEditMode. A click has already toggled
// it, so OnEdit relies on this call when it refuses the change. setChecked does not emit clicked,
// so OnEdit is not entered again.
void CdlgThingSampleCsv::UpdateButtons()
{
    m_pEdit->setChecked(m_bEditMode);
    for (QPushButton* b : {m_pRelate, m_pRelease, m_pReplace})
        b->setEnabled(m_bEditMode);
    const CString text = SelectedRuleText();
    const bool fixed = text == sj(kRuleReference1) || text == sj(kRuleReference2) || text == sj(kRuleNew) ||
                       text == sj(kRuleAutomatic);
    // Deleting needs edit mode and a text other than the four fixed ones; saving needs edit mode
    // and a marked entry.
    m_pDelete->setEnabled(m_bEditMode && !fixed);
    m_pSave->setEnabled(m_bEditMode && EditedEntry() >= 0);
    m_pHeaders->viewport()->update();
}

// Derives the page's value and column for item k from the rule and the chosen record; the rule is
// the source and the page only a copy. Without a column or a record the value starts out empty,
// but it still passes through Translate.
void CdlgThingSampleCsv::RecomputeItem(int k)
{
    const RelationRuleItem& item = m_rules.Items()[size_t(k)];
    const int c = item.column;
    CString value = c >= 0 && m_nChosenRecord >= 0 ? GetField(m_nChosenRecord, c) : CString();
    value = m_rules.Translate(item.name, value);
    m_pCurrentPage->SetItemValue(k, value);
    m_pCurrentPage->SetItemColumn(k, letters(c));
    m_pCurrentPage->UpdateItemRow(k);
}

void CdlgThingSampleCsv::RecomputeItems()
{
    if (!m_pCurrentPage)
        return;
    // The page indexes its fixed array of kSaleItemCount rows unchecked, so kRelationItemCount
    // must not be larger than that.
    for (int k = 0; k < kRelationItemCount; ++k)
        RecomputeItem(k);
}

// Serves both clicks and calls from code. After a click on row 4 the row is already selected and
// only the values are recomputed; a call with row 0 and nothing selected also selects the row, and
// the selection handler then finds m_nChosenRecord equal and stops.
void CdlgThingSampleCsv::SelectRecord(int row)
{
    if (row < 0 || row >= m_pRecordModel->rowCount())
        return;
    m_nChosenRecord = row;
    if (m_pRecords->selectionModel()->selectedRows().value(0).row() != row ||
        m_pRecords->selectionModel()->selectedRows().isEmpty())
        m_pRecords->selectRow(row);
    RecomputeItems();
    UpdateButtons();
    UpdatePreview();
}

void CdlgThingSampleCsv::SelectHeader(int row)
{
    if (row < 0 || row >= m_pHeaderModel->rowCount())
        return;
    m_pHeaders->selectRow(row);
    // Set explicitly as well, because selecting a row that is already selected emits no signal.
    m_nChosenHeader = row;
}

// Called after each change to m_rules. The first change adds a marked copy of the current entry at
// the end of the box, for example 参考ルール1（売買）(変更あり), and selects it; later changes keep that entry.
void CdlgThingSampleCsv::MarkEdited()
{
    if (EditedEntry() < 0) {
        // Read before the box is refilled, since refilling loses the current entry.
        const CString current = SelectedRuleText();
        FillRuleBox();
        // Without the blocker, selecting the marked entry could reach OnRuleChosen, which resets
        // m_rules and would lose the edit.
        const QSignalBlocker blocker(m_pRule);
        m_pRule->addItem(ToQString(current + sj(kEditedMark)));
        m_pRule->setCurrentIndex(m_pRule->count() - 1);
    }
    RecomputeItems();
    m_pSave->setEnabled(true);
    UpdatePreview();
}

// Relates the chosen header to the selected item. It needs a header, a record and an item, and
// does nothing if one is missing.
void CdlgThingSampleCsv::OnRelate()
{
    const int k = m_pCurrentPage->FindSelectedItem();
    if (m_nChosenHeader < 0 || m_nChosenRecord < 0 || k < 0)
        return;
    const CString value =
        m_rules.Translate(m_pCurrentPage->GetSelectedItemText(0), GetField(m_nChosenRecord, m_nChosenHeader));
    m_pCurrentPage->SetSelectedValue(value);
    m_pCurrentPage->SetSelectedColumn(letters(m_nChosenHeader));
    // Must be stored before MarkEdited, which recomputes the page from m_rules and would otherwise
    // write the former relation back over the new one.
    m_rules.Items()[size_t(k)].column = m_nChosenHeader;
    MarkEdited();
    m_pDelete->setEnabled(true);
    UpdatePreview();
    UpdateButtons();
}

void CdlgThingSampleCsv::OnRelease()
{
    const int k = m_pCurrentPage->FindSelectedItem();
    if (k < 0)
        return;
    m_pCurrentPage->SetSelectedValue(CString());
    m_pCurrentPage->SetSelectedColumn(CString());
    // A column of -1 marks the item as unrelated; its replacement pairs are left as they are. No
    // record or header has to be chosen for this.
    m_rules.Items()[size_t(k)].column = -1;
    MarkEdited();
    m_pDelete->setEnabled(true);
    UpdatePreview();
    UpdateButtons();
}

void CdlgThingSampleCsv::OnReplace()
{
    // The editor works directly on the items of m_rules, so after OK only the mark, the values and
    // the buttons need updating.
    if (m_pCurrentPage->EditReplaceRules(m_rules.Items())) {
        MarkEdited();
        UpdateButtons();
    }
}

// Toggles edit mode. The new rule cannot leave it, so there the click is only undone on the
// button. Leaving with unsaved edits asks first, and a refusal keeps both the edits and the mode.
void CdlgThingSampleCsv::OnEdit()
{
    if (SelectedRuleText() == sj(kRuleNew)) {
        UpdateButtons();
        return;
    }
    const bool on = !m_bEditMode;
    if (!on && EditedEntry() >= 0 && SelectedRuleText().Find(sj(kEditedMark)) >= 0) {
        if (MessageBox(this, sj(kDiscardQuestion), AfxGetAppTitle(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
            UpdateButtons();
            return;
        }
        // The plain name is taken first, because refilling removes the marked entry it comes from.
        const CString plain = withoutMark(SelectedRuleText());
        FillRuleBox();
        SelectEntry(plain);
    }
    SetEditMode(on);
    // Leaving edit mode loads the rule again by name, so the page shows the stored relations and
    // not the edited ones.
    if (!on) {
        m_rules.Select(SelectedRuleText());
        RecomputeItems();
        UpdatePreview();
    }
    UpdateButtons();
}

// Loads the rule the user picked. Moving away from the marked entry asks whether to discard the
// edits; picking that entry while it is being edited changes nothing.
void CdlgThingSampleCsv::OnRuleChosen()
{
    const CString chosen = SelectedRuleText();
    const int edited = EditedEntry();
    if (m_pRule->currentIndex() == edited && m_bEditMode)
        return;
    if (edited >= 0 && m_pRule->currentIndex() != edited) {
        if (MessageBox(this, sj(kDiscardQuestion), AfxGetAppTitle(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
            // After a refusal the marked entry is selected again with signals blocked, so the
            // question is not asked a second time. Its index is still valid because the box has
            // not been refilled.
            const QSignalBlocker blocker(m_pRule);
            m_pRule->setCurrentIndex(edited);
            return;
        }
        // Refilling drops the marked entry and resets the selection, so the chosen rule is
        // selected again by its text.
        FillRuleBox();
        SelectEntry(chosen);
    }
    SetEditMode(chosen == sj(kRuleNew));
    m_rules.Reset();
    m_rules.Select(chosen);
    RecomputeItems();
    UpdatePreview();
    UpdateButtons();
}

// Asks for a name until it is usable, then writes the rule. It returns false if the user cancels,
// declines to overwrite, or the file cannot be written; the marked entry and edit mode then
// remain, so nothing edited is lost.
bool CdlgThingSampleCsv::SaveRule()
{
    CString name;
    for (;;) {
        CdlgSaveRuleName dialog(this);
        if (dialog.DoModal() != IDOK)
            return false;
        name = dialog.GetName();
        // 新規ルール and 自動作成 are refused in any case, the two reference names only while such a rule
        // exists.
        const bool reserved = name == sj(kRuleNew) || name == sj(kRuleAutomatic) ||
                              ((name == sj(kRuleReference1) || name == sj(kRuleReference2)) && m_rules.Exists(name));
        // A name that is no plain file name would be written outside the rule folder.
        const bool unusable = !CheckRuleName(name).IsEmpty() || name == "." || name == "..";
        if (!reserved && !unusable)
            break;
        MessageBox(this, "指定した名前は無効です。"_sj, AfxGetAppTitle(), MB_OK);
    }
    if (m_rules.Exists(name) && MessageBox(this, "その名前は既に存在します。上書きしますか？"_sj, AfxGetAppTitle(),
                                           MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    // Reading rules and relation rules can share a path, so a file that already holds a reading
    // rule must not be overwritten, even after the user agreed to replace the name.
    if (GetRuleFileKind(RelationRuleSet::PathOf(name)) == RuleFileKind::Reading) {
        MessageBox(this, "同じ名前の読み込みルールがあるため保存できません。別の名前を指定してください。"_sj,
                   AfxGetAppTitle(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!m_rules.WriteFile(name)) {
        MessageBox(this, "関連付けルールを保存できませんでした。"_sj, AfxGetAppTitle(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Refilling replaces the marked entry with the saved name, which ends the unsaved state; only
    // then is edit mode left.
    FillRuleBox();
    SelectEntry(name);
    m_strRuleName = name;
    SetEditMode(false);
    UpdateButtons();
    return true;
}

void CdlgThingSampleCsv::OnSave()
{
    SaveRule();
}

// Deletes the selected rule after a question and goes on with an empty new rule. The button is
// enabled only in edit mode, so the mode already fits the new rule and is not changed here.
void CdlgThingSampleCsv::OnDelete()
{
    if (MessageBox(this, "関連付けルールを削除しますか？"_sj, AfxGetAppTitle(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // The edited entry stands for the rule it was made from.
    m_rules.Delete(withoutMark(SelectedRuleText()));
    FillRuleBox();
    SelectEntry(sj(kRuleNew));
    m_strRuleName = sj(kRuleNew);
    m_pDelete->setEnabled(false);
    m_pSave->setEnabled(false);
    m_rules.Reset();
    RecomputeItems();
    m_pCurrentPage->RefreshList();
    UpdatePreview();
}

void CdlgThingSampleCsv::OnClose()
{
    if (EditedEntry() >= 0) {
        if (MessageBox(this, "ルールが編集されています。閉じる前に保存しますか？"_sj, AfxGetAppTitle(),
                       MB_YESNO | MB_ICONQUESTION) == IDYES) {
            SaveRule();
        } else {
            // The mark is removed because OnShowWindow looks this name up among the rules, and the
            // marked text names none.
            m_strRuleName = withoutMark(SelectedRuleText());
        }
        accept();
        return;
    }
    m_strRuleName = SelectedRuleText();
    accept();
}

// Both tabs work on the page in m_pCurrentPage: switching changes its type buttons and, for rent,
// its preset, not which page is visible. The rows are then filled again from m_rules.
void CdlgThingSampleCsv::OnTab(int tab)
{
    if (!m_pCurrentPage)
        return;
    if (tab == 0) {
        m_pCurrentPage->ShowTypeButtons(true);
    } else {
        m_pCurrentPage->ShowTypeButtons(false);
        m_pCurrentPage->ApplyRentPreset();
    }
    RecomputeItems();
    UpdatePreview();
}

// Builds the text from the shown items in index order and replaces the whole content of the
// preview, including anything typed there by hand.
void CdlgThingSampleCsv::UpdatePreview()
{
    if (!m_pCurrentPage || !m_pPreview)
        return;
    CdlgRelatePage& page = *m_pCurrentPage;
    const bool showEmpty = m_pNonValue->isChecked();
    const bool lineBreak = m_pBreak->isChecked();
    // Puts the value into the item's format: "(***)" with the value 12 gives "(12)".
    const auto itemText = [&](int k) {
        CString text = page.GetItemFormat(k);
        text.Replace("***", page.GetItemValue(k));
        return text;
    };
    CString preview;
    bool first = true;
    // A break goes before a text, not after it, so the preview neither starts nor ends with an
    // empty line. With line breaks switched off all texts follow one another directly.
    const auto append = [&](const CString& text, bool newLine) {
        if (lineBreak && newLine && !first)
            preview += "\r\n";
        preview += text;
        first = false;
    };
    // Items 1 to 7 and 8 to 17 are each joined into one line under a common caption; item 0 and
    // those from 18 on stand alone.
    const struct {
        int from, to;
        const char* caption;
    } groups[] = {{1, 7, "●所在地:"}, {8, 17, "●交通:"}};
    for (int k = 0; k < kRelationItemCount; ++k) {
        if (!page.IsItemShown(k))
            continue;
        const auto group = std::find_if(std::begin(groups), std::end(groups),
                                        [k](const auto& g) { return k >= g.from && k <= g.to; });
        if (group != std::end(groups)) {
            // The group is written once, at its first shown item.
            bool earlier = false;
            // If item 3 is the first shown one of its group, the line is written at k = 3; at k =
            // 4 this loop finds item 3 and the group is skipped.
            for (int i = group->from; i < k; ++i)
                earlier = earlier || page.IsItemShown(i);
            if (earlier)
                continue;
            CString joined;
            for (int i = group->from; i <= group->to; ++i)
                if (page.IsItemShown(i) && !page.GetItemColumn(i).IsEmpty())
                    joined += itemText(i);
            // When the first item of the group is shown and related, its own text opens the line
            // and no caption is put in front. If only item 3 is related, the line is the caption
            // followed by the text of item 3.
            const bool captioned = page.IsItemShown(group->from) && !page.GetItemColumn(group->from).IsEmpty();
            if (!captioned && !joined.IsEmpty())
                joined = sj(group->caption) + joined;
            // With nothing related in the group, the caption alone is written if empty items are
            // wanted; otherwise the group leaves no line.
            if (joined.IsEmpty() && showEmpty)
                joined = sj(group->caption);
            if (!joined.IsEmpty())
                append(joined, true);
            continue;
        }
        // The test is whether a column is related, so a related item appears even when its field
        // is blank.
        if (!showEmpty && page.GetItemColumn(k).IsEmpty())
            continue;
        append(itemText(k), page.IsLineStart(k));
    }
    // The text is built with CR LF but the edit control works with LF; OnPaste converts it back.
    m_pPreview->setPlainText(ToQString(preview).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Pastes the text as it stands in the preview, so changes made there by hand are included. Without
// a host it does nothing.
void CdlgThingSampleCsv::OnPaste()
{
    if (!m_pHost)
        return;
    // An empty preview goes onto the page as well, as a text object without text.
    const CString text =
        FromQString(m_pPreview->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    // Each paste is shifted by one more step so that it does not cover the one before: the first
    // by 0, the third by 2 steps. A failed paste is not counted and leaves no gap.
    if (!m_pHost->PasteOutlineText(text, kOutlinePasteStep * m_nPasteCount))
        return;
    ++m_nPasteCount;
    activateWindow();
    MessageBox(this, "物件概要をチラシ作成画面に貼り付けました。"_sj, "物件概要をチラシに貼り付け"_sj, MB_OK);
}
