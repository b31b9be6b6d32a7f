#include "drawing/model/kvoClockArcShape.h"

void kvoClockArcShape::SetStartAngle(int degrees)
{
    m_start = NormalizeAngle(degrees);
    Recalc();
}

void kvoClockArcShape::SetEndAngle(int degrees)
{
    m_end = NormalizeAngle(degrees);
    Recalc();
}

BOOL kvoClockArcShape::Flip(int mode)
{
    // The turn and the mirrored angles together mirror the curve, which
    // still runs clockwise from start to end.
    kvoRect::Flip(mode);
    const int s = m_start, e = m_end;
    if (mode == 1) {
        SetStartAngle(180 - e);
        SetEndAngle(180 - s);
    } else if (mode == 2) {
        SetEndAngle(180 - s);
        SetStartAngle(180 - e);
    }
    return TRUE;
}

void kvoClockArcShape::SetAngles(int start, int end)
{
    m_start = start;
    m_end = end;
    BuildShape(&m_points, &m_shape);
}

void kvoClockArcShape::BuildCurve(const kvoGeometryData* corners, kvoGeometryData* out) const
{
    RECT b;
    corners->GetBoundRect(&b);
    out->BuildEllipseArc(&b, m_start, m_end, GetSegmentCount(m_start, m_end));
}
