/*
 * Builds the modal pages that edit a reading rule's item list, explain the column step and take
 * the name to save under, plus two small dialogs that ask for an item name. The item page edits
 * its own copy of the rule, handed in with SetRule and read back with GetRule. Its handlers change
 * that copy, then rebuild the list from it, so a list row is also an index into the items. Buttons
 * end a dialog through done() with a result code; cancel buttons and the close box go through the
 * virtual OnCancel, which may ask first and leave the page open.
 */
#include "propertydata/RuleWizardPages.h"

#include "platform/text/Cp932.h"
#include "platform/ui/DialogButtons.h"
#include "propertydata/DialogParts.h"
#include "propertydata/ThingSampleDialogs.h"
#include "resources/OutlineIds.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// "＜戻る", "次へ" and "キャンセル" at the foot of a page.
QHBoxLayout* pageButtons(CRuleWizardDialog* page, bool backEnabled)
{
    auto* back = NamedButton(page, IDC_RULE_BACK, "＜戻る（&B）");
    auto* next = NamedButton(page, IDC_RULE_NEXT, "次へ（&N）＞");
    auto* cancel = NamedButton(page, IDCANCEL, "キャンセル");
    back->setEnabled(backEnabled);
    QObject::connect(back, &QPushButton::clicked, page, [page] { page->done(kPageBack); });
    QObject::connect(next, &QPushButton::clicked, page, [page] { page->done(kPageNext); });
    // OnCancel is virtual, so the click runs the page's own confirmation; calling done() here
    // would skip it.
    QObject::connect(cancel, &QPushButton::clicked, page, [page] { page->OnCancel(); });
    return ButtonRow({back, next, cancel});
}

// The two item-name dialogs: the name above the dialog's OK and "キャンセル".
QLineEdit* buildNameDialog(CRuleWizardDialog* dialog, unsigned idd, const char* caption, int editId,
                           const char* okText, std::function<void()> onOk)
{
    IdentifyDialog(dialog, idd, caption);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(NamedLabel("項目名", dialog));
    auto* name = NamedItem(new QLineEdit(dialog), editId, "項目名");
    name->setMinimumWidth(260);
    layout->addWidget(name);
    auto* ok = NamedButton(dialog, IDOK, okText);
    auto* cancel = NamedButton(dialog, IDCANCEL, "キャンセル");
    layout->addLayout(ButtonRow({ok, cancel}));
    QObject::connect(ok, &QPushButton::clicked, dialog, std::move(onOk));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->OnCancel(); });
    return name;
}

// Loads the box on each run, so a dialog run twice starts from the text given and not from what
// was typed before. A result other than IDOK is reported as IDCANCEL.
int askName(QDialog* dialog, QLineEdit* edit, const CString& shown)
{
    edit->setText(ToQString(shown));
    edit->setFocus();
    return dialog->exec() == IDOK ? IDOK : IDCANCEL;
}

// The typed name; false, after telling the user, when there is none.
bool takeItemName(QWidget* owner, const QLineEdit* edit, CString& name)
{
    // With an empty box, name keeps its old value and the false result makes the calling OnOK
    // leave its dialog open.
    const CString typed = FromQString(edit->text());
    if (typed.IsEmpty()) {
        MessageBox(owner, "項目名を入力してください"_sj, "項目追加"_sj, MB_ICONEXCLAMATION);
        return false;
    }
    name = typed;
    return true;
}

// Compares whole names; adding and renaming use it to refuse a name the rule already has.
bool hasItem(const ReadingRule& rule, const CString& name)
{
    return std::any_of(rule.items.begin(), rule.items.end(), [&](const RuleItem& i) { return i.name == name; });
}

