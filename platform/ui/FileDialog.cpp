#include "platform/ui/FileDialog.h"

#include "platform/system/FileSystem.h"

#include <QFileDialog>
#include <QStringList>

namespace {

FileDialogHook& hook()
{
    static FileDialogHook h;
    return h;
}

// The scripted answers of the program as started, taken in turn.
bool scriptedAnswer(CString& chosen, bool* scripted)
{
    static int next = 0;
    const QByteArray answers = qgetenv("BRINKELT_FILEDIALOG_ANSWERS");
    *scripted = !answers.isNull();
    if (!*scripted)
        return false;
    const QStringList lines = QString::fromUtf8(answers).split('\n');
    const QString answer = next < lines.size() ? lines[next] : QString();
    ++next;
    chosen = FromQString(answer);
    return !answer.isEmpty();
}

} // namespace

void SetFileDialogHook(FileDialogHook h)
{
    hook() = std::move(h);
}

bool IsFileDialogScripted()
{
    return bool(hook()) || !qgetenv("BRINKELT_FILEDIALOG_ANSWERS").isNull();
}

bool ShowFileDialog(const FileDialogCall& call, CString& chosen)
{
    chosen.Empty();
    if (hook())
        return hook()(call, chosen);
    bool scripted = false;
    const bool answered = scriptedAnswer(chosen, &scripted);
    if (scripted)
        return answered;
    QStringList filters;
    for (const auto& [name, pattern] : call.filters)
        filters << ToQString(name).section('(', 0, 0) + " (" + ToQString(pattern).replace(';', ' ') + ")";
    QFileDialog dialog(call.owner, ToQString(call.title), ToQString(call.folder), filters.join(";;"));
    dialog.setAcceptMode(call.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(call.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!call.defaultExtension.IsEmpty())
        dialog.setDefaultSuffix(ToQString(call.defaultExtension));
    if (!call.fileName.IsEmpty())
        dialog.selectFile(ToQString(call.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = FromQString(dialog.selectedFiles().first());
    return true;
}
