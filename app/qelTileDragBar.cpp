/*
 * Runs the drag of tile objects from a bar onto the page of the active view. BeginDrag grabs the
 * mouse and notes the objects, mouse moves redraw their outlines over the view, and the left
 * button's release either cancels or drops clones. m_bDragging gates the mouse handlers, and
 * m_dragList holds borrowed pointers that are cleared when the drag ends. StopDragging is the
 * shared way out that gives the mouse and the cursor back.
 */
#include "app/qelTileDragBar.h"

#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLineDraw.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoView.h"
#include "platform/base/Geometry.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/WaitCursor.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelDialogBars.h"
#include "resources/cursors/cursor-palette-drag.xpm"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>

#include <algorithm>

namespace {

// Built on first use, because a QPixmap needs the running application. The hot spot is the top
// left corner.
const QCursor& PaletteDragCursor()
{
    static const QCursor cursor(QPixmap(cursor_palette_drag_xpm), 0, 0);
    return cursor;
}

} // namespace

qelTileDragBar::qelTileDragBar(DWORD kind) : qelDrawToolBar(kind) {}

void qelTileDragBar::Stretch()
{
    qelBarHost* host = g_pDialogBars ? g_pDialogBars->GetHost() : nullptr;
    if (!host)
        return;
    // With the client bottom at 600 and the bar at y 100 the height becomes 480. A result of zero
    // or less leaves the size alone.
    const int height = host->GetClientBottom() - 20 - y();
    if (height > 0)
        resize(width(), height);
}

// Null pointers are skipped, so a caller may ask for single values. With a text height of 16 the
// side is 78; a preview 150 wide and a scroll bar of 16 then give a gapX of (150 - 78 - 16 - 2) /
// 2 = 27.
void qelTileDragBar::GetTileSize(int* tile, int* gapX, int* gapY) const
{
    const QFontMetrics metrics(font());
    const int side = metrics.boundingRect(QStringLiteral("あいうえおｑ")).height() + 62;
    if (tile)
        *tile = side;
    if (gapX) {
        const int client = m_pPreview ? m_pPreview->contentsRect().width() : 0;
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        *gapX = std::max(0, (client - side - bar - 2) / 2);
    }
    if (gapY)
        *gapY = 2;
}

BOOL qelTileDragBar::BeginDrag(kvoGraphicObject* object, int count)
{
    // With the mouse grabbed, moves and the release reach this bar even while the pointer is over
    // the view.
    grabMouse();
    // Saved before the drag cursor replaces it; StopDragging puts it back.
    m_previousCursor = cursor();
    setCursor(PaletteDragCursor());
    if (kvoView* view = ActiveView(); view && view->GetSelectedCount() > 0) {
        view->DeselectAll();
        view->Redraw();
    }
    m_dragList.clear();
    for (int i = 0; object && i < count; ++i) {
        PrepareDragged(object);
        m_dragList.push_back(object);
    }
    m_bFirstMove = TRUE;
    m_bDragging = TRUE;
    return TRUE;
}

void qelTileDragBar::DragFeedback(QPoint barPoint)
{
    kvoView* view = ActiveView();
    if (!m_bDragging || !view)
        return;
    // The point goes from bar to screen to viewport pixels, and the view then turns it into
    // logical units for MoveTo.
    const QPoint pixel = view->viewport()->mapFromGlobal(mapToGlobal(barPoint));
    CClientDC dc(view->GetWindowSurface());
    view->OnPrepareDC(&dc);
    POINT logical{pixel.x(), pixel.y()};
    CPoint out;
    view->DeviceToLogical(&out, &logical);
    // Each outline is drawn twice in the feedback style: once to take the
    // last one away, once where the object is now.
    for (kvoGraphicObject* o : m_dragList) {
        // On the first move there is no old outline, so drawing here would leave a stray one
        // behind.
        if (!m_bFirstMove)
            o->DrawLine(&dc, &kvoFeedbackLine);
        o->MoveTo(&out, 1);
        o->DrawLine(&dc, &kvoFeedbackLine);
    }
    // Cleared after the loop, so the first move counts as first for every object in the list.
    m_bFirstMove = FALSE;
    view->viewport()->update();
}

// Leaves m_dragList alone, because Drop still has to copy from it.
void qelTileDragBar::StopDragging()
{
    m_bDragging = FALSE;
    releaseMouse();
    setCursor(m_previousCursor);
}

void qelTileDragBar::EndDrag(QPoint barPoint)
{
    if (!m_bDragging)
        return;
    if (rect().contains(barPoint)) {
        CancelDrag();
        return;
    }
    // Null when nothing was dropped, so the flag is set only on a real copy.
    if (kvoGraphicObject* last = Drop(mapToGlobal(barPoint)))
        last->SetFlags(last->GetFlags() | KVO_SELECTED);
}

void qelTileDragBar::PlaceDropped(kvoPaper* page, kvoGraphicObject* copy, const CPoint& at)
{
    copy->Recalc();
    page->AddChild(copy);
    copy->MoveTo(&at, 1);
}

kvoGraphicObject* qelTileDragBar::Drop(QPoint screenPoint)
{
    // Done before any test, so the mouse and the cursor come back even when there is no view or
    // the point misses it.
    StopDragging();
    kvoView* view = ActiveView();
    if (!view) {
        m_dragList.clear();
        return nullptr;
    }
    CWaitCursor wait;
    // The old selection goes first, so the copies are selected on their own.
    view->DeselectAll();
    const QPoint pixel = view->viewport()->mapFromGlobal(screenPoint);
    kvoPaper* page = view->GetCurrentPage();
    // A release beside the view or without a page drops nothing; the redraw clears the outline the
    // drag left there.
    if (!view->viewport()->rect().contains(pixel) || !page) {
        m_dragList.clear();
        if (m_pPreview)
            m_pPreview->setFocus();
        view->Redraw();
        return nullptr;
    }
    POINT logical{pixel.x(), pixel.y()};
    CPoint at;
    view->DeviceToLogical(&at, &logical);
    kvoGraphicObject* last = nullptr;
    for (kvoGraphicObject* o : m_dragList) {
        // The tile keeps its own object and the page gets a clone. A failed clone is skipped and
        // the others are still dropped.
        kvoGraphicObject* copy = o->Clone();
        if (!copy)
            continue;
        PlaceDropped(page, copy, at);
        view->SelectObject(copy, FALSE);
        // Recorded after placing, when the copy is already on the page at its final position.
        GetCareTaker().RecordAdded(copy);
        view->SetModifiedFlag(TRUE);
        last = copy;
    }
    m_dragList.clear();
    view->setFocus();
    view->Redraw();
    return last;
}

BOOL qelTileDragBar::CancelDrag()
{
    if (!m_bDragging)
        return FALSE;
    StopDragging();
    m_dragList.clear();
    if (kvoView* view = ActiveView())
        view->Redraw();
    if (m_pPreview)
        m_pPreview->setFocus();
    return TRUE;
}

void qelTileDragBar::mouseMoveEvent(QMouseEvent* event)
{
    // The base class sees moves during a drag as well, unlike the release that ends one.
    if (m_bDragging)
        DragFeedback(event->position().toPoint());
    qelDrawToolBar::mouseMoveEvent(event);
}

void qelTileDragBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Another button released during a drag goes to the base class and the drag runs on.
    if (m_bDragging && event->button() == Qt::LeftButton)
        EndDrag(event->position().toPoint());
    else
        qelDrawToolBar::mouseReleaseEvent(event);
}
