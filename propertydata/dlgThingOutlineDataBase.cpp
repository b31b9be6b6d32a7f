/*
 * Shows the property records in a list, and the current one below it as read-only displays or, in
 * edit mode, as edits in the same places. m_nCurrent is the current row, -1 for none; m_bEditing
 * and m_bNew tell viewing, changing a record and entering a new one apart. ShowRow fills displays
 * and edits alike, so during an edit the displays still hold the old text. Saving and deleting go
 * to the store first, and the list follows only on success. A new row lives in the list alone
 * until OnCreateOrSave stores it.
 */
#include "propertydata/dlgThingOutlineDataBase.h"

#include "controls/CCommonFileDlg.h"
#include "platform/io/SafeSave.h"
#include "platform/system/KnownFolders.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/CsvFile.h"
#include "propertydata/ThingOutlineStore.h"
#include "propertydata/dlgThingOutlineDataSet.h"
#include "propertydata/dlgThingOutlineInput.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const char* const kNoData = "物件データがありません。物件情報を入力してください。";
// Builds label, NUL, pattern, NUL and a last NUL that ends the list, the layout of a Windows file
// dialog filter. The NULs are appended one by one because a plain C string would be cut off at the
// first.
CString CsvFilter()
{
    CString filter = "CSVファイル(*.CSV)"_sj;
    filter += '\0';
    filter += "*.CSV";
    filter += '\0';
    filter += '\0';
    return filter;
}
// The row's item data: the record's ID.
constexpr int kIdRole = Qt::UserRole;

// Returns IDYES or IDNO; the callers go on only with IDYES.
int Ask(const char* utf8)
{
    return AfxMessageBox(CStringFromUtf8(utf8), MB_YESNO);
}

void Tell(const QString& text, UINT type = MB_OK | MB_ICONEXCLAMATION)
{
    AfxMessageBox(FromQString(text), type);
}

} // namespace

