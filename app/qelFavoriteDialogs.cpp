/*
 * Edits the favourites' categories as folders under one root, with the list widget as the working
 * copy of their order. A folder is created, renamed or deleted on disk first and the list follows
 * only if that worked, so a failed step leaves the rows as they were. The manager's row order
 * reaches the order file in done(), while the new-category dialog appends its name to that file
 * itself. Both ways of typing a name go through CheckCategoryName before the dialog accepts. The
 * manager also corrects, through a pointer, an index into the list so that it stays with its
 * category while rows move.
 */
#include "app/qelFavoriteDialogs.h"

#include "app/qelApp.h"
#include "app/qelDialogParts.h"
#include "library/qelFavorites.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <algorithm>

namespace favoritetext {
const char* const kEnterName = "分類名を入力してください";
const char* const kForbidden =
    "分類名に以下の半角文字はお使いいただけません。\n\n\t\\ / : * ? \" < > |";
const char* const kExists = "%sは既に存在します。別の分類名を入力してください。";
const char* const kCannotMake = "分類名に使用できない文字が含まれています。\r\n別の分類名を付けてください。";
const char* const kCannotAdd = "分類名に使用できない文字が含まれています。\n別の分類名を付けてください。";
const char* const kConfirmDelete = "分類%sと、その中のお気に入りをすべて削除します。よろしいですか？";
const char* const kNeedOne = "お気に入りの分類が登録されいません。\n少なくとも1つは分類を登録する必要があります。";
const char* const kIndexNotWritten = "インデックスファイルの書き込みに失敗しました";
const char* const kNotDeleted = "分類%sのフォルダを削除できませんでした。中のファイルを確認してください。";
} // namespace favoritetext

