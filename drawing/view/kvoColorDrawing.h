#pragma once

// The classic system colours and the raised and sunken edges that the
// owner-drawn pickers, popups and combo boxes of the view draw with.

#include "platform/base/Types.h"

#include <QColor>
#include <QRect>

class QPainter;

namespace kvoSysColor {
inline const QColor BtnFace(240, 240, 240);
inline const QColor BtnShadow(160, 160, 160);
inline const QColor DkShadow3D(105, 105, 105);
inline const QColor Light3D(227, 227, 227);
inline const QColor Highlight3D(255, 255, 255);
inline const QColor BtnText(0, 0, 0);
inline const QColor Window(255, 255, 255);
inline const QColor WindowText(0, 0, 0);
inline const QColor GrayText(109, 109, 109);
inline const QColor Highlight(0, 120, 215);
} // namespace kvoSysColor

inline QColor kvoToQColor(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline COLORREF kvoFromQColor(const QColor& c)
{
    return COLORREF(c.red()) | COLORREF(c.green()) << 8 | COLORREF(c.blue()) << 16;
}

// A two-pixel edge just inside r: raised (light above and left) or sunken.
void kvoDrawEdge(QPainter* p, const QRect& r, BOOL raised);
