/*
 * Ties the items of a reading rule to columns of a loaded property list, and holds the two smaller
 * dialogs for value replacements and item order. The caller hands over the table and the rule
 * first, then runs the dialog, which edits its own copy of the rule for the caller to fetch
 * afterwards. The item box picks the item whose slots are shown, and the spin box picks the record
 * whose values fill the column list; a change to either refreshes the preview. The replacement
 * dialog writes straight into the slot it was given, while the order dialog works on a copy that
 * is taken over on OK.
 */
#include "propertydata/CdlgThingSampleCsvExSub.h"

#include "platform/system/FileSystem.h"
#include "platform/system/Registry.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/DialogButtons.h"
#include "propertydata/DialogParts.h"
#include "propertydata/CdlgThingSampleCsvExMain.h"
#include "propertydata/OutlineText.h"
#include "propertydata/ThingSampleDialogs.h"
#include "resources/OutlineIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The slot button names the action its next press takes, so its text changes with the state of the
// slot.
const char* const kSetText = "→設定";
const char* const kUnsetText = "解除";
// Appended to control names, so that the otherwise equal controls of the rows can be told apart by
// name.
const char* const kSlotNames[kRuleColumnCount] = {"１", "２", "３", "４", "５", "６", "７"};

// The item box: opening its list first commits a typed name.
class ItemCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Runs just before the list opens; it may stay unset.
    std::function<void()> beforePopup;
    void showPopup() override
    {
        // Calling an empty std::function would throw.
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

// Gives the index of the first item with exactly this name, or -1 when there is none, as with an
// empty rule.
int findItem(const ReadingRule& rule, const CString& name)
{
    for (size_t i = 0; i < rule.items.size(); ++i)
        if (rule.items[i].name == name)
            return int(i);
    return -1;
}

// The selected row stays white on blue while the focus is elsewhere.
void keepSelectionBlue(QWidget* list)
{
    QPalette colours = list->palette();
    // The disabled group is left out, so a disabled list keeps its usual colours.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, QColor(0, 0, 255));
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    list->setPalette(colours);
}

} // namespace

