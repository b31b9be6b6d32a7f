#include "platform/ui/FileDialog.h"

#include "platform/system/FileSystem.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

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

// The columns after the name, each as wide as its title and its widest
// text; a dialog the user may size grows, within its screen, until all of
// them show side by side.
void FitColumns(QFileDialog* dialog, QTreeView* list)
{
    QHeaderView* header = list->header();
    const QAbstractItemView* view = list;
    for (int column = 1; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int want = std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column)) + 8;
        if (header->sectionSize(column) < want)
            header->resizeSection(column, want);
    }
    const int missing = header->length() - list->viewport()->width();
    if (missing <= 0 || dialog->minimumWidth() == dialog->maximumWidth() || !dialog->screen())
        return;
    const QRect screen = dialog->screen()->availableGeometry();
    const QRect now = dialog->frameGeometry();
    const int width = std::min(dialog->width() + missing, screen.width() - (now.width() - dialog->width()));
    if (width <= dialog->width())
        return;
    const int grown = now.width() + width - dialog->width();
    const int left = std::clamp(now.left() - (width - dialog->width()) / 2, screen.left(), screen.right() + 1 - grown);
    dialog->resize(width, dialog->height());
    dialog->move(left, now.top());
}

// Fits the columns once the dialog has made its widgets and shows, and
// again after every folder it lists.
class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QFileDialog* dialog) : QObject(dialog), m_dialog(dialog)
    {
        dialog->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show)
            Attach();
        return false;
    }
    void Attach()
    {
        auto* list = m_dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!list)
            return;
        if (!m_model)
            if ((m_model = qobject_cast<QFileSystemModel*>(list->model())))
                connect(m_model, &QFileSystemModel::directoryLoaded, this, [this, list] {
                    // The rows of the folder come in after the signal.
                    QTimer::singleShot(0, list, [this, list] { FitColumns(m_dialog, list); });
                });
        FitColumns(m_dialog, list);
    }

private:
    QFileDialog* m_dialog;
    QPointer<QFileSystemModel> m_model;
};

} // namespace

void FitFileDialogColumns(QFileDialog& dialog)
{
    // Once per dialog, however many of its makers ask.
    constexpr const char* kFitted = "brinkeltColumnsFitted";
    if (dialog.property(kFitted).toBool())
        return;
    dialog.setProperty(kFitted, true);
    auto* fitter = new ColumnFitter(&dialog);
    if (dialog.isVisible())
        fitter->Attach();
}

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
    FitFileDialogColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = FromQString(dialog.selectedFiles().first());
    return true;
}
