/*
 * Connects the start screen to the application and translates its outcome into a start state.
 * RunStartScreenDialog() creates a host that forwards the screen's requests to qelApp, runs the
 * screen modally and copies out its result. StartStateAfterScreen() then maps that result to a
 * state without touching the application. The shared block's first word may change while the
 * screen runs and is put back afterwards.
 */
#include "app/qelStartScreenGlue.h"

#include "app/qelApp.h"
#include "app/qelHelp.h"
#include "app/qelMainFrame.h"
#include "app/qelView.h"
#include "library/dlgMainMenu.h"
#include "library/dlgMainMenuHost.h"
#include "platform/system/Process.h"
#include "platform/ui/MessageBox.h"
#include "resources/DocumentIds.h"
#include "resources/StartScreenIds.h"

namespace {

// Holds only a reference to the application, so it must not outlive it. It keeps no state of its
// own: what the screen sets goes straight into qelApp.
class AppStartScreenHost : public dlgMainMenuHost {
public:
    explicit AppStartScreenHost(qelApp& app) : m_app(app) {}

    CString GetCommonDataFolder() override { return m_app.m_strCommonDataFolder; }
    CString GetRecentFile() override { return m_app.GetProfileString("Recent File List", "File1", ""); }
    void OpenTemplate(const char* path) override { m_app.OpenTemplate(path, 0, 0); }
    void OpenDocumentFile(const char* path) override { m_app.OpenDocumentFile(path); }
    BOOL PromptForDocument(CString& path) override
    {
        return m_app.DoPromptFileName(path, AFX_IDS_OPENFILE, 0x1004, TRUE, nullptr);
    }
    void SetStartState(int state) override { m_app.m_nStartResult = state; }
    QWidget* GetMainWindow() override { return m_app.GetMainWnd(); }
    BOOL RunOnlineUpdate() override
    {
        // An empty folder ends the attempt without a message, and it must be ruled out before the
        // last character is read below. Only a failed start shows the message box.
        const CString installDir = qelApp::ReadInstallDir();
        if (installDir.IsEmpty())
            return FALSE;
        CString folder = installDir;
        if (folder[folder.GetLength() - 1] != '/')
            folder += "/";
        if (StartDetachedProcess(folder + "CvUDUD.exe", {}, installDir))
            return TRUE;
        AfxMessageBox("オンラインアップデートを起動できませんでした"_sj);
        return FALSE;
    }
    void OnSupportPage() override { OpenSupportPage(m_app.m_strAppFolder); }
    void CloseNimbrel() override { m_app.Services().CloseNimbrel(); }
    void LaunchNimbrel() override { m_app.Services().LaunchNimbrel(); }
    void SendParentWindow(QWidget* window) override { m_app.Services().SendParentWindow(window, FALSE); }
    void FirstLogin(BOOL automatic) override { m_app.Services().FirstLogin(automatic); }
    void SetSingleInstanceWindow(DWORD window) override
    {
        // Without a shared block there is nothing to write, so the request is dropped.
        if (m_app.m_pSharedBlock)
            m_app.m_hSharedBlock.WriteFirstWord(window);
    }
    kvoView* GetActiveView() override { return m_app.GetActiveKvoView(); }
    COLORREF GetOutsideColor() override { return m_app.m_crViewBack; }
    void SetOutsideColor(COLORREF color) override { m_app.m_crViewBack = color; }

private:
    qelApp& m_app;
};

} // namespace

BOOL RunStartScreenDialog(qelApp& app, int startPage, BOOL login, int& result, BOOL& paperChanged)
{
    // Declared before the screen, which keeps a pointer to it, so the host is destroyed after the
    // screen.
    AppStartScreenHost host(app);
    dlgMainMenu screen;
    screen.m_pApp = &host;
    screen.m_nResult = 0;
    screen.m_nStartPage = startPage;
    screen.m_bLogin = login ? 1 : 0;
    // The block names the screen only while it is up: afterwards a second
    // start must find what it found before.
    const DWORD previousWindow = app.m_pSharedBlock ? app.m_hSharedBlock.ReadFirstWord() : 0;
    const int code = screen.DoModal();
    if (app.m_pSharedBlock)
        app.m_hSharedBlock.WriteFirstWord(previousWindow);
    result = screen.m_nResult;
    // A paper change counts only when the blank page was the choice; with any other result it is
    // reported as FALSE. Both outputs are set even when the screen was cancelled.
    paperChanged = result == MAINMENU_RESULT_BLANK && screen.m_nPaperChanged ? TRUE : FALSE;
    return code == IDOK;
}

int StartStateAfterScreen(BOOL ok, int result, int current)
{
    // A cancelled screen gives no document whatever its result code says.
    if (!ok)
        return START_STATE_NONE;
    switch (result) {
    case MAINMENU_RESULT_GALLERY:
    case MAINMENU_RESULT_OWNTEMPLATE:
    case MAINMENU_RESULT_BLANK:
        return START_STATE_DOCUMENT;
    case MAINMENU_RESULT_OPEN:
        // SetStartState() lets the screen record a state in the application while it is still
        // open, so this result must not replace it.
        return current;
    default:
        return START_STATE_NONE;
    }
}
