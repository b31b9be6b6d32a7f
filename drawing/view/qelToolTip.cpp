#include "drawing/view/qelToolTip.h"

#include <QFontMetrics>

qelToolTip::qelToolTip()
{
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setAlignment(Qt::AlignCenter);
    hide();
}

BOOL qelToolTip::Create(QWidget* parent, int x, int y, const char* text, DWORD, UINT id)
{
    if (!parent)
        return FALSE;
    setParent(parent);
    m_id = id;
    move(x, y);
    SetText(text);
    hide();
    return TRUE;
}

void qelToolTip::SetText(const char* text)
{
    m_text = text ? text : "";
    setText(ToQString(m_text));
    FitToText();
}

void qelToolTip::FitToText()
{
    const QSize s = QFontMetrics(font()).size(Qt::TextSingleLine, QLabel::text());
    resize(s.width() + 6, s.height() + 6);
}

RECT qelToolTip::GetWindowRect() const
{
    const QRect g = geometry();
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}
