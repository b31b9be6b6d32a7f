// The main window's private messages, the cloud-share program's answer,
// its first showings, the tool tips, and the commands that lead back to the
// start screen.
#include "app/qelMainFrame.h"

#include "app/qelApp.h"
#include "app/qelTemplateSaveDialog.h"
#include "controls/CFolderFrame.h"
#include "controls/ControlMessages.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelDialogBars.h"
#include "propbars/qelDialogBar.h"
#include "propbars/qelPaletteBar.h"
#include "platform/ui/ResourceLookup.h"
#include "resources/AppIds.h"
#include "resources/DocumentIds.h"
#include "resources/MainMenu.h"
#include "resources/NimbrelMessages.h"
#include "resources/navi/NaviIds.h"

namespace {

// Sent by other programs that look for a running instance.
constexpr UINT WM_QEL_ALREADYRUNNING = 0x590;
constexpr UINT WM_QEL_ALREADYRUNNING2 = 0x6BC;
const char* const kWrongTemplateFolder = "ファイル保存位置が異なります。";
const char* const kAlreadyRunningNotice = "ブリンケルトデザイナーは既に起動しています。\n複数起動できません。";
constexpr UINT ID_NEW_BLANK_DOCUMENT = 32972;
// The new-document bar's "サンプルを開く" and "テンプレートから作成".
constexpr UINT ID_BAR_OPEN_SAMPLE = 691;
constexpr UINT ID_BAR_NEW_FROM_TEMPLATE = 692;
// The tip buffer holds 80 bytes with its terminator.
constexpr int kTipLength = 79;

} // namespace

BOOL qelMainFrame::OnFrameMessage(UINT message, WPARAM wParam, LPARAM)
{
    qelApp* app = AfxGetApp();
    switch (message) {
    case WM_NIMBREL_UPDATEBUTTON:
        if (!app)
            return TRUE;
        // The floor-plan palette reloads once the symbol palette exists.
        app->m_bNimbrelUpdatesWaiting = wParam == 0;
        if (wParam != 0)
            if (auto* palette = dynamic_cast<qelPaletteBar*>(g_pDialogBars ? g_pDialogBars->GetCurrentBar() : nullptr))
                palette->RefreshFloorPlans();
        return TRUE;
    case WM_QEL_AUTOSAVE:
        m_pDocument->AutoSave();
        return TRUE;
    case WM_QEL_PAGETABSCROLL:
        if (wParam == 0 || wParam == 1)
            m_pFolder->ScrollPageTabs(int(wParam));
        return TRUE;
    case WM_QEL_ALREADYRUNNING:
    case WM_QEL_ALREADYRUNNING2:
        AfxMessageBox(CStringFromUtf8(kAlreadyRunningNotice), MB_ICONEXCLAMATION);
        return TRUE;
    default:
        return FALSE;
    }
}

void qelMainFrame::OnShowWindow()
{
    qelApp* app = AfxGetApp();
    if (!m_bFirstShow || !app)
        return;
    qelAppServices& services = app->Services();
    if (app->m_bLoginOnShow) {
        // The link-file start logs in once; the next showing then only
        // hands over the window and asks for news.
        app->m_bLoginOnShow = FALSE;
        services.LaunchNimbrel();
        services.SendParentWindow(this, FALSE);
        services.FirstLogin(TRUE);
        return;
    }
    services.SendParentWindow(app->GetMainWnd(), FALSE);
    services.RequestNimbrelUpdate();
    m_bFirstShow = FALSE;
}

CString qelMainFrame::GetToolTipText(UINT toolId)
{
    CString text;
    if (!LoadStringResource(LOWORD(toolId), &text))
        return CString();
    const int newline = text.Find('\n');
    if (newline >= 0)
        text = text.Mid(newline + 1);
    // Cut between characters, never inside a double-byte one.
    return LeftSafe(text, kTipLength);
}

void qelMainFrame::OnSaveAsTemplate()
{
    CString path;
    for (;;) {
        qelTemplateSaveDlg dialog;
        if (!dialog.DoModal(this, path))
            return;
        if (dialog.m_bInTemplateFolder)
            break;
        AfxMessageBox(CStringFromUtf8(kWrongTemplateFolder), MB_ICONEXCLAMATION);
    }
    m_pDocument->SaveAsTemplate(TemplatePathWithExtension(path));
}

void qelMainFrame::MapStartScreenCommands()
{
    m_appCommands.MapCommand(ID_SAVE_MY_TEMPLATE, [this](UINT) { OnSaveAsTemplate(); });
    for (UINT id : {ID_FILE_NEW, ID_NAVI_MAINMENU, ID_NEW_FROM_BLANK, ID_NEW_FROM_TEMPLATE, ID_NEW_FROM_MY_TEMPLATE,
                    ID_MENU_FILE_OPEN, ID_NEW_BLANK_DOCUMENT, ID_BAR_OPEN_SAMPLE, ID_BAR_NEW_FROM_TEMPLATE})
        m_appCommands.MapCommand(id, [](UINT command) {
            if (qelApp* app = AfxGetApp())
                app->OnStartScreenCommand(command);
        });
    // Always enabled, even while no drawing view is active.
    for (UINT id : {ID_NEW_FROM_BLANK, ID_NEW_FROM_TEMPLATE, ID_NEW_FROM_MY_TEMPLATE, ID_MENU_FILE_OPEN})
        m_appCommands.MapUpdate(id, [](CCmdUI*) {});
}
