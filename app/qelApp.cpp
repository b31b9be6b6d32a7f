#include "app/qelApp.h"

#include "app/qelLog.h"
#include "app/qelMainFrame.h"
#include "controls/CProgressWnd.h"
#include "drawing/model/kvoPatternDraw.h"
#include "drawing/model/kvoTextureDraw.h"
#include "platform/system/FileSystem.h"
#include "platform/system/MessageChannel.h"
#include "platform/ui/MessageBox.h"

#include <QObject>

namespace {

qelApp* g_theApp = nullptr;

} // namespace

qelApp* AfxGetApp()
{
    return g_theApp;
}

// The log starts before anything else can write to it.
qelApp::qelApp()
    : m_services(std::make_unique<qelAppServices>())
{
    StartLog();
    if (!g_theApp) {
        g_theApp = this;
        // Progress windows keep their place in this profile.
        CProgressWnd::SetAppProfile(this);
    }
    AfxSetAppTitle("ブリンケルトデザイナー3"_sj);
    // Keys for the active view's in-place text input get their first look
    // here; tests may put another source in.
    m_inPlaceInputSource = [this] {
        qelView* view = GetActiveKvoView();
        return qelInPlaceInput{view ? view->GetTextInput() : nullptr, view};
    };
}

qelApp::~qelApp()
{
    // The painters hold the lists only as long as the application does.
    kvoTextureDraw::SetTextureList(nullptr);
    kvoPatternDraw::SetPatternList(nullptr);
    EndLog();
    if (!m_strExtractFolder.IsEmpty()) {
        ClearExtractFolder();
        RemoveDirectory(m_strExtractFolder);
    }
    DeleteQueuedFiles();
    m_eventFilter.reset();
    m_channel.reset();
    if (m_pMainWnd)
        AfxSetMainWindow(nullptr);
    m_pMainWnd.reset();
    if (g_theApp == this) {
        g_theApp = nullptr;
        CProgressWnd::SetAppProfile(nullptr);
    }
}

void qelApp::SetServices(std::unique_ptr<qelAppServices> services)
{
    m_services = services ? std::move(services) : std::make_unique<qelAppServices>();
}
