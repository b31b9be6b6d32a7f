#pragma once

// Shared pieces of the drawing tests: a GUI application for fonts, fixed
// 96-dpi screen metrics, and small image helpers.

#include "platform/gdi/CDC.h"

#include <QImage>
#include <QString>

#include <vector>

// A white RGB32 image with a DC on it.
struct ImageDC {
    explicit ImageDC(int w, int h, QRgb fill = 0xFFFFFFFF);
    QImage image;
    CDC dc;
    QRgb At(int x, int y)
    {
        dc.Flush();
        return image.pixel(x, y) & 0xFFFFFF;
    }
};

// A solid pen of colour; extended: made with a LOGBRUSH, for geometric caps
// and joins.
void CreateTestPen(CPen* pen, int style, int width, bool extended, COLORREF colour);

// A busy background, so that raster operations have something to combine with.
void PaintNoise(QImage& image);

// Number of pixels whose channels differ by more than `tolerance`.
int CountDifferent(const QImage& a, const QImage& b, int tolerance);

// Runs a program found on PATH; its exit code, -1 when it could not start.
int RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr);
