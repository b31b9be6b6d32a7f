/*
 * Shows a short text in a small bordered child window. Setting the text also sizes the window, and
 * painting goes through an image that is then copied to the widget. The tip stays hidden after
 * creation until it is shown from outside.
 */
#include "drawing/view/qelToolTip.h"

#include "drawing/model/kvoGraphics.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/SysColors.h"

#include <QPainter>

qelToolTip::qelToolTip()
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

BOOL qelToolTip::Create(QWidget* parent, int x, int y, const char* text, DWORD, UINT id)
{
    if (!parent)
        return FALSE;
    // The Qt parent now owns the tip and deletes it along with itself.
    setParent(parent);
    m_id = id;
    move(x, y);
    SetText(text);
    hide();
    return TRUE;
}

CSize qelToolTip::MeasureText(const char* text)
{
    CDC dc;
    dc.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    const CSize s = kvoGraphics::GetTextExtent(&dc, text, dc.GetCurrentFont());
    return CSize(s.cx + 6, s.cy + 6);
}

void qelToolTip::SetText(const char* text)
{
    m_text = text ? text : "";
    setAccessibleName(ToQString(m_text));
    const CSize s = MeasureText(m_text);
    resize(s.cx, s.cy);
    update();
}

void qelToolTip::Draw(CDC* dc)
{
    const RECT client{0, 0, width(), height()};
    dc->FillSolidRect(&client, GetSysColor(COLOR_INFOBK));
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&black);
    // The null brush keeps the frame from filling over the background.
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&client);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    CGdiObject* oldFont = dc->SelectStockObject(DEFAULT_GUI_FONT);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_INFOTEXT));
    dc->TextOut(4, 4, m_text);
    dc->SelectObject(oldFont);
}

void qelToolTip::paintEvent(QPaintEvent*)
{
    // At least one pixel, since a null image cannot be painted on.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    {
        CDC dc;
        dc.CreateForImage(&image);
        Draw(&dc);
        dc.Flush();
    }
    QPainter(this).drawImage(0, 0, image);
}

RECT qelToolTip::GetWindowRect() const
{
    const QRect g = geometry();
    // QRect::right() is the last pixel inside, while a RECT ends one past it.
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}
