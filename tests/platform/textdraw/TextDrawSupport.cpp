/*
 * Gives text-drawing tests a white image to draw on and ways to measure the result. A test draws
 * through the canvas's dc and then passes the image to the functions that box or count its pixels.
 */
#include "TextDrawSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>

namespace {

// One dark channel is enough, so pure red counts, while faint smoothing close to white does not.
bool IsInk(QRgb p)
{
    return qRed(p) < 200 || qGreen(p) < 200 || qBlue(p) < 200;
}

} // namespace

Canvas::Canvas(int w, int h, int zoom) : image(w, h, QImage::Format_RGB32)
{
    // A new QImage holds undefined pixels, which could count as ink.
    image.fill(0xFFFFFFFF);
    dc.CreateForImage(&image);
    // At zoom 1, 25400 logical units span 96 pixels; zoom 0 keeps the default mapping.
    if (zoom > 0) {
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(254 * 100, 254 * 100);
        dc.SetViewportExt(96 * zoom, 96 * zoom);
    }
}

QRect InkBox(const QImage& image, const QRect& within)
{
    // Stays a null rectangle when there is no ink.
    QRect box;
    const QRect r = within.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (IsInk(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

QRect InkBox(const QImage& image)
{
    return InkBox(image, image.rect());
}

int CountNear(const QImage& image, QRgb c, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(c)) <= tolerance && std::abs(qGreen(p) - qGreen(c)) <= tolerance
                && std::abs(qBlue(p) - qBlue(c)) <= tolerance)
                ++n;
        }
    return n;
}

int CountInk(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += IsInk(image.pixel(x, y)) ? 1 : 0;
    return n;
}

TextDrawParams Params(CDC* dc, const CString& text, RECT rect, int size)
{
    // Outlives the call, so the pointer from GetString stays valid after the return; the caller
    // must keep text alive itself.
    static thread_local CString face;
    face = "ＭＳ ゴシック"_sj;
    TextDrawParams p;
    p.dc = dc;
    p.face = face.GetString();
    p.charWidth = size;
    p.charHeight = size;
    p.rect = rect;
    p.text = text.GetString();
    return p;
}

void MaybeSave(const QImage& image, const char* name)
{
    const char* dir = std::getenv("BRINKELT_TEXTDRAW_PICTURES");
    if (dir && *dir)
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
}
