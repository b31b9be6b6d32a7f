#include "controls/CColorEdit.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/SysColors.h"

CColorEdit::CColorEdit(QWidget* parent)
    : QLineEdit(parent), m_crBk(GetSysColor(COLOR_WINDOW)), m_crText(GetSysColor(COLOR_WINDOWTEXT))
{
    ApplyColours();
}

void CColorEdit::SetBkColor(COLORREF color)
{
    m_crBk = color;
    ApplyColours();
}

void CColorEdit::ApplyColours()
{
    // Every colour group: read-only and disabled edits look the same.
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, QColor::fromRgb(ToQRgb(m_crBk)));
        pal.setColor(group, QPalette::Window, QColor::fromRgb(ToQRgb(m_crBk)));
        pal.setColor(group, QPalette::Text, QColor::fromRgb(ToQRgb(m_crText)));
    }
    setPalette(pal);
    setAutoFillBackground(true);
    update();
}
