#include "drawing/model/kvoChord.h"

#include "platform/io/CFile.h"

kvoChord::kvoChord()
{
    m_dwKind = KIND;
}

kvoChord::kvoChord(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end) : kvoChord()
{
    Create(rect, owner, flags, start, end);
}

kvoChord::kvoChord(const kvoChord& other) : kvoGraphicObjectEx(other), m_start(other.m_start), m_end(other.m_end)
{
}

BOOL kvoChord::Create(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end)
{
    if (!SetRect(rect, owner, flags))
        return FALSE;
    m_start = start;
    m_end = end;
    BuildShape(&m_points, &m_shape);
    m_dwKind = KIND;
    return TRUE;
}

void kvoChord::Reshape(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end)
{
    if (!SetRect(rect, owner, flags))
        return;
    SetCornersAsGiven(rect);
    m_start = start;
    m_end = end;
    BuildShape(&m_points, &m_shape);
}

void kvoChord::SetStartAngle(int degrees)
{
    m_start = NormalizeAngle(degrees);
    Recalc();
}

void kvoChord::SetEndAngle(int degrees)
{
    m_end = NormalizeAngle(degrees);
    Recalc();
}

BOOL kvoChord::Flip(int mode)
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

kvoGraphicObject* kvoChord::Clone()
{
    return new kvoChord(*this);
}

void kvoChord::BuildShape(const kvoGeometryData* corners, kvoGeometryData* out)
{
    if (!corners || !out)
        return;
    RECT b;
    corners->GetBoundRect(&b);
    out->BuildEllipseArc(&b, m_start, m_end, GetSegmentCount(m_start, m_end));
}

BOOL kvoChord::Write(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        if (!kvoGraphicObjectEx::Write(file, header))
            return FALSE;
        WriteInt32(file, m_start);
        WriteInt32(file, m_end);
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvoChord::Read(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        if (!kvoGraphicObjectEx::Read(file, header))
            return FALSE;
        int s = 0, e = 0;
        if (!ReadInt32(file, &s) || !ReadInt32(file, &e))
            return FALSE;
        m_start = s;
        m_end = e;
        Recalc();
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}
