// The editing view's mouse: what a click, a release or a right click ends,
// the context menus, panning with the middle button and the wheel zoom.
#include "app/qelView.h"

#include "controls/CFolderFrame.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/model/kvoText.h"
#include "drawing/view/kvoSelectTool.h"
#include "drawing/view/kvoStepTool.h"
#include "propbars/qelDialogBar.h"
#include "resources/AppIds.h"
#include "resources/ViewMenus.h"

#include <QDragLeaveEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

namespace {

// Mask for the kinds whose vertices can be edited. OnLButtonDown tests it against the object hit
// and, for a handle, against the handle's owner.
constexpr DWORD kVertexKeepBits = KVO_KIND_POLYGON_BIT | KVO_KIND_LINE_TEXT_BIT;
constexpr DWORD KVO_KIND_LINE_TEXT = 0x40043;

// Qt gives the position in fractions of a pixel; toPoint rounds it to the whole pixels the
// handlers work with.
CPoint PixelOf(const QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    return CPoint(p.x(), p.y());
}

} // namespace

// Adds the outside mark and keeps the other flags. A drag goes on receiving points after the mouse
// has left the view, and the mark tells the tools about it.
UINT qelView::FlagsOutside(UINT nFlags, CPoint point) const
{
    return PtInClient(point) ? nFlags : nFlags | MK_OUTSIDE_CLIENT;
}

// Takes a pixel position. The page answers for its bare paper with itself, which is turned into
// null here, so for callers null means that no object was hit, or that there is no page.
kvoGraphicObject* qelView::HitAt(CPoint point)
{
    kvoPaper* page = GetCurrentPage();
    if (!page)
        return nullptr;
    POINT p = point;
    CPoint logical;
    DeviceToLogical(&logical, &p);
    const POINT lp = logical;
    kvoGraphicObject* hit = page->HitTest(&lp);
    return hit == page ? nullptr : hit;
}

// The old tool is taken out before the selection tool is created, so the two do not overlap. The
// command then goes through the host as if the user had picked the tool, and the property bar is
// shown after the change.
void qelView::EndTool()
{
    SetCurrentTool(nullptr);
    SetCurrentTool(NewSelectTool(this));
    if (GetCurrentPage())
        m_pHost->SendCommand(ID_TOOL_SELECT);
    m_pHost->ShowPropertyBar();
    Redraw();
}

void qelView::OnLButtonDown(UINT nFlags, CPoint point)
{
    nFlags = FlagsOutside(nFlags, point);
    // The text input ends its edit as it loses the focus; the click goes no further.
    if (IsTextInputVisible() && m_pTextInputObject) {
        setFocus();
        return;
    }
    // The hit and its kinds are read before the click is dispatched, because the tool may change
    // or delete objects. Afterwards the pointer is tested for null and not followed.
    kvoGraphicObject* hit = HitAt(point);
    DWORD kind = 0, ownerKind = 0;
    if (hit) {
        kind = hit->GetKind();
        // A handle is judged by its owner: a click on a polygon's vertex handle keeps the vertex
        // tool although the handle is no polygon itself.
        if ((kind & KVO_KIND_HANDLE_BIT) && hit->GetParent())
            ownerKind = hit->GetParent()->GetKind();
    }
    DispatchMouse(WM_LBUTTONDOWN, nFlags, point);
    // The vertex tool stays on what has vertices to edit.
    if (hit && !(kind & kVertexKeepBits) && !(ownerKind & kVertexKeepBits) && GetCurrentToolId() == KVO_TOOL_VERTEX)
        EndTool();
}