CdlgThingSampleCsvExSub::CdlgThingSampleCsvExSub(QWidget* parent) : CRuleWizardDialog(parent)
{
    IdentifyDialog(this, IDD_THING_SAMPLE_CSVEX_SUB, "ルール・項目の設定");
    auto* layout = new QVBoxLayout(this);

    auto* itemRow = new QHBoxLayout;
    itemRow->addWidget(NamedLabel("項目", this));
    auto* combo = new ItemCombo(this);
    combo->setEditable(true);
    // Otherwise Enter would add the typed text as a new entry, and the box's indexes would no
    // longer match those of m_rule.items.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Without a completer, Enter on a name another item has selects nothing.
    combo->setCompleter(nullptr);
    combo->beforePopup = [this] { CommitItemName(false); };
    m_pItem = NamedItem<QComboBox>(combo, IDC_SUB_ITEM, "項目");
    m_pItem->setMinimumWidth(260);
    itemRow->addWidget(m_pItem, 1);
    layout->addLayout(itemRow);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    m_pColumns = NamedItem(new QTreeWidget(this), IDC_SUB_COLUMNS, "一覧表の列");
    m_pColumns->setColumnCount(2);
    m_pColumns->setHeaderLabels({Utf8("一覧表の列"), Utf8("物件情報")});
    m_pColumns->setRootIsDecorated(false);
    m_pColumns->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pColumns->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pColumns->header()->resizeSection(0, 100);
    m_pColumns->header()->resizeSection(1, 200);
    m_pColumns->setMinimumSize(320, 300);
    QPalette plain = m_pColumns->palette();
    plain.setColor(QPalette::Base, plain.color(QPalette::Window));
    m_pColumns->setPalette(plain);
    left->addWidget(m_pColumns, 1);
    auto* recordRow = new QHBoxLayout;
    m_pRecord = NamedItem(new QLineEdit(this), IDC_SUB_RECORD, "件目の物件情報を選択");
    m_pRecord->setFixedWidth(60);
    m_pSpin = NamedItem(new QSpinBox(this), IDC_SUB_RECORD_SPIN, "件目の物件情報を選択");
    // Narrow on purpose: the number is shown and typed in the line edit beside it, and the spin
    // box serves for its arrows.
    m_pSpin->setFixedWidth(22);
    recordRow->addWidget(m_pRecord);
    recordRow->addWidget(m_pSpin);
    recordRow->addWidget(NamedLabel("件目の物件情報を選択", this));
    recordRow->addStretch(1);
    left->addLayout(recordRow);
    body->addLayout(left, 1);

    auto* slotGrid = new QGridLayout;
    slotGrid->addWidget(NamedLabel("列", this), 0, 2);
    slotGrid->addWidget(NamedLabel("単位", this), 0, 4);
    for (int k = 0; k < kRuleColumnCount; ++k) {
        const QByteArray slotName = QByteArray("欄") + kSlotNames[k];
        slotGrid->addWidget(NamedLabel(slotName.constData(), this), k + 1, 0);
        // The slot buttons, replace buttons and unit boxes take consecutive ids counted up from a
        // base, so each needs kRuleColumnCount free ids after it; the column boxes take theirs
        // from a table.
        m_pSlotButtons[size_t(k)] = NamedButton(this, IDC_SUB_SLOT_BUTTON + k, kSetText);
        m_pSlotButtons[size_t(k)]->setAccessibleName(Utf8(kSetText) + Utf8(kSlotNames[k]));
        m_pColumnBoxes[size_t(k)] =
            NamedItem(new QLineEdit(this), kSubColumnBoxIds[k], (QByteArray("列") + kSlotNames[k]).constData());
        m_pColumnBoxes[size_t(k)]->setReadOnly(true);
        m_pColumnBoxes[size_t(k)]->setMinimumWidth(150);
        m_pReplace[size_t(k)] = NamedButton(this, IDC_SUB_REPLACE + k, "列内の文字を置換");
        m_pReplace[size_t(k)]->setAccessibleName(Utf8("列内の文字を置換") + Utf8(kSlotNames[k]));
        m_pUnits[size_t(k)] =
            NamedItem(new QLineEdit(this), IDC_SUB_UNIT + k, (QByteArray("単位") + kSlotNames[k]).constData());
        m_pUnits[size_t(k)]->setFixedWidth(80);
        // QLineEdit has no signal for gaining the focus, so eventFilter watches for it.
        m_pUnits[size_t(k)]->installEventFilter(this);
        slotGrid->addWidget(m_pSlotButtons[size_t(k)], k + 1, 1);
        slotGrid->addWidget(m_pColumnBoxes[size_t(k)], k + 1, 2);
        slotGrid->addWidget(m_pReplace[size_t(k)], k + 1, 3);
        slotGrid->addWidget(m_pUnits[size_t(k)], k + 1, 4);
        // k is captured by value because the loop variable is gone by the time the button is
        // clicked.
        connect(m_pSlotButtons[size_t(k)], &QPushButton::clicked, this, [this, k] { OnSlotButton(k); });
        connect(m_pReplace[size_t(k)], &QPushButton::clicked, this, [this, k] { OnReplace(k); });
        connect(m_pUnits[size_t(k)], &QLineEdit::editingFinished, this, [this, k] { CommitUnit(k); });
    }
    body->addLayout(slotGrid);
    layout->addLayout(body, 1);

    layout->addWidget(NamedLabel("プレビュー", this));
    m_pPreview = NamedItem(new QPlainTextEdit(this), IDC_SUB_PREVIEW, "プレビュー");
    m_pPreview->setReadOnly(true);
    m_pPreview->setFixedHeight(70);
    layout->addWidget(m_pPreview);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* back = NamedButton(this, IDC_SUB_BACK, "＜戻る（&B）");
    auto* save = NamedButton(this, IDOK, "保存");
    auto* cancel = NamedButton(this, IDCANCEL, "キャンセル");
    buttons->addWidget(back);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Back and save close at once with their page code; only cancel may ask first, in OnCancel.
    connect(back, &QPushButton::clicked, this, [this] { done(kPageBack); });
    connect(save, &QPushButton::clicked, this, [this] { done(kPageNext); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_pSpin, &QSpinBox::valueChanged, this, [this](int v) { OnRecordSpin(v); });
    connect(m_pRecord, &QLineEdit::returnPressed, this, [this] { OnRecordEntered(); });
    // Clearing and refilling the box also emits index changes, which must not be taken for a
    // choice by the user; FillItems raises m_bFilling meanwhile.
    connect(m_pItem, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_bFilling)
            OnItemChosen(i);
    });
    // Sent on Enter and when the box loses the focus, so a typed name is taken over without a
    // button.
    connect(m_pItem->lineEdit(), &QLineEdit::editingFinished, this, [this] { CommitItemName(); });
}

