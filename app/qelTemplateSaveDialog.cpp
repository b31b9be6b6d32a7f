/*
 * Collects the name a template is to be saved under, either through a small form or through a file
 * dialog, and holds both to one set of forbidden characters. The form checks its entries in
 * accept() and fills its public members only after the last check has passed, so a caller reads
 * them once DoModal gives IDOK. The file dialog hands its OK to OnFileNameOK, where zero lets it
 * close and non-zero keeps it open. No template file is written here; callers get a name and
 * description, or a path.
 */
#include "app/qelTemplateSaveDialog.h"

#include "app/qelApp.h"
#include "app/qelDialogParts.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// Used both to build the path and to fill the missing-folder message, so the two cannot drift
// apart.
const char* const kTemplateFolderName = "テンプレート";
const char* const kNoNameMessage = "ひな型の名前が入力されていません。";
const char* const kFolderMissingMessage = "ひな型ファイルを保存するには%sフォルダ内に%sフォルダが必要です。";
const char* const kOverwriteQuestion = "同名のひな型ファイルが既に存在します。上書きしますか?";
const char* const kDescriptionTooLong = "%d 文字以内で入力してください。";
// The eleven characters between the parentheses are the forbidden ones.
const char* const kForbiddenMessage = "ひな型の名前には次の文字(\\/:,;*?\"<>|)を含むことはできません。";
// Holds both path separators, so a typed name cannot point into another folder. The message above
// and the hint label in the form's constructor spell out the same characters and have to change
// together with this list.
const char* const kForbiddenChars = "\\/:,;*?\"<>|";

// Without an application object this is empty, and TemplateFolder() then shrinks to the bare
// folder name.
CString CommonDataFolder()
{
    const qelApp* app = AfxGetApp();
    return app ? app->m_strCommonDataFolder : CString();
}

// Strips repeated separators but stops at one character: "C:/data//" becomes "C:/data", while "/"
// stays as it is.
CString WithoutTrailingSeparator(CString folder)
{
    while (folder.GetLength() > 1 && (folder.Right(1) == "/" || folder.Right(1) == "\\"))
        folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

BOOL IsFolder(const CString& path)
{
    const DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The file dialog itself: its OK asks the rules first, Return is swallowed.
class TemplateFileDialog : public QFileDialog {
public:
    TemplateFileDialog(QWidget* owner, qelTemplateSaveDlg& rules) : QFileDialog(owner), m_rules(rules)
    {
        // The platform's own dialog would not route its OK and key presses through the overrides
        // below.
        setOption(QFileDialog::DontUseNativeDialog);
    }
    void accept() override
    {
        // Returning without the base call is what keeps the dialog open after a refusal; only the
        // first selected path is checked.
        const QStringList files = selectedFiles();
        if (files.isEmpty() || m_rules.OnFileNameOK(FromQString(files.first())) != 0)
            return;
        QFileDialog::accept();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QDialog would otherwise turn Return into a click on the default button.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            return;
        QFileDialog::keyPressEvent(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is tested before the cast because only key events are QKeyEvent objects.
        // Returning true then keeps the press from the watched widget.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
        return QFileDialog::eventFilter(watched, event);
    }

private:
    // Not owned. DoModal creates the dialog on its stack and passes itself, so the reference
    // outlives the dialog.
    qelTemplateSaveDlg& m_rules;
};

} // namespace

CString TemplateFolder()
{
    // Joined with no separator in between, so the common data folder has to end in one: "C:/data/"
    // gives "C:/data/テンプレート".
    return CommonDataFolder() + CStringFromUtf8(kTemplateFolderName);
}

BOOL HasForbiddenTemplateChar(const CString& name)
{
    for (const char* c = kForbiddenChars; *c; ++c)
        if (name.Find(*c) >= 0)
            return TRUE;
    return FALSE;
}

CString ForbiddenTemplateCharMessage()
{
    return CStringFromUtf8(kForbiddenMessage);
}

CString TemplatePathWithExtension(const CString& path)
{
    // The lowered copy serves only the comparison: "plan.KZB" comes back unchanged, "plan" becomes
    // "plan.kzb".
    CString ext = path.Right(4);
    ext.MakeLower();
    return ext == ".kzb" ? path : path + ".kzb";
}

qelTemplateSaveDialog::qelTemplateSaveDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ひな型として保存"));
    SetDlgCtrlID(this, int(IDD_TEMPLATE_SAVE));
    auto* layout = new QVBoxLayout(this);
    m_editName = new QLineEdit(this);
    m_editDescription = new QPlainTextEdit(this);
    SetDlgCtrlID(m_editName, IDC_TEMPLATE_NAME);
    SetDlgCtrlID(m_editDescription, IDC_TEMPLATE_DESCRIPTION);
    m_editName->setAccessibleName(QStringLiteral("ひな型の名前"));
    m_editDescription->setAccessibleName(QStringLiteral("説明"));
    // Tab moves on to the buttons instead of entering a tab character in the description.
    m_editDescription->setTabChangesFocus(true);
    layout->addWidget(NewDialogLabel("ひな型の名前", this));
    layout->addWidget(m_editName);
    layout->addWidget(NewDialogLabel("説明", this));
    layout->addWidget(m_editDescription);
    layout->addWidget(NewDialogLabel("次の文字は使えません: \\ / : , ; * ? \" < > |", this));
    layout->addWidget(NewOkCancelButtons(this));
    resize(420, 300);
}

// Runs at each opening, so presets must be in m_strName and m_strDescription before DoModal. After
// an accepted run they hold the last entries, which a second run would show again.
void qelTemplateSaveDialog::showEvent(QShowEvent* event)
{
    // What the caller preset is shown when the dialog opens.
    m_editName->setText(ToQString(m_strName));
    m_editDescription->setPlainText(ToQString(m_strDescription));
    m_editName->setFocus();
    // With the preset selected, the first key typed replaces it.
    m_editName->selectAll();
    QDialog::showEvent(event);
}

int qelTemplateSaveDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Anything found under the path counts as existing, a folder too.
BOOL qelTemplateSaveDialog::ConfirmOverwrite(const CString& path)
{
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES)
        return TRUE;
    return MessageBox(this, CStringFromUtf8(kOverwriteQuestion), AfxGetAppTitle(), MB_YESNO | MB_ICONEXCLAMATION)
           == IDYES;
}