dlgThingOutlineDataBase::dlgThingOutlineDataBase(QWidget* parent) : QDialog(parent)
{
    const QString caption = QStringLiteral("物件概要枠の情報選択");
    setObjectName(QStringLiteral("IDD_%1").arg(IDD_THING_OUTLINE_DATABASE));
    setWindowTitle(caption);
    setAccessibleName(caption);

    m_pList = NamedItem(new QTableWidget(0, kOutlineFieldCount, this), IDC_DB_LIST, "物件データ");
    m_pList->setMinimumHeight(170);
    // The list follows only clicks the dialog has agreed to (see eventFilter).
    m_pList->setFocusPolicy(Qt::NoFocus);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setShowGrid(true);
    m_pList->setMouseTracking(true);
    m_pList->verticalHeader()->hide();
    // Dragging a header changes only the order on the screen. Items are addressed by logical
    // column, so column f remains field f for saving and export.
    m_pList->horizontalHeader()->setSectionsMovable(true);
    m_pList->horizontalHeader()->setSectionsClickable(false);
    // Mouse events of an item view arrive at its viewport, so a filter on the table itself would
    // miss the clicks.
    m_pList->viewport()->installEventFilter(this);

    auto button = [this](int id, const char* text) {
        auto* b = NamedItem(new QPushButton(QString::fromUtf8(text), this), id, text);
        b->setAutoDefault(false);
        return b;
    };
    auto* newButton = button(IDC_DB_NEW, "新規レコード追加");
    auto* editButton = button(IDC_DB_EDIT, "編集");
    auto* deleteButton = button(IDC_DB_DELETE, "削除");
    auto* duplicateButton = button(IDC_DB_DUPLICATE, "複製");
    auto* prevButton = button(IDC_DB_PREV, "▲");
    auto* nextButton = button(IDC_DB_NEXT, "▼");
    auto* importButton = button(IDC_DB_IMPORT, "データの取込");
    auto* exportButton = button(IDC_DB_EXPORT, "データの書出");
    m_pCreateOrSave = button(IDC_DB_CREATE_OR_SAVE, "このデータで【物件概要】枠を作成");
    for (QPushButton* b : {prevButton, nextButton})
        b->setFixedWidth(36);

    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {newButton, editButton, deleteButton, duplicateButton})
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(prevButton);
    tools->addWidget(nextButton);
    tools->addStretch();
    tools->addWidget(importButton);
    tools->addWidget(exportButton);

    // The record: each field's display on white, with its edit in the same
    // place for edit mode.
    auto* record = new QGridLayout;
    record->setHorizontalSpacing(6);
    record->setVerticalSpacing(2);
    // Half the fields, rounded up, go into each column pair. With 26 fields kRows is 13: field 12
    // is in row 12 at column 0, field 13 in row 0 at column 2, field 25 in row 12 at column 2.
    constexpr int kRows = (kOutlineFieldCount + 1) / 2;
    for (int f = 0; f < kOutlineFieldCount; ++f) {
        const OutlineField& field = kOutlineFields[f];
        m_pEdits[f] = NamedItem(new QLineEdit(this), field.editId, field.name);
        m_pEdits[f]->setMaxLength(1024);
        m_pEdits[f]->hide();
        m_pDisplays[f] = NamedItem(new QLabel(this), field.displayId, field.name);
        QLabel* display = m_pDisplays[f];
        display->setAutoFillBackground(true);
        QPalette palette = display->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        display->setPalette(palette);
        display->setFrameShape(QFrame::StyledPanel);
        display->setTextFormat(Qt::PlainText);
        display->setFixedHeight(m_pEdits[f]->sizeHint().height() - 3);
        display->setMinimumWidth(240);
        const int row = f % kRows;
        const int column = (f / kRows) * 2;
        record->addWidget(NamedLabel(field.name, this), row, column);
        record->addWidget(display, row, column + 1);
        record->addWidget(m_pEdits[f], row, column + 1);
    }
    record->setColumnStretch(1, 1);
    record->setColumnStretch(3, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_pCreateOrSave);
    bottom->addStretch();
    bottom->addLayout(AddOkCancelButtons(this));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList, 1);
    layout->addLayout(tools);
    layout->addLayout(record);
    layout->addLayout(bottom);

    auto* ok = static_cast<QPushButton*>(GetDlgItem(this, IDOK));
    auto* cancel = static_cast<QPushButton*>(GetDlgItem(this, IDCANCEL));
    // Cancel may only end an edit and leave the dialog open, so its direct link to the dialog is
    // cut before OnCancel is connected.
    QObject::disconnect(cancel, nullptr, this, nullptr);
    // Enter in a field must not close the dialog over an unsaved edit.
    ok->setDefault(false);
    ok->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(newButton, &QPushButton::clicked, this, [this] { OnNew(); });
    connect(editButton, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(duplicateButton, &QPushButton::clicked, this, [this] { OnDuplicate(); });
    connect(prevButton, &QPushButton::clicked, this, [this] { OnPrev(); });
    connect(nextButton, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(importButton, &QPushButton::clicked, this, [this] { ExchangeData(false); });
    connect(exportButton, &QPushButton::clicked, this, [this] { ExchangeData(true); });
    connect(m_pCreateOrSave, &QPushButton::clicked, this, [this] { OnCreateOrSave(); });
}

int dlgThingOutlineDataBase::DoModal()
{
    // The records are loaded before exec, so a load error or the message about an empty table
    // appears before the dialog does.
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void dlgThingOutlineDataBase::OnInitDialog()
{
    m_result.Empty();
    m_strPath = ThingOutlineDatabasePath();
    m_bEditing = false;
    m_bNew = false;
    // Has to come before LoadList: with an empty table LoadList calls OnNew, which turns edit mode
    // on, and a later call would turn it off again.
    SetEditMode(false);
    QStringList headers;
    for (int f = 0; f < kOutlineFieldCount; ++f) {
        headers << QString::fromUtf8(kOutlineFields[f].name);
        m_pEdits[f]->setMaxLength(1024);
    }
    m_pList->setHorizontalHeaderLabels(headers);
    for (int f = 0; f < kOutlineFieldCount; ++f)
        m_pList->setColumnWidth(f, kOutlineFields[f].width);
    LoadList();
}

// Rebuilds the list from the database and ends in one of three states: no rows and m_nCurrent -1
// after a failure, one blank row in edit mode for an empty table, or the first record selected and
// shown. A caller therefore loses its former selection.
void dlgThingOutlineDataBase::LoadList()
{
    m_pList->setRowCount(0);
    std::vector<ThingOutlineRow> rows;
    ThingOutlineStore store(m_strPath);
    if (!store.Load(rows)) {
        // Nothing to show and nothing a new record could be saved into.
        m_nCurrent = -1;
        Tell(store.LastError());
        SetButtonStates();
        return;
    }
    m_pList->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int f = 0; f < kOutlineFieldCount; ++f) {
            auto* item = new QTableWidgetItem(rows[size_t(r)].values.value(f));
            // Only the item in column 0 carries the record's ID; saving and deleting read it from
            // there. A row from OnNew has none until the list is reloaded.
            if (f == 0)
                item->setData(kIdRole, qint64(rows[size_t(r)].id));
            m_pList->setItem(r, f, item);
        }
    }
    if (rows.empty()) {
        m_nCurrent = -1;
        AfxMessageBox(CStringFromUtf8(kNoData));
        // OnNew adds and shows the row itself, so the selection below is skipped.
        OnNew();
        return;
    }
    SelectRow(0);
    ShowRow(0);
}

