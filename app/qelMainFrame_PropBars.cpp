// The frame's right-edge area that holds the one property bar, and the
// bars' view of the frame.
#include "app/qelApp.h"
#include "app/qelMainFrame.h"
#include "app/qelPictureToolBar.h"
#include "app/qelSymbolToolBar.h"
#include "app/qelView.h"

#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/view/kvoView.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelDialogBar.h"
#include "propbars/qelDialogBars.h"
#include "propbars/qelPaletteBar.h"
#include "propbars/qelSelectToolBar.h"

#include <QDockWidget>
#include <QKeyEvent>
#include <QPointer>
#include <QResizeEvent>

#include <memory>

namespace {

class BarArea;

// Lives as the first child of the area, so that it and the bar it owns go
// before the area's other children.
class FrameBarHost : public QObject, public qelBarHost {
public:
    FrameBarHost(qelMainFrame* frame, QWidget* area) : QObject(area), m_frame(frame), m_area(area)
    {
        RegisterSymbolToolBar();
        RegisterPictureToolBars();
        m_owner = std::make_unique<qelDialogBars>(this);
        SetPropertyBarServices(m_owner.get());
    }
    ~FrameBarHost() override
    {
        if (GetPropertyBarServices() == m_owner.get())
            SetPropertyBarServices(nullptr);
        m_owner.reset();
    }

    qelDialogBars* Owner() const { return m_owner.get(); }

    QWidget* GetBarArea() override { return m_area; }
    kvoView* GetActiveKvoView() override { return m_frame ? m_frame->GetPageView() : nullptr; }
    kvoDocument* GetDocument() override { return m_frame ? m_frame->GetDocument() : nullptr; }
    void ShowControlBar(QWidget* bar, BOOL show) override
    {
        bar->move(0, 0);
        if (show) {
            m_area->setFixedWidth(bar->width());
            bar->show();
        } else {
            bar->hide();
        }
    }
    void RemoveControlBar(QWidget* bar) override { bar->hide(); }
    int GetClientBottom() override { return m_area->height(); }
    void PostCommand(UINT id) override
    {
        QPointer<qelMainFrame> frame = m_frame;
        QMetaObject::invokeMethod(
            m_frame, [frame, id] { if (frame) frame->OnCommand(id); }, Qt::QueuedConnection);
    }
    // The view's commands come through the frame until the view routes its own.
    void SendViewCommand(UINT id) override { PostCommand(id); }
    BOOL IsCommandEnabled(UINT id) override { return m_frame && m_frame->GetRoute().IsEnabled(id); }
    BOOL IsTextInputVisible() override
    {
        qelView* view = m_frame ? m_frame->GetPageView() : nullptr;
        return view && view->IsTextInputVisible();
    }
    CString GetImageImportFolder() override
    {
        const qelApp* app = AfxGetApp();
        return app ? app->m_strImageImportFolder : CString();
    }
    void SetImageImportFolder(const char* path, BOOL save) override
    {
        if (qelApp* app = AfxGetApp())
            app->SetImageImportFolder(path, save);
    }
    // Made again on every call: the application rebuilds its list when the printer changes.
    const std::vector<CString>* GetBannerFontList() override
    {
        const qelApp* app = AfxGetApp();
        if (!app || app->m_bannerFontList.GetCount() == 0)
            return nullptr;
        m_bannerFaces.clear();
        for (int i = 0; i < app->m_bannerFontList.GetCount(); ++i)
            m_bannerFaces.emplace_back(app->m_bannerFontList.GetAt(i)->logfont.lfFaceName);
        return &m_bannerFaces;
    }

private:
    QPointer<qelMainFrame> m_frame;
    QWidget* m_area;
    std::unique_ptr<qelDialogBars> m_owner;
    std::vector<CString> m_bannerFaces;
};

// The dock's title bar: nothing to grab and no height. A plain widget's
// size hint of (-1, -1) gave the dock a negative minimum height.
class NoTitleBar : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return QSize(0, 0); }
};

class BarArea : public QWidget {
public:
    explicit BarArea(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("propertyBarArea")); }
    FrameBarHost* m_host = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (m_host)
            m_host->Owner()->OnFrameResized();
    }
};

} // namespace

void qelMainFrame::CreatePropertyBars()
{
    // Docked at the right edge with nothing to grab: it never floats.
    auto* dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("propertyBarDock"));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setAllowedAreas(Qt::RightDockWidgetArea);
    dock->setTitleBarWidget(new NoTitleBar(dock));
    auto* area = new BarArea(dock);
    area->m_host = new FrameBarHost(this, area);
    dock->setWidget(area);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    m_pPropDock = dock;
    qelDialogBars* owner = area->m_host->Owner();
    owner->Initialize();
    owner->ShowBar(owner->GetCurrentBar(), FALSE);
}

qelSelectToolBar* qelMainFrame::GetSelectToolBar() const
{
    kvoPropertyBarServices* bars = GetPropertyBarServices();
    return bars ? dynamic_cast<qelSelectToolBar*>(bars->GetCurrentBar()) : nullptr;
}

BOOL qelMainFrame::TakePaletteDrag()
{
    kvoPropertyBarServices* bars = GetPropertyBarServices();
    auto* palette = bars ? dynamic_cast<qelPaletteBar*>(bars->GetCurrentBar()) : nullptr;
    return palette && palette->CancelDrag();
}

void qelMainFrame::keyPressEvent(QKeyEvent* event)
{
    // A key no shortcut took, passed up from the bar or the view.
    if (event->key() == Qt::Key_Escape && TakePaletteDrag()) {
        event->accept();
        return;
    }
    kvoFrameWnd::keyPressEvent(event);
}
