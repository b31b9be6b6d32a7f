/*
 * Paints push buttons and scroll arrows in the application's widget style straight onto the image
 * behind a device context, and two-colour frames through the context's own solid fills. The first
 * way needs device pixels, so the rectangle is converted before painting; the second stays in the
 * context's logical units.
 */
#include "platform/ui/FrameControls.h"

#include "platform/gdi/CDC.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

QStyle::PrimitiveElement ArrowOf(UINT state)
{
    // The direction is in the low four bits; the look flags lie above them.
    switch (state & 0xF) {
    case DFCS_SCROLLUP: return QStyle::PE_IndicatorArrowUp;
    case DFCS_SCROLLDOWN: return QStyle::PE_IndicatorArrowDown;
    case DFCS_SCROLLLEFT: return QStyle::PE_IndicatorArrowLeft;
    default: return QStyle::PE_IndicatorArrowRight;
    }
}

} // namespace

BOOL DrawFrameControl(CDC* dc, const RECT* rect, UINT type, UINT state)
{
    if (!dc || !rect || (type != DFC_BUTTON && type != DFC_SCROLL))
        return FALSE;
    // Masks off the look flags: a pushed button, 0x0210, still leaves 0x10 and is accepted.
    if (type == DFC_BUTTON && (state & 0xFF) != DFCS_BUTTONPUSH)
        return FALSE;
    // The style paints with a painter of its own: what the DC drew so far
    // must be in the pixels first.
    dc->Flush();
    QImage* target = dc->RasterTarget();
    if (!target)
        return FALSE;
    RECT r = *rect;
    dc->LPtoDP(&r);
    // RECT excludes its right and bottom edge, a QRect made from two corners includes them: 10 to
    // 30 becomes 10 to 29, still 20 pixels wide.
    const QRect area = QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)).normalized();

    QStyle* style = QApplication::style();
    QStyleOptionButton opt;
    opt.rect = area;
    opt.palette = QApplication::palette();
    opt.state = QStyle::State_Enabled;
    if (state & DFCS_INACTIVE) {
        opt.state = QStyle::State_None;
        opt.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    opt.state |= (state & DFCS_PUSHED) ? QStyle::State_Sunken : QStyle::State_Raised;
    if (state & DFCS_FLAT)
        opt.features |= QStyleOptionButton::Flat;

    QPainter p(target);
    p.fillRect(area, opt.palette.color(QPalette::Button));
    // A flat button that is not pushed keeps just the plain fill.
    if (!(state & DFCS_FLAT) || (state & DFCS_PUSHED))
        style->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, &p);
    if (type == DFC_SCROLL) {
        QStyleOption arrow;
        // A quarter comes off each side: in a 16-pixel square the arrow gets the middle 8.
        arrow.rect = area.adjusted(area.width() / 4, area.height() / 4, -area.width() / 4, -area.height() / 4);
        if (state & DFCS_PUSHED)
            arrow.rect.translate(1, 1);
        arrow.palette = opt.palette;
        arrow.state = opt.state;
        style->drawPrimitive(ArrowOf(state), &arrow, &p);
    }
    return TRUE;
}

void Draw3dRect(CDC* dc, int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // The top and left strips stop one pixel short, leaving the top right and bottom left corners
    // to bottomRight. With x = 10 and cx = 20 the top strip covers 10 to 28.
    dc->FillSolidRect(x, y, cx - 1, 1, topLeft);
    dc->FillSolidRect(x, y, 1, cy - 1, topLeft);
    dc->FillSolidRect(x + cx, y, -1, cy, bottomRight);
    dc->FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

void Draw3dRect(CDC* dc, const RECT* rect, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}