// To be called before DoModal, since the range of the spin box is set from this table on opening.
void CdlgThingSampleCsvExSub::SetTable(const PropertyRecordTable& table, BOOL headerLine)
{
    m_table = table;
    m_bHeader = headerLine;
    // RecordCount reads both the table and the header flag, so this has to come after the two
    // assignments.
    m_bRecords = RecordCount() > 0;
}

// Edits stay in this copy until the caller reads GetRule. The result is true in every case, and
// FillItems replaces the index with the first item on opening.
bool CdlgThingSampleCsvExSub::SetRule(const ReadingRule& rule, int index)
{
    m_rule = rule;
    // Kept apart from m_rule.name: OnRuleOut exports under this name, and it stays the same when
    // OnRuleIn replaces the rule.
    m_strRuleName = rule.name;
    m_nCurrentItem = index;
    return true;
}

int CdlgThingSampleCsvExSub::RecordCount() const
{
    // The size is made an int before the subtraction, as an unsigned 0 - 1 would wrap round. Five
    // lines with a header give 4 records; an empty table with the header flag set gives -1, raised
    // to 0.
    return std::max(int(m_table.size()) - (m_bHeader ? 1 : 0), 0);
}

// Each run fills the controls anew and starts at the first record and the first item. The result
// is the page code passed to done.
int CdlgThingSampleCsvExSub::DoModal()
{
    OnInitDialog();
    return exec();
}

void CdlgThingSampleCsvExSub::OnInitDialog()
{
    m_nFocusedUnit = -1;
    {
        // Setting range and value would otherwise call OnRecordSpin while the column list and the
        // item box still hold their former contents. The record box is therefore filled by hand
        // below.
        const QSignalBlocker blocker(m_pSpin);
        if (m_bRecords) {
            m_pSpin->setRange(1, RecordCount());
            m_pSpin->setValue(1);
        } else {
            // With no records the spin box rests on 0, the number GetRecord also gives for none.
            m_pSpin->setRange(0, 0);
            m_pSpin->setValue(0);
        }
    }
    m_pRecord->setEnabled(m_bRecords);
    m_pSpin->setEnabled(m_bRecords);
    m_pRecord->setText(QString::number(m_pSpin->value()));
    // FillColumns writes the titles only when it creates lines, which it does when their number
    // changes. Without this, a new table with as many columns as the last one would keep the old
    // titles.
    m_pColumns->clear();
    FillColumns();
    FillItems();
    m_bModified = 0;
}

int CdlgThingSampleCsvExSub::GetRecord() const
{
    return m_bRecords ? m_pSpin->value() : 0;
}

CString CdlgThingSampleCsvExSub::ColumnTitle(int column) const
{
    CString title = "[" + ColumnLetters(column) + "列] "_sj;
    // A header line may be shorter than the widest record; columns past its end get the letters
    // alone.
    if (m_bHeader && !m_table.empty() && size_t(column) < m_table[0].size())
        title += m_table[0][size_t(column)];
    return title;
}

