// Kept pixels in runs: drawn through a clip at any place, they must set what
// drawing the picture over the target sets, and leave the rest.
#include "platform/gdi/PixelRuns.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Long runs of one colour, short runs of many, clear gaps, and pixels at
// every edge of the picture.
QImage Picture()
{
    QImage p(61, 23, QImage::Format_ARGB32_Premultiplied);
    p.fill(Qt::transparent);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            if ((x + y) % 13 == 0 || (x > 20 && x < 24))
                continue;
            const QRgb c = x < 40 ? qRgb(200, 10 + y, 30) : qRgb(x * 4, y * 9, (x * y) % 255);
            p.setPixel(x, y, c);
        }
    return p;
}

} // namespace

TEST(PixelRuns, DrawnThroughAClipTheyAreThePictureDrawnOver)
{
    const QImage picture = Picture();
    PixelRuns runs;
    ASSERT_TRUE(runs.Take(picture));
    EXPECT_TRUE(runs.ReachesEdge(1));

    struct Case {
        QPoint at;
        QRegion clip;
    };
    const Case cases[] = {
        {{10, 7}, QRegion(0, 0, 100, 60)},                                  // wholly within
        {{-13, -5}, QRegion(0, 0, 100, 60)},                                // off the top-left corner
        {{70, 45}, QRegion(0, 0, 100, 60)},                                 // off the bottom-right corner
        {{5, 5}, QRegion(12, 0, 9, 60) + QRegion(30, 10, 50, 6)},          // through two pieces
        {{5, 5}, QRegion(40, 40, 10, 10)},                                  // a clip it misses
    };
    for (const Case& c : cases) {
        QImage expected(100, 60, QImage::Format_RGB32);
        expected.fill(qRgb(1, 2, 3));
        QImage target = expected.copy();
        {
            QPainter p(&expected);
            p.setClipRegion(c.clip);
            p.drawImage(c.at, picture);
        }
        runs.DrawOnto(target, c.at, c.clip);
        EXPECT_EQ(target, expected) << "at " << c.at.x() << "," << c.at.y();
    }
}

TEST(PixelRuns, APartlyClearPixelIsRefused)
{
    QImage picture = Picture();
    picture.setPixel(3, 4, qPremultiply(qRgba(200, 100, 50, 128)));
    PixelRuns runs;
    EXPECT_FALSE(runs.Take(picture));
    EXPECT_TRUE(runs.IsEmpty());

    // Clear all round: nothing near the edge.
    QImage inner(20, 20, QImage::Format_ARGB32_Premultiplied);
    inner.fill(Qt::transparent);
    inner.setPixel(10, 10, qRgb(5, 5, 5));
    ASSERT_TRUE(runs.Take(inner));
    EXPECT_FALSE(runs.ReachesEdge(9));
    EXPECT_TRUE(runs.ReachesEdge(10));
}
