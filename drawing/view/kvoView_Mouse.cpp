// Mouse and key routing: to the current tool first, then to the current page.
#include "drawing/view/kvoView.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoKeyManager.h"
#include "drawing/model/kvoResource.h"
#include "drawing/view/kvoMouseTool.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

CPoint PixelOf(const QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    return CPoint(p.x(), p.y());
}

// Bit 30 of a key message: the key was already down.
constexpr UINT kKeyWasDown = 0x40000000;

} // namespace

void kvoView::DispatchMouse(UINT message, UINT nFlags, CPoint point)
{
    POINT p = point;
    CPoint logical;
    DeviceToLogical(&logical, &p);
    const int x = logical.x, y = logical.y;
    if (message == WM_MOUSEMOVE)
        UpdateCursor(logical);
    if (m_pTool) {
        switch (message) {
        case WM_LBUTTONDOWN: m_pTool->OnLButtonDown(nFlags, x, y); break;
        case WM_LBUTTONUP: m_pTool->OnLButtonUp(nFlags, x, y); break;
        case WM_MOUSEMOVE: m_pTool->OnMouseMove(nFlags, x, y); break;
        case WM_LBUTTONDBLCLK: m_pTool->OnLButtonDblClk(nFlags, x, y); break;
        case WM_RBUTTONDOWN: m_pTool->OnRButtonDown(nFlags, x, y); break;
        case WM_RBUTTONUP: m_pTool->OnRButtonUp(nFlags, x, y); break;
        case WM_RBUTTONDBLCLK: m_pTool->OnRButtonDblClk(nFlags, x, y); break;
        default: return;
        }
    }
    // The tool may have changed pages or documents: ask again.
    kvoPaper* page = GetCurrentPage();
    if (!page)
        return;
    switch (message) {
    case WM_LBUTTONDOWN: page->OnLButtonDown(nFlags, x, y); break;
    case WM_LBUTTONUP: page->OnLButtonUp(nFlags, x, y); break;
    case WM_MOUSEMOVE: page->OnMouseMove(nFlags, x, y); break;
    case WM_LBUTTONDBLCLK: page->OnLButtonDblClk(nFlags, x, y); break;
    case WM_RBUTTONDOWN: page->OnRButtonDown(nFlags, x, y); break;
    case WM_RBUTTONUP: page->OnRButtonUp(nFlags, x, y); break;
    case WM_RBUTTONDBLCLK: page->OnRButtonDblClk(nFlags, x, y); break;
    default: break;
    }
}

void kvoView::UpdateCursor(const POINT& logical)
{
    HCURSOR cursor = m_pTool ? m_pTool->GetCursor(&logical) : nullptr;
    if (!cursor)
        cursor = kvoResource::CursorArrow;
    if (cursor)
        viewport()->setCursor(*cursor);
    else
        viewport()->unsetCursor();
}

void kvoView::DispatchKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_pTool)
        m_pTool->OnKeyDown(nChar, nRepCnt, nFlags);
    if (m_pKeyManager)
        m_pKeyManager->OnKeyDown(nChar, nRepCnt, nFlags);
}

void kvoView::DispatchKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_pTool)
        m_pTool->OnKeyUp(nChar, nRepCnt, nFlags);
    if (m_pKeyManager)
        m_pKeyManager->OnKeyUp(nChar, nRepCnt, nFlags);
}

void kvoView::mousePressEvent(QMouseEvent* event)
{
    const UINT flags = MouseFlagsFromQt(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        DispatchMouse(WM_LBUTTONDOWN, flags, PixelOf(event));
    else if (event->button() == Qt::RightButton)
        DispatchMouse(WM_RBUTTONDOWN, flags, PixelOf(event));
    event->accept();
}

void kvoView::mouseReleaseEvent(QMouseEvent* event)
{
    const UINT flags = MouseFlagsFromQt(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        DispatchMouse(WM_LBUTTONUP, flags, PixelOf(event));
    else if (event->button() == Qt::RightButton)
        DispatchMouse(WM_RBUTTONUP, flags, PixelOf(event));
    event->accept();
}

void kvoView::mouseMoveEvent(QMouseEvent* event)
{
    DispatchMouse(WM_MOUSEMOVE, MouseFlagsFromQt(event->buttons(), event->modifiers()), PixelOf(event));
    event->accept();
}

void kvoView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const UINT flags = MouseFlagsFromQt(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        DispatchMouse(WM_LBUTTONDBLCLK, flags, PixelOf(event));
    else if (event->button() == Qt::RightButton)
        DispatchMouse(WM_RBUTTONDBLCLK, flags, PixelOf(event));
    event->accept();
}

void kvoView::keyPressEvent(QKeyEvent* event)
{
    const UINT vk = VirtualKeyFromQt(event->key());
    if (!vk) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    DispatchKeyDown(vk, 1, event->isAutoRepeat() ? kKeyWasDown : 0);
    event->accept();
}

void kvoView::keyReleaseEvent(QKeyEvent* event)
{
    const UINT vk = VirtualKeyFromQt(event->key());
    if (!vk || event->isAutoRepeat()) {
        QAbstractScrollArea::keyReleaseEvent(event);
        return;
    }
    DispatchKeyUp(vk, 1, 0);
    event->accept();
}
