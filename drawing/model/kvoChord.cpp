/*
 * Gives the shared clock-angle shape its rectangle and two angles, and builds its outline from the
 * curve alone, with no closing edge added here.
 */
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

kvoChord::kvoChord(const kvoChord& other) : kvoClockArcShape(other)
{
}

BOOL kvoChord::Create(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end)
{
    // A refused rectangle returns before the new angles are stored.
    if (!SetRect(rect, owner, flags))
        return FALSE;
    SetAngles(start, end);
    m_dwKind = KIND;
    return TRUE;
}

void kvoChord::Reshape(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end)
{
    if (!SetRect(rect, owner, flags))
        return;
    // The corners go in before SetAngles, which rebuilds the outline from m_points straight away.
    SetCornersAsGiven(rect);
    SetAngles(start, end);
}

kvoGraphicObject* kvoChord::Clone()
{
    return new kvoChord(*this);
}

void kvoChord::BuildShape(const kvoGeometryData* corners, kvoGeometryData* out)
{
    if (!corners || !out)
        return;
    BuildCurve(corners, out);
}
