#pragma once

// Sizes inside a drawing that is scaled as a whole: line widths, corner
// sizes and characters follow the drawing, so that it keeps its shape.

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoLineDraw.h"

#include <algorithm>
#include <cmath>

// The factor of a measure with one value for both axes (a line width, a
// corner size) in a drawing scaled by sx and sy.
inline double MeasureScaleOf(double sx, double sy)
{
    return std::sqrt(std::abs(sx * sy));
}

// v of a drawing made factor times larger, rounded, at least minimum.
inline int ScaledMeasure(int v, double factor, int minimum)
{
    return std::isfinite(factor) ? std::max(minimum, TruncToInt(std::round(v * std::abs(factor)))) : v;
}

// No line (0) and the thinnest line (1) stay as they are; a real width
// never drops below the thinnest.
inline void ScaleLineWidth(kvoLineDraw& line, double sx, double sy)
{
    if (line.GetWidth() >= 2)
        line.SetWidth(ScaledMeasure(line.GetWidth(), MeasureScaleOf(sx, sy), 1));
}