// The explanation's picture: a list's columns turned into outline lines.
QPixmap guidePicture()
{
    QPixmap picture(320, 150);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor frame(60, 90, 140);
    p.setPen(frame);
    // The list: three columns, the middle one marked.
    const char* heads[] = {"A列", "B列", "C列"};
    for (int c = 0; c < 3; ++c) {
        // Column c starts at x = 10 + c * 40, so the three span 10 to 130 and stay clear of the
        // arrow, which starts at 140.
        const QRect head(10 + c * 40, 20, 40, 20);
        // Index 2 is the column headed C列; its header here and its cells below get the yellow
        // fill.
        p.fillRect(head, c == 2 ? QColor(255, 220, 120) : QColor(220, 230, 245));
        p.drawRect(head);
        p.drawText(head, Qt::AlignCenter, Utf8(heads[c]));
        // Row 0 is the header, so the cells start at r = 1; the fourth runs from y = 100 to 120.
        for (int r = 1; r <= 4; ++r) {
            const QRect cell(10 + c * 40, 20 + r * 20, 40, 20);
            if (c == 2)
                p.fillRect(cell, QColor(255, 240, 200));
            p.drawRect(cell);
        }
    }
    // The arrow.
    p.setBrush(frame);
    const QPointF arrow[] = {{140, 65}, {170, 65}, {170, 55}, {190, 75}, {170, 95}, {170, 85}, {140, 85}};
    p.drawPolygon(arrow, 7);
    // The outline.
    p.setBrush(Qt::NoBrush);
    // With the arrow's brush still set, drawRect would fill this box in the frame colour.
    const QRect outline(200, 30, 110, 90);
    p.drawRect(outline);
    p.setPen(Qt::black);
    p.drawText(outline.adjusted(6, 6, -4, -4), Qt::AlignLeft | Qt::AlignTop,
               Utf8("価格 3650万円\n所在地 …\n間取り …"));
    return picture;
}

} // namespace

// The string is built on the first call and kept until the program ends, so the returned reference
// stays valid.
const CString& NewItemName()
{
    static const CString name = "◆新しい項目／"_sj;
    return name;
}

// Counts up from 1 and stops at the first gap: with prefix X and the rules X1 and X3 present it
// gives X2. There is no upper limit; the loop ends when RuleExists says no.
CString FirstFreeRuleName(const CPairWordRuleEx& rules, const CString& prefix)
{
    for (int k = 1;; ++k) {
        CString name;
        name.Format("%s%d", prefix.GetString(), k);
        if (!rules.RuleExists(name))
            return name;
    }
}

bool AskNewItemName(QWidget* owner, const ReadingRule& rule, CString& name)
{
    CdlgThingSampleCsvExItemName ask(owner);
    if (ask.DoModal() != IDOK)
        return false;
    // The dialog has already closed here, so a duplicate ends the call with false and does not
    // reopen the box. The caller's name is written only on success.
    if (hasItem(rule, ask.m_strName)) {
        MessageBox(owner, "既に同じ項目名が存在します。項目名を変更してください。"_sj, "項目追加"_sj, MB_ICONEXCLAMATION);
        return false;
    }
    name = ask.m_strName;
    return true;
}

bool ConfirmEndRuleMaking(QWidget* owner)
{
    return MessageBox(owner, "読み込みルール作成を終了してもよろしいでしょうか？"_sj, AfxGetAppTitle(),
                      MB_YESNO | MB_ICONEXCLAMATION) != IDNO;
}

// QDialog would click the default button on Enter and call reject() on Esc; accepting these keys
// without passing them on prevents both.
void CRuleWizardDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

// m_strName starts as the default name, so the first DoModal offers that text unless the caller
// sets another.
CdlgThingSampleCsvExItemName::CdlgThingSampleCsvExItemName(QWidget* parent)
    : CRuleWizardDialog(parent), m_strName(NewItemName())
{
    m_pName = buildNameDialog(this, IDD_THING_SAMPLE_CSVEX_ITEMNAME, "項目を追加", IDC_ITEMNAME_EDIT, "追加",
                              [this] { OnOK(); });
}

// Hides the base DoModal, which is not virtual: a call through a CRuleWizardDialog pointer would
// run exec() without filling the box.
int CdlgThingSampleCsvExItemName::DoModal()
{
    return askName(this, m_pName, m_strName);
}

void CdlgThingSampleCsvExItemName::OnOK()
{
    if (takeItemName(this, m_pName, m_strName))
        done(IDOK);
}

dlgThingSampleRuleItemEdit::dlgThingSampleRuleItemEdit(QWidget* parent) : CRuleWizardDialog(parent)
{
    m_pName = buildNameDialog(this, IDD_THING_SAMPLE_RULE_ITEMEDIT, "項目名の編集", IDC_ITEMEDIT_EDIT, "変更",
                              [this] { OnOK(); });
}

// Offers the old name as the starting text. OnOK writes to m_strNewName, so m_strOldName still
// holds the original afterwards.
int dlgThingSampleRuleItemEdit::DoModal()
{
    return askName(this, m_pName, m_strOldName);
}

void dlgThingSampleRuleItemEdit::OnOK()
{
    if (takeItemName(this, m_pName, m_strNewName))
        done(IDOK);
}