void CdlgThingSampleCsvExSub::FillColumns()
{
    // Lives on as a static so that the references below can bind to it when there is no header
    // line or no record.
    static const std::vector<CString> none;
    const int n = GetRecord();
    const std::vector<CString>& headers = m_bHeader && !m_table.empty() ? m_table[0] : none;
    // With a header line record 1 is m_table[1], without one it is m_table[0]. For n = 0 the
    // second form wraps to a huge number, which is why n >= 1 is tested before row is used.
    const size_t row = m_bHeader ? size_t(n) : size_t(n - 1);
    const std::vector<CString>& values = n >= 1 && row < m_table.size() ? m_table[row] : none;
    // The longer of the two counts, so that no cell is lost: 3 headers and a record of 5 values
    // give 5 lines, the last two without a header name.
    const int lines = int(std::max(headers.size(), values.size()));
    // While the count stays the same the lines are kept and just their values change, so the
    // selected column survives stepping through the records.
    if (m_pColumns->topLevelItemCount() != lines) {
        m_pColumns->clear();
        for (int c = 0; c < lines; ++c)
            m_pColumns->addTopLevelItem(new QTreeWidgetItem({ToQString(ColumnTitle(c)), QString()}));
    }
    for (int c = 0; c < lines; ++c)
        m_pColumns->topLevelItem(c)->setText(1, size_t(c) < values.size() ? ToQString(values[size_t(c)]) : QString());
}

// Rebuilds the item box from m_rule and goes back to the first item; needed after every change
// that adds, removes or reorders items, as box index and item index must agree.
void CdlgThingSampleCsvExSub::FillItems()
{
    {
        m_bFilling = true;
        m_pItem->clear();
        for (const RuleItem& item : m_rule.items)
            m_pItem->addItem(ToQString(item.name));
        m_pItem->setCurrentIndex(m_rule.items.empty() ? -1 : 0);
        m_bFilling = false;
    }
    // The index signal was ignored during the fill, so the current item is set and shown by hand.
    m_nCurrentItem = m_rule.items.empty() ? -1 : 0;
    ShowSlots();
    UpdatePreview();
}

// An index of -1 is allowed: ShowSlot then clears and disables the slots, and the preview becomes
// empty.
void CdlgThingSampleCsvExSub::OnItemChosen(int index)
{
    m_nCurrentItem = index;
    ShowSlots();
    UpdatePreview();
}

void CdlgThingSampleCsvExSub::ShowSlots()
{
    for (int k = 0; k < kRuleColumnCount; ++k)
        ShowSlot(k);
}

// Shows one of three states: without an item everything is disabled, an untied slot offers only
// its button, and a tied slot also opens its unit and its replacements.
void CdlgThingSampleCsvExSub::ShowSlot(int k)
{
    const bool hasItem = m_nCurrentItem >= 0 && size_t(m_nCurrentItem) < m_rule.items.size();
    const RuleColumn* slot = hasItem ? &m_rule.items[size_t(m_nCurrentItem)].columns[size_t(k)] : nullptr;
    const bool tied = slot && slot->column != kRuleNoColumn;
    m_pSlotButtons[size_t(k)]->setEnabled(hasItem);
    m_pSlotButtons[size_t(k)]->setText(Utf8(tied ? kUnsetText : kSetText));
    m_pSlotButtons[size_t(k)]->setAccessibleName(Utf8(tied ? kUnsetText : kSetText) + Utf8(kSlotNames[k]));
    if (!tied) {
        m_pColumnBoxes[size_t(k)]->clear();
        m_pUnits[size_t(k)]->clear();
    } else {
        // This special value is no column index, so no title can be made from it and a fixed text
        // stands in.
        m_pColumnBoxes[size_t(k)]->setText(slot->column == kRuleHeaderColumns ? Utf8("自動割り付け")
                                                                              : ToQString(ColumnTitle(slot->column)));
        // setText does not emit editingFinished, so showing a unit never leads to CommitUnit.
        m_pUnits[size_t(k)]->setText(ToQString(slot->unit));
    }
    m_pReplace[size_t(k)]->setEnabled(tied);
    m_pUnits[size_t(k)]->setEnabled(tied);
}

void CdlgThingSampleCsvExSub::OnRecordSpin(int value)
{
    m_pRecord->setText(QString::number(value));
    FillColumns();
    UpdatePreview();
}

void CdlgThingSampleCsvExSub::OnRecordEntered()
{
    bool number = false;
    const int typed = m_pRecord->text().trimmed().toInt(&number);
    // With 4 records, "0", "5" and "abc" are all refused, and the box returns to the number of the
    // record on show.
    if (!m_bRecords || !number || typed < 1 || typed > RecordCount()) {
        m_pRecord->setText(QString::number(m_pSpin->value()));
        return;
    }
    // setValue emits nothing when the value stays the same, so the refresh is called directly.
    // Typing "03" on record 3 thus brings the box back to "3".
    if (typed == m_pSpin->value())
        OnRecordSpin(typed);
    else
        m_pSpin->setValue(typed);
}