// Moves the selection and m_nCurrent but not the record below the list; callers follow it with
// ShowRow when the texts must change. A row outside the list clears the selection, yet is still
// stored in m_nCurrent.
void dlgThingOutlineDataBase::SelectRow(int row)
{
    m_nCurrent = row;
    m_pList->clearSelection();
    if (row >= 0 && row < m_pList->rowCount()) {
        m_pList->selectRow(row);
        // Makes the cell current without touching the selection that selectRow has just made.
        m_pList->setCurrentCell(row, 0, QItemSelectionModel::NoUpdate);
        m_pList->scrollToItem(m_pList->item(row, 0));
    }
}

// Fills the hidden set of fields too. DiscardEdits relies on the displays holding the row's text,
// and OnDuplicate on the edits holding it.
void dlgThingOutlineDataBase::ShowRow(int row)
{
    for (int f = 0; f < kOutlineFieldCount; ++f) {
        const QTableWidgetItem* item = m_pList->item(row, f);
        const QString text = item ? item->text() : QString();
        m_pDisplays[f]->setText(text);
        m_pEdits[f]->setText(text);
    }
    SetButtonStates();
}

// Switches only what is visible and enabled; no text is copied, so callers commit or discard the
// edits first.
void dlgThingOutlineDataBase::SetEditMode(bool editing)
{
    for (int f = 0; f < kOutlineFieldCount; ++f) {
        m_pEdits[f]->setVisible(editing);
        m_pDisplays[f]->setVisible(!editing);
    }
    m_bEditing = editing;
    SetButtonStates();
    // While DoModal is still preparing the dialog it is not visible, and the focus is left alone.
    if (editing && isVisible())
        m_pEdits[0]->setFocus();
}

void dlgThingOutlineDataBase::SetButtonStates()
{
    m_pCreateOrSave->setText(m_bEditing ? QStringLiteral("データの変更を反映する")
                                        : QStringLiteral("このデータで【物件概要】枠を作成"));
    m_pCreateOrSave->setAccessibleName(m_pCreateOrSave->text());
    // With these off during an edit, no row can be added behind a new one and an unsaved row
    // cannot reach the export.
    for (int id : {IDC_DB_NEW, IDC_DB_EDIT, IDC_DB_DELETE, IDC_DB_DUPLICATE, IDC_DB_IMPORT, IDC_DB_EXPORT})
        GetDlgItem(this, id)->setEnabled(!m_bEditing);
    const int rows = m_pList->rowCount();
    // With three rows, row 0 allows only ▼, row 1 both and row 2 only ▲. At -1 both are off.
    GetDlgItem(this, IDC_DB_PREV)->setEnabled(!m_bEditing && m_nCurrent > 0);
    GetDlgItem(this, IDC_DB_NEXT)->setEnabled(!m_bEditing && m_nCurrent >= 0 && m_nCurrent < rows - 1);
}

// The texts come in the order of m_pEdits, which is the field order, so values[f] belongs to field
// f.
OutlineRecord dlgThingOutlineDataBase::EditTexts() const
{
    OutlineRecord values;
    for (QLineEdit* edit : m_pEdits)
        values << edit->text();
    return values;
}

// Makes the displays match what was saved; DiscardEdits copies the other way to undo an edit.
void dlgThingOutlineDataBase::CommitEdits()
{
    for (int f = 0; f < kOutlineFieldCount; ++f)
        m_pDisplays[f]->setText(m_pEdits[f]->text());
}