namespace {

using namespace favoritetext;

// Empty when there is no application object; the dialogs use it only if their caller passes no
// root.
CString ProgramRoot()
{
    const qelApp* app = AfxGetApp();
    return app ? FavoritesRoot(app->m_strCommonDataFolder) : CString();
}

// Points straight into the application object, so the manager's corrections take effect there at
// once, with nothing to copy back on closing.
int* ProgramIndex()
{
    qelApp* app = AfxGetApp();
    return app ? &app->m_nFavoriteLastSelect : nullptr;
}

// Replaces the first %s by plain text splicing, not printf: a percent sign inside the name is
// copied as it stands. A text without %s comes back unchanged.
CString Format(const char* utf8, const CString& name)
{
    const CString text = CStringFromUtf8(utf8);
    const int at = text.Find("%s");
    return at < 0 ? text : text.Left(at) + name + text.Mid(at + 2);
}

int Ask(QWidget* owner, const CString& text, UINT type)
{
    MessageBoxCall call;
    call.owner = owner;
    call.text = text;
    call.caption = AfxGetAppTitle();
    call.type = type;
    return ShowMessageBox(call);
}

QPushButton* Button(const char* utf8, int id, QWidget* parent)
{
    auto* button = NamedItem(new QPushButton(QString::fromUtf8(utf8), parent), id, utf8);
    // QDialog makes its push buttons auto-default, so Enter would press whichever has the focus.
    // With this off, Enter goes to the button explicitly made the default.
    button->setAutoDefault(false);
    return button;
}

QStringList Entries(const QListWidget* list)
{
    QStringList names;
    // A null list gives no names, as the loop condition tests it before count().
    for (int i = 0; list && i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Renaming goes no further than the system does on its own: it never
// replaces a folder that is there already.
BOOL RenameFolder(const CString& from, const CString& to)
{
    // On POSIX systems rename() silently replaces an empty target folder, so the target has to be
    // ruled out first.
    if (GetFileAttributes(to) != INVALID_FILE_ATTRIBUTES)
        return FALSE;
    return std::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

// The folder's files one by one, then the folder; sub-folders stay.
void DeleteCategoryFolder(const CString& folder)
{
    for (const CString& name : ListFolderFiles(folder))
        DeleteFile(JoinPath(folder, name));
    // Removes only an empty folder, so it has no effect while a sub-folder or an undeletable file
    // remains. The result is not returned; OnDelete looks for the folder afterwards instead.
    RemoveDirectory(folder);
}

} // namespace

// Tests run from empty to forbidden character to duplicate, and the first failure ends the check,
// so the user sees one message at a time. Duplicates are compared without regard to case: with
// "Music" listed, "MUSIC" is refused.
BOOL CheckCategoryName(QDialog* dialog, QLineEdit* edit, const QListWidget* existing)
{
    const CString name = FromQString(edit->text());
    if (name.IsEmpty()) {
        Ask(dialog, CStringFromUtf8(kEnterName), MB_OK | MB_ICONEXCLAMATION);
        edit->setFocus();
        return FALSE;
    }
    if (FindForbiddenNameChar(name) >= 0) {
        RefuseEntry(dialog, edit, CStringFromUtf8(kForbidden));
        return FALSE;
    }
    if (existing) {
        for (const QString& taken : Entries(existing))
            if (FromQString(taken).CompareNoCase(name) == 0) {
                RefuseEntry(dialog, edit, Format(kExists, name));
                return FALSE;
            }
    }
    return TRUE;
}

// --- the name dialog ---------------------------------------------------------

qelFavoriteFolderNameDialog::qelFavoriteFolderNameDialog(QWidget* parent) : QDialog(parent)
{
    SetDlgCtrlID(this, int(IDD_FAVORITE_FOLDER_NAME));
    auto* column = new QVBoxLayout(this);
    m_prompt = NamedItem(new QLabel(this), IDC_FAVORITE_PROMPT, "");
    m_edit = NamedItem(new QLineEdit(this), IDC_FAVORITE_NAME, "分類名");
    column->addWidget(m_prompt);
    column->addWidget(m_edit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = Button("OK", IDOK, this);
    ok->setDefault(true);
    QPushButton* cancel = Button("ｷｬﾝｾﾙ", IDCANCEL, this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    setMinimumWidth(320);
}

// The caption, prompt and name are public fields that the caller fills between construction and
// exec(), so they can be copied into the widgets only now. The name is selected so that typing
// replaces it, which suits renaming.
void qelFavoriteFolderNameDialog::showEvent(QShowEvent* event)
{
    setWindowTitle(ToQString(m_strCaption));
    setAccessibleName(windowTitle());
    m_prompt->setText(ToQString(m_strPrompt));
    m_prompt->setAccessibleName(m_prompt->text());
    m_edit->setText(ToQString(m_strName));
    m_edit->selectAll();
    m_edit->setFocus();
    QDialog::showEvent(event);
}

// A refused name returns without calling the base class, which keeps the dialog open. m_strName
// changes only after the check, so on cancel it still holds what the caller put there.
void qelFavoriteFolderNameDialog::accept()
{
    if (!CheckCategoryName(this, m_edit, m_pExisting))
        return;
    m_strName = FromQString(m_edit->text());
    QDialog::accept();
}

// --- the new-category dialog -------------------------------------------------

qelFavoriteFolderDialog::qelFavoriteFolderDialog(QWidget* parent, const CString& root)
    : QDialog(parent), m_strRoot(root.IsEmpty() ? ProgramRoot() : root)
{
    SetDlgCtrlID(this, int(IDD_FAVORITE_FOLDER));
    setWindowTitle(QStringLiteral("お気に入りの分類作成"));
    setAccessibleName(windowTitle());
    auto* column = new QVBoxLayout(this);
    column->addWidget(NewDialogLabel("新しい分類名を入力してください", this));
    m_edit = NamedItem(new QLineEdit(this), IDC_FAVORITE_NEW_NAME, "新しい分類名を入力してください");
    m_edit->setMaxLength(50);
    column->addWidget(m_edit);
    column->addWidget(NewDialogLabel("既に登録されている分類名", this));
    m_list = NamedItem(new QListWidget(this), IDC_FAVORITE_EXISTING, "既に登録されている分類名");
    // The list shows the user what exists and is also what accept() tests the new name against.
    for (const CString& name : LoadFavoriteCategories(m_strRoot))
        m_list->addItem(ToQString(name));
    column->addWidget(m_list);
    column->addWidget(NewOkCancelButtons(this));
    m_edit->setFocus();
}

// Creates the folder before closing, so a caller that gets Accepted can file into it. If creation
// fails the dialog stays open for another name and m_strName is untouched.
void qelFavoriteFolderDialog::accept()
{
    if (!CheckCategoryName(this, m_edit, m_list))
        return;
    const CString name = FromQString(m_edit->text());
    if (!CreateDirectory(JoinPath(m_strRoot, name))) {
        Ask(this, CStringFromUtf8(kCannotMake), MB_OK | MB_ICONEXCLAMATION);
        m_edit->setFocus();
        return;
    }
    // Without an order file the new folder shows through the listing.
    const CString orderFile = CategoryOrderFilePath(m_strRoot);
    // A missing order file is not started here, since it would then name just the new category. A
    // read-only one is left alone; the folder has been made either way and the dialog still
    // succeeds.
    if (GetFileAttributes(orderFile) != INVALID_FILE_ATTRIBUTES && !IsReadOnlyFile(orderFile))
        AppendOrderFile(orderFile, name, FALSE);
    m_strName = name;
    QDialog::accept();
}

// --- the manager -------------------------------------------------------------

qelFavoriteArrangeDialog::qelFavoriteArrangeDialog(QWidget* parent, const CString& root, int* rememberedIndex)
    : QDialog(parent), m_strRoot(root.IsEmpty() ? ProgramRoot() : root),
      m_pIndex(rememberedIndex ? rememberedIndex : ProgramIndex())
{
    // Last resort after the caller's pointer and the application's: a member of the dialog. From
    // here on m_pIndex is never null, which the handlers rely on when they dereference it.
    if (!m_pIndex)
        m_pIndex = &m_nOwnIndex;
    SetDlgCtrlID(this, int(IDD_FAVORITE_ARRANGE));
    setWindowTitle(QStringLiteral("お気に入りの整理"));
    setAccessibleName(windowTitle());
    auto* grid = new QGridLayout(this);
    m_list = NamedItem(new QListWidget(this), IDC_FAVORITE_LIST, "お気に入りの分類");
    // The list spans all seven rows. The five editing buttons take rows 0 to 4, the empty row 5
    // stretches, and the close button sits at the bottom in row 6.
    grid->addWidget(m_list, 0, 0, 7, 1);
    QPushButton* add = Button("追加", IDC_FAVORITE_ADD, this);
    m_rename = Button("名称変更", IDC_FAVORITE_RENAME, this);
    m_up = Button("上に移動↑", IDC_FAVORITE_UP, this);
    m_down = Button("下に移動↓", IDC_FAVORITE_DOWN, this);
    m_delete = Button("削除", IDC_FAVORITE_DELETE, this);
    QPushButton* close = Button("閉じる", IDCANCEL, this);
    close->setDefault(true);
    // Button() switched auto-default off; the close button gets it back as the dialog's default.
    close->setAutoDefault(true);
    int row = 0;
    for (QPushButton* b : {add, m_rename, m_up, m_down, m_delete})
        grid->addWidget(b, row++, 1);
    grid->setRowStretch(row, 1);
    grid->addWidget(close, 6, 1);
    connect(add, &QPushButton::clicked, this, &qelFavoriteArrangeDialog::OnAdd);
    connect(m_rename, &QPushButton::clicked, this, &qelFavoriteArrangeDialog::OnRename);
    connect(m_up, &QPushButton::clicked, this, &qelFavoriteArrangeDialog::OnMoveUp);
    connect(m_down, &QPushButton::clicked, this, &qelFavoriteArrangeDialog::OnMoveDown);
    connect(m_delete, &QPushButton::clicked, this, &qelFavoriteArrangeDialog::OnDelete);
    connect(close, &QPushButton::clicked, this, &qelFavoriteArrangeDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &qelFavoriteArrangeDialog::OnRename);

    for (const CString& name : LoadFavoriteCategories(m_strRoot))
        m_list->addItem(ToQString(name));
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    EnableButtons();
}

// Returns the names in row order, top to bottom, which is the order done() writes.
std::vector<CString> qelFavoriteArrangeDialog::GetCategories() const
{
    std::vector<CString> names;
    for (const QString& name : Entries(m_list))
        names.push_back(FromQString(name));
    return names;
}

void qelFavoriteArrangeDialog::Tell(const CString& text, UINT type)
{
    Ask(this, text, type);
}

// Depends on the row count alone, so it is needed after adding and deleting but not after moving
// or renaming. The buttons stay enabled with no row selected or at either end; the handlers return
// early in those cases.
void qelFavoriteArrangeDialog::EnableButtons()
{
    const int count = m_list->count();
    m_rename->setEnabled(count > 0);
    m_delete->setEnabled(count > 0);
    m_up->setEnabled(count > 1);
    m_down->setEnabled(count > 1);
}

// Keeps the index within the rows, or at 0 for an empty list. The inner max matters: with no rows
// the upper bound would be -1, below the lower one, which std::clamp does not allow.
void qelFavoriteArrangeDialog::ClampIndex()
{
    *m_pIndex = std::clamp(*m_pIndex, 0, std::max(0, m_list->count() - 1));
}

void qelFavoriteArrangeDialog::OnAdd()
{
    qelFavoriteFolderNameDialog name(this);
    name.m_strCaption = CStringFromUtf8("お気に入りの分類の追加");
    name.m_strPrompt = CStringFromUtf8("新しい分類名を入力してください");
    name.m_pExisting = m_list;
    if (name.exec() != QDialog::Accepted)
        return;
    CString upper = name.m_strName;
    upper.MakeUpper();
    // NUL is refused in any case, as a reserved device name on Windows; the name dialog's own
    // checks let it through.
    if (upper == "NUL" || !CreateDirectory(JoinPath(m_strRoot, name.m_strName))) {
        Tell(CStringFromUtf8(kCannotAdd), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int selected = m_list->currentRow();
    if (selected >= 0) {
        // The new category goes in above the selected row and takes over the selection. An index
        // at or below that row moves down with its category: with row 1 selected and the index at
        // 2, it becomes 3.
        m_list->insertItem(selected, ToQString(name.m_strName));
        m_list->setCurrentRow(selected);
        if (selected <= *m_pIndex)
            ++*m_pIndex;
    } else {
        m_list->addItem(ToQString(name.m_strName));
        // With nothing selected the category goes to the end, and the list is left without a
        // selection as before.
        m_list->setCurrentRow(-1);
    }
    ClampIndex();
    EnableButtons();
}

// Also runs on a double click. The name dialog starts with the old name, and the row is relabelled
// only once the folder has its new name. The row keeps its place, so the remembered index needs no
// change.
void qelFavoriteArrangeDialog::OnRename()
{
    const int i = m_list->currentRow();
    if (i < 0)
        return;
    const CString old = FromQString(m_list->item(i)->text());
    qelFavoriteFolderNameDialog name(this);
    name.m_strCaption = CStringFromUtf8("お気に入りの分類の名称変更");
    name.m_strPrompt = CStringFromUtf8("新しい分類名を入力してください");
    name.m_strName = old;
    name.m_pExisting = m_list;
    if (name.exec() != QDialog::Accepted)
        return;
    if (!RenameFolder(JoinPath(m_strRoot, old), JoinPath(m_strRoot, name.m_strName))) {
        Tell(CStringFromUtf8(kCannotMake), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_list->item(i)->setText(ToQString(name.m_strName));
    m_list->setCurrentRow(i);
}

void qelFavoriteArrangeDialog::OnMoveUp()
{
    const int i = m_list->currentRow();
    if (i <= 0)
        return;
    // takeItem() runs before the insertion, so i - 1 counts in the shortened list. Taking a row
    // can shift the current row, hence the explicit selection afterwards.
    m_list->insertItem(i - 1, m_list->takeItem(i));
    m_list->setCurrentRow(i - 1);
    // Two neighbours swap places, so the index changes only if it pointed at one of them. Moving
    // row 3 up turns an index of 3 into 2 and an index of 2 into 3.
    if (*m_pIndex == i)
        *m_pIndex = i - 1;
    else if (*m_pIndex == i - 1)
        *m_pIndex = i;
    ClampIndex();
}

void qelFavoriteArrangeDialog::OnMoveDown()
{
    const int i = m_list->currentRow();
    if (i < 0 || i >= m_list->count() - 1)
        return;
    // Once row i is out, its lower neighbour has slid up to i, so inserting at i + 1 lands just
    // below it.
    m_list->insertItem(i + 1, m_list->takeItem(i));
    m_list->setCurrentRow(i + 1);
    if (*m_pIndex == i)
        *m_pIndex = i + 1;
    else if (*m_pIndex == i + 1)
        *m_pIndex = i;
    ClampIndex();
}

void qelFavoriteArrangeDialog::OnDelete()
{
    const int i = m_list->currentRow();
    if (i < 0)
        return;
    const CString name = FromQString(m_list->item(i)->text());
    const CString folder = JoinPath(m_strRoot, name);
    // If the folder is already gone there is nothing to lose, so the row goes without a question.
    // Otherwise the second button, Cancel, is the default.
    if (GetFileAttributes(folder) != INVALID_FILE_ATTRIBUTES) {
        if (Ask(this, Format(kConfirmDelete, name), MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
            return;
        DeleteCategoryFolder(folder);
        // A folder that stayed keeps its favourites: it stays listed too.
        if (GetFileAttributes(folder) != INVALID_FILE_ATTRIBUTES) {
            Tell(Format(kNotDeleted, name), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    // takeItem() hands ownership to the caller, so the item must be deleted here. The list may
    // then pick a neighbour as current; clearing that means a second click on delete does not hit
    // another category.
    delete m_list->takeItem(i);
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
    // Rows below the deleted one move up by one, and the index with them. If the indexed row
    // itself goes, the number stays and names the next category; deleting row 3 of four leaves 3,
    // which the clamp turns into 2.
    if (i < *m_pIndex)
        --*m_pIndex;
    ClampIndex();
    EnableButtons();
}

// Escape and the window's close box arrive here as well as the close button, so an empty list
// keeps the dialog open whichever is used.
void qelFavoriteArrangeDialog::reject()
{
    if (m_list->count() == 0) {
        Tell(CStringFromUtf8(kNeedOne), MB_OK);
        return;
    }
    QDialog::reject();
}

// The flag is set before writing, so the order is written at most once per dialog object and a
// failed write is reported but not retried. The dialog has already closed by then; the folders on
// disk are unaffected.
void qelFavoriteArrangeDialog::done(int result)
{
    QDialog::done(result);
    if (m_bWritten)
        return;
    m_bWritten = true;
    if (!WriteCategoryOrderFile(m_strRoot, GetCategories()))
        Tell(CStringFromUtf8(kIndexNotWritten), MB_OK | MB_ICONERROR);
}
