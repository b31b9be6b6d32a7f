// The main frame's zoom: zoom in and out by tool, the whole page, and the
// tool bar's zoom box, which applies its entry when its list closes and
// follows the view's zoom whenever the program is idle.
#include "app/qelMainFrame.h"

#include "controls/nqNaviPalette.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoMouseTool.h"
#include "drawing/view/kvoZoomTool.h"
#include "resources/AppIds.h"
#include "resources/MainMenu.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Keeps the view's zoom and the tool bar's zoom box in step, in both directions. An entry chosen
// in the box goes through OnZoomSelChange to the view and to the app's setting; a zoom changed
// elsewhere is noticed by OnUpdateZoomCombo, which refills the box if IsZoomComboCurrent says it
// is out of date. The code relies on the last entry of the zoom list being the whole page. The
// zoom in and out commands put a kvoZoomTool on the view, limited by the list's presets.
constexpr UINT ID_ZOOM_COMBO = 1006;

const char* const kWholePage = "全体表示";

// The number an entry starts with ("37%" -> 37).
int ZoomOf(const QString& text)
{
    // atoi stops at the first character that is not part of the number and gives 0 for text that
    // starts with none.
    return std::atoi(text.toUtf8().constData());
}

} // namespace

void qelMainFrame::MapZoomCommands()
{
    MapCommand(ID_ZOOM_IN, [this](UINT) { OnZoomInOut(TRUE); });
    MapCommand(ID_ZOOM_OUT, [this](UINT) { OnZoomInOut(FALSE); });
    for (const BOOL in : {TRUE, FALSE})
        MapUpdate(in ? ID_ZOOM_IN : ID_ZOOM_OUT, [this, in](CCmdUI* ui) {
            qelView* view = GetActiveKvoView();
            const std::vector<int> presets = ZoomPresets(GetZoomList());
            if (!view || presets.empty()) {
                ui->Enable(FALSE);
                return;
            }
            // The list is known not to be empty here, which the dereferences below need. With
            // presets from 25 to 400, a zoom of 400 greys zoom in and leaves zoom out enabled.
            const auto [low, high] = std::minmax_element(presets.begin(), presets.end());
            ui->Enable(in ? view->GetZoom() < *high : view->GetZoom() > *low);
            auto* zoom = dynamic_cast<kvoZoomTool*>(view->GetCurrentTool());
            ui->SetCheck(zoom && bool(zoom->IsZoomIn()) == bool(in));
        });
    MapCommand(ID_FIT_PAGE, [this](UINT) { OnFitPage(); });
    MapUpdate(ID_FIT_PAGE, [this](CCmdUI* ui) { ui->Enable(!m_pPageList); });
    // The zoom box's own command: its entry becomes the view's zoom.
    MapCommand(ID_ZOOM_COMBO, [this](UINT) { OnZoomSelChange(); });
    MapUpdate(ID_ZOOM_COMBO, [this](CCmdUI* ui) { OnUpdateZoomCombo(ui); });
}

void qelMainFrame::OnZoomInOut(BOOL zoomIn)
{
    qelView* view = GetActiveKvoView();
    if (!view)
        return;
    view->setFocus();
    if (kvoMouseTool* tool = view->GetCurrentTool()) {
        // The same command again leaves the zoom mode.
        auto* zoom = dynamic_cast<kvoZoomTool*>(tool);
        // Both sides go through bool, because a BOOL may be any nonzero number and still mean
        // true.
        if (zoom && bool(zoom->IsZoomIn()) == bool(zoomIn)) {
            OnCommand(ID_TOOL_SELECT);
            return;
        }
        if (nqNaviPalette* palette = GetNaviPalette())
            palette->ResetSelection();
        // The old tool is taken off the view before the new one is constructed on it.
        view->SetCurrentTool(nullptr);
    }
    const std::vector<int> presets = ZoomPresets(GetZoomList());
    // An empty list has no largest or smallest element to dereference, so 400 and 25 percent stand
    // in as the limits.
    const int high = presets.empty() ? 400 : *std::max_element(presets.begin(), presets.end());
    const int low = presets.empty() ? 25 : *std::min_element(presets.begin(), presets.end());
    auto* tool = new kvoZoomTool(view, zoomIn, high, low);
    view->SetCurrentTool(tool);
    if (kvoPaper* page = view->GetCurrentPage())
        page->SetToolMode(tool->GetToolId());
}