void dlgThingOutlineDataBase::DiscardEdits()
{
    for (int f = 0; f < kOutlineFieldCount; ++f)
        m_pEdits[f]->setText(m_pDisplays[f]->text());
}

// Appends a blank row and opens it for editing. It is the last row, which AfterNewRowRemoved
// counts on when it takes the row away again. Nothing is written to the database here.
void dlgThingOutlineDataBase::OnNew()
{
    m_bNew = true;
    const int row = m_pList->rowCount();
    m_pList->insertRow(row);
    for (int f = 0; f < kOutlineFieldCount; ++f)
        m_pList->setItem(row, f, new QTableWidgetItem);
    SelectRow(row);
    ShowRow(row);
    SetEditMode(true);
}

void dlgThingOutlineDataBase::OnEdit()
{
    if (m_nCurrent < 0) {
        AfxMessageBox("編集対象を選択してください。"_sj);
        return;
    }
    SelectRow(m_nCurrent);
    // Tells OnCreateOrSave to update the existing record instead of adding one.
    m_bNew = false;
    SetEditMode(true);
}

// One button with two jobs: outside edit mode it composes the outline from the current record and
// closes the dialog with the result, in edit mode it saves the edits and returns to viewing.
void dlgThingOutlineDataBase::OnCreateOrSave()
{
    if (!m_bEditing) {
        dlgThingOutlineDataSet compose(this);
        // Field 0 is left out, and so are empty fields. Name and value are added together, so the
        // two lists stay parallel. With no current record both stay empty.
        for (int f = 1; f < kOutlineFieldCount && m_nCurrent >= 0; ++f) {
            const QTableWidgetItem* item = m_pList->item(m_nCurrent, f);
            if (item && !item->text().isEmpty()) {
                compose.m_names << QString::fromUtf8(kOutlineFields[f].name);
                compose.m_values << item->text();
            }
        }
        if (compose.DoModal() == IDOK) {
            m_result = compose.GetResult();
            QDialog::accept();
        }
        // Cancelling the composition returns to this dialog with the record still shown.
        return;
    }
    const OutlineRecord values = EditTexts();
    ThingOutlineStore store(m_strPath);
    if (m_bNew) {
        // A record that cannot be saved stays in the edits.
        if (!store.Add({values})) {
            Tell(store.LastError());
            return;
        }
        m_bNew = false;
        // The reload replaces the row that has no ID by the stored record with the ID the database
        // assigned.
        LoadList();
    } else {
        const QTableWidgetItem* first = m_pList->item(m_nCurrent, 0);
        if (!first || !store.Update(first->data(kIdRole).toLongLong(), values)) {
            Tell(store.LastError());
            return;
        }
        for (int f = 0; f < kOutlineFieldCount; ++f)
            m_pList->item(m_nCurrent, f)->setText(values[f]);
    }
    // The displays are about to become visible again, so they take over the saved texts before the
    // mode changes.
    CommitEdits();
    SetEditMode(false);
}

void dlgThingOutlineDataBase::OnDelete()
{
    if (m_nCurrent < 0) {
        AfxMessageBox("削除対象を選択してください。"_sj);
        return;
    }
    ThingOutlineStore store(m_strPath);
    if (!store.Delete(m_pList->item(m_nCurrent, 0)->data(kIdRole).toLongLong())) {
        // The record is still there, so its row stays too.
        Tell(store.LastError());
        return;
    }
    m_pList->removeRow(m_nCurrent);
    const int rows = m_pList->rowCount();
    if (rows == 0) {
        m_nCurrent = -1;
        AfxMessageBox(CStringFromUtf8(kNoData));
        OnNew();
        return;
    }
    // The record that moves up into the gap becomes current, or the new last one. Deleting row 4
    // of five leaves rows = 4 and gives min(4, 3) = 3; deleting row 1 keeps row 1.
    const int row = std::min(m_nCurrent, rows - 1);
    SelectRow(row);
    ShowRow(row);
}