// Ends the tool's action first, then returns to the selection tool if this one was meant for a
// single use, and at last settles the property bar and the focus. The text input gets the focus
// while it is open; otherwise the view may take it.
void qelView::OnLButtonUp(UINT nFlags, CPoint point)
{
    DispatchMouse(WM_LBUTTONUP, FlagsOutside(nFlags, point), point);
    kvoMouseTool* tool = GetCurrentTool();
    if (tool && tool->IsOneShot() && !m_bKeepTool) {
        SetCurrentTool(nullptr);
        SetCurrentTool(NewSelectTool(this));
        if (GetCurrentPage())
            m_pHost->SendCommand(ID_TOOL_SELECT);
    }
    // The request to keep the tool holds for one release, so it is cleared whether or not it was
    // used.
    m_bKeepTool = FALSE;

    kvoShellServices* shell = GetShellServices();
    // Two ways to finish: normally the bar is shown and the focus set, while a pending refresh is
    // used up here and also disables the drawing bar's controls as long as text is being typed.
    if (!GetPendingBarRefresh()) {
        if (IsTextInputVisible()) {
            // The text tool has just opened the input on its new object.
            DeselectAll();
            if (kvoText* text = shell->GetLastCreatedText()) {
                kvoGraphicObject* obj = text;
                obj->SetFlags(obj->GetFlags() | KVO_SELECTED);
                // The qualified call runs kvoView's own version directly, so an override in this
                // class is not entered.
                kvoView::OnSelectObject(obj);
                // Cleared once used, so a later release with the input still open does not select
                // the same text again.
                shell->SetLastCreatedText(nullptr);
            }
            m_pHost->ShowPropertyBar();
            m_pTextInput->setFocus();
        } else {
            m_pHost->ShowPropertyBar();
            setFocus();
        }
    } else {
        m_pHost->ShowPropertyBar();
        SetPendingBarRefresh(FALSE);
        if (IsTextInputVisible()) {
            if (auto* bar = dynamic_cast<qelDrawToolBar*>(GetPropertyBarServices()->GetCurrentBar()))
                bar->EnableControls(FALSE);
            m_pTextInput->setFocus();
            m_pTextInput->viewport()->update();
        }
    }
    m_pHost->UpdateBarWindows();
}

// The tool sees the press first, then its id decides: drawing, zoom and line text tools are ended
// without a menu, the others go on to the context menu. A right press during a left drag is
// ignored.
void qelView::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (nFlags & MK_LBUTTON)
        return;
    if (IsTextInputVisible() && m_pTextInputObject)
        setFocus();
    DispatchMouse(WM_RBUTTONDOWN, nFlags, point);
    switch (GetCurrentToolId()) {
    case KVO_TOOL_ZOOM:
    case KVO_TOOL_POLYLINE:
    case KVO_TOOL_POLYGON:
    case KVO_TOOL_LINE_TEXT: EndTool(); return;
    case KVO_TOOL_STEP:
    case KVO_TOOL_ARC:
    case KVO_TOOL_CHORD:
        // The unfinished shape is cancelled while its tool is still current; EndTool replaces the
        // tool.
        if (auto* step = dynamic_cast<kvoStepTool*>(GetCurrentTool()))
            step->Cancel();
        EndTool();
        return;
    case KVO_TOOL_SELECT: m_pHost->ShowPropertyBar(); break;
    default: break;
    }
    ShowContextMenu(point);
}

void qelView::ShowContextMenu(CPoint point)
{
    int selected = 0, locked = 0;
    for (kvoGraphicObject* o : SelectedNow()) {
        ++selected;
        if (o->GetFlags() & KVO_LOCKED)
            ++locked;
    }
    // Locked objects do not count towards the menu for several: three selected with two locked
    // leave one, which gives the ordinary menu.
    UINT menuId = selected - locked >= 2 ? IDR_VIEW_POPUP_MULTI : IDR_VIEW_POPUP;

    kvoGraphicObject* hit = HitAt(point);
    const bool vertexHandle = hit && (hit->GetKind() & KVO_VERTEX_HANDLE);
    if (vertexHandle) {
        kvoGraphicObject* owner = hit->GetParent();
        const DWORD ownerKind = owner ? owner->GetKind() : 0;
        // Two points are too few for the vertex menu, so such a line keeps the ordinary one. The
        // handle, document, page and selection are stored in members because the chosen command
        // comes back as a bare id.
        if ((ownerKind == KVO_KIND_POLYGON || ownerKind == KVO_KIND_LINE_TEXT) && owner->GetPointCount() > 2) {
            menuId = IDR_VIEW_POPUP_VERTEX;
            m_pVertexHandle = hit;
            m_pVertexDocument = GetDocument();
            m_pVertexPage = GetCurrentPage();
            m_vertexSelection = SelectedNow();
        }
    } else if (GetCurrentToolId() == KVO_TOOL_VERTEX) {
        // With the vertex tool active, a right click away from a vertex handle just ends the tool.
        EndTool();
        return;
    }

    QMenu menu(this);
    LoadMenuResource(menuId, &menu);
    // The favourites are filled in before the update pass, so that it sees the new entries as
    // well.
    FillFavoritesMenu(&menu);
    UpdateMenuCmdUI(&menu, m_pHost->GetCommandRoute());
    const QPoint global = viewport()->mapToGlobal(QPoint(point.x, point.y));
    const UINT command = PresentMenu(&menu, global);
    // 0 means the menu was closed without a choice.
    if (command)
        m_pHost->SendCommand(command);
    m_pHost->ShowPropertyBar();
}

