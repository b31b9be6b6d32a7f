/*
 * Follows the mouse and paints a flat bitmap button from the result. Mouse events and a 50 ms
 * check of the cursor set m_nState, while the latch is kept apart in m_bLatched; DrawItem combines
 * both with the enabled state to choose bitmap and edge. Bitmaps are either kept objects, filled
 * by LoadBitmaps or SetBitmaps, or resource ids loaded anew for a paint. Clicks remain the work of
 * QAbstractButton, so the mouse handlers pass their events on, except for a press on the drop-down
 * arrow.
 */
#include "controls/CDibToolBarButton.h"

#include "controls/CDibToolBar.h"
#include "controls/ControlPaint.h"
#include "drawing/model/kvoLibrary.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/FrameControls.h"
#include "platform/ui/ResourceLookup.h"
#include "platform/ui/SysColors.h"

#include <QCursor>
#include <QMouseEvent>

namespace {

constexpr int kDropDownWidth = 12;

// The bitmap shown, loaded for this paint only when it is not kept.
const CBitmap* PickBitmap(const CBitmap& kept, UINT id, CBitmap* temporary)
{
    // A kept bitmap goes before the id. With neither, or when loading fails, the result is null
    // and DrawItem shows only the face and its edges.
    if (kept.GetSafeHandle())
        return &kept;
    if (id && LoadBitmapResource(id, temporary))
        return temporary;
    return nullptr;
}

} // namespace

CDibToolBarButton::CDibToolBarButton(QWidget* parent, int id) : QAbstractButton(parent)
{
    SetDlgCtrlID(this, id);
    // Without tracking, moves arrive only while a mouse button is held, and the hover state would
    // not be reached.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    m_rcClient = CRect(0, 0, width(), height());
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &CDibToolBarButton::OnHoverTimer);
    m_timer.start();
}

BOOL CDibToolBarButton::SubclassDlgItem(int id, QWidget* parent)
{
    QWidget* item = GetDlgItem(parent, id);
    if (!item)
        return FALSE;
    // setParent hides the button, so its visibility is set later, from the item. The item is
    // deleted only after its place, name and states have been read.
    setParent(parent);
    SetDlgCtrlID(this, id);
    setGeometry(item->geometry());
    if (accessibleName().isEmpty())
        setAccessibleName(item->accessibleName());
    setEnabled(item->isEnabled());
    // In a dialog not yet on screen isVisible is false for its items; isHidden tells whether the
    // item itself was hidden.
    setVisible(item->isVisible() || !item->isHidden());
    delete item;
    m_rcClient = CRect(0, 0, width(), height());
    m_timer.start();
    return TRUE;
}

void CDibToolBarButton::SetBitmapIDs(UINT normal, UINT hover, UINT disabled)
{
    m_nNormalId = normal;
    m_nHoverId = hover;
    m_nDisabledId = disabled;
    // Kept bitmaps would win over the new ids in PickBitmap, so they are dropped.
    m_bmpNormal.DeleteObject();
    m_bmpHover.DeleteObject();
    m_bmpDisabled.DeleteObject();
}

// A state that already has its bitmap keeps it, even when another id is passed.
void CDibToolBarButton::LoadBitmaps(UINT normal, UINT hover, UINT disabled)
{
    if (!m_bmpNormal.GetSafeHandle())
        LoadBitmapResource(normal, &m_bmpNormal);
    if (!m_bmpHover.GetSafeHandle())
        LoadBitmapResource(hover, &m_bmpHover);
    if (!m_bmpDisabled.GetSafeHandle())
        LoadBitmapResource(disabled, &m_bmpDisabled);
}

void CDibToolBarButton::SetBitmaps(CBitmap* normal, CBitmap* hover, CBitmap* disabled)
{
    // Copies the picture and deletes the source object; a null source just empties the state.
    auto take = [](CBitmap& into, CBitmap* from) {
        into.DeleteObject();
        if (from && from->Bitmap())
            into.CreateFromImage(from->Bitmap()->image);
        delete from;
    };
    take(m_bmpNormal, normal);
    take(m_bmpHover, hover);
    take(m_bmpDisabled, disabled);
    // With the ids cleared, a state given no bitmap stays without one instead of falling back to
    // an earlier resource.
    m_nNormalId = m_nHoverId = m_nDisabledId = 0;
}