void dlgThingOutlineDataBase::OnDuplicate()
{
    if (m_nCurrent < 0) {
        AfxMessageBox("複製対象を選択してください。"_sj);
        return;
    }
    // Outside edit mode the hidden edits hold the texts of the current row, so they serve as the
    // source of the copy.
    const OutlineRecord values = EditTexts();
    const int row = m_pList->rowCount();
    m_pList->insertRow(row);
    for (int f = 0; f < kOutlineFieldCount; ++f)
        m_pList->setItem(row, f, new QTableWidgetItem(values[f]));
    SelectRow(row);
    ThingOutlineStore store(m_strPath);
    if (!store.Add({values}))
        Tell(store.LastError());
    // Needed on both outcomes: after success it gives the copy its ID, after a failure it removes
    // the row inserted above.
    LoadList();
}

void dlgThingOutlineDataBase::OnPrev()
{
    if (m_nCurrent > 0) {
        SelectRow(m_nCurrent - 1);
        // SelectRow has already moved m_nCurrent, so this shows the new row; OnNext works the same
        // way.
        ShowRow(m_nCurrent);
    }
}

void dlgThingOutlineDataBase::OnNext()
{
    if (m_nCurrent >= 0 && m_nCurrent < m_pList->rowCount() - 1) {
        SelectRow(m_nCurrent + 1);
        ShowRow(m_nCurrent);
    }
}

// Row is -1 for a click below the last row; the current record is then selected and shown again.
void dlgThingOutlineDataBase::OnListClick(int row)
{
    if (!ConfirmDiscard())
        return;
    // Checked after ConfirmDiscard, which may have removed the new row. With three records and a
    // new row 3, a click on row 3 finds rowCount 3, so m_nCurrent keeps the 2 set by
    // AfterNewRowRemoved.
    if (row >= 0 && row < m_pList->rowCount())
        m_nCurrent = row;
    if (m_nCurrent < 0)
        return;
    SelectRow(m_nCurrent);
    ShowRow(m_nCurrent);
}

// True means that no edit is open any more and the caller may go on. False means that the user
// kept the edit, or that the dialog is closing because too few records were left.
bool dlgThingOutlineDataBase::ConfirmDiscard()
{
    if (!m_bEditing)
        return true;
    if (!m_bNew) {
        if (Ask("編集中の内容を破棄しますか") != IDYES)
            return false;
        DiscardEdits();
        SetEditMode(false);
        return true;
    }
    if (Ask("作成中の内容を破棄しますか") != IDYES)
        return false;
    return AfterNewRowRemoved();
}

// Takes back the row added by OnNew. Returns true when the dialog goes on with the last remaining
// record, false when it has been closed.
bool dlgThingOutlineDataBase::AfterNewRowRemoved()
{
    m_pList->removeRow(m_pList->rowCount() - 1);
    m_bNew = false;
    const int rows = m_pList->rowCount();
    // With one record or none left the dialog ends here; with two or more, the last one is shown.
    if (rows <= 1) {
        m_nCurrent = rows - 1;
        m_bEditing = false;
        AfxMessageBox("物件データの作成を終了します"_sj);
        QDialog::reject();
        return false;
    }
    SelectRow(rows - 1);
    ShowRow(rows - 1);
    SetEditMode(false);
    return true;
}

// In edit mode this gives up the edit and not the dialog, except where AfterNewRowRemoved closes
// it. Leaving after a changed record takes a second cancel.
void dlgThingOutlineDataBase::OnCancel()
{
    if (!m_bEditing) {
        QDialog::reject();
        return;
    }
    if (Ask("編集内容を破棄しますか") != IDYES)
        return;
    if (m_bNew) {
        AfterNewRowRemoved();
        return;
    }
    DiscardEdits();
    SetEditMode(false);
}

// Esc and the close box arrive here and get the same question as the button. Code that really
// means to close calls QDialog::reject by name, since a plain reject() would lead back into
// OnCancel.
void dlgThingOutlineDataBase::reject()
{
    OnCancel();
}

bool dlgThingOutlineDataBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        OnListClick(m_pList->rowAt(mouse->position().toPoint().y()));
        // Swallowing the event keeps the table from selecting the row itself, so after a refused
        // discard the highlight stays on the record being edited.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The format dialog is shared by both directions; with Excel and Access switched off, only format
// 1 leads on to the CSV code.
void dlgThingOutlineDataBase::ExchangeData(bool exporting)
{
    dlgThingOutlineInputMode mode(this);
    mode.m_direction = exporting ? 1 : 0;
    mode.m_allowExcel = false;
    mode.m_allowAccess = false;
    if (mode.DoModal() != IDOK || mode.m_format != 1)
        return;
    if (exporting)
        Export();
    else
        Import();
}

