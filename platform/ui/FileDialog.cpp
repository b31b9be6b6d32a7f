#include "platform/ui/FileDialog.h"

#include "platform/system/FileSystem.h"

#include <QCoreApplication>
#include <QEvent>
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

// The extension of a filter of one pattern ("JPG" of "JPEG (*.JPG)"); empty
// for a filter of several patterns or none.
QString SingleExtension(const QString& filter)
{
    const QString patterns = filter.section('(', -1).section(')', 0, 0).trimmed();
    if (patterns.contains(' ') || !patterns.startsWith(QLatin1String("*.")))
        return QString();
    const QString ext = patterns.mid(2);
    return ext.contains('*') || ext.contains('?') ? QString() : ext;
}

// A save dialog gives a name typed without extension the extension of the
// type chosen, when that type has one, else the default extension.
class SaveFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    QString fallback;

    void accept() override
    {
        if (acceptMode() == AcceptSave && !fallback.isEmpty()) {
            const QString ext = SingleExtension(selectedNameFilter());
            setDefaultSuffix(ext.isEmpty() ? fallback : ext);
        }
        QFileDialog::accept();
    }
};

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
    SaveFileDialog dialog(call.owner, ToQString(call.title), ToQString(call.folder), filters.join(";;"));
    dialog.setAcceptMode(call.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(call.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!call.defaultExtension.IsEmpty()) {
        dialog.setDefaultSuffix(ToQString(call.defaultExtension));
        dialog.fallback = ToQString(call.defaultExtension);
        // The system's own dialog reports the type chosen, not its accept.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
            const QString ext = SingleExtension(filter);
            dialog.setDefaultSuffix(ext.isEmpty() ? dialog.fallback : ext);
        });
    }
    if (!call.fileName.IsEmpty())
        dialog.selectFile(ToQString(call.fileName));
    if (call.prepare) {
        // Modal before it shows: a window under it (a palette that hides
        // while a dialog of its page runs) learns of it from its polish,
        // which Qt's own dialog has had while it was built.
        dialog.setWindowModality(Qt::ApplicationModal);
        QEvent polish(QEvent::Polish);
        QCoreApplication::sendEvent(&dialog, &polish);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        call.prepare(dialog);
        if (!(call.flags & OFN_ENABLESIZING)) {
            dialog.adjustSize();
            dialog.setFixedSize(dialog.size());
            dialog.setSizeGripEnabled(false);
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = FromQString(dialog.selectedFiles().first());
    return true;
}
