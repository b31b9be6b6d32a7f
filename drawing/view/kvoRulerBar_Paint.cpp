// Painting of the rulers: the span of the page plus 9 mm either side in dark
// grey, millimetre labels at every label step, ticks between them, and the
// markers of the current page's guides.
#include "drawing/view/kvoRulerBar.h"

#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoView.h"
#include "platform/gdi/FontSubstitution.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {

// Paints one ruler from the view's current zoom and scroll. paintEvent fills the background and
// hands over to DrawRuler, which turns the page's extent along the ruler's axis into pixels and
// draws span, labels and ticks, with DrawMarkers laid on top at the end. Logical units are tenths
// of a millimetre, so labels are positions divided by 10. Besides drawing, DrawRuler stores the
// active range and snap step that GetActiveRange and GetSnapStep report, so those values are only
// as fresh as the last paint.
constexpr int kOverhang = 90;
const QColor kButtonFace(240, 240, 240);
const QColor kSpan(64, 64, 64);      // the dark grey stock brush
const QColor kTicks(0xAB, 0xAB, 0xAB);

} // namespace

QFont kvoRulerBar::LabelFont() const
{
    QFont f(SubstituteFaceName(QStringLiteral("ＭＳ ゴシック")));
    // Points become pixels with rounding: at 100 dpi, 900 / 72 is 12.5 and the added 36 makes it
    // 13. The floor of 1 is there because Qt rejects a pixel size of zero.
    f.setPixelSize(std::max(1, (9 * logicalDpiY() + 36) / 72));
    return f;
}

int kvoRulerBar::GetLabelStep(int minStep)
{
    kvoView* view = GetActiveView();
    if (!view)
        return minStep;
    CSize page;
    view->GetPageSize(&page);
    const QString text = QString::number((IsVertical() ? page.cy : page.cx) / 10);
    const int width = QFontMetrics(LabelFont()).horizontalAdvance(text);
    return kvoRulerLabelStep(PixelsToLength(width), minStep);
}

void kvoRulerBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kButtonFace);
    DrawRuler(&p);
}