void CDibToolBarButton::SetCheck(BOOL latched)
{
    // Brought to TRUE or FALSE first, so that 5 and TRUE compare as the same latch and cause no
    // repaint.
    latched = latched ? TRUE : FALSE;
    if (latched == m_bLatched)
        return;
    m_bLatched = latched;
    update();
}

void CDibToolBarButton::SetState(int state)
{
    if (state == m_nState)
        return;
    m_nState = state;
    update();
}

// Returns the button to rest once the cursor is outside, even from the pressed state. The right
// and bottom edges count as outside: at width 23, x = 23 has left.
void CDibToolBarButton::OnHoverTimer()
{
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (!m_rcClient.PtInRect(CPoint(p.x(), p.y())) && m_nState != 0)
        SetState(0);
}

void CDibToolBarButton::resizeEvent(QResizeEvent* event)
{
    m_rcClient = CRect(0, 0, width(), height());
    QAbstractButton::resizeEvent(event);
}

void CDibToolBarButton::mouseMoveEvent(QMouseEvent* event)
{
    SetState((event->buttons() & Qt::LeftButton) ? 2 : 1);
    QAbstractButton::mouseMoveEvent(event);
}

void CDibToolBarButton::mousePressEvent(QMouseEvent* event)
{
    // The last 12 pixels are the arrow; at width 23 they begin at x = 11. Returning before the
    // base class keeps such a press from becoming a click, whether or not the parent is a bar.
    if (event->button() == Qt::LeftButton && m_bDropDown &&
        event->position().x() >= m_rcClient.right - kDropDownWidth) {
        if (auto* bar = dynamic_cast<CDibToolBar*>(parentWidget()))
            bar->OnDropDown(this, int(event->position().x()), int(event->position().y()));
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_nState = 2;
    QAbstractButton::mousePressEvent(event);
}

void CDibToolBarButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Back at rest before the base class emits the click. The next mouse move brings the hover
    // state back.
    if (m_nState != 0)
        SetState(0);
    QAbstractButton::mouseReleaseEvent(event);
}

void CDibToolBarButton::paintEvent(QPaintEvent*)
{
    ++m_nPaints;
    PaintThroughDC(this, [this](CDC& dc) { DrawItem(&dc); });
}

void CDibToolBarButton::DrawItem(CDC* dc)
{
    CRect item(0, 0, width(), height());
    dc->FillSolidRect(&item, GetSysColor(COLOR_BTNFACE));
    const bool pressed = m_nState == 2 || m_bLatched;

    // Has to live until the drawing is done, because PickBitmap may return its address.
    CBitmap temporary;
    const CBitmap* bitmap;
    if (!isEnabled())
        bitmap = PickBitmap(m_bmpDisabled, m_nDisabledId, &temporary);
    else if (pressed)
        bitmap = PickBitmap(m_bmpNormal, m_nNormalId, &temporary);
    else if (m_nState == 1)
        bitmap = PickBitmap(m_bmpHover, m_nHoverId, &temporary);
    else
        bitmap = PickBitmap(m_bmpNormal, m_nNormalId, &temporary);
    if (bitmap && bitmap->Bitmap()) {
        const QImage& image = bitmap->Bitmap()->image;
        // The top right pixel names the transparent colour, so that corner of a bitmap must show
        // background.
        const COLORREF transparent = FromQRgb(image.pixel(image.width() - 1, 0));
        kvoLibrary::DrawTransparentBitmap(dc, static_cast<HBITMAP>(bitmap->GetSafeHandle()), short(m_nImageX),
                                          short(m_nImageY), transparent);
    }

    CRect body = item;
    CRect arrow;
    if (m_bDropDown) {
        SIZE w{kDropDownWidth, 0};
        dc->DPtoLP(&w);
        arrow = CRect(item.right - w.cx, item.top, item.right, item.bottom);
        DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_FLAT);
        if (CBrush* brush = dc->GetCurrentBrush())
            dc->FrameRect(&arrow, brush);
        body.right = arrow.left;
    }
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // Pressed is tested before hover, so a latched button stays sunken under the mouse; the arrow
    // is still raised then.
    if (pressed)
        Draw3dRect(dc, &body, shadow, light);
    else if (m_nState == 1)
        Draw3dRect(dc, &body, light, shadow);
    if (m_bDropDown && m_nState == 1)
        Draw3dRect(dc, &arrow, light, shadow);
}
