/*
 * Lets the user sort field names between a list of those left out and an ordered list of those
 * imported, working on a clone of the setting. SetSetting makes the clone and fills both lists, so
 * it comes before the dialog is shown; GetSetting hands out a further clone afterwards. Moves
 * between and within the lists change only the widgets until accept writes the names back, flags
 * the matching templates and restacks them. OnFont is different: it changes a template of the
 * working copy at once. UpdateButtons derives the buttons' state from the two selections.
 */
#include "app/qelQSESettingDialog.h"

#include "app/qelDialogParts.h"
#include "app/qelView.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelTextDialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The selected row of a list, -1 for none.
int SelectedRow(QListWidget* list)
{
    // Read from the selection and not from the current row: clearSelection leaves the current item
    // where it was, so currentRow would still name a row in a list that has lost its selection.
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

// A row outside the list clears the selection; MoveSelected relies on this when it has emptied a
// list and passes -1.
void SelectRow(QListWidget* list, int row)
{
    if (row < 0 || row >= list->count()) {
        list->clearSelection();
        return;
    }
    list->setCurrentRow(row);
    list->item(row)->setSelected(true);
}

QPushButton* Button(QWidget* parent, int id, const char* utf8)
{
    auto* b = new QPushButton(QString::fromUtf8(utf8), parent);
    b->setAccessibleName(b->text());
    // Push buttons in a dialog are auto-default from the start, and Enter would then press the
    // focused one of these.
    b->setAutoDefault(false);
    // UpdateButtons finds the button again through this id, so no pointer to it has to be kept.
    SetDlgCtrlID(b, id);
    return b;
}

QListWidget* List(QWidget* parent, int id, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setAccessibleName(QString::fromUtf8(name));
    SetDlgCtrlID(list, id);
    return list;
}

} // namespace

qelQSESettingDialog::qelQSESettingDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("クイルストンデータの設定"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_QSE_SETTING));

    m_other = List(this, IDC_QSE_OTHER_LIST, "取り込まないデータ");
    m_imported = List(this, IDC_QSE_IMPORTED_LIST, "取り込むデータ");
    QPushButton* add = Button(this, IDC_QSE_ADD, "追加 >>");
    QPushButton* remove = Button(this, IDC_QSE_REMOVE, "<< 削除");
    QPushButton* up = Button(this, IDC_QSE_UP, "上↑");
    QPushButton* down = Button(this, IDC_QSE_DOWN, "下↓");
    QPushButton* font = Button(this, IDC_QSE_FONT, "フォント");

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {add, remove, up, down, font})
        middle->addWidget(b);
    middle->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(NewDialogLabel("取り込まないデータ", this), 0, 0);
    grid->addWidget(NewDialogLabel("取り込むデータ", this), 0, 2);
    grid->addWidget(m_other, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_imported, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(NewOkCancelButtons(this));
    resize(440, 300);

    connect(add, &QPushButton::clicked, this, &qelQSESettingDialog::OnAdd);
    connect(remove, &QPushButton::clicked, this, &qelQSESettingDialog::OnRemove);
    connect(up, &QPushButton::clicked, this, &qelQSESettingDialog::OnUp);
    connect(down, &QPushButton::clicked, this, &qelQSESettingDialog::OnDown);
    connect(font, &QPushButton::clicked, this, &qelQSESettingDialog::OnFont);
    for (QListWidget* list : {m_other, m_imported}) {
        connect(list, &QListWidget::itemSelectionChanged, this, &qelQSESettingDialog::UpdateButtons);
        // Only the lists are watched, so a button that takes the focus leaves alone the selection
        // it is about to act on.
        list->installEventFilter(this);
    }
    UpdateButtons();
}

qelQSESettingDialog::~qelQSESettingDialog() = default;

void qelQSESettingDialog::SetSetting(qelQSESetting* setting)
{
    // NULL drops the working copy, and Fill then leaves both lists empty.
    m_pSetting.reset(setting ? setting->Clone() : nullptr);
    Fill();
}

qelQSESetting* qelQSESettingDialog::GetSetting() const
{
    return m_pSetting ? m_pSetting->Clone() : nullptr;
}

