// The main frame's view commands: rulers, guides, grid, snapping, picture
// display, the status bar; and the navigation palette as the view's tools
// tell it.
#include "app/qelMainFrame.h"

#include "controls/nqNaviPalette.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoRulerBar.h"
#include "resources/AppIds.h"
#include "resources/MainMenu.h"
#include "resources/view/ViewIds.h"

#include <QStatusBar>

namespace {

// Maps the view menu's commands and passes tool changes on to the navigation palette. Each command
// has an update handler that reads the state the command changes, so the menu's ticks follow the
// rulers, canvas or view; several commands also note the new state in qelApp. The guide commands
// work on the list built here, top ruler first, which leaves out a missing ruler and may therefore
// be empty. Choices from the rulers' own menus enter through OnRulerCommand and reach the same
// handlers by way of OnCommand.
std::vector<kvoRulerBar*> RulersOf(const qelMainFrame* frame)
{
    std::vector<kvoRulerBar*> out;
    for (QWidget* w : {frame->GetTopRuler(), frame->GetLeftRuler()})
        if (auto* ruler = qobject_cast<kvoRulerBar*>(w))
            out.push_back(ruler);
    return out;
}

} // namespace

void qelMainFrame::MapViewCommands()
{
    // The rulers and guides.
    MapCommand(ID_KVO_RULER_SHOW, [this](UINT id) {
        // The base class must be named: this class's own OnRulerCommand sends the id back to
        // OnCommand, which would call this handler again without end. The setting is read after
        // the call, so it records the new state.
        kvoFrameWnd::OnRulerCommand(id);
        if (qelApp* app = AfxGetApp())
            app->m_bShowRuler = (GetShowRulers() & 1) ? 1 : 0;
    });
    MapUpdate(ID_KVO_RULER_SHOW, [this](CCmdUI* ui) {
        ui->Enable(GetActiveKvoView() != nullptr);
        ui->SetCheck((GetShowRulers() & 1) ? 1 : 0);
    });
    MapCommand(ID_KVO_GUIDE_SHOW, [this](UINT id) {
        const std::vector<kvoRulerBar*> rulers = RulersOf(this);
        if (rulers.empty())
            return;
        // Both rulers take the horizontal one's new state.
        const BOOL on = !rulers.front()->m_bGuidesEnabled;
        // Both rulers are first set to the top one's present state, so the base handler finds them
        // alike. With the top on and the left off, on is FALSE and both are set to TRUE here.
        for (kvoRulerBar* r : rulers)
            r->m_bGuidesEnabled = !on;
        kvoFrameWnd::OnRulerCommand(id);
        if (qelApp* app = AfxGetApp())
            app->m_bShowGuide = on;
    });
    MapUpdate(ID_KVO_GUIDE_SHOW, [this](CCmdUI* ui) {
        const std::vector<kvoRulerBar*> rulers = RulersOf(this);
        ui->Enable(!m_pPageList);
        ui->SetCheck(!rulers.empty() && rulers.front()->m_bGuidesEnabled ? 1 : 0);
    });
    MapCommand(ID_KVO_GUIDE_DELETE, [this](UINT id) { kvoFrameWnd::OnRulerCommand(id); });
    MapUpdate(ID_KVO_GUIDE_DELETE, [this](CCmdUI* ui) {
        BOOL selected = FALSE;
        // One ruler with a chosen guide is enough to enable the command.
        for (kvoRulerBar* r : RulersOf(this))
            selected |= r->m_pMenuGuide != nullptr;
        ui->Enable(selected && GetActiveKvoView());
    });
    MapCommand(ID_KVO_GUIDE_DELETE_ALL, [this](UINT) {
        DeleteAllGuides();
        if (qelView* view = GetActiveKvoView())
            view->Redraw();
    });
    MapUpdate(ID_KVO_GUIDE_DELETE_ALL, [this](CCmdUI* ui) {
        BOOL any = FALSE;
        for (kvoRulerBar* r : RulersOf(this))
            any |= r->GetGuideCount() > 0;
        ui->Enable(any && GetActiveKvoView());
    });

    // The grid and snapping to it.
    MapCommand(ID_GRID_SHOW, [this](UINT) {
        qelApp* app = AfxGetApp();
        kvoCanvas* canvas = m_pDocument->GetCanvas();
        if (!canvas)
            return;
        const BOOL on = !(canvas->GetFlags() & KVO_CANVAS_GRID);
        // The setting holds the flag's own bit or 0, not 1 or 0.
        if (app)
            app->m_nGridVisible = on ? int(KVO_CANVAS_GRID) : 0;
        // Only the grid bit is set or cleared; the canvas's other flags keep their values.
        if (canvas->GetCurrentPage())
            canvas->SetFlags(on ? canvas->GetFlags() | KVO_CANVAS_GRID : canvas->GetFlags() & ~KVO_CANVAS_GRID);
        if (qelView* view = GetActiveKvoView())
            view->Redraw();
    });
    MapUpdate(ID_GRID_SHOW, [this](CCmdUI* ui) {
        kvoCanvas* canvas = m_pDocument->GetCanvas();
        ui->Enable(GetActiveKvoView() != nullptr);
        ui->SetCheck(canvas && (canvas->GetFlags() & KVO_CANVAS_GRID) ? 1 : 0);
    });
    MapCommand(ID_GRID_SNAP, [this](UINT) {
        qelView* view = GetActiveKvoView();
        if (!view)
            return;
        // The exclusive or flips the snap bit alone. The flags are read back below, so the setting
        // stores what the view now holds: the bit's value or 0.
        view->SetViewFlags(view->GetViewFlags() ^ KVO_VIEW_SNAP_TO_GRID);
        if (qelApp* app = AfxGetApp())
            app->m_nFitGrid = int(view->GetViewFlags() & KVO_VIEW_SNAP_TO_GRID);
    });
    MapUpdate(ID_GRID_SNAP, [this](CCmdUI* ui) {
        qelView* view = GetActiveKvoView();
        ui->Enable(view != nullptr);
        ui->SetCheck(view && (view->GetViewFlags() & KVO_VIEW_SNAP_TO_GRID) ? 1 : 0);
    });

    // How pictures are shown: as they are, as thumbnails, in grey.
    MapCommandRange(ID_IMAGE_NORMAL, ID_IMAGE_GREY, [this](UINT id) {
        // The mode is the id's distance from ID_IMAGE_NORMAL: that id gives 0, the next one 1. The
        // ids must therefore stay consecutive and in the order of the modes, and the update
        // handler below counts the same way.
        const int mode = int(id - ID_IMAGE_NORMAL);
        if (qelApp* app = AfxGetApp())
            app->m_nImageDisplayType = mode;
        SetImageDisplayMode(mode);
        if (qelView* view = GetActiveKvoView())
            view->Redraw();
    });
    MapUpdateRange(ID_IMAGE_NORMAL, ID_IMAGE_GREY, [this](CCmdUI* ui) {
        ui->Enable(GetActiveKvoView() != nullptr);
        ui->SetRadio(GetImageDisplayMode() == int(ui->m_nID - ID_IMAGE_NORMAL));
    });

    MapCommand(ID_VIEW_STATUS_BAR, [this](UINT) {
        if (m_pStatusBar)
            m_pStatusBar->setVisible(!m_pStatusBar->isVisible());
    });
    MapUpdate(ID_VIEW_STATUS_BAR, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        // isHidden tells whether the bar itself was hidden, while isVisible is also false when the
        // frame around it is not shown. The tick thus stays right while the window is hidden.
        ui->SetCheck(m_pStatusBar && !m_pStatusBar->isHidden() ? 1 : 0);
    });
}

// Like the two methods below, this does nothing when there is no palette, so tools may call it at
// any time.
void qelMainFrame::SetNaviGraphicsTool(int command)
{
    if (nqNaviPalette* palette = GetNaviPalette())
        palette->SetGraphicsTool(command);
}

void qelMainFrame::ResetNaviSelection()
{
    if (nqNaviPalette* palette = GetNaviPalette())
        palette->ResetSelection();
}

void qelMainFrame::PressNaviButton(UINT id)
{
    if (nqNaviPalette* palette = GetNaviPalette())
        palette->UpdateSelectButton(id);
}

BOOL qelMainFrame::OnRulerCommand(UINT id)
{
    // The rulers' menus send what the view menu sends.
    return OnCommand(id);
}
