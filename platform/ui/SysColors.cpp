/*
 * Answers Windows colour indices from Qt's application palette. The palette is fetched on each
 * call, so a change of theme shows at the next painting that asks for a colour.
 */
#include "platform/ui/SysColors.h"

#include "platform/gdi/GdiObjects.h"

#include <QApplication>
#include <QPalette>

COLORREF GetSysColor(int index)
{
    const QPalette pal = QApplication::palette();
    QPalette::ColorRole role;
    switch (index) {
    case COLOR_WINDOW: role = QPalette::Base; break;
    case COLOR_WINDOWTEXT: role = QPalette::Text; break;
    case COLOR_HIGHLIGHT: role = QPalette::Highlight; break;
    case COLOR_HIGHLIGHTTEXT: role = QPalette::HighlightedText; break;
    case COLOR_BTNFACE: role = QPalette::Button; break;
    case COLOR_BTNSHADOW: role = QPalette::Dark; break;
    // Grey text has no role of its own: it is the Text role in the Disabled group, so it returns
    // before the shared Active lookup below.
    case COLOR_GRAYTEXT: return FromQRgb(pal.color(QPalette::Disabled, QPalette::Text).rgb());
    case COLOR_BTNTEXT: role = QPalette::ButtonText; break;
    case COLOR_BTNHIGHLIGHT: role = QPalette::Light; break;
    case COLOR_3DDKSHADOW: role = QPalette::Shadow; break;
    case COLOR_3DLIGHT: role = QPalette::Midlight; break;
    case COLOR_INFOTEXT: role = QPalette::ToolTipText; break;
    case COLOR_INFOBK: role = QPalette::ToolTipBase; break;
    default: return 0;
    }
    return FromQRgb(pal.color(QPalette::Active, role).rgb());
}
