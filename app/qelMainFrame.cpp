#include "app/qelMainFrame.h"

#include "app/qelApp.h"
#include "app/qelLog.h"
#include "controls/nqToolBar.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/view/kvoRulerBar.h"
#include "drawing/view/kvoSelectTool.h"
#include "drawing/view/kvoToolPicker.h"
#include "drawing/view/kvoView.h"
#include "resources/view/ViewIds.h"

#include <QPointer>

namespace {

// Tool-bar clicks reach the frame as menu commands.
class FrameBarLink : public CBarMainWindow {
public:
    void SendCommand(UINT id) override
    {
        if (m_frame)
            m_frame->OnCommand(id);
    }
    void WriteLogLine(const char* text) override { WriteLog(text); }
    void SetZoomComboBox(_CComboBox*) override {}
    void OnZoomSelChange() override {}

    QPointer<qelMainFrame> m_frame;
};

} // namespace

qelMainFrame::qelMainFrame(QWidget* parent)
    : kvoFrameWnd(parent)
{
    const qelApp* linked = AfxGetApp();
    setWindowTitle(QStringLiteral("ブリンケルトデザイナー3")
                   + (linked && linked->m_linkFile.IsLoaded() ? QStringLiteral(" システム連携") : QString()));
    resize(1024, 768);

    // The view first: objects of the document take its viewport as their owner.
    // Its resting tool is the select tool.
    kvoView::SetDefaultToolFactory(&NewSelectTool);
    m_pView = new kvoView(this);
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    if (!factory->FindPrototype(KVO_KIND_PAPER))
        factory->CreateDefaultPrototypes(0);
    m_pDocument = std::make_unique<kvoDocument>();
    m_pDocument->OnNewDocument();
    const RECT a4{0, 0, 2100, 2970};
    m_pDocument->GetCanvas()->GetCurrentPage()->SetPaperRect(&a4);
    m_pView->SetDocument(m_pDocument.get());
    // The grid and its snapping come from the user's settings, not the file.
    if (const qelApp* app = AfxGetApp()) {
        kvoCanvas* canvas = m_pDocument->GetCanvas();
        canvas->SetGridPitch(app->m_nGridPitch);
        canvas->SetGridColor(app->m_crGrid);
        canvas->SetGridStyle(app->m_nGridType);
        canvas->SetFlags((canvas->GetFlags() & ~KVO_CANVAS_GRID) | (app->m_nGridVisible ? KVO_CANVAS_GRID : 0));
        m_pView->SetViewFlags((m_pView->GetViewFlags() & ~KVO_VIEW_SNAP_TO_GRID) |
                              (app->m_nFitGrid ? KVO_VIEW_SNAP_TO_GRID : 0));
    }
    // Tools are picked by key until the main tool bar exists.
    kvoInstallToolPicker(m_pView);
    SetView(m_pView);
    SetRulerFactory(&kvoRulerBar::MakeRuler);
    m_nLeftRulerId = IDC_KVO_LEFT_RULER;
    m_nTopRulerId = IDC_KVO_TOP_RULER;
    OnCreate();
    static FrameBarLink barLink;
    barLink.m_frame = this;
    SetBarMainWindow(&barLink);
    auto* toolBar = new nqToolBar(this);
    toolBar->SetupMainToolBar(this);
    setMenuWidget(toolBar);
    // Keys reach the page from the start, without a first click.
    m_pView->setFocus();
}

qelMainFrame::~qelMainFrame()
{
    // The document's objects point to the view's viewport: the view lets go
    // of the document, the document goes, then the view.
    m_pView->SetDocument(nullptr);
    m_pDocument.reset();
    delete m_pView;
    m_pView = nullptr;
}

bool qelMainFrame::event(QEvent* event)
{
    if (event->type() == qelMessageEvent::EventType()) {
        auto* m = static_cast<qelMessageEvent*>(event);
        WindowProc(m->message, m->wParam, m->lParam);
        return true;
    }
    return kvoFrameWnd::event(event);
}

LRESULT qelMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        return OnCommand(LOWORD(DWORD(wParam)));
    case WM_QEL_BRINGTOFRONT:
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        return 0;
    case WM_CLOSE:
        close();
        return 0;
    default:
        return 0;
    }
}

BOOL qelMainFrame::OnCommand(UINT id)
{
    qelApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id);
}