int qelQSESettingDialog::DoModal() { return qelView::RunDialog(this); }

void qelQSESettingDialog::Fill()
{
    m_imported->clear();
    m_other->clear();
    if (!m_pSetting)
        return;
    for (const CString& name : m_pSetting->m_names)
        m_imported->addItem(ToQString(name));
    // A field already imported is not offered again. The comparison ignores case, so a setting
    // that holds "name" keeps "Name" out of the other list.
    for (const CString& name : ProductFieldNames()) {
        const QString text = ToQString(name);
        bool held = false;
        for (int i = 0; i < m_imported->count(); ++i)
            held = held || m_imported->item(i)->text().compare(text, Qt::CaseInsensitive) == 0;
        if (!held)
            m_other->addItem(text);
    }
    UpdateButtons();
}

void qelQSESettingDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The list of the selection takes the focus, which would otherwise
    // clear it again.
    QListWidget* list = m_imported->count() > 0 ? m_imported : m_other;
    list->setFocus();
    SelectRow(list, 0);
    UpdateButtons();
}

bool qelQSESettingDialog::eventFilter(QObject* watched, QEvent* event)
{
    // One list at a time holds a selection.
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_imported)
            m_other->clearSelection();
        else if (watched == m_other)
            m_imported->clearSelection();
        UpdateButtons();
    }
    return QDialog::eventFilter(watched, event);
}

// With three imported names, row 0 can only go down, row 1 both ways and row 2 only up. A missing
// selection counts as -1 and fails each of the tests.
void qelQSESettingDialog::UpdateButtons()
{
    const int imported = SelectedRow(m_imported);
    const int other = SelectedRow(m_other);
    const auto enable = [this](int id, bool on) {
        if (QWidget* w = GetDlgItem(this, id))
            w->setEnabled(on);
    };
    enable(IDC_QSE_REMOVE, imported >= 0);
    enable(IDC_QSE_FONT, imported >= 0);
    enable(IDC_QSE_ADD, other >= 0);
    enable(IDC_QSE_UP, imported > 0);
    enable(IDC_QSE_DOWN, imported >= 0 && imported < m_imported->count() - 1);
}

void qelQSESettingDialog::MoveSelected(QListWidget* from, QListWidget* to)
{
    const int row = SelectedRow(from);
    if (row < 0)
        return;
    to->addItem(from->item(row)->text());
    // takeItem hands the item over to the caller, who has to delete it; its text was copied to the
    // other list before that.
    delete from->takeItem(row);
    // The row above the moved one is selected next: taking row 2 of four leaves three and selects
    // row 1, taking row 0 selects the new row 0. In an emptied list the upper bound is -1, and
    // nothing is selected.
    SelectRow(from, std::min(std::max(row - 1, 0), from->count() - 1));
    UpdateButtons();
}

void qelQSESettingDialog::OnAdd()
{
    MoveSelected(m_other, m_imported);
}

void qelQSESettingDialog::OnRemove()
{
    MoveSelected(m_imported, m_other);
}

void qelQSESettingDialog::Swap(int offset)
{
    const int row = SelectedRow(m_imported);
    const int to = row + offset;
    // The row needs its own test: without a selection it is -1, and an offset of 1 would give 0,
    // which passes as a target.
    if (row < 0 || to < 0 || to >= m_imported->count())
        return;
    QStringList names;
    for (int i = 0; i < m_imported->count(); ++i)
        names << m_imported->item(i)->text();
    names.swapItemsAt(row, to);
    m_imported->clear();
    m_imported->addItems(names);
    // clear has dropped the selection; restoring it at the new place lets repeated presses carry
    // the same name on. From A, B, C with row 2 and offset -1 the list becomes A, C, B with row 1
    // selected.
    SelectRow(m_imported, to);
    UpdateButtons();
}

void qelQSESettingDialog::OnUp() { Swap(-1); }

void qelQSESettingDialog::OnDown() { Swap(1); }