// Finds the submenu by its text; a menu without one stays as it was loaded.
void qelView::FillFavoritesMenu(QMenu* menu)
{
    QMenu* favorites = nullptr;
    for (QAction* a : menu->actions())
        if (a->menu() && a->text().contains(QString::fromUtf8(kFavoriteMenuText))) {
            favorites = a->menu();
            break;
        }
    if (!favorites)
        return;
    FillFavoriteEntries(favorites, kAddCategoryText);
}

// Numbers the categories from ID_FAVORITE_FIRST in list order and gives the next id to the entry
// that adds one. With three categories they take FIRST to FIRST + 2 and the adding entry FIRST +
// 3.
void qelView::FillFavoriteEntries(QMenu* favorites, const char* addText)
{
    ReloadFavoriteCategories();
    favorites->clear();
    // The ids end at ID_FAVORITE_LAST, the entry that adds a category
    // included; further ids belong to the palette's move commands.
    const int room = int(ID_FAVORITE_LAST - ID_FAVORITE_FIRST);
    // Cut off at room, so a full list still leaves ID_FAVORITE_LAST for the adding entry.
    // Categories beyond that do not appear in the menu.
    const int count = std::min(int(m_favoriteCategories.size()), room);
    for (int i = 0; i < count; ++i) {
        QAction* a = favorites->addAction(ToQString(m_favoriteCategories[size_t(i)]));
        a->setData(ID_FAVORITE_FIRST + UINT(i));
        a->setObjectName(QString::number(ID_FAVORITE_FIRST + UINT(i)));
    }
    if (count > 0)
        favorites->addSeparator();
    QAction* add = favorites->addAction(QString::fromUtf8(addText));
    add->setData(ID_FAVORITE_FIRST + UINT(count));
    add->setObjectName(QString::number(ID_FAVORITE_FIRST + UINT(count)));
}

void qelView::OnMouseMove(UINT nFlags, CPoint point)
{
    DispatchMouse(WM_MOUSEMOVE, FlagsOutside(nFlags, point), point);
    m_pHost->UpdateStatusBar();
    // Ends the panning also when the button's release was not delivered to the view.
    if (!(nFlags & MK_MBUTTON)) {
        m_bPanning = FALSE;
        return;
    }
    if (!m_bPanning)
        return;
    // The page follows the hand: the centre moves against the motion.
    CPoint center = GetCenterPoint();
    // A hand moving from x 100 to 110 changes the centre by 100 - 110 = -10.
    center.x += m_ptPanStart.x - point.x;
    center.y += m_ptPanStart.y - point.y;
    SetCenterPoint(center);
    // Painting is held back while fit, centre and scroll sizes change, so the steps in between do
    // not flicker; Redraw then shows the result.
    viewport()->setUpdatesEnabled(false);
    SetFitToWindow(FALSE);
    UpdateScrollSizes(viewport()->width(), viewport()->height());
    viewport()->setUpdatesEnabled(true);
    Redraw();
    // The next move is measured from here. Without this the whole distance would be added again at
    // each event.
    m_ptPanStart = point;
}

void qelView::OnMButtonDown(UINT, CPoint point)
{
    m_ptPanStart = point;
    m_bPanning = TRUE;
}

