/*
 * Draws a push button whose pressed look comes only from a stored flag. A left release over the
 * control emits clicked() but leaves the flag alone; whoever handles the signal calls SetPushed to
 * change the look. Painting goes through Draw, which works on whatever DC it is handed.
 */
#include "controls/CPushedButton.h"

#include "controls/ControlPaint.h"
#include "platform/ui/FrameControls.h"
#include "platform/ui/SysColors.h"

#include <QMouseEvent>

CPushedButton::CPushedButton(QWidget* parent) : QWidget(parent) {}

CPushedButton::~CPushedButton()
{
    delete m_pBitmap;
}

void CPushedButton::SetPushed(BOOL pushed)
{
    m_bPushed = pushed;
    // A hidden control needs no repaint request, since showing it paints it with the stored state.
    if (isVisible())
        update();
}

void CPushedButton::SetWindowText(const CString& text)
{
    m_text = text;
    setAccessibleName(ToQString(text));
    update();
}

void CPushedButton::Draw(CDC* dc)
{
    const RECT client = ClientRectOf(this);
    DrawFrameControl(dc, &client, DFC_BUTTON, DFCS_BUTTONPUSH | (m_bPushed ? DFCS_PUSHED : 0));
    CFont font;
    MakeFontOf(this->font(), &font);
    CFont* old = dc->SelectObject(&font);
    RECT measure{0, 0, 0, 0};
    dc->DrawText(m_text, &measure, DT_CALCRECT | DT_NOPREFIX);
    const int tw = measure.right - measure.left, th = measure.bottom - measure.top;
    dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    // Integer halves centre the text: a 31 by 12 text in an 80 by 24 client starts at 40 - 15 =
    // 25, 12 - 6 = 6.
    RECT text{client.right / 2 - tw / 2, client.bottom / 2 - th / 2, 0, 0};
    text.right = text.left + tw;
    text.bottom = text.top + th;
    dc->DrawText(m_text, &text, DT_NOPREFIX | DT_NOCLIP);
    // The local font must leave the caller's DC before it is destroyed.
    dc->SelectObject(old);
}

void CPushedButton::paintEvent(QPaintEvent*)
{
    PaintThroughDC(this, [this](CDC& dc) { Draw(&dc); });
}

void CPushedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