void qelMainFrame::OnFitPage()
{
    qelView* view = GetActiveKvoView();
    if (!view)
        return;
    SelectZoomEntry(CStringFromUtf8(kWholePage));
    view->SetFitToWindow(TRUE);
    RefreshViewLayout();
}

// Works from the view's present zoom and fit setting, so callers change those first. It also gives
// the view the keyboard focus.
void qelMainFrame::RefreshViewLayout()
{
    qelView* view = GetActiveKvoView();
    if (!view)
        return;
    view->UpdateScrollSizes(view->viewport()->width(), view->viewport()->height());
    view->setFocus();
    view->Redraw();
}

void qelMainFrame::OnZoomSelChange()
{
    qelView* view = GetActiveKvoView();
    if (!m_pZoomCombo || !view)
        return;
    // The text is read before the box is cleared, since clearing empties it. "150%" sets the view
    // and the setting to 150, turns fitting off and selects 150 in the refilled list.
    const QString text = m_pZoomCombo->currentText();
    m_pZoomCombo->clear();
    qelApp* app = AfxGetApp();
    if (text.contains('%')) {
        const int zoom = ZoomOf(text);
        if (app)
            app->m_nZoom = zoom;
        view->SetZoom(zoom);
        view->SetFitToWindow(FALSE);
        FillZoomCombo(zoom);
    } else {
        // The whole page: -1 here, as the settings' 0, means no zoom of its own.
        FillZoomCombo(-1);
        if (app)
            app->m_nZoom = -1;
        view->SetFitToWindow(TRUE);
    }
    RefreshViewLayout();
}

// The box must exist; OnUpdateZoomCombo checks that before it calls.
BOOL qelMainFrame::IsZoomComboCurrent() const
{
    qelView* view = GetActiveKvoView();
    const int selected = m_pZoomCombo->currentIndex();
    if (selected < 0 || !view)
        return FALSE;
    if (view->GetFitToWindow())
        return selected == m_pZoomCombo->count() - 1;
    const QString text = m_pZoomCombo->currentText();
    // The view's zoom may have a fraction, while entries are whole: 66.7 rounds to 67 and matches
    // "67%". The refill rounds the same way, so the two agree afterwards.
    return text.contains('%') && ZoomOf(text) == int(std::lround(view->GetZoom()));
}

void qelMainFrame::FillZoomCombo(int select)
{
    // select: a zoom in percent, -1 for the whole page. A zoom the list does
    // not hold gets an entry of its own in front of the list.
    const QSignalBlocker quiet(m_pZoomCombo);
    // Signals are blocked during the refill, so that it is not taken for a choice by the user.
    m_pZoomCombo->clear();
    int index = -1;
    if (select >= 0) {
        int at = 0;
        for (const CString& entry : GetZoomList()) {
            // The percent sign is required because the whole-page entry reads as 0 and would
            // otherwise match a zoom of 0.
            if (entry.Find('%') >= 0 && std::atoi(entry.GetString()) == select)
                index = at;
            ++at;
        }
        // With 50%, 100% and 200% in the list, 75 is not found: "75%" is added first and index 0
        // selects it below. 100 is found at index 1, and nothing is added.
        if (index < 0)
            m_pZoomCombo->addItem(QString("%1%").arg(select));
    }
    for (const CString& entry : GetZoomList())
        m_pZoomCombo->addItem(ToQString(entry));
    if (select < 0)
        index = m_pZoomCombo->count() - 1;
    else if (index < 0)
        index = 0;
    m_pZoomCombo->setCurrentIndex(index);
}

void qelMainFrame::OnUpdateZoomCombo(CCmdUI* ui)
{
    qelView* view = GetActiveKvoView();
    if (!view || !m_pZoomCombo) {
        ui->Enable(FALSE);
        return;
    }
    ui->Enable(TRUE);
    m_pZoomCombo->setEnabled(true);
    // An open list is left alone, or the refill would replace the entries under the user's
    // pointer.
    if (m_pZoomCombo->view() && m_pZoomCombo->view()->isVisible())
        return;
    // This runs again and again while the program is idle. Without the check each run would
    // rebuild the list and pull the focus to the view.
    if (IsZoomComboCurrent())
        return;
    FillZoomCombo(view->GetFitToWindow() ? -1 : int(std::lround(view->GetZoom())));
    if (view->isVisible())
        view->setFocus();
}
