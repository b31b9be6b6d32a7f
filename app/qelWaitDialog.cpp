/*
 * Shows and removes small modeless windows that ask the user to wait. The base class does all the
 * window work and asks the derived class for the dialog number and the lines of text, each of
 * which becomes a label. Create, Refresh and DestroyWindow share one guarded pointer, so each can
 * be called whether or not a window exists.
 */
#include "app/qelWaitDialog.h"

#include "platform/text/CString.h"
#include "resources/AppIds.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Enter and Escape must not end the wait: only its user does.
class WaitWindow : public QDialog {
public:
    using QDialog::QDialog;
    void accept() override {}
    void reject() override {}
};

const char* const kWaitReading = "ファイルを読み込んでいます。";
const char* const kWaitPlease = "しばらくお待ちください。";

} // namespace

qelWaitDialogBase::~qelWaitDialogBase()
{
    DestroyWindow();
}

int qelWaitDialogBase::Create(QWidget* parent)
{
    // A window already up is kept, with its first parent, and reported as success.
    if (m_dialog)
        return 0;
    auto* dialog = new WaitWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (!dialog)
        return -1;
    dialog->setObjectName(QStringLiteral("IDD_%1").arg(DialogId()));
    dialog->setWindowTitle(QStringLiteral("ブリンケルトデザイナー3"));
    dialog->setModal(false);
    auto* layout = new QVBoxLayout(dialog);
    for (const char* line : Lines())
        layout->addWidget(new QLabel(QString::fromUtf8(line), dialog));
    dialog->setCursor(Qt::WaitCursor);
    dialog->show();
    m_dialog = dialog;
    return 0;
}

BOOL qelWaitDialogBase::DestroyWindow()
{
    if (!m_dialog)
        return FALSE;
    // Deleting the dialog also clears the QPointer, so a later Create makes a new window.
    delete m_dialog.data();
    return TRUE;
}

void qelWaitDialogBase::Refresh()
{
    if (!m_dialog)
        return;
    if (!m_dialog->hasFocus())
        m_dialog->setFocus();
    m_dialog->repaint();
}

unsigned qelWaitDialog::DialogId() const
{
    return IDD_WAIT;
}

std::vector<const char*> qelWaitDialog::Lines() const
{
    return {kWaitReading, kWaitPlease};
}

unsigned qelWaiInfotDialog::DialogId() const
{
    return IDD_WAITINFO;
}

std::vector<const char*> qelWaiInfotDialog::Lines() const
{
    return {kWaitPlease};
}
