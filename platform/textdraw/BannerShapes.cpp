/*
 * Turns a shape number and a box of w by h into polygons and the rectangle for the text, with y
 * growing downwards. A switch case works out its insets as fractions of the box, hands its
 * polygons to add in painting order and sets textBox. Curves become short straight segments. No
 * outline repeats its first point at the end, so whoever draws one has to close it.
 */
#include "platform/textdraw/BannerShapes.h"

#include "platform/textdraw/TextDrawParams.h"

#include <algorithm>
#include <cmath>

namespace textdraw {

namespace {

using Poly = std::vector<QPointF>;

// Steps n equal angles from the right-hand end, clockwise on the page. The optional radius
// function scales both half axes at an angle; 1.0 touches the box.
Poly EllipsePoints(double w, double h, int n, double (*radius)(double) = nullptr)
{
    Poly p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = radius ? radius(a) : 1.0;
        p.emplace_back(w / 2 + r * w / 2 * std::cos(a), h / 2 + r * h / 2 * std::sin(a));
    }
    return p;
}

// A quarter circle from angle a0, for rounded corners.
void AddArc(Poly& p, QPointF centre, double r, double a0)
{
    // Both ends are included: seven points, 15 degrees apart. Straight sides need no points of
    // their own, as they join one arc's end to the next arc's start.
    for (int i = 0; i <= 6; ++i) {
        const double a = (a0 + 90.0 * i / 6) * M_PI / 180;
        p.emplace_back(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
    }
}

// Takes four edge coordinates, not margins; QRectF's own four-number constructor would read the
// last two as width and height.
QRectF Inset(double l, double t, double r, double b)
{
    return QRectF(QPointF(l, t), QPointF(r, b));
}

} // namespace

BannerShape MakeBannerShape(int shape, double w, double h)
{
    BannerShape s;
    const double m = std::min(w, h);
    auto add = [&](Poly p, bool shaded = false) { s.parts.push_back(BannerPart{std::move(p), shaded}); };
    switch (shape) {
    case kBannerRoundRect: {
        const double r = m * 0.25;
        Poly p;
        // With y downwards, -90 degrees is the top, so the corners run clockwise from the top
        // right.
        AddArc(p, {w - r, r}, r, -90);
        AddArc(p, {w - r, h - r}, r, 0);
        AddArc(p, {r, h - r}, r, 90);
        AddArc(p, {r, r}, r, 180);
        add(p);
        s.textBox = Inset(r * 0.6 + w * 0.03, h * 0.12, w - r * 0.6 - w * 0.03, h * 0.88);
        break;
    }
    case kBannerEllipse:
        add(EllipsePoints(w, h, 72));
        s.textBox = Inset(w * 0.15, h * 0.17, w * 0.85, h * 0.83);
        break;
    case kBannerHexagon: {
        // The w * 0.25 cap leaves at least half the width flat, however narrow the banner.
        const double p = std::min(h * 0.4, w * 0.25);
        add({{p, 0}, {w - p, 0}, {w, h / 2}, {w - p, h}, {p, h}, {0, h / 2}});
        s.textBox = Inset(p * 0.7, h * 0.14, w - p * 0.7, h * 0.86);
        break;
    }
    case kBannerArrowRight:
    case kBannerArrowLeft: {
        const double head = std::min(h * 0.5, w * 0.35);
        Poly p{{0, h * 0.2}, {w - head, h * 0.2}, {w - head, 0}, {w, h / 2}, {w - head, h}, {w - head, h * 0.8}, {0, h * 0.8}};
        // The text may run 45% into the head: there the head is still 0.55 h high and the box
        // needs 0.52 h.
        QRectF box = Inset(w * 0.03, h * 0.24, w - head * 0.55, h * 0.76);
        if (shape == kBannerArrowLeft) {
            for (QPointF& q : p)
                q.setX(w - q.x());
            // Mirroring swaps the sides, so the old right edge gives the new left one and the
            // width stays positive.
            box = Inset(w - box.right(), box.top(), w - box.left(), box.bottom());
        }
        add(p);
        s.textBox = box;
        break;
    }
    case kBannerNotched: {
        const double n = std::min(h * 0.3, w * 0.15);
        add({{0, 0}, {w, 0}, {w - n, h / 2}, {w, h}, {0, h}, {n, h / 2}});
        s.textBox = Inset(n, h * 0.12, w - n, h * 0.88);
        break;
    }
    case kBannerWave: {
        // The edges swing by a around a and h - a, which keeps the wave inside the box: for h =
        // 100 the top runs between 0 and 20, the bottom between 80 and 100.
        const double a = h * 0.1;
        const int n = 48;
        Poly p;
        for (int i = 0; i <= n; ++i) {
            const double x = w * i / n;
            p.emplace_back(x, a + a * std::sin(2 * M_PI * i / n));
        }
        // Runs back from right to left so that the outline does not cross itself.
        for (int i = n; i >= 0; --i) {
            const double x = w * i / n;
            p.emplace_back(x, h - a + a * std::sin(2 * M_PI * i / n));
        }
        add(p);
        s.textBox = Inset(w * 0.05, a * 2 + h * 0.05, w * 0.95, h - a * 2 - h * 0.05);
        break;
    }
    case kBannerBurst: {
        Poly p;
        const int spikes = 18;
        for (int i = 0; i < spikes * 2; ++i) {
            const double ang = M_PI * i / spikes;
            // Even points touch the ellipse, odd ones are pulled in to 0.74. The text box corners
            // lie at about 0.71, just inside the inner points.
            const double r = i % 2 ? 0.74 : 1.0;
            p.emplace_back(w / 2 + r * w / 2 * std::cos(ang), h / 2 + r * h / 2 * std::sin(ang));
        }
        add(p);
        s.textBox = Inset(w * 0.24, h * 0.26, w * 0.76, h * 0.74);
        break;
    }
    case kBannerCloud:
        // The absolute sine gives twelve bumps, with 12 points for each, between radius 0.9 and
        // 1.0.
        add(EllipsePoints(w, h, 144, [](double a) { return 0.9 + 0.1 * std::abs(std::sin(6 * a)); }));
        s.textBox = Inset(w * 0.18, h * 0.2, w * 0.82, h * 0.8);
        break;
    case kBannerSlanted: {
        const double sl = std::min(h * 0.35, w * 0.2);
        add({{sl, 0}, {w, 0}, {w - sl, h}, {0, h}});
        s.textBox = Inset(sl, h * 0.12, w - sl, h * 0.88);
        break;
    }
    case kBannerCutCorners: {
        const double c = std::min(h * 0.25, w * 0.2);
        add({{c, 0}, {w - c, 0}, {w, c}, {w, h - c}, {w - c, h}, {c, h}, {0, h - c}, {0, c}});
        s.textBox = Inset(c * 0.6, h * 0.12, w - c * 0.6, h * 0.88);
        break;
    }
    case kBannerRibbon: {
        // Tails hang behind the band at both ends; a darker fold joins each
        // tail to the band's lower corner.
        const double tail = std::min(w * 0.16, h * 0.8);
        // For 400 by 100: tail 64, drop 25, fold 24, bandBottom 75. The left tail spans x 0 to 88
        // and the band 64 to 336, so they overlap by the fold's width.
        const double drop = h * 0.25;
        const double fold = std::min(tail * 0.5, w * 0.06);
        const double bandBottom = h - drop;
        const double notch = tail * 0.45;
        add({{0, drop}, {tail + fold, drop}, {tail + fold, h}, {0, h}, {notch, drop + (h - drop) / 2}});
        add({{w, drop}, {w - tail - fold, drop}, {w - tail - fold, h}, {w, h}, {w - notch, drop + (h - drop) / 2}});
        add({{tail, bandBottom}, {tail + fold, bandBottom}, {tail + fold, h}}, true);
        add({{w - tail, bandBottom}, {w - tail - fold, bandBottom}, {w - tail - fold, h}}, true);
        // The band goes last, to cover the inner ends of the tails.
        add({{tail, 0}, {w - tail, 0}, {w - tail, bandBottom}, {tail, bandBottom}});
        s.textBox = Inset(tail + w * 0.03, bandBottom * 0.1, w - tail - w * 0.03, bandBottom * 0.9);
        break;
    }
    default:
        add({{0, 0}, {w, 0}, {w, h}, {0, h}});
        s.textBox = Inset(w * 0.05, h * 0.1, w * 0.95, h * 0.9);
        break;
    }
    return s;
}

} // namespace textdraw
