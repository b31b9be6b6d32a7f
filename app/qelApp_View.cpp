/*
 * Asks the main window for its active view; null without a window.
 */
#include "app/qelApp.h"
#include "app/qelMainFrame.h"

qelView* qelApp::GetActiveKvoView() const
{
    return m_pMainWnd ? m_pMainWnd->GetActiveKvoView() : nullptr;
}
