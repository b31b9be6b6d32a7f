#pragma once

// The back buffer of one widget, for client DCs: drawing lands in the image,
// the widget repaints from it. The window class keeps one, resizes it with
// the widget and calls Paint from its paint event.

#include "platform/gdi/CDC.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class WidgetSurface : public GdiWindowSurface {
public:
    explicit WidgetSurface(QWidget* widget);
    QImage* BackBuffer() override { return &m_buffer; }
    void ScheduleRepaint(const QRect& deviceRect) override;
    // Keeps the pixels that still fit; new area is white.
    void Resize(const QSize& size);
    void Paint(QPainter& painter, const QRect& area) const;

private:
    QPointer<QWidget> m_widget;
    QImage m_buffer;
};
