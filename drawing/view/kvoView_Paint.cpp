// Painting: the page is drawn into a back buffer, the current tool draws its
// feedback on top, and the buffer is copied to the window.
#include "drawing/view/kvoView.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoKeptPixels.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoFrameWnd.h"
#include "drawing/view/kvoGuideSource.h"
#include "drawing/view/kvoMouseTool.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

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
    m_stale += r;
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
        m_repainting = r;
        OnDraw(&dc);
        m_repainting = QRect();
        dc.Flush();
    }
    // What the page drew goes to the window picture straight, pixel for pixel.
    if (!m_composed.isEmpty())
        CopyPixels(m_surface.m_image, m_backBuffer.Bitmap()->image, m_composed & r);
    m_composed = QRect();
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

void kvoView::ForgetKept()
{
    m_stale = QRegion(m_surface.m_image.rect());
}

namespace {

// Moves the pixels of area by (dx, dy) within it; what moves out is lost,
// what comes in keeps its old pixels (the caller draws it anew).
void ShiftPixels(QImage& image, const QRect& area, int dx, int dy)
{
    const QRect from = area & area.translated(-dx, -dy);
    if (from.isEmpty())
        return;
    const int bytes = from.width() * 4;
    auto copyRow = [&](int y) {
        const uchar* src = image.constScanLine(y) + from.left() * 4;
        uchar* dst = image.scanLine(y + dy) + (from.left() + dx) * 4;
        std::memmove(dst, src, size_t(bytes));
    };
    // Rows in the order that never reads a row already written.
    if (dy > 0)
        for (int y = from.bottom(); y >= from.top(); --y)
            copyRow(y);
    else
        for (int y = from.top(); y <= from.bottom(); ++y)
            copyRow(y);
}

} // namespace

void kvoView::ScrollKept(int dx, int dy)
{
    const QRect client = m_surface.m_image.rect();
    const CPoint scroll = GetScrollPosition();
    QImage* kept = m_kept.Bitmap() ? &m_kept.Bitmap()->image : nullptr;
    // Kept only while it stands for the position scrolled from.
    if (kept && kept->size() == client.size() && m_keptScroll == CPoint(scroll.x + dx, scroll.y + dy)) {
        ShiftPixels(*kept, client, dx, dy);
        m_stale.translate(dx, dy);
        m_stale += QRegion(client) - QRegion(client.translated(dx, dy));
        m_stale &= client;
    } else {
        ForgetKept();
    }
    m_keptScroll = scroll;
    // The whole window shows the kept image again; only m_stale is drawn.
    m_surface.m_invalid += client;
    viewport()->update();
}

void kvoView::RenderKept(CDC* dc, const QRect& part)
{
    if (RenderBands(dc, part))
        return;
    CDC mem;
    mem.CreateCompatibleDC(dc);
    // The page is drawn here again at every scroll and edit.
    mem.SetKeepsPixels(true);
    const int saved = mem.SaveDC();
    OnPrepareDC(&mem);
    CBitmap* oldBitmap = mem.SelectObject(&m_backBuffer);
    // Patterns start at the page's corner, so they scroll with the page
    // rather than stay put in the window: a shifted image then still equals
    // a fresh paint.
    POINT corner{0, 0};
    mem.LPtoDP(&corner, 1);
    mem.SetBrushOrg(corner.x, corner.y);
    CRgn memClip;
    memClip.CreateRectRgn(part.left(), part.top(), part.right() + 1, part.bottom() + 1);
    mem.SelectClipRgn(&memClip);

    RECT fill{part.left() - 2, part.top() - 2, part.right() + 3, part.bottom() + 3};
    mem.DPtoLP(&fill);
    fill = RECT{std::min(fill.left, fill.right) - 100, std::min(fill.top, fill.bottom) - 100,
                std::max(fill.left, fill.right) + 100, std::max(fill.top, fill.bottom) + 100};
    kvoBrushDraw background(m_background);
    background.FillRect(&mem, &fill);
    const kvoPaper::Layers layers = kvoPaper::SetDrawnLayers(kvoPaper::Layers::Below);
    GetCanvas()->OnDraw(&mem);
    kvoPaper::SetDrawnLayers(layers);
    mem.SelectObject(oldBitmap);
    mem.RestoreDC(saved);

    // A metafile drops the clip while it plays and may draw past the part:
    // only the part is taken into the kept image.
    CopyPixels(m_kept.Bitmap()->image, m_backBuffer.Bitmap()->image, part);
}

