#pragma once

// The controls draw through a device context on an image of their client
// area, which the paint event then shows: one drawing path that tests can
// also run on an image of their own.

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>

template <class Draw>
void PaintThroughDC(QWidget* widget, Draw&& draw)
{
    QImage image(widget->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        CDC dc;
        dc.CreateForImage(&image);
        draw(dc);
        dc.Flush();
    }
    QPainter p(widget);
    p.drawImage(0, 0, image);
}

// The widget's font as a GDI font (its pixel height, weight and face).
void MakeFontOf(const QFont& font, CFont* out);

inline RECT ClientRectOf(const QWidget* w)
{
    return RECT{0, 0, w->width(), w->height()};
}