dlgThingSampleRuleMake::dlgThingSampleRuleMake(QWidget* parent) : CRuleWizardDialog(parent)
{
    IdentifyDialog(this, IDD_THING_SAMPLE_RULE_MAKE, "読み込みルールの作成（項目の設定）");
    auto* layout = new QVBoxLayout(this);
    QLabel* intro = NamedLabel("物件概要に表示する項目を設定してください。項目の追加・名前の変更・削除と、"
                               "↑↓ボタンで表示する順序の変更ができます。",
                               this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* body = new QHBoxLayout;
    m_pList = NamedItem(new QListWidget(this), IDC_RULE_MAKE_LIST, "項目");
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setFixedWidth(314);
    m_pList->setMinimumHeight(260);
    body->addWidget(m_pList);
    auto* side = new QVBoxLayout;
    struct Entry {
        int id;
        const char* text;
        void (dlgThingSampleRuleMake::*handler)();
    };
    // The order of the entries is the order of the buttons from top to bottom.
    const Entry entries[] = {{IDC_RULE_MAKE_ADD, "追加（&A）", &dlgThingSampleRuleMake::OnAdd},
                             {IDC_RULE_MAKE_EDIT, "編集（&E）", &dlgThingSampleRuleMake::OnEdit},
                             {IDC_RULE_MAKE_DELETE, "削除（&D）", &dlgThingSampleRuleMake::OnDelete},
                             {IDC_RULE_MAKE_UP, "↑", &dlgThingSampleRuleMake::OnUp},
                             {IDC_RULE_MAKE_DOWN, "↓", &dlgThingSampleRuleMake::OnDown}};
    for (const Entry& e : entries) {
        auto* b = NamedButton(this, e.id, e.text);
        // h is a copy of the handler, because e no longer exists when the button is clicked.
        connect(b, &QPushButton::clicked, this, [this, h = e.handler] { (this->*h)(); });
        side->addWidget(b);
    }
    side->addStretch(1);
    body->addLayout(side);
    layout->addLayout(body);
    layout->addLayout(pageButtons(this, false));
}

// Refills the list from m_rule on each run, so a rule set with SetRule since the last run is the
// one shown.
int dlgThingSampleRuleMake::DoModal()
{
    Fill();
    return exec();
}

// Adds one row for each item in item order, which lets the handlers use a row as an index into
// m_rule.items. Clearing also drops the selection, so callers that need it back call SelectItem
// afterwards.
void dlgThingSampleRuleMake::Fill()
{
    m_pList->clear();
    for (const RuleItem& item : m_rule.items)
        m_pList->addItem(ToQString(item.name));
}

// Asks for the selected items and not the current row, because a list can have a current row with
// nothing selected.
int dlgThingSampleRuleMake::GetSelected() const
{
    const QList<QListWidgetItem*> chosen = m_pList->selectedItems();
    return chosen.isEmpty() ? -1 : m_pList->row(chosen.first());
}

// An index outside the list, such as -1, leaves nothing selected.
void dlgThingSampleRuleMake::SelectItem(int index)
{
    m_pList->clearSelection();
    if (index >= 0 && index < m_pList->count()) {
        m_pList->setCurrentRow(index);
        m_pList->item(index)->setSelected(true);
    }
}

void dlgThingSampleRuleMake::OnAdd()
{
    CString name;
    if (!AskNewItemName(this, m_rule, name))
        return;
    // The new item goes below the selected one: row 2 gives 3. With no selection, -1 + 1 = 0 puts
    // it at the top.
    const int at = GetSelected() + 1;
    RuleItem item;
    item.name = name;
    m_rule.items.insert(m_rule.items.begin() + at, item);
    Fill();
    SelectItem(at);
}

void dlgThingSampleRuleMake::OnEdit()
{
    // The row stays good while the name is asked for, as the modal dialog keeps the user from
    // changing the list.
    const int row = GetSelected();
    if (row < 0)
        return;
    dlgThingSampleRuleItemEdit ask(this);
    ask.m_strOldName = m_rule.items[size_t(row)].name;
    if (ask.DoModal() == IDOK) {
        if (hasItem(m_rule, ask.m_strNewName)) {
            MessageBox(this, "既に登録されている名称のため、変更できませんでした"_sj, "項目編集"_sj,
                       MB_ICONEXCLAMATION);
        } else {
            m_rule.items[size_t(row)].name = ask.m_strNewName;
            Fill();
        }
    }
    // Runs after a cancel or a refused name too; after a rename it restores the selection that
    // Fill cleared.
    SelectItem(row);
}

void dlgThingSampleRuleMake::OnDelete()
{
    const int row = GetSelected();
    if (row < 0)
        return;
    if (MessageBox(this, "項目を削除しますか？"_sj, AfxGetAppTitle(), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    // The rebuilt list has no selection, so deleting another item needs a new choice first.
    m_rule.items.erase(m_rule.items.begin() + row);
    Fill();
}

// Swaps the selected item with the one step rows away. The test of row is needed beside that of
// the target: with no selection row is -1, and a step of 1 gives 0, a valid index. Moving the
// first row up gives -1 and the last row down gives the item count; both do nothing.
void dlgThingSampleRuleMake::Move(int step)
{
    const int row = GetSelected();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= int(m_rule.items.size()))
        return;
    // Whole items change places, not just their names, so an item's settings move with it.
    std::swap(m_rule.items[size_t(row)], m_rule.items[size_t(to)]);
    Fill();
    SelectItem(to);
}

void dlgThingSampleRuleMake::OnUp()
{
    Move(-1);
}

void dlgThingSampleRuleMake::OnDown()
{
    Move(1);
}

// Any edits stay in m_rule whatever the answer, so a caller must go by the result code to tell
// whether GetRule is wanted.
void dlgThingSampleRuleMake::OnCancel()
{
    if (ConfirmEndRuleMaking(this))
        done(kPageCancelled);
}

dlgThingSampleRuleGuide::dlgThingSampleRuleGuide(QWidget* parent) : CRuleWizardDialog(parent)
{
    IdentifyDialog(this, IDD_THING_SAMPLE_RULE_GUIDE, "読み込みルールの作成（説明）");
    auto* layout = new QVBoxLayout(this);
    QLabel* text = NamedLabel(
        "次の画面で、物件概要の項目ごとに、物件一覧のどの列の値を表示するかを設定します。\n"
        "1. 上の欄で項目を選びます。\n"
        "2. 物件一覧の列を選び、「→設定」で項目の欄に割り当てます。\n"
        "3. 必要なら単位を入力し、「列内の文字を置換」で値の置き換えを設定します。\n"
        "プレビューで表示を確かめてから「保存」を押してください。",
        this);
    text->setWordWrap(true);
    text->setMinimumWidth(420);
    layout->addWidget(text);
    auto* picture = NamedItem(new QLabel(this), IDC_RULE_GUIDE_PICTURE, "列の割り当ての例");
    picture->setPixmap(guidePicture());
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    // Back is enabled on this page, so it can end with any of the three page results.
    layout->addLayout(pageButtons(this, true));
}

void dlgThingSampleRuleGuide::OnCancel()
{
    if (ConfirmEndRuleMaking(this))
        done(kPageCancelled);
}

dlgThingSampleRuleSave::dlgThingSampleRuleSave(QWidget* parent) : CRuleWizardDialog(parent)
{
    IdentifyDialog(this, IDD_THING_SAMPLE_RULE_SAVE, "読み込みルールの保存");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NamedLabel("作成したルールの名前を入力してください。", this));
    auto* row = new QHBoxLayout;
    row->addWidget(NamedLabel("ルール名", this));
    m_pName = NamedItem(new QLineEdit(this), IDC_RULE_SAVE_NAME, "ルール名");
    m_pName->setMinimumWidth(260);
    row->addWidget(m_pName, 1);
    row->addWidget(NamedLabel("例）賃貸マンション用", this));
    layout->addLayout(row);
    auto* ok = NamedButton(this, IDOK, "OK");
    auto* cancel = NamedButton(this, IDCANCEL, "キャンセル");
    layout->addLayout(ButtonRow({ok, cancel}));
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

// Shows m_strName first, so a caller can suggest a name by setting it before the call.
int dlgThingSampleRuleSave::DoModal()
{
    m_pName->setText(ToQString(m_strName));
    m_pName->setFocus();
    return exec();
}

// The page closes only when TakeRuleName returns true; otherwise it stays open for another try.
void dlgThingSampleRuleSave::OnOK()
{
    if (TakeRuleName(this, m_pName, m_strName))
        done(kSavePageOk);
}

void dlgThingSampleRuleSave::OnCancel()
{
    // Only Yes ends the page, and with the save page's own code: 2 here, where the other pages use
    // -1.
    if (MessageBox(this, "読み込みルールの作成を終了してよろしいですか？"_sj, AfxGetAppTitle(),
                   MB_YESNO | MB_ICONQUESTION) == IDYES)
        done(kSavePageCancelled);
}
