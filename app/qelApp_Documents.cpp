// The start-screen driver in its least form, until the start screen comes:
// every new document is a blank one in the main window.
#include "app/qelApp.h"

#include "app/qelLog.h"
#include "app/qelMainFrame.h"
#include "app/qelShellUtil.h"
#include "app/qelStartScreenGlue.h"
#include "app/qelView.h"
#include "controls/CProgressWnd.h"
#include "platform/ui/MessageBox.h"
#include "resources/StartScreenIds.h"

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
        int result = 0;
        BOOL paperChanged = FALSE;
        const BOOL ok = RunStartScreenDialog(*this, m_nStartPage, login, result, paperChanged);
        m_nStartResult = StartStateAfterScreen(ok, result, m_nStartResult);
        // The blank page set up the new document: it is unsaved work only
        // when the page changed something.
        if (ok && result == MAINMENU_RESULT_BLANK)
            if (qelView* view = GetActiveKvoView())
                view->SetModifiedFlag(paperChanged);
        if (ok && (result == 5 || result == 999))
            PostMessage(m_pMainWnd.get(), WM_CLOSE, 0, 0);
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
