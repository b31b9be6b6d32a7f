// The navigation palette at the left edge of the main window. Its buttons
// send their commands through the frame's command route, as the tool bar's do.
#include "app/qelMainFrame.h"

#include "controls/nqNaviPalette.h"
#include "controls/nqToolBar.h"
#include "drawing/view/kvoRulerBar.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/ThingSampleDialogs.h"
#include "resources/navi/NaviIds.h"

#include <QAbstractEventDispatcher>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QPointer>

namespace {

// Lives as a child of the palette, so it goes with it.
class FrameNaviHost : public QObject, public nqNaviHost {
public:
    FrameNaviHost(qelMainFrame* frame, QObject* owner) : QObject(owner), m_frame(frame) {}

    QWidget* GetMainWindow() override { return m_frame; }
    // The frame hands its focus on to the page, as keys are meant for it.
    void SetFocusToMainWindow() override
    {
        if (!m_frame)
            return;
        if (QWidget* page = m_frame->GetPageView())
            page->setFocus();
        else
            m_frame->setFocus();
    }
    void SendCommand(UINT id) override
    {
        if (m_frame)
            m_frame->OnCommand(id);
    }
    // Only the palette bar starts the floor-plan program.
    void StartFloorPlanEditor() override { GetPropertyBarServices()->StartFloorPlanEditor(); }
    int RunOutlineDialog() override
    {
        dlgThingSampleOpen dialog(m_frame);
        return dialog.DoModal();
    }

private:
    QPointer<qelMainFrame> m_frame;
};

} // namespace

void qelMainFrame::CreateNaviPalette()
{
    // The pictures are rendered beside the tool bar's at build time.
    RegisterNaviPictures(nqToolBar::DefaultFolder() + "NAVI");
    auto* dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("NaviPalette"));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // No title bar: the palette is docked for good.
    // An empty layout gives it a size of nothing rather than none at all.
    auto* noTitle = new QWidget(dock);
    (new QHBoxLayout(noTitle))->setContentsMargins(0, 0, 0, 0);
    dock->setTitleBarWidget(noTitle);
    auto* palette = new nqNaviPalette(nullptr, dock);
    palette->SetHost(new FrameNaviHost(this, palette));
    const DWORD style = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT | CBRS_FLYBY | CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC;
    if (!palette->Create(dock, IDD_NAVI_PALETTE, style, IDW_NAVI_PALETTE)) {
        CString text;
        text.Format("メモリ不足のため、%sを起動できませんでした。\r\n他に使用中のプログラムがある場合は、それらのプログラムを終了してから、\r\n再度%sを起動してください。\r\n他のソフトウェアを終了しても起動できない場合は、コンピュータに装着\r\nされているメモリが64MB以上かどうか確認してください。64MB未満の場合\r\nは、メモリを増設してください。"_sj,
                    static_cast<const char*>("ブリンケルトデザイナー3"_sj),
                    static_cast<const char*>("ブリンケルトデザイナー3"_sj));
        MessageBox(this, text, "ブリンケルトデザイナー3"_sj, MB_ICONSTOP);
        delete dock;
        return;
    }
    dock->setWidget(palette);
    dock->setWindowTitle(palette->windowTitle());
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    m_pNaviDock = dock;
    palette->ResetSelection();
    // As the tool bar's: a button whose commands nobody runs is greyed,
    // brought up to date whenever the program goes idle.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, palette, [this, palette] {
            if (palette->isVisible())
                palette->UpdateButtons([this](UINT id) { return m_route.IsEnabled(id); });
        });
}

nqNaviPalette* qelMainFrame::GetNaviPalette() const
{
    return findChild<nqNaviPalette*>();
}
