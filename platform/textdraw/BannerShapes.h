#pragma once

// The outlines of the banner shapes in the banner's own frame: a box of
// `length` along the text and `height` across it, origin at its top-left.

#include <QRectF>

#include <vector>

namespace textdraw {

struct BannerPart {
    std::vector<QPointF> points;
    bool shaded = false; // a fold, filled darker than the brush
};

struct BannerShape {
    std::vector<BannerPart> parts; // painted in order
    QRectF textBox;
};

BannerShape MakeBannerShape(int shape, double length, double height);

} // namespace textdraw
