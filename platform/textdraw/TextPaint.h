#pragma once

// Drawing a laid-out text through a CDC: every glyph with ExtTextOut at its
// own place and angle, underlines as filled polygons, all in logical units.

#include "platform/base/Types.h"
#include "platform/textdraw/TextLayout.h"

#include <QPointF>

#include <vector>

class CDC;

namespace textdraw {

// Logical units made finer for the duration of a call, so that glyph
// positions and sizes keep their fractions: the window extent and origin
// are multiplied, which leaves the device mapping as it was. The DC's whole
// state is saved at construction and restored at destruction.
class FineMapping {
public:
    explicit FineMapping(CDC* dc);
    ~FineMapping();
    FineMapping(const FineMapping&) = delete;
    FineMapping& operator=(const FineMapping&) = delete;

    POINT P(QPointF logical) const;
    int Len(double logical) const;
    // Device pixels per original logical unit (at least a tiny positive value).
    double PixelsPerUnit() const { return m_pixelsPerUnit; }

private:
    CDC* m_dc;
    int m_saved = 0;
    int m_scale = 1;
    double m_pixelsPerUnit = 1;
};

// Draws the layout shifted by `offset` (page units) in `colour`.
void PaintLayout(CDC* dc, FineMapping& fine, const Layout& layout, QPointF offset, COLORREF colour, int underline);

// Draws a text laid out beforehand as qelDrawText draws it, in the DC's
// text colour; callers that keep the layout save laying it out again.
// 1 when something was laid out.
int DrawLayout(CDC* dc, const Layout& layout, int underline);

// Fills a polygon given in page units with the DC's current pen and brush.
void FillPolygon(CDC* dc, const FineMapping& fine, const std::vector<QPointF>& points);

} // namespace textdraw
