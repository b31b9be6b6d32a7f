/*
 * Implements the drawing tests' helpers: a filled image with a DC on it, test pens, repeatable
 * noise, a pixel comparison and a runner for outside programs. Tests paint the same noise twice,
 * draw in two ways and count the pixels that differ.
 */
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cstdlib>

ImageDC::ImageDC(int w, int h, QRgb fill) : image(w, h, QImage::Format_RGB32)
{
    image.fill(fill);
    dc.CreateForImage(&image);
}

void CreateTestPen(CPen* pen, int style, int width, bool extended, COLORREF colour)
{
    if (!extended) {
        pen->CreatePen(style, width, colour);
        return;
    }
    LOGBRUSH lb;
    lb.lbStyle = BS_SOLID;
    lb.lbColor = colour;
    pen->CreatePen(style, width, &lb);
}

void PaintNoise(QImage& image)
{
    // The fixed seed gives the same noise for the same size, so separately painted backgrounds
    // match. Rows are written as 32-bit pixels, so the format must be one.
    uint32_t seed = 12345;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x] = 0xFF000000u | (seed >> 8);
        }
    }
}

int CountDifferent(const QImage& a, const QImage& b, int tolerance)
{
    // Images of unequal size count as wholly different.
    if (a.size() != b.size())
        return a.width() * a.height();
    QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++n;
        }
    return n;
}

int RunTool(const QString& program, const QStringList& args, QByteArray* out)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    p.waitForFinished(60000);
    if (out)
        *out = p.readAllStandardOutput();
    // A crash also gives -1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