void kvoRulerBar::DrawRuler(QPainter* p)
{
    kvoView* view = GetActiveView();
    if (!view || !GetCurrentPage())
        return;
    const bool vertical = IsVertical();
    CSize page;
    view->GetPageSize(&page);
    const int extent = vertical ? page.cy : page.cx;
    const int origin = AxisPixel(0);
    // (along, across) in ruler pixels, along measured from the page's origin.
    auto at = [&](int along, int across) {
        return vertical ? QPoint(across, along + origin) : QPoint(along + origin, across);
    };
    auto line = [&](int along0, int across0, int along1, int across1) {
        // The last pixel stays clear, as a line drawn to a point leaves it.
        if (across1 > across0)
            --across1;
        p->drawLine(at(along0, across0), at(along1, across1));
    };

    int end = LengthToPixels(extent + kOverhang);
    if (vertical)
        end -= 2;
    const QWidget* client = view->viewport();
    const QPoint first = mapFromGlobal(client->mapToGlobal(QPoint(0, 0)));
    const QPoint last = mapFromGlobal(client->mapToGlobal(QPoint(client->width(), client->height())));
    // start and stop count from the page origin, so origin is added back for ruler pixels. With
    // origin 200, the view's edge at 0 and an overhang of 30 pixels, start is max(-200, -30) = -30
    // and the span begins at pixel 170.
    const int start = std::max((vertical ? first.y() : first.x()) - origin, -LengthToPixels(kOverhang));
    const int stop = std::min((vertical ? last.y() : last.x()) - origin, end);
    const int bottom = (vertical ? width() : height()) - 2;
    // Stored before the empty check: a page scrolled out of sight still updates the range, whose
    // start is then not below its end, while m_nSnapStep and m_bPainted keep their earlier values.
    m_rcActive = vertical ? RECT{0, start + origin, bottom, stop + origin} : RECT{start + origin, 0, stop + origin, bottom};
    if (start >= stop)
        return;

    p->save();
    // QRect built from two points includes both corners, hence the - 1 on each far edge.
    const QRect span = vertical ? QRect(QPoint(0, start + origin), QPoint(bottom - 1, stop + origin - 1))
                                : QRect(QPoint(start + origin, 0), QPoint(stop + origin - 1, bottom - 1));
    p->fillRect(span, kSpan);
    p->setPen(QPen(kTicks, 0));
    // Drawn before the clip is set, because the base line lies on row bottom, just outside the
    // span.
    line(start, bottom, stop - 1, bottom);
    p->setClipRect(span);

    const int labelStep = GetLabelStep(100);
    // Runs one label step past the page so the overhang gets ticks too; the clip cuts off what
    // goes too far.
    const int limit = extent + labelStep;
    // Labels of the vertical ruler show only below the view's top edge.
    CPoint topLeft;
    POINT zero{0, 0};
    view->DeviceToLogical(&topLeft, &zero);
    const QFont font = LabelFont();
    const QFontMetrics fm(font);
    p->setFont(font);
    const int h = fm.height();
    for (int pos = 0; pos <= limit; pos += labelStep) {
        if (vertical && pos <= topLeft.y)
            continue;
        const QString text = QString::number(pos / 10);
        const int tw = fm.horizontalAdvance(text);
        const int px = LengthToPixels(pos);
        if (vertical) {
            p->save();
            // After the turn the text runs upwards, so it starts half its width below the tick: px
            // 100 and width 20 run from 110 up to 90, centred on 100.
            p->translate(at(px + tw / 2, 1));
            p->rotate(-90);
            p->drawText(QPoint(0, fm.ascent()), text);
            p->restore();
        } else {
            p->drawText(at(px - tw / 2, 1) + QPoint(0, fm.ascent()), text);
        }
        line(px, h + 2, px, bottom);
    }

    int minor = labelStep / 10;
    // Snapping keeps a tenth of the label step even when the ticks below are thinned out. If 10
    // units cover only 1 pixel at label step 100, ticks fall back to every 20 units, but the snap
    // step stays 10.
    m_nSnapStep = minor;
    if (LengthToPixels(minor) < 2)
        minor = labelStep / 5;
    if (LengthToPixels(minor) < 2)
        minor = labelStep / 2;
    const int avail = bottom - (h + 2);
    const int halfTop = bottom - avail / 2;
    const int twoThirdsTop = bottom - 2 * avail / 3;
    if (minor > 0 && LengthToPixels(minor) >= 2) {
        for (int pos = minor; pos <= limit; pos += minor) {
            if (pos % labelStep == 0 || (vertical && pos <= topLeft.y))
                continue;
            const int px = LengthToPixels(pos);
            // The tick halfway between labels is the longer one, such as 50 at step 100. With
            // ticks every 20 units none lands there, so all have the same length.
            line(px, pos % (labelStep / 2) == 0 ? twoThirdsTop : halfTop, px, bottom);
        }
    }
    // Drops the clip, so the markers are not cut at the span's edge.
    p->restore();
    DrawMarkers(p);
    m_bPainted = TRUE;
}

void kvoRulerBar::DrawMarkers(QPainter* p)
{
    if (!m_bGuidesEnabled)
        return;
    for (const auto& g : m_guides)
        if (g->m_bShown && g->IsOnCurrentPage())
            g->DrawMarker(p);
}

void kvoRulerGuide::DrawMarker(QPainter* p) const
{
    const RECT r = GetMarkerRect();
    // Our own arrows: down on the top ruler, right on the left one.
    QPolygon arrow;
    if (m_pRuler->IsVertical())
        arrow << QPoint(0, 0) << QPoint(6, 0) << QPoint(11, 4) << QPoint(6, 8) << QPoint(0, 8);
    else
        arrow << QPoint(0, 0) << QPoint(8, 0) << QPoint(8, 5) << QPoint(4, 10) << QPoint(0, 5);
    // Only the corner of the marker rectangle is used; the arrow's size is fixed by the points
    // above, so the two must be changed together.
    arrow.translate(r.left, r.top);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(QPen(Qt::black, 0));
    p->setBrush(m_bHighlight ? QColor(255, 0, 255) : QColor(255, 255, 255));
    p->drawPolygon(arrow);
    p->restore();
}