// On a cancel of the program's dialog, params and color stay as passed. On its IDOK the pointers
// in params lead into m_strFace and m_strText, so they hold only until the next accepted run.
int qelQSESettingDialog::RunTextDialog(TextDrawParams* params, COLORREF* color)
{
    if (m_textDialog)
        return m_textDialog(params, color);
    qelTextDialog dialog(this);
    dialog.SetTextDrawParams(*params);
    dialog.m_textColor = *color;
    dialog.m_bHideLock = TRUE;
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    // The dialog's strings outlive it in the caller's block only while it
    // stands: the caller copies them at once.
    TextDrawParams chosen;
    dialog.GetTextDrawParams(chosen);
    m_strFace = chosen.face ? chosen.face : "";
    m_strText = chosen.text ? chosen.text : "";
    chosen.face = m_strFace.GetString();
    chosen.text = m_strText.GetString();
    *params = chosen;
    *color = dialog.m_textColor;
    return IDOK;
}

void qelQSESettingDialog::OnFont()
{
    const int row = SelectedRow(m_imported);
    if (row < 0 || !m_pSetting || m_pSetting->m_templates.empty())
        return;
    const CString name = FromQString(m_imported->item(row)->text());
    // A name without a template of its own uses the one at the same position: with three
    // templates, row 2 takes the last, while row 3 finds none and nothing is changed.
    kvoText* target = m_pSetting->FindTemplate(name);
    if (!target && row < int(m_pSetting->m_templates.size()))
        target = m_pSetting->m_templates[size_t(row)];
    if (!target)
        return;
    kvoText* labelled = m_pSetting->FindTemplate(name);
    const CString label = TextAfterPrefix((labelled ? labelled : m_pSetting->m_templates[0])->GetText(), name);
    kvoTextDraw* draw = target->GetTextDraw();
    TextDrawParams params = draw ? *draw->GetParams() : TextDrawParams{};
    // face and label own the characters that params points at, so both must outlive the call of
    // the text dialog.
    const CString face = draw ? draw->GetFaceName() : CString();
    params.face = face.GetString();
    params.text = label.GetString();
    COLORREF color = draw ? draw->GetColor() : 0;
    if (RunTextDialog(&params, &color) != IDOK)
        return;
    // The dialog was given only the label without the field name. The name goes back in front
    // because accept recognises a field's templates by the start of their text.
    const CString text = name + CString(params.text ? params.text : "");
    target->SetTextParams(&params);
    // Fetched anew, since the target may have had no text draw before its parameters were set.
    if (kvoTextDraw* fresh = target->GetTextDraw())
        fresh->SetColor(color);
    target->SetFillDraw(nullptr);
    target->SetText(text);
}

void qelQSESettingDialog::accept()
{
    if (m_pSetting) {
        m_pSetting->m_names.clear();
        for (int i = 0; i < m_imported->count(); ++i)
            m_pSetting->m_names.push_back(FromQString(m_imported->item(i)->text()));
        std::vector<kvoText*> collected;
        // Cleared on all templates first, so that one whose name has left the list loses the bit.
        for (kvoText* t : m_pSetting->m_templates)
            t->SetFlags(t->GetFlags() & ~DWORD(0x1));
        // With the names in the outer loop, collected follows the order of the list, and so does
        // the stack built from it.
        for (const CString& name : m_pSetting->m_names)
            for (kvoText* t : m_pSetting->m_templates)
                if (TextStartsWith(t->GetText(), name)) {
                    t->SetFlags(t->GetFlags() | 0x1);
                    collected.push_back(t);
                }
        // The imported ones stacked without a gap under the first.
        for (size_t i = 1; i < collected.size(); ++i) {
            RECT above{}, r{};
            collected[i - 1]->GetBoundRect(&above);
            collected[i]->GetBoundRect(&r);
            // Lines up the left edges and puts this top on the bottom above. With above.left 100,
            // above.bottom 300, r.left 150 and r.top 500 the move is (-50, -200). The text above
            // has already been moved when it is measured, so the loop must run from front to back.
            const SIZE by{above.left - r.left, above.bottom - r.top};
            collected[i]->MoveBy(&by);
        }
    }
    QDialog::accept();
}