// Renames the current item to the text in the box. An empty name or one that another item has is
// undone in the box and leaves the rule as it was; with markModified false the rename does not
// raise m_bModified.
void CdlgThingSampleCsvExSub::CommitItemName(bool markModified)
{
    if (m_nCurrentItem < 0 || size_t(m_nCurrentItem) >= m_rule.items.size())
        return;
    RuleItem& item = m_rule.items[size_t(m_nCurrentItem)];
    const CString typed = FromQString(m_pItem->currentText());
    if (typed.IsEmpty()) {
        m_pItem->setEditText(ToQString(item.name));
        return;
    }
    if (typed == item.name)
        return;
    // The item's own name has already returned above, so a match here is a different item. Names
    // must stay unique because NamedItemOfBox finds items by name.
    if (findItem(m_rule, typed) >= 0) {
        MessageBox(this, "同じ項目が存在します。"_sj, AfxGetAppTitle(), MB_ICONEXCLAMATION);
        m_pItem->setEditText(ToQString(item.name));
        return;
    }
    item.name = typed;
    // The entry in the list needs the new name too, or choosing it again would bring back the old
    // one.
    m_pItem->setItemText(m_nCurrentItem, ToQString(typed));
    if (markModified)
        m_bModified = 1;
    UpdatePreview();
}

// Works as a switch: a tied slot, the automatic assignment included, is reset, and an untied one
// takes the column selected in the list.
void CdlgThingSampleCsvExSub::OnSlotButton(int k)
{
    if (m_nCurrentItem < 0 || size_t(m_nCurrentItem) >= m_rule.items.size())
        return;
    RuleColumn& slot = m_rule.items[size_t(m_nCurrentItem)].columns[size_t(k)];
    if (slot.column != kRuleNoColumn) {
        slot.Reset();
    } else {
        const QList<QTreeWidgetItem*> chosen = m_pColumns->selectedItems();
        if (chosen.isEmpty()) {
            MessageBox(this, "設定したいCSVの列を選択してください"_sj, "ルール・項目の設定"_sj, MB_ICONEXCLAMATION);
            return;
        }
        // FillColumns adds one line per column in table order, so the line's index is the column
        // number.
        slot.column = m_pColumns->indexOfTopLevelItem(chosen.first());
    }
    // A tie made or undone is a change that cancelling would lose.
    m_bModified = 1;
    ShowSlot(k);
    UpdatePreview();
}

// Goes by the text in the box, not by m_nCurrentItem, and gives null while a name that no item has
// stands there. The pointer leads into m_rule.items and holds only until items are added, removed
// or replaced.
RuleItem* CdlgThingSampleCsvExSub::NamedItemOfBox()
{
    const int found = findItem(m_rule, FromQString(m_pItem->currentText()));
    return found >= 0 ? &m_rule.items[size_t(found)] : nullptr;
}

void CdlgThingSampleCsvExSub::OnReplace(int k)
{
    RuleItem* item = NamedItemOfBox();
    if (!item) {
        MessageBox(this, "表示されている項目は登録されていません"_sj, "列内の文字を置換"_sj, MB_OK);
        return;
    }
    CdlgThingSampleCsvExReplace replace(this);
    // The dialog gets the slot inside m_rule itself and writes to it on OK, so nothing has to be
    // copied back afterwards.
    replace.SetColumn(&item->columns[size_t(k)]);
    if (replace.DoModal() == IDOK)
        m_bModified = 1;
    UpdatePreview();
}

void CdlgThingSampleCsvExSub::OnUnitFocus(int k)
{
    m_savedUnits[size_t(k)] = FromQString(m_pUnits[size_t(k)]->text());
    m_nFocusedUnit = k;
}

