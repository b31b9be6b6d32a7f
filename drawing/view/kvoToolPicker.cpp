#include "drawing/view/kvoToolPicker.h"

#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoKeyManager.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/view/kvoEllipseTool.h"
#include "drawing/view/kvoInsertVertexTool.h"
#include "drawing/view/kvoLineTextTool.h"
#include "drawing/view/kvoLineTool.h"
#include "drawing/view/kvoPolygonTool.h"
#include "drawing/view/kvoRectTool.h"
#include "drawing/view/kvoRotateTool.h"
#include "drawing/view/kvoRoundRectTool.h"
#include "drawing/view/kvoStepTool.h"
#include "drawing/view/kvoVertexTool.h"
#include "drawing/view/kvoView.h"
#include "drawing/view/kvoZoomTool.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace {

// The zoom list of the page view until the application's view brings its own.
const std::vector<int> kZoomSteps = {25, 50, 75, 100, 150, 200, 300, 400, 800};

} // namespace

kvoMouseTool* kvoNewToolForKey(kvoView* view, UINT vk)
{
    switch (vk) {
    case 'S': return new kvoSelectTool(view);
    case 'R': return new kvoRectTool(view);
    case 'O': return new kvoRoundRectTool(view);
    case 'E': return new kvoEllipseTool(view);
    case 'L': return new kvoLineTool(view);
    case 'P': return new kvoPolyLineTool(view);
    case 'G': return new kvoPolygonTool(view);
    case 'C': return new kvoChordTool(view);
    case 'I': return new kvoPieTool(view);
    case 'A': return new kvoArcTool(view);
    case 'Z': return new kvoZoomTool(view, TRUE, kZoomSteps.back(), kZoomSteps.front());
    case 'X': return new kvoZoomTool(view, FALSE, kZoomSteps.back(), kZoomSteps.front());
    case 'T': return new kvoRotateTool(view);
    case 'V': return new kvoVertexTool(view);
    case 'N': return new kvoInsertVertexTool(view);
    default: return nullptr;
    }
}

namespace {

bool IsToolKey(UINT vk)
{
    for (const char* k = "SROELPGCIAZXTVN"; *k; ++k)
        if (vk == UINT(*k))
            return true;
    return false;
}

} // namespace

BOOL kvoPickToolForKey(kvoView* view, UINT vk)
{
    if (!view || !IsToolKey(vk))
        return FALSE;
    view->setFocus();
    // The rotate and vertex tools work on the handles of what is selected,
    // which only a selection made beforehand shows.
    if (vk != 'T' && vk != 'V' && vk != 'N')
        view->DeselectAll();
    // The old tool goes first: its destructor still talks to the view,
    // and the new one sets the view's drag mode.
    view->SetCurrentTool(nullptr);
    kvoMouseTool* tool = kvoNewToolForKey(view, vk);
    view->SetCurrentTool(tool);
    if (kvoPaper* page = view->GetCurrentPage())
        page->SetToolMode(tool->GetToolId());
    kvoShowPropertyBar();
    view->Redraw();
    return TRUE;
}

namespace {

// Escape and Backspace alike stop a rectangle or a step gesture; they differ
// only in what a figure does and whether the line tool listens.
BOOL RouteStopKey(kvoMouseTool* tool, void (kvoClickFigureTool::*onFigure)(), bool lineToo)
{
    switch (tool->GetToolId()) {
    case KVO_TOOL_LINE:
        if (!lineToo)
            return FALSE;
        static_cast<kvoLineTool*>(tool)->CancelLine();
        break;
    case KVO_TOOL_POLYGON:
    case KVO_TOOL_POLYLINE: (static_cast<kvoClickFigureTool*>(tool)->*onFigure)(); break;
    case KVO_TOOL_LINE_TEXT:
        if (auto* leader = dynamic_cast<kvoLineTextTool*>(tool))
            lineToo ? leader->CancelLineText() : leader->RemoveLastPoint();
        break;
    case KVO_TOOL_RECT:
    case KVO_TOOL_ELLIPSE:
    case KVO_TOOL_ROUND_RECT: static_cast<kvoRectTool*>(tool)->CancelCreate(); break;
    case KVO_TOOL_STEP:
    case KVO_TOOL_CHORD:
    case KVO_TOOL_ARC: static_cast<kvoStepTool*>(tool)->Cancel(); break;
    default: return FALSE;
    }
    kvoShowPropertyBar();
    return TRUE;
}

} // namespace

BOOL kvoRouteEscape(kvoView* view)
{
    kvoMouseTool* tool = view ? view->GetCurrentTool() : nullptr;
    if (!tool || tool->IsFirstFeedback())
        return FALSE;
    return RouteStopKey(tool, &kvoClickFigureTool::CancelFigure, true);
}

BOOL kvoRouteBackspace(kvoView* view)
{
    kvoMouseTool* tool = view ? view->GetCurrentTool() : nullptr;
    if (!tool)
        return FALSE;
    return RouteStopKey(tool, &kvoClickFigureTool::RemoveLastPoint, false);
}

void kvoEndOneShotTool(kvoView* view)
{
    kvoMouseTool* tool = view ? view->GetCurrentTool() : nullptr;
    // A drop on the favourites palette keeps the tool once; every release
    // uses the flag up.
    kvoShellServices* shell = GetShellServices();
    const BOOL keep = shell->GetKeepToolOnce();
    shell->SetKeepToolOnce(FALSE);
    if (tool && tool->IsOneShot() && !keep) {
        view->SetCurrentTool(nullptr);
        view->SetCurrentTool(new kvoSelectTool(view));
        // The handles take the select tool's kind and look again.
        if (kvoPaper* page = view->GetCurrentPage())
            page->SetToolMode(KVO_TOOL_SELECT);
        view->Redraw();
    }
    kvoShowPropertyBar();
}

void kvoUndoStep(kvoView* view)
{
    kvoCareTaker& history = GetCareTaker();
    // A drag in progress holds its step open; undoing under it would
    // tangle the history.
    if (!view || !history.CanUndo() || history.IsModifying() || history.IsGrouping())
        return;
    view->DeselectAll();
    history.Undo();
    view->SetModifiedFlag(TRUE);
    view->Redraw();
}

namespace {

// The key manager of the view and the watcher of its releases in one.
class ToolPicker : public QObject, public kvoKeyManager {
public:
    explicit ToolPicker(kvoView* view) : QObject(view), m_view(view) { view->viewport()->installEventFilter(this); }

    void OnKeyDown(UINT nChar, UINT, UINT) override
    {
        if (IsKeyDownNow(VK_CONTROL)) {
            if (nChar == 'Z')
                kvoUndoStep(m_view);
            return;
        }
        if (nChar == VK_ESCAPE)
            kvoRouteEscape(m_view);
        else if (nChar == VK_BACK)
            kvoRouteBackspace(m_view);
        else
            kvoPickToolForKey(m_view, nChar);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_inRelease || event->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return QObject::eventFilter(watched, event);
        // The view handles the release first; the tool may end after it.
        m_inRelease = true;
        QCoreApplication::sendEvent(watched, event);
        m_inRelease = false;
        kvoEndOneShotTool(m_view);
        return true;
    }

private:
    kvoView* m_view;
    bool m_inRelease = false;
};

} // namespace

void kvoInstallToolPicker(kvoView* view)
{
    if (!view)
        return;
    view->SetZoomSteps(kZoomSteps);
    auto* picker = new ToolPicker(view);
    view->SetKeyManager(picker);
}