void dlgThingOutlineDataBase::Export()
{
    CString folder;
    SHGetFolderPath(CSIDL_PERSONAL, folder);
    CString path, title;
    // Repeats until the chosen path is new or the user agrees to overwrite it. Answering no brings
    // the file dialog back, and cancelling that leaves without writing.
    for (;;) {
        if (CCommonFileDlg::Save(nullptr, path, title, "ファイルの保存"_sj, CsvFilter(),
                                 folder, 512) != 0)
            return;
        if (!QFileInfo::exists(ToQString(path)))
            break;
        CString question;
        question.Format(CStringFromUtf8("%sは既に存在します。上書きしますか?"), path.GetString());
        if (MessageBox(nullptr, question, "ファイルの保存"_sj, MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
            break;
    }
    // Taken from the list and not from the database. Export is disabled in edit mode, so the rows
    // are the loaded records; a missing item becomes an empty text, which keeps the later fields
    // in their places.
    std::vector<OutlineRecord> records;
    for (int r = 0; r < m_pList->rowCount(); ++r) {
        OutlineRecord values;
        for (int f = 0; f < kOutlineFieldCount; ++f) {
            const QTableWidgetItem* item = m_pList->item(r, f);
            values << (item ? item->text() : QString());
        }
        records.push_back(values);
    }
    const QByteArray text = OutlineCsvText(records);
    // The old file stays whole until the new one is complete.
    CSafeSaveFile file(path);
    if (!file.IsOpen() || !file.Write(text.constData(), size_t(text.size())) || !file.Commit())
        Tell(QStringLiteral("%1 に書き込めませんでした。").arg(ToQString(path)));
}

void dlgThingOutlineDataBase::Import()
{
    CString folder;
    SHGetFolderPath(CSIDL_PERSONAL, folder);
    CString path, title;
    if (CCommonFileDlg::Open(nullptr, path, title, "ファイルの選択"_sj, CsvFilter(),
                             folder, 512) != 0)
        return;
    CCsvFile file;
    int error = CSV_ERR_NONE;
    if (!CsvFileLoad(&file, path, &error)) {
        Tell(ToQString(CsvLoadMessage(error)));
        CsvFileFree(&file, &error);
        return;
    }
    QStringList columns;
    // The names end at the last field that is not null, so trailing gaps are not offered. With
    // five fields of which only 0, 1 and 2 are present, count becomes 3. Position i in columns
    // stays CSV column i.
    if (const CsvRow* header = CsvFileGetRow(&file, 0)) {
        int count = 0;
        for (int i = 0; i < header->fieldCount; ++i)
            if (CsvRowField(header, i))
                count = i + 1;
        for (int i = 0; i < count; ++i)
            columns << ToQString(CString(CsvRowField(header, i)));
    }
    dlgThingOutlineInput relate(this);
    relate.m_sourceName = QStringLiteral("CSVデータ");
    relate.m_columnNames = columns;
    if (relate.DoModal() == IDOK) {
        std::vector<OutlineRecord> records;
        // Row 0 is normally taken as the header and skipped; m_firstRowToo makes it a record as
        // well.
        for (int r = relate.m_firstRowToo ? 0 : 1; r < int(file.rowCount); ++r) {
            const CsvRow* row = CsvFileGetRow(&file, r);
            OutlineRecord values;
            for (int f = 0; f < kOutlineFieldCount; ++f) {
                // A field with no entry in m_columnChoice asks for column -1. A null cell is
                // stored as an empty text, so each record gets its full number of fields.
                const int column = relate.m_columnChoice.value(f, QStringLiteral("-1")).toInt();
                const char* cell = CsvRowField(row, column);
                values << (cell ? ToQString(CString(cell)) : QString());
            }
            records.push_back(values);
        }
        ThingOutlineStore store(m_strPath);
        // All records go into a single Add, hence one transaction: if it fails, none of the file's
        // rows is kept. A file without data rows does not touch the store.
        if (!records.empty() && !store.Add(records))
            Tell(store.LastError());
    }
    // Also runs when the assignment dialog was cancelled, which puts the selection back on the
    // first record.
    LoadList();
    // Freed last, because the cells read in the loop above belong to the loaded file; the records
    // hold their own QString copies.
    CsvFileFree(&file, &error);
}