void kvoView::DrawScreen(CDC* dc)
{
    // A hidden view (the editing view behind the two-colour preview, drawn
    // for a print) must not bring its rulers back.
    if (kvoFrameWnd* frame = kvoFrameWnd::FrameOf(this); frame && isVisible())
        frame->SyncRulers();
    EnsureBackBuffer();
    const CSize client = ClientSize();
    CSize pageSize;
    GetPageSize(&pageSize);
    SIZE pagePixels = pageSize;
    dc->LPtoDP(&pagePixels);
    m_pagePixels = CSize(pagePixels);
    m_pageOffset = CPoint((client.cx - pagePixels.cx) / 2, (client.cy - pagePixels.cy) / 2);

    // The kept image holds for one page at one mapping and scroll position.
    const QRect clientRect = m_surface.m_image.rect();
    CurrentMapping();
    const CPoint scroll = GetScrollPosition();
    if (!m_kept.Bitmap() || m_kept.GetSize() != CSize(clientRect.width(), clientRect.height())) {
        m_kept.DeleteObject();
        // Left unset, and all of it stale: a paint draws every pixel it
        // keeps, and the drawing threads touch the memory first rather than
        // a fill here, before the bands start.
        m_kept.CreateUnset(clientRect.width(), clientRect.height(), true);
        ForgetKept();
    }
    if (!(m_keptMapping == m_mappingKey) || m_keptPage != GetCurrentPage() || m_keptScroll != scroll)
        ForgetKept();
    m_keptMapping = m_mappingKey;
    m_keptPage = GetCurrentPage();
    m_keptScroll = scroll;

    // The part being repainted: as the paint gave it, or else from the clip.
    QRect blitRect = m_repainting & clientRect;
    if (m_repainting.isEmpty()) {
        RECT clip;
        dc->GetClipBox(&clip);
        RECT blit = clip;
        dc->LPtoDP(&blit);
        blitRect = QRect(QPoint(std::min(blit.left, blit.right), std::min(blit.top, blit.bottom)),
                         QPoint(std::max(blit.left, blit.right), std::max(blit.top, blit.bottom)))
                       .adjusted(-10, -10, 10, 10) &
                   clientRect;
    }

    // What of the repainted part the kept image does not show truly is drawn
    // from the page: piece by piece when the pieces cover little of their
    // bounds (a scrolled corner, an object's old and new place far apart).
    const QRegion draw = m_stale & blitRect;
    if (!draw.isEmpty()) {
        kvoKeptPixelsNewPaint();
        const QRect bounds = draw.boundingRect();
        qint64 area = 0;
        for (const QRect& r : draw)
            area += qint64(r.width()) * r.height();
        if (area * 2 < qint64(bounds.width()) * bounds.height())
            for (const QRect& r : draw)
                RenderKept(dc, r);
        else
            RenderKept(dc, bounds);
        m_stale -= draw;
    }

    // The kept objects, then what lies on top of them: the selection, the
    // tool's feedback and the guides, drawn anew at every paint over the
    // whole buffer as before the kept image. They never go into the kept
    // image: tools move their feedback by drawing on the window between
    // paints, which it would not see; dotted frames drawn at another scroll
    // position can fall a pixel apart; and a handle takes its hit square from
    // where it was last drawn.
    CopyPixels(m_backBuffer.Bitmap()->image, m_kept.Bitmap()->image, blitRect);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    const int saved = mem.SaveDC();
    OnPrepareDC(&mem);
    CBitmap* oldBitmap = mem.SelectObject(&m_backBuffer);
    const kvoPaper::Layers layers = kvoPaper::SetDrawnLayers(kvoPaper::Layers::Above);
    GetCanvas()->OnDraw(&mem);
    kvoPaper::SetDrawnLayers(layers);
    if (m_pTool)
        m_pTool->DrawFeedback(&mem);
    kvoGuideSource* left = GetLeftGuides();
    if (left && left->IsRulerVisible())
        left->DrawGuides(&mem);
    kvoGuideSource* top = GetTopGuides();
    if (top && top->IsRulerVisible())
        top->DrawGuides(&mem);

    if (!m_repainting.isEmpty()) {
        m_composed = blitRect;
        mem.SelectObject(oldBitmap);
        mem.RestoreDC(saved);
        return;
    }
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
