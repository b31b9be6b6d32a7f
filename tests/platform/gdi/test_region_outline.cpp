// The outline a vector page fills a region with covers exactly the region's
// pixels: filled by an aliased painter, whose pixels are those whose centre
// lies inside, it gives back the region pixel for pixel.
#include "GdiTestSupport.h"

#include "platform/gdi/CRgn.h"
#include "platform/gdi/RegionOutline.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>

namespace {

// The pixels of a set within a 320 x 240 picture, black on white.
QImage Pixels(const std::function<void(QPainter&)>& paint)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    paint(p);
    return image;
}

QImage OfRegion(const QRegion& region)
{
    return Pixels([&](QPainter& p) {
        for (const QRect& r : region)
            p.fillRect(r, Qt::black);
    });
}

QImage OfOutline(const QPainterPath& outline, Qt::FillRule rule)
{
    return Pixels([&](QPainter& p) {
        QPainterPath path = outline;
        path.setFillRule(rule);
        p.fillPath(path, Qt::black);
    });
}

QRegion Made(const std::function<BOOL(CRgn&)>& make)
{
    CRgn rgn;
    EXPECT_TRUE(make(rgn));
    return rgn.Region();
}

} // namespace

TEST(RegionOutline, CoversExactlyTheRegionsPixelsUnderBothFillRules)
{
    const POINT star[] = {{160, 5}, {230, 230}, {20, 70}, {300, 70}, {90, 230}};
    const POINT zigzag[] = {{10, 10}, {300, 40}, {15, 60}, {290, 100}, {12, 150}, {305, 200}, {20, 230}};
    QRegion checker;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2 == 0)
                checker += QRect(100 + 10 * x, 60 + 10 * y, 10, 10);
    const struct {
        const char* what;
        QRegion region;
    } cases[] = {
        {"ellipse", Made([](CRgn& r) { return r.CreateEllipticRgn(7, 3, 311, 233); })},
        {"thin ellipse", Made([](CRgn& r) { return r.CreateEllipticRgn(10, 100, 300, 104); })},
        {"rounded rectangle", Made([](CRgn& r) { return r.CreateRoundRectRgn(20, 20, 300, 220, 90, 60); })},
        {"star, alternate", Made([&](CRgn& r) { return r.CreatePolygonRgn(star, 5, ALTERNATE); })},
        {"star, winding", Made([&](CRgn& r) { return r.CreatePolygonRgn(star, 5, WINDING); })},
        {"crossing zigzag", Made([&](CRgn& r) { return r.CreatePolygonRgn(zigzag, 7, ALTERNATE); })},
        // A hole, with an island in it.
        {"ring with an island", QRegion(20, 20, 280, 200).subtracted(QRegion(60, 50, 200, 140, QRegion::Ellipse))
                                    .united(QRegion(140, 100, 40, 40))},
        // Corners that touch: the outline passes through the same point twice.
        {"touching corners", checker},
        {"pieces apart", QRegion(5, 5, 1, 1).united(QRegion(300, 200, 15, 30)).united(QRegion(0, 239, 320, 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.region.rectCount(), 1);
        const QPainterPath outline = RegionOutline(c.region);
        const QImage want = OfRegion(c.region);
        for (Qt::FillRule rule : {Qt::OddEvenFill, Qt::WindingFill})
            EXPECT_EQ(CountDifferent(OfOutline(outline, rule), want, 0), 0) << "rule " << int(rule);
    }
    EXPECT_TRUE(RegionOutline(QRegion()).isEmpty());
}

// An ellipse region of 600 rows is one closed figure whose corners are the
// steps of its edge, not a rectangle for each of its bands.
TEST(RegionOutline, AnEllipseIsOneFigureOfItsSteps)
{
    const QRegion ellipse(0, 0, 900, 600, QRegion::Ellipse);
    const QPainterPath outline = RegionOutline(ellipse);
    int figures = 0;
    for (int i = 0; i < outline.elementCount(); ++i)
        figures += outline.elementAt(i).isMoveTo();
    EXPECT_EQ(figures, 1);
    // Two corners at each side of every step from one band to the next.
    EXPECT_LE(outline.elementCount(), 4 * ellipse.rectCount() + 1);
}
