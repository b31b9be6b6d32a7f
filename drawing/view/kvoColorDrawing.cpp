/*
 * Paints a classic 3D border as two nested one-pixel frames, swapping the light and dark system
 * colours between the raised and the sunken look.
 */
#include "drawing/view/kvoColorDrawing.h"

#include <QPainter>

void kvoDrawEdge(QPainter* p, const QRect& r, BOOL raised)
{
    const QColor outerLight = raised ? kvoSysColor::Light3D : kvoSysColor::BtnShadow;
    const QColor outerDark = raised ? kvoSysColor::DkShadow3D : kvoSysColor::Highlight3D;
    const QColor innerLight = raised ? kvoSysColor::Highlight3D : kvoSysColor::DkShadow3D;
    const QColor innerDark = raised ? kvoSysColor::BtnShadow : kvoSysColor::Light3D;
    // The dark strips come last and so own the top-right and bottom-left corner pixels; right()
    // and bottom() are the last pixels inside the rectangle.
    auto frame = [p](const QRect& f, const QColor& light, const QColor& dark) {
        p->fillRect(QRect(f.left(), f.top(), f.width(), 1), light);
        p->fillRect(QRect(f.left(), f.top(), 1, f.height()), light);
        p->fillRect(QRect(f.left(), f.bottom(), f.width(), 1), dark);
        p->fillRect(QRect(f.right(), f.top(), 1, f.height()), dark);
    };
    frame(r, outerLight, outerDark);
    frame(r.adjusted(1, 1, -1, -1), innerLight, innerDark);
}
