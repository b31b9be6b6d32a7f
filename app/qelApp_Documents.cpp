// The start-screen driver: every new document passes through ShowMainMenu,
// which asks for the company information once, makes the document, runs
// the start screen and shows the main window; and the commands that lead
// back to it.
#include "app/qelApp.h"

#include "app/qelDocument.h"
#include "app/qelLog.h"
#include "app/qelMainFrame.h"
#include "app/qelPaperFormDialog.h"
#include "app/qelView.h"
#include "controls/CProgressWnd.h"
#include "controls/nqNaviPalette.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"
#include "propertydata/dlgUserInputMainSheet.h"
#include "resources/AppIds.h"
#include "resources/MainMenu.h"
#include "resources/navi/NaviIds.h"

#include <algorithm>

namespace {

// Start-screen result codes.
constexpr int kStartTemplate = 1;
constexpr int kStartMyTemplate = 2;
constexpr int kStartBlank = 3;
constexpr int kStartOpenFile = 4;
constexpr int kStartOnlineUpdate = 5;
// Zero is not among the codes, because ShowMainMenu uses it for a screen that did not end with OK.
constexpr int kStartClose = 999;

constexpr UINT ID_NEW_BLANK_DOCUMENT = 32972;
constexpr UINT ID_BAR_OPEN_SAMPLE = 691;
constexpr UINT ID_BAR_NEW_FROM_TEMPLATE = 692;

// Show commands of the stored window state.
constexpr int kShowMaximized = 3;
constexpr int kShow = 5;
constexpr int kShowMinimize = 6;
// The navigation palette's "nothing chosen" button.
constexpr UINT kNaviNoButton = 9999;

const char* const kCompanyInfoCaption = "自社情報登録";
const char* const kCompanyInfoQuestion =
    "　自社情報を入力してください\n\n「自社情報登録」では、事前に自社の情報を登録しておくことで、チラシ作成の際に"
    "差し込むことができます。\n　登録された情報を差し込むには、チラシ作成画面のナビにある「自社情報」ボタンを押して"
    "ください。";

// The temporary copy of the document opened before this one; deleted once
// the new document stands, and again after the window has been refreshed.
CString& PreviousOpenCopy()
{
    // The path lives across calls; ShowMainMenu overwrites it each time, also with an empty
    // string, so an old path is not deleted again on a later run.
    static CString path;
    return path;
}

// It answers as if the user had chosen a blank document with unchanged paper, so ShowMainMenu
// takes its kStartBlank branch.
BOOL StandInStartScreen(int, BOOL, int& result, BOOL& paperChanged)
{
    result = kStartBlank;
    paperChanged = FALSE;
    return TRUE;
}

// The page prototype of new pages follows the document's current page.
void TakePagePrototype(qelDocument* doc)
{
    // Without a document, canvas or current page the prototype stays as it was.
    kvoCanvas* canvas = doc ? doc->GetCanvas() : nullptr;
    kvoPaper* page = canvas ? canvas->GetCurrentPage() : nullptr;
    if (!page)
        return;
    kvoGraphicObject* clone = page->Clone();
    if (!clone)
        return;
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    // The factory is asked by the clone's kind: an existing prototype of that kind is replaced,
    // otherwise the clone is added as the first one. The clone is not deleted here in either case.
    if (factory->FindPrototype(clone->GetKind()))
        factory->ReplacePrototype(clone);
    else
        factory->AddPrototype(clone);
}

} // namespace

void qelApp::SetStartScreenRunner(StartScreenRunner runner)
{
    m_startScreenRunner = std::move(runner);
}

void qelApp::SetCompanyInfoWizard(CompanyInfoWizard wizard)
{
    m_companyInfoWizard = std::move(wizard);
}

BOOL qelApp::RunCompanyInfoWizard(QWidget* owner, BOOL startEmpty)
{
    if (m_companyInfoWizard) {
        // The hook works on a local record, so it has to store what should last; ShowMainMenu
        // reads m_userInfo again with Load afterwards.
        CUserInfo entered;
        if (startEmpty) {
            for (int i = 0; i < CUserInfo::kFieldCount; ++i)
                entered.Field(i).Empty();
        } else {
            entered.Load();
        }
        return m_companyInfoWizard(entered);
    }
    dlgUserInputMainSheet wizard(owner);
    wizard.SetStartEmpty(startEmpty);
    return wizard.DoModal() == IDOK;
}

void qelApp::SetPaperFormRunner(PaperFormRunner runner)
{
    m_paperFormRunner = std::move(runner);
}

