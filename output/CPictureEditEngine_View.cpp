// The zoomed and scrolled view in the back buffer, and the mapping of a
// selection dragged over it back into the picture.
#include "output/CPictureEditEngine.h"

#include "platform/gdi/CDC.h"

#include <algorithm>

// Centres the picture on each axis where it is smaller than the client area, and drops the scroll
// position there. A shown width of 400 in a client width of 800 gives offsetX 200. A margin is set
// once the picture would reach into it. RenderView and MapSelectionToPicture both rely on this, so
// drawing and selecting agree on where the picture lies.
CPictureEditEngine::Placement CPictureEditEngine::Place()
{
    const int cw = m_client.right - m_client.left, ch = m_client.bottom - m_client.top;
    Placement p;
    if (m_shownWidth < cw) {
        m_sourceX = 0;
        p.offsetX = cw / 2 - m_shownWidth / 2;
    }
    if (m_shownHeight < ch) {
        m_sourceY = 0;
        p.offsetY = ch / 2 - m_shownHeight / 2;
    }
    p.marginX = m_shownWidth > cw - 2 * m_margin ? m_margin : 0;
    p.marginY = m_shownHeight > ch - 2 * m_margin ? m_margin : 0;
    return p;
}

void CPictureEditEngine::RenderView()
{
    if (m_backBuffer.isNull())
        return;
    const int cw = m_client.right - m_client.left, ch = m_client.bottom - m_client.top;
    CDC dc;
    dc.CreateForImage(&m_backBuffer);
    CBrush grey(RGB(80, 80, 80));
    CBrush* oldBrush = dc.SelectObject(&grey);
    // Paints over the whole buffer first, as the picture need not cover what the previous view
    // left around it.
    dc.Rectangle(0, 0, cw, ch);
    dc.SelectObject(oldBrush);
    // The pixels come from the display bitmap but the sizes from m_image; Adopt replaces the two
    // together, which keeps them matching.
    const BitmapData* shown = m_displayBitmap.Bitmap();
    if (HasPicture() && shown && m_zoom > 0) {
        const Placement p = Place();
        const double z = m_zoom / 100.0;
        int dw = cw - 2 * p.marginX, dh = ch - 2 * p.marginY;
        // The part of the picture that fills the view, in picture pixels: a width of 790 at 200
        // percent takes 395 columns.
        int sw = int(dw / z), sh = int(dh / z);
        // A picture narrower than the view is taken at its full width, so rounding in the division
        // above cannot lose or add a column.
        if (m_shownWidth < dw) {
            dw = m_shownWidth;
            sw = m_image.cols;
        }
        if (m_shownHeight < dh) {
            dh = m_shownHeight;
            sh = m_image.rows;
        }
        if (m_fitMode) {
            sw = m_image.cols;
            dw = int(sw * z);
            sh = m_image.rows;
            dh = int(sh * z);
        }
        dc.SetStretchBltMode(COLORONCOLOR);
        dc.StretchImage(p.offsetX + p.marginX, p.offsetY + p.marginY, dw, dh, shown->image,
                        QRect(m_sourceX, m_sourceY, sw, sh), SRCCOPY);
    }
    dc.Flush();
}

void CPictureEditEngine::SetZoomPercent(int percent)
{
    // A zoom of 0 would leave nothing to divide the view by.
    m_zoom = std::max(1, percent);
    // Multiplied in 64 bits, since width times percent can pass the int range. 1234 columns at 33
    // percent are shown as 407.
    m_shownWidth = int(int64_t(m_image.cols) * m_zoom / 100);
    m_shownHeight = int(int64_t(m_image.rows) * m_zoom / 100);
    RenderView();
}

// Takes the smaller of the two ratios, so both sides fit, and cuts it to a whole percent. A free
// area of 800 x 600 and a picture of 1600 x 1000 give 0.5 and 0.6, hence 50 percent and 800 x 500.
// Small pictures are enlarged the same way. With no picture or no room, the zoom stays and nothing
// is drawn.
int CPictureEditEngine::FitToWorkSpace()
{
    const int aw = m_client.right - m_client.left - 2 * m_margin;
    const int ah = m_client.bottom - m_client.top - 2 * m_margin;
    if (!HasPicture() || aw <= 0 || ah <= 0)
        return m_zoom;
    const double scale = std::min(double(aw) / m_image.cols, double(ah) / m_image.rows);
    // A picture far larger than the space still shows at 1 percent.
    const int percent = std::max(1, int(scale * 100));
    m_fitScale = percent / 100.0;
    m_zoom = percent;
    m_shownWidth = int(m_image.cols * m_fitScale);
    m_shownHeight = int(m_image.rows * m_fitScale);
    RenderView();
    return m_zoom;
}

// Takes the origin in picture pixels without checking it against the picture; on an axis where the
// picture is smaller than the client area, Place sets it back to 0 during the drawing.
void CPictureEditEngine::SetScrollOrigin(int x, int y)
{
    if (x == m_sourceX && y == m_sourceY)
        return;
    m_sourceX = x;
    m_sourceY = y;
    RenderView();
}

void CPictureEditEngine::MapSelectionToPicture(POINT* first, POINT* second)
{
    const int cw = m_client.right - m_client.left, ch = m_client.bottom - m_client.top;
    const Placement p = Place();
    const int vw = std::min(m_shownWidth, cw - 2 * p.marginX);
    const int vh = std::min(m_shownHeight, ch - 2 * p.marginY);
    const int left = p.offsetX + p.marginX, top = p.offsetY + p.marginY;
    // std::clamp needs its low bound not to exceed the high one, so a negative visible size counts
    // as 0.
    auto clampX = [&](LONG& x) { x = std::clamp<LONG>(x, left, left + std::max(0, vw)); };
    auto clampY = [&](LONG& y) { y = std::clamp<LONG>(y, top, top + std::max(0, vh)); };
    clampX(m_selection.left);
    clampX(m_selection.right);
    clampY(m_selection.top);
    clampY(m_selection.bottom);
    const double z = std::max(1, m_zoom) / 100.0;
    // The view's rounding can put a corner a pixel past the picture; the
    // points stay on its edges.
    auto toPicture = [&](LONG sx, LONG sy) {
        // Undoes the placement, then the zoom, then the scroll. With a margin of 5, no offset, 200
        // percent and an origin of 100, client x 205 becomes (205 - 5) / 2 + 100 = 200. The origin
        // is the one stored with the selection, not the current scroll position.
        int x = int((sx - p.marginX - p.offsetX) / z + m_selectionOrigin.x);
        int y = int((sy - p.marginY - p.offsetY) / z + m_selectionOrigin.y);
        return POINT{std::clamp(x, 0, m_image.cols), std::clamp(y, 0, m_image.rows)};
    };
    const POINT a = toPicture(m_selection.left, m_selection.top);
    const POINT b = toPicture(m_selection.right, m_selection.bottom);
    if (first)
        *first = a;
    if (second)
        *second = b;
}
