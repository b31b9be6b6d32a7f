/*
 * Runs three dialogs around object files and keeps what the user typed in public members. The
 * rename dialog closes with OK only after the new name has passed three tests in turn: it is not
 * empty, it has no forbidden character, and the folder holds nothing of that name. The scale
 * dialog rearranges the grid its base class built, to make room for a note. The save dialog adds a
 * title row to Qt's file dialog and copies the title out before the base class finishes.
 */
#include "app/qelObjectFileDialogs.h"

#include "app/qelDialogParts.h"
#include "library/qelFavorites.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/FileDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace objectnametext {
const char* const kEnterName = "名前を入力してください。";
const char* const kForbidden = "以下の半角文字はお使いいただけません。\n\n\t\\ / : * ? \" < > |";
const char* const kExists = "%sは既に存在します。\n別の名前を入力してください。";
} // namespace objectnametext

qelObjectNameInputDialog::qelObjectNameInputDialog(QWidget* parent, const CString& folder, const CString& name,
                                                   const CString& caption)
    : QDialog(parent), m_strName(name), m_strFolder(folder)
{
    setWindowTitle(caption.IsEmpty() ? QStringLiteral("お気に入りの名前変更") : ToQString(caption));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_OBJECT_NAME_INPUT));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewDialogLabel("新しい名前を入力してください", this));
    m_edit = new QLineEdit(this);
    SetDlgCtrlID(m_edit, IDC_OBJECT_NAME);
    m_edit->setAccessibleName(QStringLiteral("新しい名前を入力してください"));
    m_edit->setMaxLength(kMaxLength);
    layout->addWidget(m_edit);
    layout->addWidget(NewOkCancelButtons(this));
    m_edit->setText(ToQString(m_strName));
}

void qelObjectNameInputDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Selected on each show, so the first key typed replaces the whole old name.
    m_edit->selectAll();
    m_edit->setFocus();
}

void qelObjectNameInputDialog::accept()
{
    const CString name = FromQString(m_edit->text());
    if (name.IsEmpty()) {
        RefuseEntry(this, m_edit, CStringFromUtf8(objectnametext::kEnterName));
        return;
    }
    // Tested before the path is built below, since a separator in the name would make the joined
    // path point to another folder.
    if (FindForbiddenNameChar(name) >= 0) {
        RefuseEntry(this, m_edit, CStringFromUtf8(objectnametext::kForbidden));
        return;
    }
    // Any attributes at all mean the name is taken, by a file or a folder. An unedited name is no
    // exception: with "sofa" shown and sofa.dmv in the folder, OK gives the "exists" message.
    if (GetFileAttributes(JoinPath(m_strFolder, name + ".dmv")) != INVALID_FILE_ATTRIBUTES) {
        CString text;
        text.Format(CStringFromUtf8(objectnametext::kExists), name.GetString());
        RefuseEntry(this, m_edit, text);
        return;
    }
    // accept() sets the name only here, so a refusal or Cancel leaves the one the dialog opened
    // with.
    m_strName = name;
    QDialog::accept();
}

qelScaleDialog::qelScaleDialog(QWidget* parent) : qelCustomScaleDialog(parent)
{
    setWindowTitle(QStringLiteral("間取り図の縮尺の設定"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_LOAD_SCALE));
    // The note goes between the field and the buttons.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* buttons = findChild<QDialogButtonBox*>();
    if (!grid || !buttons)
        return;
    // This takes the buttons out of the grid only; they remain children of the dialog and go back
    // in at row 2, under the note in row 1.
    grid->removeWidget(buttons);
    grid->addWidget(NewDialogLabel("※", this), 1, 0, Qt::AlignRight | Qt::AlignTop);
    QLabel* note = NewDialogLabel("間取り図の配置時の縮尺の設定をおこないます。", this);
    note->setWordWrap(true);
    grid->addWidget(note, 1, 1, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 3);
}

qelSaveObjectDialog::qelSaveObjectDialog(QWidget* parent, const CString& folder)
    : QFileDialog(parent, QStringLiteral("オブジェクトの登録"), ToQString(folder),
                  QStringLiteral("オブジェクトファイル(*.DMV) (*.DMV *.dmv)"))
{
    // Must come before layout() is used below: Qt builds the widget version, with its grid, only
    // for a dialog that is not native.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_SAVE_OBJECT));
    FitFileDialogColumns(*this);
    m_title = new QLineEdit(this);
    SetDlgCtrlID(m_title, IDC_SAVE_OBJECT_TITLE);
    m_title->setAccessibleName(QStringLiteral("タイトル:"));
    m_title->setText(ToQString(m_strTitle));
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // rowCount() is the first row past the existing ones, so the title lands below Qt's own
        // controls.
        const int row = grid->rowCount();
        grid->addWidget(NewDialogLabel("タイトル:", this), row, 0);
        grid->addWidget(m_title, row, 1);
    }
}

CString qelSaveObjectDialog::GetPathName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? CString() : FromQString(files.front());
}

void qelSaveObjectDialog::accept()
{
    // Copied before the base class runs, which can still keep the dialog open, for instance when
    // the user declines to overwrite a file.
    m_strTitle = FromQString(m_title->text());
    QFileDialog::accept();
}