// showCmd is both input and output. A stored 6 comes back as 5 with the stored rectangle, while 3
// stays 3 and only the rectangle is replaced.
CRect StartPlacementRect(int& showCmd, const CRect& stored)
{
    if (showCmd == kShowMinimize)
        showCmd = kShow;
    if (showCmd != kShowMaximized)
        return stored;
    // A maximised window comes back from its restore to the screen less a
    // tenth of it on every side.
    const ScreenMetrics& screen = GetScreenMetrics();
    // Integer tenths: a screen of 1920 by 1080 gives dx 192 and dy 108, hence the rectangle (192,
    // 108, 1728, 972).
    const int dx = screen.horzRes / 10;
    const int dy = screen.vertRes / 10;
    return CRect(dx, dy, screen.horzRes - dx, screen.vertRes - dy);
}

CRect FitPlacementToArea(const CRect& rect, const RECT& area)
{
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    // An area without extent cannot hold a window, so the rectangle goes back unchanged.
    if (areaWidth <= 0 || areaHeight <= 0)
        return rect;
    // The size is cut before the position is clamped; otherwise the upper bound could fall below
    // the lower one, which std::clamp does not allow. With the area (0, 0, 1920, 1040), the
    // rectangle (1800, -50, 2600, 550) keeps its size of 800 by 600, left is clamped to 1120 and
    // top to 0, giving (1120, 0, 1920, 600).
    const int width = std::min(rect.Width(), areaWidth), height = std::min(rect.Height(), areaHeight);
    const int left = std::clamp(int(rect.left), int(area.left), int(area.right) - width);
    const int top = std::clamp(int(rect.top), int(area.top), int(area.bottom) - height);
    return CRect(left, top, left + width, top + height);
}

qelDocument* qelApp::NewDocumentInFrame()
{
    if (m_pMainWnd) {
        // Back to the editing view, nothing selected, then the new document.
        if (m_pMainWnd->GetPageList())
            m_pMainWnd->SwitchPageListView(TRUE);
        // The view is fetched only after the switch back from the page list, which may change
        // which view is active.
        if (qelView* view = m_pMainWnd->GetActiveKvoView())
            view->DeselectAll();
        m_pMainWnd->NewDocument();
    } else {
        // The first new document makes the main window, hidden.
        m_pMainWnd = std::make_unique<qelMainFrame>();
        m_pMainWnd->hide();
        AfxSetMainWindow(m_pMainWnd.get());
        CProgressWnd::SetMainWindow(m_pMainWnd.get());
    }
    return m_pMainWnd->GetAppDocument();
}

void qelApp::ShowMainMenu(BOOL login)
{
    BOOL newCompanyInfo = FALSE;
    if (!m_userInfo.Exists()) {
        if (MessageBox(nullptr, CStringFromUtf8(kCompanyInfoQuestion), CStringFromUtf8(kCompanyInfoCaption), MB_YESNO)
            == IDYES) {
            if (RunCompanyInfoWizard(nullptr, TRUE))
                newCompanyInfo = TRUE;
        } else {
            m_userInfo.Reset();
        }
    }
    // Loaded after the question in every case, so that what the wizard stored reaches m_userInfo
    // before the document is made.
    m_userInfo.Load();

    // 1 stands until the start screen decides: template and blank set 3, closing, updating and
    // cancelling set 2, and opening a file leaves it at 1. It also stays 1 when the start screen
    // is switched off.
    m_nStartResult = 1;
    qelDocument* doc = NewDocumentInFrame();

    // The path is remembered apart from m_szOpenCopy, which is emptied below and may name a newly
    // opened copy by the time of the second delete.
    PreviousOpenCopy() = m_szOpenCopy;
    if (!PreviousOpenCopy().IsEmpty()) {
        DeleteFile(PreviousOpenCopy());
        m_szOpenCopy.Empty();
    }
    // The flag stays set after the first pass, so a later ShowMainMenu leaves a visible window
    // alone unless ReturnToStartScreen has cleared it.
    if (!m_bFrameHiddenForStart) {
        m_pMainWnd->hide();
        m_bFrameHiddenForStart = TRUE;
    }

    if (m_bShowStartScreen) {
        m_bStartScreenRunning = TRUE;
        doc->SetUntitledPlaceholder(FALSE);
        // No autosave should fire while the start screen is still deciding what the document
        // becomes.
        m_pMainWnd->KillAutoSaveTimer();
        int result = 0;
        BOOL paperChanged = FALSE;
        const BOOL ok = m_startScreenRunner ? m_startScreenRunner(m_nStartPage, login, result, paperChanged)
                                            : StandInStartScreen(m_nStartPage, login, result, paperChanged);
        // A cancelled screen (Escape) leaves the blank document in the window.
        switch (ok ? result : 0) {
        case kStartTemplate:
        case kStartMyTemplate:
            doc->SetTemplateDocument(FALSE);
            m_nStartResult = 3;
            break;
        case kStartBlank:
            m_pMainWnd->KillAutoSaveTimer();
            // An interval of 0 leaves autosave off.
            if (m_nAutoSaveInterval > 0)
                m_pMainWnd->StartAutoSaveTimer(m_nAutoSaveInterval);
            // A blank document counts as modified only if its paper was changed on the start
            // screen.
            doc->SetModifiedFlag(paperChanged);
            doc->SetTemplateDocument(FALSE);
            TakePagePrototype(doc);
            m_nStartResult = 3;
            break;
        case kStartOpenFile:
            break;
        case kStartOnlineUpdate:
        case kStartClose:
            // The close is posted, not sent, so the rest of this function still runs before the
            // window handles it.
            PostMessage(m_pMainWnd.get(), WM_CLOSE, 0, 0);
            m_nStartResult = 2;
            break;
        // Cancelled screens arrive here as 0, together with unknown codes.
        default:
            m_nStartResult = 2;
            break;
        }
    }
    m_bStartScreenRunning = FALSE;

    if (!m_pMainWnd->isVisible()) {
        // ShowWithPlacement gets the application object, so the adjusted placement is put into the
        // settings members for that call only. Both ways out restore the stored values; otherwise
        // a stored maximised state would lose its own rectangle.
        const int storedCmd = m_nWindowStatus;
        const CRect storedRect = m_rcWindow;
        int showCmd = storedCmd;
        m_rcWindow = StartPlacementRect(showCmd, storedRect);
        m_nWindowStatus = showCmd;
        if (newCompanyInfo && !m_pMainWnd->GetActiveKvoView()) {
            m_nWindowStatus = storedCmd;
            m_rcWindow = storedRect;
            return;
        }
        if (newCompanyInfo)
            m_pMainWnd->GetActiveKvoView()->BuildCompanyInfoObjects();
        m_pMainWnd->ShowWithPlacement(*this);
        m_nWindowStatus = storedCmd;
        m_rcWindow = storedRect;
    }

    m_pMainWnd->UpdateStatusBar();
    m_pMainWnd->UpdatePageTabs();
    {
        CWaitCursor wait;
        m_pMainWnd->OnCurrentPageChanged();
        m_services->UpdatePrinterDC();
    }
    if (qelView* view = m_pMainWnd->GetActiveKvoView())
        view->Redraw();
    if (!PreviousOpenCopy().IsEmpty())
        DeleteFile(PreviousOpenCopy());
}