void CdlgThingSampleCsvExSub::CommitUnit(int k)
{
    RuleItem* item = NamedItemOfBox();
    if (!item || item->columns[size_t(k)].column == kRuleNoColumn)
        return;
    const CString unit = FromQString(m_pUnits[size_t(k)]->text());
    // Leaving the box also ends an edit, so without this comparison merely passing through it
    // would count as a change.
    if (item->columns[size_t(k)].unit != unit) {
        item->columns[size_t(k)].unit = unit;
        m_bModified = 1;
    }
    UpdatePreview();
}

bool CdlgThingSampleCsvExSub::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        for (int k = 0; k < kRuleColumnCount; ++k)
            if (watched == m_pUnits[size_t(k)])
                OnUnitFocus(k);
    // The focus event is only observed; the base class still decides about it, so the unit box
    // gets its focus as usual.
    return CRuleWizardDialog::eventFilter(watched, event);
}

QString CdlgThingSampleCsvExSub::PreviewText() const
{
    return m_pPreview->toPlainText();
}

// Shows the item's name followed by its values from the current record, or the name alone when
// there is no record. The row is worked out as in FillColumns, so list and preview show the same
// record.
void CdlgThingSampleCsvExSub::UpdatePreview()
{
    if (m_nCurrentItem < 0 || size_t(m_nCurrentItem) >= m_rule.items.size()) {
        m_pPreview->clear();
        return;
    }
    const RuleItem& item = m_rule.items[size_t(m_nCurrentItem)];
    CString text = item.name;
    const int n = GetRecord();
    const size_t row = m_bHeader ? size_t(n) : size_t(n - 1);
    // The outline's own slot rule, so that what shows here is what is pasted.
    if (n >= 1 && row < m_table.size())
        text += OutlineItemValues(item, m_table, m_table[row], false);
    m_pPreview->setPlainText(ToQString(text));
}

