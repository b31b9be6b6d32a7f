// Painting: the page is drawn into a back buffer, the current tool draws its
// feedback on top, and the buffer is copied to the window.
#include "drawing/view/kvoView.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/view/kvoFrameWnd.h"
#include "drawing/view/kvoGuideSource.h"
#include "drawing/view/kvoMouseTool.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The classic button face, shown when there is no page.
constexpr COLORREF kButtonFace = RGB(240, 240, 240);

} // namespace

void kvoView::InvalidateDeviceRect(const QRect& rect)
{
    const QRect r = rect.normalized() & m_surface.m_image.rect();
    if (r.isEmpty())
        return;
    m_surface.m_invalid += r;
    viewport()->update(r);
}

void kvoView::EnsureBackBuffer()
{
    if (!m_displayDCMade) {
        m_displayDC.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        m_displayDCMade = true;
    }
    // As large as the display, and never smaller than the window: a window
    // larger than the display's numbers would otherwise keep unpainted parts.
    const int cx = std::max({m_displayDC.GetDeviceCaps(HORZRES), viewport()->width(), 1});
    const int cy = std::max({m_displayDC.GetDeviceCaps(VERTRES), viewport()->height(), 1});
    if (m_backBuffer.GetSafeHandle() && cx <= m_backBufferSize.cx && cy <= m_backBufferSize.cy)
        return;
    m_backBufferSize = CSize(std::max(cx, int(m_backBufferSize.cx)), std::max(cy, int(m_backBufferSize.cy)));
    m_backBuffer.DeleteObject();
    m_backBuffer.CreateCompatibleBitmap(&m_displayDC, m_backBufferSize.cx, m_backBufferSize.cy);
}

void kvoView::RenderInvalid()
{
    if (m_surface.m_invalid.isEmpty())
        return;
    const QRect r = m_surface.m_invalid.boundingRect() & m_surface.m_image.rect();
    m_surface.m_invalid = QRegion();
    if (r.isEmpty())
        return;
    m_surface.m_painting = true;
    {
        CDC dc;
        dc.CreateForWindow(&m_surface);
        CRgn clip;
        clip.CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        dc.SelectClipRgn(&clip);
        OnPrepareDC(&dc);
        OnDraw(&dc);
        dc.Flush();
    }
    m_surface.m_painting = false;
}

const QImage& kvoView::GetClientImage()
{
    RenderInvalid();
    return m_surface.m_image;
}

void kvoView::paintEvent(QPaintEvent* event)
{
    RenderInvalid();
    QPainter p(viewport());
    p.drawImage(event->rect(), m_surface.m_image, event->rect());
}

void kvoView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_surface.Resize(viewport()->size());
    if (GetCanvas())
        EnsureBackBuffer();
    UpdateScrollSizes(viewport()->width(), viewport()->height());
    InvalidateDeviceRect(viewport()->rect());
}

void kvoView::OnDraw(CDC* dc)
{
    if (!dc)
        return;
    if (dc->IsPrinting()) {
        if (GetCanvas())
            DrawPrinted(dc);
        return;
    }
    // Without a document or page the window shows its plain face, not
    // whatever it showed before.
    if (!GetCanvas() || !GetCurrentPage()) {
        RECT r{0, 0, viewport()->width(), viewport()->height()};
        dc->DPtoLP(&r);
        dc->FillSolidRect(&r, kButtonFace);
        return;
    }
    DrawScreen(dc);
}

void kvoView::DrawScreen(CDC* dc)
{
    if (kvoFrameWnd* frame = kvoFrameWnd::FrameOf(this))
        frame->SyncRulers();
    EnsureBackBuffer();
    const CSize client = ClientSize();
    CSize pageSize;
    GetPageSize(&pageSize);
    SIZE pagePixels = pageSize;
    dc->LPtoDP(&pagePixels);
    m_pagePixels = CSize(pagePixels);
    m_pageOffset = CPoint((client.cx - pagePixels.cx) / 2, (client.cy - pagePixels.cy) / 2);

    RECT clip;
    dc->GetClipBox(&clip);
    RECT blit = clip;
    dc->LPtoDP(&blit);
    const QRect blitRect = QRect(QPoint(std::min(blit.left, blit.right), std::min(blit.top, blit.bottom)),
                                 QPoint(std::max(blit.left, blit.right), std::max(blit.top, blit.bottom)))
                               .adjusted(-10, -10, 10, 10);

    CDC mem;
    mem.CreateCompatibleDC(dc);
    const int saved = mem.SaveDC();
    OnPrepareDC(&mem);
    CBitmap* oldBitmap = mem.SelectObject(&m_backBuffer);
    // Only the part being repainted is drawn.
    CRgn memClip;
    memClip.CreateRectRgn(blitRect.left(), blitRect.top(), blitRect.right() + 1, blitRect.bottom() + 1);
    mem.SelectClipRgn(&memClip);

    RECT fill{clip.left - 100, clip.top - 100, clip.right + 100, clip.bottom + 100};
    kvoBrushDraw background(m_background);
    background.FillRect(&mem, &fill);
    GetCanvas()->OnDraw(&mem);
    if (m_pTool)
        m_pTool->DrawFeedback(&mem);
    kvoGuideSource* left = GetLeftGuides();
    if (left && left->IsRulerVisible())
        left->DrawGuides(&mem);
    kvoGuideSource* top = GetTopGuides();
    if (top && top->IsRulerVisible())
        top->DrawGuides(&mem);

    // Copied pixel for pixel.
    const int mode = dc->GetMapMode();
    const CPoint winOrg = dc->GetWindowOrg(), vpOrg = dc->GetViewportOrg();
    const CSize winExt = dc->GetWindowExt(), vpExt = dc->GetViewportExt();
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);
    mem.SetMapMode(MM_TEXT);
    mem.SetWindowOrg(0, 0);
    mem.SetViewportOrg(0, 0);
    mem.SelectClipRgn(nullptr);
    dc->BitBlt(blitRect.left(), blitRect.top(), blitRect.width(), blitRect.height(), &mem, blitRect.left(),
               blitRect.top(), SRCCOPY);
    dc->SetMapMode(mode);
    dc->SetWindowExt(winExt);
    dc->SetViewportExt(vpExt);
    dc->SetWindowOrg(winOrg);
    dc->SetViewportOrg(vpOrg);
    mem.SelectObject(oldBitmap);
    mem.RestoreDC(saved);
}
