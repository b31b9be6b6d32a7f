#pragma once

// Shared pieces of the text-drawing tests: a GUI application for the fonts,
// an image with a DC on it, and ink measures.

#include "platform/gdi/CDC.h"
#include "platform/textdraw/TextDrawParams.h"
#include "platform/text/CString.h"

#include <QImage>
#include <QRect>

// A white image with a DC whose logical unit is one pixel, or, with a zoom,
// 0.1 mm shown at 96 dpi times zoom / 100.
struct Canvas {
    Canvas(int w, int h, int zoom = 0);
    QImage image;
    CDC dc;
    QImage& Image()
    {
        dc.Flush();
        return image;
    }
};

// Bounding box of the pixels darker than near-white, in device pixels.
QRect InkBox(const QImage& image);
QRect InkBox(const QImage& image, const QRect& within);
// Pixels whose colour is close to c.
int CountNear(const QImage& image, QRgb c, int tolerance = 60);
int CountInk(const QImage& image);

// A parameter block with the usual defaults for tests.
TextDrawParams Params(CDC* dc, const CString& text, RECT rect, int size = 40);

// Saves the picture when BRINKELT_TEXTDRAW_PICTURES names a folder, so the
// references can be looked at and refreshed.
void MaybeSave(const QImage& image, const char* name);