void CdlgThingSampleCsvExSub::OnCancel()
{
    // The question comes only after a change; any answer but yes keeps the dialog open with the
    // edits intact.
    if (m_bModified && MessageBox(this, "読み込みルール作成を終了してもよろしいでしょうか？"_sj, AfxGetAppTitle(),
                                  MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    done(kPageCancelled);
}

void CdlgThingSampleCsvExSub::OnOrder()
{
    CdlgThingSampleCsvExSort order(this);
    order.SetRule(m_rule);
    if (order.DoModal() != IDOK)
        return;
    m_rule = order.GetRule();
    FillItems();
}

void CdlgThingSampleCsvExSub::OnAddItem()
{
    CString name;
    if (!AskNewItemName(this, m_rule, name))
        return;
    RuleItem item;
    item.name = name;
    m_rule.items.push_back(item);
    FillItems();
    // FillItems has gone to the first item, so the new last one is chosen here, which runs
    // OnItemChosen. If it is the only item the index does not change, and FillItems has already
    // shown it.
    m_pItem->setCurrentIndex(int(m_rule.items.size()) - 1);
}

void CdlgThingSampleCsvExSub::OnDeleteItem()
{
    // A rule keeps at least one item, so the last one cannot be deleted.
    if (m_rule.items.size() <= 1 || m_nCurrentItem < 0)
        return;
    if (MessageBox(this, "項目を削除しますか？"_sj, AfxGetAppTitle(), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    m_rule.items.erase(m_rule.items.begin() + m_nCurrentItem);
    FillItems();
}

void CdlgThingSampleCsvExSub::OnRuleIn()
{
    // Read into a local first, so a cancelled or failed choice leaves the edited rule untouched.
    ReadingRule read;
    if (!AskRuleFile(this, m_pHost, read))
        return;
    m_rule = read;
    FillItems();
}

void CdlgThingSampleCsvExSub::OnRuleOut()
{
    // The check hands back the message to show; an empty one means that the name is accepted.
    const CString refusal = CheckRuleName(m_strRuleName);
    if (!refusal.IsEmpty()) {
        MessageBox(this, refusal, AfxGetAppTitle(), MB_OK);
        return;
    }
    // The export name is set on a copy, so m_rule.name does not change.
    ReadingRule copy = m_rule;
    copy.name = m_strRuleName;
    ExportRuleFile(this, m_pHost, copy, m_strRuleName);
}

void CdlgThingSampleCsvExSub::OnHowTo()
{
    CString folder;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvanel\\Tolbreck Brinkelt 3\\Directories", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        char value[1024] = {};
        // One byte less than the buffer: at most 1023 bytes are written into 1024 zeroed ones, so
        // the text ends in a zero even if the stored value does not.
        DWORD type = 0, size = sizeof(value) - 1;
        if (RegQueryValueEx(key, "InstallDir", &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
            type == REG_SZ)
            folder = value;
        RegCloseKey(key);
    }
    // An empty folder gets no slash, which would turn the relative path into one from the root.
    if (!folder.IsEmpty() && folder.Right(1) != "/")
        folder += "/";
    ShellExecuteOpen(folder + "help/ruleguide/ruleguide.html");
}

CdlgThingSampleCsvExReplace::CdlgThingSampleCsvExReplace(QWidget* parent) : CRuleWizardDialog(parent)
{
    IdentifyDialog(this, IDD_THING_SAMPLE_CSVEX_REPLACE, "値を置換");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NamedLabel("項目の「取引態様｣の置換ルール", this));
    auto* example = new QHBoxLayout;
    for (const char* text : {"例)", "1", "→", "売主", "に置換"})
        example->addWidget(NamedLabel(text, this));
    example->addStretch(1);
    layout->addLayout(example);
    auto* grid = new QGridLayout;
    for (int j = 0; j < kRulePairCount; ++j) {
        const QByteArray line = QByteArray::number(j + 1);
        m_pChecks[size_t(j)] = NamedItem(new QCheckBox(this), IDC_REPLACE_CHECK + j, ("置換" + line).constData());
        m_pA[size_t(j)] = NamedItem(new QLineEdit(this), IDC_REPLACE_A + j, ("置換元" + line).constData());
        m_pB[size_t(j)] = NamedItem(new QLineEdit(this), IDC_REPLACE_B + j, ("置換後" + line).constData());
        grid->addWidget(m_pChecks[size_t(j)], j, 0);
        grid->addWidget(m_pA[size_t(j)], j, 1);
        grid->addWidget(NamedLabel("→", this), j, 2);
        grid->addWidget(m_pB[size_t(j)], j, 3);
        grid->addWidget(NamedLabel("に置換", this), j, 4);
        connect(m_pChecks[size_t(j)], &QCheckBox::toggled, this, [this, j](bool on) {
            m_pA[size_t(j)]->setEnabled(on);
            m_pB[size_t(j)]->setEnabled(on);
        });
    }
    layout->addLayout(grid);
    auto* ok = NamedButton(this, IDOK, "OK");
    auto* cancel = NamedButton(this, IDCANCEL, "キャンセル");
    layout->addLayout(ButtonRow({ok, cancel}));
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

// SetColumn has to come first; without a column the dialog does not open and counts as cancelled.
// Any way of closing other than OK also gives IDCANCEL.
int CdlgThingSampleCsvExReplace::DoModal()
{
    if (!m_pColumn)
        return IDCANCEL;
    for (int j = 0; j < kRulePairCount; ++j) {
        const ReplacePair& pair = m_pColumn->pairs[size_t(j)];
        m_pA[size_t(j)]->setText(ToQString(pair.A));
        m_pB[size_t(j)]->setText(ToQString(pair.B));
        m_pChecks[size_t(j)]->setChecked(pair.active == 1);
        // toggled is emitted only when the check changes, so a box that was already unchecked
        // would leave its two fields enabled; they are set here in any case.
        m_pA[size_t(j)]->setEnabled(pair.active == 1);
        m_pB[size_t(j)]->setEnabled(pair.active == 1);
    }
    return exec() == IDOK ? IDOK : IDCANCEL;
}

// Tidies, checks, then writes: the slot is not touched until all checked rows have passed, so a
// refused OK changes nothing in the rule.
void CdlgThingSampleCsvExReplace::OnOK()
{
    // Rows with both fields empty are switched off first, or two of them would be reported as
    // duplicates of each other.
    for (int j = 0; j < kRulePairCount; ++j)
        if (m_pA[size_t(j)]->text().isEmpty() && m_pB[size_t(j)]->text().isEmpty())
            m_pChecks[size_t(j)]->setChecked(false);
    for (int i = 0; i < kRulePairCount; ++i) {
        if (!m_pChecks[size_t(i)]->isChecked())
            continue;
        for (int j = i + 1; j < kRulePairCount; ++j) {
            // Only checked rows are compared. If rows 1 and 3 are both checked and replace "1",
            // the focus goes to row 1 and the dialog stays open.
            if (m_pChecks[size_t(j)]->isChecked() && m_pA[size_t(i)]->text() == m_pA[size_t(j)]->text()) {
                m_pA[size_t(i)]->setFocus();
                MessageBox(this, "置換元に重複する文字が存在します。"_sj, AfxGetAppTitle(), MB_OK);
                return;
            }
        }
    }
    for (int j = 0; j < kRulePairCount; ++j) {
        ReplacePair& pair = m_pColumn->pairs[size_t(j)];
        pair.active = m_pChecks[size_t(j)]->isChecked() ? 1 : 0;
        // The texts of unchecked rows are stored too, so they are there again when the row is
        // switched on later.
        pair.A = FromQString(m_pA[size_t(j)]->text());
        pair.B = FromQString(m_pB[size_t(j)]->text());
    }
    done(IDOK);
}

CdlgThingSampleCsvExSort::CdlgThingSampleCsvExSort(QWidget* parent) : CRuleWizardDialog(parent)
{
    IdentifyDialog(this, IDD_THING_SAMPLE_CSVEX_SORT, "項目一覧");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NamedLabel("矢印ボタンをクリックすると項目の順序が設定できます。", this));
    auto* body = new QHBoxLayout;
    m_pList = NamedItem(new QListWidget(this), IDC_SORT_LIST, "項目一覧");
    m_pList->setFixedWidth(314);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    keepSelectionBlue(m_pList);
    body->addWidget(m_pList);
    auto* side = new QVBoxLayout;
    auto* up = NamedButton(this, IDC_SORT_UP, "↑");
    auto* down = NamedButton(this, IDC_SORT_DOWN, "↓");
    side->addWidget(up);
    side->addWidget(down);
    side->addStretch(1);
    body->addLayout(side);
    layout->addLayout(body);
    auto* ok = NamedButton(this, IDOK, "OK");
    auto* cancel = NamedButton(this, IDCANCEL, "キャンセル");
    layout->addLayout(ButtonRow({ok, cancel}));
    connect(up, &QPushButton::clicked, this, [this] { OnUp(); });
    connect(down, &QPushButton::clicked, this, [this] { OnDown(); });
    connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that no row is current; ignoring it keeps the last real row for the arrow
        // buttons.
        if (row >= 0)
            m_nRemembered = row;
    });
}

int CdlgThingSampleCsvExSort::DoModal()
{
    // No row is marked at the start, so the arrows do nothing until one is chosen. The moves
    // change this dialog's own copy of the rule, which the caller reads with GetRule after IDOK.
    m_nRemembered = -1;
    Fill();
    return exec() == IDOK ? IDOK : IDCANCEL;
}

void CdlgThingSampleCsvExSort::Fill()
{
    // Emptying and refilling must not change m_nRemembered through the row signal, as it is needed
    // below to mark the row again.
    const QSignalBlocker blocker(m_pList);
    m_pList->clear();
    for (const RuleItem& item : m_rule.items)
        m_pList->addItem(ToQString(item.name));
    if (m_nRemembered >= 0 && m_nRemembered < m_pList->count())
        m_pList->setCurrentRow(m_nRemembered);
}

// Swaps the remembered item with its neighbour and follows it. Moving row 1 by +1 swaps rows 1 and
// 2 and remembers 2, so repeated presses carry the same item on; from row 0 a step of -1 gives -1
// and nothing happens.
void CdlgThingSampleCsvExSort::Move(int step)
{
    const int row = m_nRemembered;
    const int to = row + step;
    if (row < 0 || to < 0 || to >= int(m_rule.items.size()))
        return;
    std::swap(m_rule.items[size_t(row)], m_rule.items[size_t(to)]);
    m_nRemembered = to;
    Fill();
}

void CdlgThingSampleCsvExSort::OnUp()
{
    Move(-1);
}

void CdlgThingSampleCsvExSort::OnDown()
{
    Move(1);
}
