// Title banners: shadow, shape and text in one call.
#include "platform/textdraw/TextDrawParams.h"

#include "platform/gdi/CDC.h"
#include "platform/textdraw/BannerParam.h"
#include "platform/textdraw/BannerShapes.h"
#include "platform/textdraw/TextLayout.h"
#include "platform/textdraw/TextPaint.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

using namespace textdraw;

namespace {

// Scales each 8-bit channel on its own: 200 at 0.65 becomes 130. f must stay between 0 and 1, or a
// channel would spill into its neighbour.
COLORREF Darker(COLORREF c, double f)
{
    auto ch = [&](int shift) { return DWORD(std::lround(((c >> shift) & 0xFF) * f)) << shift; };
    return ch(0) | ch(8) | ch(16);
}

// The record's pen with its width in the finer units of the call.
void ScaledPen(CPen& out, const CPen* pen, const FineMapping& fine, const COLORREF* colour)
{
    LOGPEN lp;
    if (pen && pen->GetSafeHandle())
        pen->GetLogPen(&lp);
    lp.lopnWidth.x = fine.Len(lp.lopnWidth.x);
    // Without a colour the pen keeps its own; the shadow pass hands one in.
    if (colour)
        lp.lopnColor = *colour;
    out.CreatePenIndirect(&lp);
}

} // namespace

// Paints back to front: the shadow of the shape, the shape, then the text with its own shadow.
// Returns 0 without drawing when the record, its device context or the rectangle's area is
// missing, else 1. The shadow colour comes from the argument, not from the record.
int qelDrawBanner(kvoBannerParam* banner, COLORREF shadowColour, int flags)
{
    if (!banner || !banner->dc)
        return 0;
    CDC* dc = banner->dc;
    const RECT& rr = banner->rect;
    // The corners may come in either order, so the smaller coordinate is taken and the size made
    // positive.
    const double left = std::min(rr.left, rr.right), top = std::min(rr.top, rr.bottom);
    const double w = std::abs(double(rr.right) - rr.left), h = std::abs(double(rr.bottom) - rr.top);
    if (w <= 0 || h <= 0)
        return 0;

    // Vertical banners arrive with the rectangle turned: the shape is drawn
    // along it and turned a quarter clockwise, so that it fills the object.
    const bool vertical = banner->horizontal == 0;
    // The record counts in tenths of a degree: 450 is 45 degrees.
    const double rotation = std::fmod(double(banner->rotation), 3600.0) / 10.0;
    const QPointF centre(left + w / 2, top + h / 2);
    // The step added last acts first on a point: the shape's middle moves to the origin, is turned
    // there, then moves to the rectangle's centre. For 200 by 100, the shape point (100, 50) lands
    // on the centre at any angle.
    QTransform toPage;
    toPage.translate(centre.x(), centre.y());
    toPage.rotate(rotation + (vertical ? 90 : 0));
    toPage.translate(-w / 2, -h / 2);

    const BannerShape shape = MakeBannerShape(banner->shape, w, h);
    const bool noOutline = (flags & kBannerNoOutline) || !banner->pen || banner->IsPenNull();
    const bool noFill = (flags & kBannerNoFill) || !banner->brush || banner->IsBrushNull();

    FineMapping fine(dc);
    // The caller selects the pen beforehand, and the null brush when there is no fill; only the
    // fill brush changes from part to part.
    auto drawParts = [&](QPointF offset, bool forShadow, CBrush* plain, CBrush* shaded) {
        for (const BannerPart& part : shape.parts) {
            if (!noFill)
                dc->SelectObject(part.shaded && !forShadow ? shaded : plain);
            // The offset is added after the turn, so the shadow falls in the same page direction
            // whatever the rotation.
            std::vector<QPointF> pts;
            pts.reserve(part.points.size());
            for (const QPointF& p : part.points)
                pts.push_back(toPage.map(p) + offset);
            FillPolygon(dc, fine, pts);
        }
    };

    // A twentieth of the shorter side but at least 2: a 200 by 100 banner gets 5, a 60 by 20 one
    // gets 2.
    const double shadowOffset = std::max(2.0, std::min(w, h) * 0.05);
    if (banner->shadow == 1 && !(noOutline && noFill)) {
        CPen pen;
        CBrush brush(shadowColour);
        ScaledPen(pen, banner->pen, fine, &shadowColour);
        if (noOutline)
            dc->SelectStockObject(NULL_PEN);
        else
            dc->SelectObject(&pen);
        if (noFill)
            dc->SelectStockObject(NULL_BRUSH);
        drawParts(QPointF(shadowOffset, shadowOffset), true, &brush, &brush);
    }
    {
        CPen pen;
        ScaledPen(pen, banner->pen, fine, nullptr);
        // Parts marked as shaded are filled with a darker tone of the banner's own colour.
        CBrush fold(Darker(banner->GetBrushColor(), 0.65));
        if (noOutline)
            dc->SelectStockObject(NULL_PEN);
        else
            dc->SelectObject(&pen);
        if (noFill)
            dc->SelectStockObject(NULL_BRUSH);
        drawParts(QPointF(), false, banner->brush, &fold);
    }

    if (banner->text && *banner->text) {
        // The text box on the page, upright in the writing direction.
        const QRectF& tb = shape.textBox;
        const QPointF c = toPage.map(tb.center());
        // A quarter turn swaps the sides of the box: 100 by 20 in the shape becomes 20 wide and
        // 100 high. The remaining rotation goes to the layout separately, so this rectangle is not
        // turned.
        const double bw = vertical ? tb.height() : tb.width();
        const double bh = vertical ? tb.width() : tb.height();
        TextDrawParams tp;
        tp.face = banner->face;
        tp.style = banner->style;
        tp.underline = kUnderlineNone;
        tp.alignment = kAlignCentre;
        tp.direction = vertical ? kDirectionVertical : kDirectionHorizontal;
        tp.rotation = banner->rotation;
        tp.text = banner->text;
        tp.rect = RECT{LONG(std::lround(c.x() - bw / 2)), LONG(std::lround(c.y() - bh / 2)),
                       LONG(std::lround(c.x() + bw / 2)), LONG(std::lround(c.y() + bh / 2))};
        // The largest size that fits the box, from a measure at a large one.
        constexpr int probeSize = 1000;
        tp.charWidth = tp.charHeight = probeSize;
        const Layout probe = LayoutText(tp, LayoutOptions{true});
        // Takes the tighter of the two ratios: if the probe occupies 4000 by 1000 and the box is
        // 200 by 80, they are 0.05 and 0.08, giving size 50. A side of zero sets no limit.
        double scale = 1e9;
        if (probe.occupied.width() > 0)
            scale = std::min(scale, bw / probe.occupied.width());
        if (probe.occupied.height() > 0)
            scale = std::min(scale, bh / probe.occupied.height());
        // Rounded down so that the text does not outgrow the box, and capped at 1000000 so that
        // the size fits an int even when the probe occupies nothing. A size of 0 leaves the text
        // out.
        const int size = int(std::floor(probeSize * std::min(scale, 1e6 / probeSize)));
        if (size >= 1) {
            tp.charWidth = tp.charHeight = size;
            const Layout L = LayoutText(tp, LayoutOptions{true});
            if (banner->shadow == 1) {
                // The text shadow is shifted by 6 percent of the size, at least 1: size 50 gives
                // 3.
                const double d = std::max(1.0, size * 0.06);
                PaintLayout(dc, fine, L, QPointF(d, d), shadowColour, kUnderlineNone);
            }
            PaintLayout(dc, fine, L, QPointF(), banner->textColor, kUnderlineNone);
        }
    }
    return 1;
}
