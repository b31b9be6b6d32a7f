/*
 * Backs a widget with an RGB32 image of at least 1 by 1 pixel, which Paint copies out at the same
 * coordinates; once the widget is destroyed, repaint requests do nothing.
 */
#include "platform/gdi/WidgetSurface.h"

#include <QPainter>

WidgetSurface::WidgetSurface(QWidget* widget) : m_widget(widget)
{
    Resize(widget ? widget->size() : QSize(1, 1));
}

void WidgetSurface::ScheduleRepaint(const QRect& deviceRect)
{
    if (!m_widget)
        return;
    // A null rectangle, zero wide and zero high, asks for the whole widget.
    if (deviceRect.isNull())
        m_widget->update();
    else
        m_widget->update(deviceRect);
}

void WidgetSurface::Resize(const QSize& size)
{
    QSize s = size.expandedTo(QSize(1, 1));
    if (s == m_buffer.size())
        return;
    QImage next(s, QImage::Format_RGB32);
    next.fill(Qt::white);
    if (!m_buffer.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, m_buffer);
    }
    m_buffer = next;
}

void WidgetSurface::Paint(QPainter& painter, const QRect& area) const
{
    painter.drawImage(area, m_buffer, area);
}
