/*
 * Keeps, draws and stores an open arc that carries a line end at each of its two ends. Rectangle
 * and angles go to the base class, and the points in m_shape are what gets stroked. Creating sets
 * both ends to record 0, while reshaping changes only rectangle and angles. Read and Write must
 * keep the same order: angles, start line end, end line end.
 */
#include "drawing/model/kvoArc.h"

#include "drawing/model/kvoPolygon.h"
#include "platform/io/CFile.h"

#include <utility>

kvoArc::kvoArc()
    : m_endLineEnd(kvoDrawLineEnd::FindLineEndRecord(0)), m_startLineEnd(kvoDrawLineEnd::FindLineEndRecord(0))
{
    m_dwKind = KIND;
}

kvoArc::kvoArc(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end) : kvoArc()
{
    Create(rect, owner, flags, start, end);
}

kvoArc::kvoArc(const kvoArc& other) : kvoClockArcShape(other)
{
    m_endLineEnd.Assign(other.m_endLineEnd);
    m_startLineEnd.Assign(other.m_startLineEnd);
}

kvoArc::~kvoArc() = default;

BOOL kvoArc::Create(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end)
{
    if (!SetRect(rect, owner, flags))
        return FALSE;
    SetAngles(start, end);
    m_dwKind = KIND;
    const kvoDrawLineEnd none(kvoDrawLineEnd::FindLineEndRecord(0));
    m_endLineEnd.Assign(none);
    m_startLineEnd.Assign(none);
    return TRUE;
}

// A refused rectangle leaves the angles as they were.
void kvoArc::Reshape(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end)
{
    if (!SetRect(rect, owner, flags))
        return;
    SetCornersAsGiven(rect);
    SetAngles(start, end);
}

void kvoArc::DrawLine(CDC* dc, kvoLineDraw* line)
{
    if (!line)
        return;
    const int n = m_shape.GetCount();
    // Line ends belong to the finished drawing, never to inverted feedback.
    if (!line->UsesRop() && n >= 2) {
        // A temporary open polygon with a copy of the line carries the two ends; only its line
        // ends are drawn, and the arc itself is not changed.
        kvoPolygon ends(m_pViewport);
        ends.SetFlags(ends.GetFlags() | KVO_OPEN);
        ends.GetLineDraw()->CopyFrom(*line);
        ends.GetLastLineEnd()->Assign(m_endLineEnd);
        ends.GetFirstLineEnd()->Assign(m_startLineEnd);
        const POINT& first = std::as_const(m_shape).GetAt(0);
        // Steps over points equal to the first, which would give the start no direction. For (5,
        // 5), (5, 5), (6, 5) k ends at 2; it stops at n - 1 even when all points coincide.
        int k = 1;
        while (k < n - 1 && std::as_const(m_shape).GetAt(k).x == first.x && std::as_const(m_shape).GetAt(k).y == first.y)
            ++k;
        const POINT points[4] = {first, std::as_const(m_shape).GetAt(k), std::as_const(m_shape).GetAt(n - 2), std::as_const(m_shape).GetAt(n - 1)};
        const int types[4] = {2, 2, 2, 2};
        ends.Create(points, types, 4, m_pViewport, ends.GetFlags());
        ends.DrawLineEnds(dc);
    }
    line->DrawPolyline(dc, &m_shape, TRUE);
}

void kvoArc::DrawFill(CDC*, kvoFillDraw*) {}

kvoGraphicObject* kvoArc::Clone()
{
    return new kvoArc(*this);
}

void kvoArc::BuildShape(const kvoGeometryData* corners, kvoGeometryData* out)
{
    if (!corners || !out)
        return;
    BuildCurve(corners, out);
}

BOOL kvoArc::Write(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        if (!WriteAngles(file, header))
            return FALSE;
        if (!m_startLineEnd.Write(file) || !m_endLineEnd.Write(file))
            return FALSE;
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvoArc::Read(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        if (!ReadAngles(file, header))
            return FALSE;
        const BOOL endsRead = m_startLineEnd.Read(file, header) && m_endLineEnd.Read(file, header);
        // Runs before the result is judged, so angles already read are recalculated even when a
        // line end fails.
        Recalc();
        if (!endsRead)
            return FALSE;
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}
