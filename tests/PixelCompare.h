#pragma once

// Two pictures of the same drawing, made in different ways, compared pixel
// by pixel with a small tolerance: a pixel matches when a pixel of nearly its
// colour lies within a small distance in the other picture, which forgives
// the anti-aliasing and rounding of edges but not a shape that differs.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace pixelcompare {

inline bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline bool IsInk(QRgb p)
{
    return qRed(p) < 235 || qGreen(p) < 235 || qBlue(p) < 235;
}

// Pixels of a that have no pixel of nearly their colour within radius in b.
inline int Unmatched(const QImage& a, const QImage& b, int radius, int tolerance)
{
    int n = 0;
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = a.pixel(x, y);
            bool found = false;
            for (int dy = -radius; dy <= radius && !found; ++dy)
                for (int dx = -radius; dx <= radius && !found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    found = u >= 0 && v >= 0 && u < w && v < h && Near(p, b.pixel(u, v), tolerance);
                }
            n += found ? 0 : 1;
        }
    return n;
}

inline int InkCount(const QImage& a)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += IsInk(a.pixel(x, y)) ? 1 : 0;
    return n;
}

// Saves a picture where BRINKELT_TEST_PICTURES names a folder, so that a
// failure can be looked at.
inline void Keep(const QImage& image, const QString& name)
{
    const QByteArray folder = qgetenv("BRINKELT_TEST_PICTURES");
    if (!folder.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
}

// want and got show the same drawing: at most a small share of the ink of
// either finds no match within two pixels in the other, a match being a
// colour within tolerance on every channel.
inline void ExpectAlike(const QImage& want, const QImage& got, const QString& name, double share = 0.03,
                        int tolerance = 48)
{
    Keep(want, name + QStringLiteral("-want"));
    Keep(got, name + QStringLiteral("-got"));
    const QImage a = want.convertToFormat(QImage::Format_RGB32), b = got.convertToFormat(QImage::Format_RGB32);
    const int ink = std::max(InkCount(a), InkCount(b));
    ASSERT_GT(ink, 0) << name.toStdString() << ": nothing drawn";
    const int missing = Unmatched(a, b, 2, tolerance), extra = Unmatched(b, a, 2, tolerance);
    EXPECT_LE(missing, ink * share) << name.toStdString() << ": " << missing << " of " << ink
                                    << " pixels of the wanted drawing have no match";
    EXPECT_LE(extra, ink * share) << name.toStdString() << ": " << extra << " of " << ink
                                  << " pixels drawn have no match in the wanted drawing";
}

} // namespace pixelcompare
