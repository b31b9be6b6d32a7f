// The end of the application object's run, and the first look at key
// messages for the in-place text input of the drawing view.
#include "app/qelApp.h"

#include "app/qelMainFrame.h"
#include "app/qelTiffModule.h"
#include "controls/CProgressWnd.h"
#include "platform/system/FileSystem.h"
#include "platform/system/MessageChannel.h"
#include "platform/ui/MessageBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <QCoreApplication>

#include <sys/stat.h>

namespace {

// Hands every event of the program to PreTranslateMessage first.
class AppMessageFilter : public QObject {
public:
    explicit AppMessageFilter(qelApp& app)
        : m_app(app)
    {
    }
    bool eventFilter(QObject* target, QEvent* event) override { return m_app.PreTranslateMessage(target, event); }

private:
    qelApp& m_app;
};

} // namespace

void qelApp::InstallMessageFilter()
{
    if (m_eventFilter || !QCoreApplication::instance())
        return;
    m_eventFilter = std::make_unique<AppMessageFilter>(*this);
    QCoreApplication::instance()->installEventFilter(m_eventFilter.get());
}

int qelApp::ExitInstance()
{
    // The window and its views go first: the object factory ends after
    // them, as its prototypes and their objects outlive no view.
    if (m_pMainWnd) {
        AfxSetMainWindow(nullptr);
        CProgressWnd::SetMainWindow(nullptr);
        m_pMainWnd.reset();
    }
    if (!m_bSecondInstance)
        m_services->CloseNimbrel();
    FreeTiffLibrary();
    if (m_bSettingsLoaded)
        SaveSaveImageSettings();
    m_services->DestroyObjectFactory();
    m_channel.reset();
    m_hSharedBlock.Close();
    m_pSharedBlock = nullptr;
    const int result = 0;
    if (!m_szOpenCopy.IsEmpty()) {
        DeleteFile(m_szOpenCopy);
        m_szOpenCopy.Empty();
    }
    if (!m_szSaveCopy.IsEmpty()) {
        DeleteFile(m_szSaveCopy);
        m_szSaveCopy.Empty();
    }
    return result;
}

void qelApp::DeleteQueuedFiles()
{
    // Only files are queued: a folder under a queued name is left alone
    // rather than removed with everything in it.
    for (const CString& path : m_lstDeleteAtExit) {
        struct stat st;
        if (lstat(NativePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            DeleteFile(path);
    }
    m_lstDeleteAtExit.clear();
}

BOOL qelApp::PreTranslateMessage(QObject* target, QEvent* event)
{
    if (!event || event->type() != QEvent::KeyPress || !m_inPlaceInputSource)
        return FALSE;
    const qelInPlaceInput active = m_inPlaceInputSource();
    QPlainTextEdit* input = active.input;
    if (!input || !input->isVisible() || target != input)
        return FALSE;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool control = key->modifiers() & Qt::ControlModifier;
    switch (key->key()) {
    case Qt::Key_Delete: {
        // In the text, not on the selected object.
        QTextCursor cursor = input->textCursor();
        cursor.deleteChar();
        input->setTextCursor(cursor);
        return TRUE;
    }
    case Qt::Key_C:
        if (!control)
            break;
        input->copy();
        return TRUE;
    case Qt::Key_V:
        if (!control)
            break;
        input->paste();
        return TRUE;
    case Qt::Key_X:
        if (!control)
            break;
        input->cut();
        return TRUE;
    case Qt::Key_A:
        if (!control)
            break;
        input->selectAll();
        input->ensureCursorVisible();
        return TRUE;
    case Qt::Key_Home: {
        QTextCursor cursor = input->textCursor();
        cursor.movePosition(QTextCursor::StartOfLine);
        input->setTextCursor(cursor);
        input->ensureCursorVisible();
        return TRUE;
    }
    case Qt::Key_F2:
        return FALSE;
    case Qt::Key_Escape:
        if (input->toPlainText().isEmpty() && active.view)
            active.view->setFocus();
        break;
    default:
        break;
    }
    return FALSE;
}