void qelApp::OnFileNew()
{
    m_nStartPage = 1;
    ShowMainMenu(TRUE);
}

void qelApp::ReturnToStartScreen(int page, BOOL login)
{
    m_bReturningToStart = TRUE;
    m_bShowStartScreen = TRUE;
    m_nStartPage = page;
    // Clearing the flag makes ShowMainMenu hide the window again and later show it with its
    // placement.
    m_bFrameHiddenForStart = FALSE;
    ShowMainMenu(login);
    m_bReturningToStart = FALSE;
    if (m_pMainWnd)
        if (nqNaviPalette* navi = m_pMainWnd->GetNaviPalette())
            navi->UpdateSelectButton(kNaviNoButton);
}

void qelApp::OnNewBlankDocument()
{
    qelDocument* doc = NewDocumentInFrame();
    doc->SetTemplateDocument(FALSE);
    // With the start screen switched off the document is left as made, without paper settings or a
    // new page prototype.
    if (!m_bShowStartScreen)
        return;
    m_pMainWnd->KillAutoSaveTimer();
    if (m_nAutoSaveInterval > 0)
        m_pMainWnd->StartAutoSaveTimer(m_nAutoSaveInterval);
    qelView* view = m_pMainWnd->GetActiveKvoView();
    doc->SetModifiedFlag(m_paperFormRunner ? m_paperFormRunner(view) : RunPaperFormDialog(view));
    // Taken after the paper settings, so that further pages get the paper just chosen.
    TakePagePrototype(doc);
    m_pMainWnd->UpdateStatusBar();
    m_pMainWnd->UpdatePageTabs();
    {
        CWaitCursor wait;
        m_services->UpdatePrinterDC();
    }
    if (view)
        view->Redraw();
}

BOOL qelApp::OnStartScreenCommand(UINT id)
{
    switch (id) {
    case ID_FILE_NEW: OnFileNew(); return TRUE;
    case ID_NAVI_MAINMENU: ReturnToStartScreen(1, FALSE); return TRUE;
    case ID_NEW_FROM_BLANK: ReturnToStartScreen(3, TRUE); return TRUE;
    case ID_NEW_FROM_TEMPLATE:
    case ID_BAR_NEW_FROM_TEMPLATE: ReturnToStartScreen(1, TRUE); return TRUE;
    // Samples go straight to the open dialog and bypass the start screen.
    case ID_BAR_OPEN_SAMPLE: OnOpenSample(); return TRUE;
    case ID_NEW_FROM_MY_TEMPLATE: ReturnToStartScreen(2, TRUE); return TRUE;
    case ID_MENU_FILE_OPEN: ReturnToStartScreen(5, TRUE); return TRUE;
    case ID_NEW_BLANK_DOCUMENT: OnNewBlankDocument(); return TRUE;
    default: return FALSE;
    }
}