void qelView::OnMButtonUp(UINT, CPoint)
{
    m_bPanning = FALSE;
}

// The position comes in screen coordinates. A wheel turn outside the viewport is reported as
// handled but changes nothing, which eventFilter relies on for the scroll bars.
BOOL qelView::OnMouseWheel(UINT, int zDelta, QPoint screen)
{
    const QPoint client = viewport()->mapFromGlobal(screen);
    if (!viewport()->rect().contains(client))
        return TRUE;
    // The next zoom depends on the host's preset list, the present zoom and the direction and size
    // of the turn.
    const int zoom = WheelZoom(ZoomPresets(m_pHost->GetZoomList()), int(GetZoom()), zDelta);
    viewport()->setUpdatesEnabled(false);
    SetZoom(zoom);
    viewport()->setUpdatesEnabled(true);
    Redraw();
    return TRUE;
}

// --- Qt's events ------------------------------------------------------------------------------

void qelView::mousePressEvent(QMouseEvent* event)
{
    m_keyModifiers = event->modifiers();
    const UINT flags = MouseFlagsFromQt(event->buttons(), event->modifiers());
    switch (event->button()) {
    case Qt::LeftButton: OnLButtonDown(flags, PixelOf(event)); break;
    case Qt::RightButton: OnRButtonDown(flags, PixelOf(event)); break;
    case Qt::MiddleButton: OnMButtonDown(flags, PixelOf(event)); break;
    default: break;
    }
    event->accept();
}

void qelView::mouseReleaseEvent(QMouseEvent* event)
{
    m_keyModifiers = event->modifiers();
    // On a release Qt's buttons() no longer holds the button let go, so the flags name just those
    // still down.
    const UINT flags = MouseFlagsFromQt(event->buttons(), event->modifiers());
    switch (event->button()) {
    case Qt::LeftButton: OnLButtonUp(flags, PixelOf(event)); break;
    // The menu was already opened on the press, so the release goes straight to the tool.
    case Qt::RightButton: DispatchMouse(WM_RBUTTONUP, flags, PixelOf(event)); break;
    case Qt::MiddleButton: OnMButtonUp(flags, PixelOf(event)); break;
    default: break;
    }
    event->accept();
}

void qelView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(MouseFlagsFromQt(event->buttons(), event->modifiers()), PixelOf(event));
    event->accept();
}

// Uses the horizontal delta when the vertical one is 0, since some platforms report a turn with
// Alt held that way.
void qelView::wheelEvent(QWheelEvent* event)
{
    // The wheel zooms and never scrolls.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    OnMouseWheel(MouseFlagsFromQt(event->buttons(), event->modifiers()), delta,
                 event->globalPosition().toPoint());
    event->accept();
}

void qelView::dragLeaveEvent(QDragLeaveEvent* event)
{
    OnDragLeave();
    kvoView::dragLeaveEvent(event);
}

// Answers tooltip requests itself, for the point under the mouse in logical coordinates. A tip
// still showing is hidden where there is no text, and true keeps Qt from handling the event again.
bool qelView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        POINT p{help->pos().x(), help->pos().y()};
        CPoint logical;
        DeviceToLogical(&logical, &p);
        CString text;
        if (GetToolTipText(logical, &text))
            QToolTip::showText(help->globalPos(), ToQString(text), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return kvoView::viewportEvent(event);
}

// May be called repeatedly: the filters are installed once, and without a frame the flag stays
// unset so that a later call can try again.
void qelView::WatchFrameBars()
{
    if (m_barsWatched)
        return;
    CFolderFrame* frame = GetParentFrame();
    if (!frame)
        return;
    // Over the frame's bars the wheel does what it does outside the view: nothing.
    for (int bar : {0, 1})
        if (QScrollBar* b = frame->GetScrollBar(bar))
            b->installEventFilter(this);
    m_barsWatched = true;
}

// Swallows wheel events before a watched bar can scroll. OnMouseWheel then tests the position, and
// over a bar outside the viewport it does nothing.
bool qelView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        OnMouseWheel(0, wheel->angleDelta().y(), wheel->globalPosition().toPoint());
        return true;
    }
    return kvoView::eventFilter(watched, event);
}
