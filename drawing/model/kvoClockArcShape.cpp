/*
 * Holds the two angles of an elliptical curve and turns them into an outline through BuildCurve.
 * The public setters normalize an angle and call Recalc, while SetAngles and ReadAngles store
 * angles as they come. In a file the start angle precedes the end angle, after the base record.
 */
#include "drawing/model/kvoClockArcShape.h"

#include "platform/io/CFile.h"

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
    // Both old angles are kept because the setters overwrite them. They also change places: from 0
    // to 90, the new start is mirrored from 90 and the new end from 0.
    const int s = m_start, e = m_end;
    if (mode == 1) {
        SetStartAngle(TurnDifference(180, e));
        SetEndAngle(TurnDifference(180, s));
    } else if (mode == 2) {
        SetEndAngle(TurnDifference(180, s));
        SetStartAngle(TurnDifference(180, e));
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

BOOL kvoClockArcShape::WriteAngles(CFile* file, kvoFileHeader* header)
{
    if (!kvoGraphicObjectEx::Write(file, header))
        return FALSE;
    WriteInt32(file, m_start);
    WriteInt32(file, m_end);
    return TRUE;
}

BOOL kvoClockArcShape::ReadAngles(CFile* file, kvoFileHeader* header)
{
    if (!kvoGraphicObjectEx::Read(file, header))
        return FALSE;
    // Read into locals first, so a record that ends between the two angles changes neither member.
    int s = 0, e = 0;
    if (!ReadInt32(file, &s) || !ReadInt32(file, &e))
        return FALSE;
    m_start = s;
    m_end = e;
    return TRUE;
}

BOOL kvoClockArcShape::Write(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        return WriteAngles(file, header);
    } catch (CException&) {
        return FALSE;
    }
}

BOOL kvoClockArcShape::Read(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        if (!ReadAngles(file, header))
            return FALSE;
        // Recalc waits until both angles are in, since the curve depends on them.
        Recalc();
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}