// A failed check returns without calling the base, which leaves the form open with its entries
// intact. The missing folder is the exception: it closes the form.
void qelTemplateSaveDialog::accept()
{
    const CString name = FromQString(m_editName->text());
    if (name.IsEmpty()) {
        RefuseEntry(this, m_editName, CStringFromUtf8(kNoNameMessage));
        return;
    }
    if (HasForbiddenTemplateChar(name)) {
        RefuseEntry(this, m_editName, ForbiddenTemplateCharMessage());
        return;
    }
    // No other name could cure a missing folder, so after the message the form is rejected and
    // DoModal gives IDCANCEL.
    const CString folder = TemplateFolder();
    if (!IsFolder(folder)) {
        CString text;
        // The parent folder fills the first %s and the template folder the second; swapping the
        // arguments would turn the sentence around.
        text.Format(CStringFromUtf8(kFolderMissingMessage), WithoutTrailingSeparator(CommonDataFolder()).GetString(),
                    CStringFromUtf8(kTemplateFolderName).GetString());
        MessageBox(this, text, AfxGetAppTitle(), MB_ICONEXCLAMATION);
        reject();
        return;
    }
    if (!ConfirmOverwrite(folder + "/" + name + ".KZB"))
        return;
    // The length counts bytes, not characters: 512 two-byte characters make 1,024 and pass, one
    // more makes 1,026 and is refused.
    const CString description = FromQString(m_editDescription->toPlainText());
    // The description buffer and the file header hold at most 1,024 bytes.
    if (description.GetLength() > kTemplateDescriptionMax) {
        CString text;
        text.Format(CStringFromUtf8(kDescriptionTooLong), kTemplateDescriptionMax);
        MessageBox(this, text, AfxGetAppTitle(), MB_ICONEXCLAMATION);
        m_editDescription->setFocus();
        return;
    }
    // memcpy brings no terminator along. The buffer is one byte longer than the limit, so after
    // clearing, even a full 1,024-byte description is followed by a zero.
    std::memset(m_szDescription, 0, sizeof m_szDescription);
    std::memcpy(m_szDescription, description.GetString(), size_t(description.GetLength()));
    m_strName = name;
    m_strDescription = description;
    QDialog::accept();
}

qelTemplateSaveDlg::qelTemplateSaveDlg() = default;

int qelTemplateSaveDlg::OnFileNameOK(const CString& path)
{
    // The later of the two separators splits the path; the result is negative only when neither
    // occurs, and then the whole path is the name.
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    CString folder = slash >= 0 ? path.Left(slash + 1) : CString();
    const CString name = slash >= 0 ? path.Mid(slash + 1) : path;
    // The split leaves the separator on the folder, so one is added here before both sides are
    // upper-cased and compared.
    CString expected = TemplateFolder() + "/";
    folder.MakeUpper();
    expected.MakeUpper();
    if (folder != expected)
        m_bInTemplateFolder = FALSE;
    // A path that ends in a separator names a folder only and arrives here with an empty name.
    if (name.IsEmpty()) {
        MessageBox(nullptr, CStringFromUtf8(kNoNameMessage), AfxGetAppTitle(), MB_ICONEXCLAMATION);
        return 1;
    }
    if (HasForbiddenTemplateChar(name)) {
        MessageBox(nullptr, ForbiddenTemplateCharMessage(), AfxGetAppTitle(), MB_ICONEXCLAMATION);
        return 1;
    }
    return 0;
}

BOOL qelTemplateSaveDlg::DoModal(QWidget* owner, CString& chosen)
{
    // The scripted route uses the whole record; the Qt dialog further down takes only the title
    // and the folder from it.
    FileDialogCall call;
    call.owner = owner;
    call.open = false;
    call.title = "MYテンプレート"_sj;
    call.folder = TemplateFolder();
    call.filters = {{"テンプレートファイル(*.KZB)"_sj, "*.KZB"}};
    call.defaultExtension = "kzb";
    if (IsFileDialogScripted()) {
        // A scripted answer stands for one press of OK: a refused name
        // leaves the dialog open for the next answer.
        while (ShowFileDialog(call, chosen))
            if (OnFileNameOK(chosen) == 0)
                return TRUE;
        return FALSE;
    }
    TemplateFileDialog dialog(owner, *this);
    dialog.setWindowTitle(ToQString(call.title));
    dialog.setDirectory(ToQString(call.folder));
    dialog.setNameFilter(QStringLiteral("テンプレートファイル (*.KZB *.kzb)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The command adds the extension itself, and asks before overwriting.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return FALSE;
    // The name was already checked in the dialog's accept(). No default suffix is set on the
    // dialog, so the extension is left to TemplatePathWithExtension.
    chosen = FromQString(dialog.selectedFiles().first());
    return TRUE;
}
