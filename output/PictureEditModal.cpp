/*
 * Runs a picture-editor window modally and keeps the result it ends with. DoModal initialises the
 * window, then gives it to the installed runner or keeps calling exec() until EndDialog has set
 * the ended flag. Enter, Esc and the close box are intercepted, so none of them ends the window by
 * itself.
 */
#include "output/PictureEditModal.h"

#include "platform/gdi/FontSubstitution.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace {

PictureEditRunner& Runner()
{
    static PictureEditRunner runner;
    return runner;
}

bool IsDialogKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

class KeySwallower : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Keys a child left unused reach its pane; Enter and Esc stop there.
        if (event->type() == QEvent::KeyPress && IsDialogKey(static_cast<QKeyEvent*>(event)->key())) {
            event->accept();
            return true;
        }
        return false;
    }
};

bool Ask(QWidget* owner, const char* utf8)
{
    return MessageBox(owner, CStringFromUtf8(utf8), CStringFromUtf8("画像編集"),
                      MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

} // namespace

PictureEditRunner SetPictureEditRunner(PictureEditRunner runner)
{
    PictureEditRunner old = std::move(Runner());
    // The old runner has been moved out by now, so a caller can put it back later by passing the
    // returned value in again.
    Runner() = std::move(runner);
    return old;
}

CPictureEditModal::CPictureEditModal(QWidget* parent) : QDialog(parent)
{
    setModal(true);
}

QFont CPictureEditModal::PaneFont()
{
    QFont font;
    font.setFamilies(FaceFamilies(QString::fromUtf8("ＭＳ Ｐゴシック")));
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    return font;
}

int CPictureEditModal::DoModal()
{
    m_nResult = 0;
    m_bEnded = false;
    if (!OnInitDialog())
        return 0;
    // EndDialog called from OnInitDialog only stores its result, since m_bRunning is still false;
    // the window then never shows.
    if (m_bEnded)
        return m_nResult;
    m_bRunning = true;
    if (Runner()) {
        // Runs a copy, so a runner that installs another one during its call does not destroy
        // itself.
        PictureEditRunner runner = Runner();
        runner(this);
    } else {
        // Hiding a window ends its exec(); the editor hides itself while the
        // colour stage runs and goes on afterwards.
        while (!m_bEnded)
            exec();
    }
    m_bRunning = false;
    return m_nResult;
}

void CPictureEditModal::EndDialog(int result)
{
    m_nResult = result;
    m_bEnded = true;
    if (m_bRunning)
        QDialog::done(result);
}

// Left empty because QDialog's version would hide the window without setting m_bEnded; EndDialog
// calls QDialog::done directly instead.
void CPictureEditModal::reject() {}

void CPictureEditModal::accept() {}

void CPictureEditModal::keyPressEvent(QKeyEvent* event)
{
    if (IsDialogKey(event->key())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CPictureEditModal::closeEvent(QCloseEvent* event)
{
    // The window ends only through EndDialog; the close box asks first.
    if (m_bEnded || !m_bRunning) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    OnCloseBox();
}

void SwallowDialogKeys(QWidget* pane)
{
    // The pane owns the filter, which is deleted with it.
    pane->installEventFilter(new KeySwallower(pane));
}

bool AskLeavePictureEdit(QWidget* owner)
{
    return Ask(owner, "画像編集を終了します。よろしいですか？");
}

bool AskDropPictureEdits(QWidget* owner)
{
    return Ask(owner, "編集内容が失われます。よろしいですか？");
}
