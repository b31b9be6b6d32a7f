// The start-screen driver and document opening in their least form, until
// the start screen comes: every new document is a blank one in the main
// window, and a document named on the command line is opened into it.
#include "app/qelApp.h"

#include "app/qelLog.h"
#include "app/qelMainFrame.h"
#include "app/qelShellUtil.h"
#include "controls/CProgressWnd.h"
#include "platform/ui/MessageBox.h"

void qelApp::ShowMainMenu(BOOL login)
{
    m_nStartResult = 1;
    if (!m_pMainWnd) {
        m_pMainWnd = std::make_unique<qelMainFrame>();
        AfxSetMainWindow(m_pMainWnd.get());
        CProgressWnd::SetMainWindow(m_pMainWnd.get());
    }
    if (!m_bFrameHiddenForStart) {
        m_pMainWnd->hide();
        m_bFrameHiddenForStart = TRUE;
    }
    if (m_bShowStartScreen) {
        m_bStartScreenRunning = TRUE;
        m_nStartResult = 3;
    }
    m_bStartScreenRunning = FALSE;
    if (!m_pMainWnd->isVisible())
        m_pMainWnd->ShowWithPlacement(*this);
}

void qelApp::OnFileNew()
{
    m_nStartPage = 1;
    ShowMainMenu(TRUE);
}

BOOL qelApp::OpenDocumentFile(const char* path)
{
    WriteLog("qelApp::OpenDocumentFile(): ["_sj + CString(path) + "]Start");
    if (!FileExists(path)) {
        WriteLog("qelApp::OpenDocumentFile(): ["_sj + CString(path) + "]End");
        return FALSE;
    }
    m_strOpenedPath = path;
    if (!m_pMainWnd) {
        const BOOL showStart = m_bShowStartScreen;
        m_bShowStartScreen = FALSE;
        ShowMainMenu(FALSE);
        m_bShowStartScreen = showStart;
    }
    // A document that cannot be read has given its message and left a blank
    // one: the program goes on with that.
    m_pMainWnd->OpenDocument(path);
    WriteLog("qelApp::OpenDocumentFile(): ["_sj + CString(path) + "]End");
    return TRUE;
}
