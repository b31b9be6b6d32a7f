/*
 * Builds a pie sector by taking the curve from its base class and adding the centre of the frame
 * as one more point. Both public ways of setting the rectangle go through SetUp and differ only in
 * whether the frame handles move along.
 */
#include "drawing/model/kvoPie.h"

#include "platform/io/CFile.h"

kvoPie::kvoPie()
{
    m_dwKind = KIND;
}

kvoPie::kvoPie(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end) : kvoPie()
{
    SetRect(rect, owner, flags, start, end);
}

kvoPie::kvoPie(const kvoPie& other) : kvoClockArcShape(other)
{
}

BOOL kvoPie::SetUp(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end, BOOL moveHandles)
{
    if (!kvoRect::SetRect(rect, owner, flags))
        return FALSE;
    // Must come before the handles are moved, because they are placed from the frame of these
    // corners.
    SetCornersAsGiven(rect);
    if (moveHandles) {
        kvoGeometryData frame;
        m_points.GetFrame(&frame);
        for (int i = 0; i < m_frameHandles.GetCount() && i < frame.GetCount(); ++i)
            m_frameHandles.MoveHandleTo(i, &frame.GetAt(i));
    }
    SetAngles(start, end);
    return TRUE;
}

BOOL kvoPie::SetRect(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end)
{
    return SetUp(rect, owner, flags, start, end, TRUE);
}

void kvoPie::SetRectForTracking(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end)
{
    SetUp(rect, owner, flags, start, end, FALSE);
}

kvoGraphicObject* kvoPie::Clone()
{
    return new kvoPie(*this);
}

// The centre has to follow the curve points: it joins the last of them and, as the outline closes,
// the first.
void kvoPie::BuildShape(const kvoGeometryData* corners, kvoGeometryData* out)
{
    if (!corners || !out)
        return;
    BuildCurve(corners, out);
    // The closing edges through the centre make the sector.
    POINT c;
    corners->GetCenter(&c);
    out->Add(&c);
}
