/*
 * Draws, hit-tests and clips an object by m_shape, a point list derived from the rectangle's
 * corners and the rotation angle. Recalc is the hub: it squares up the corners, refreshes the
 * frame outline and handles, then lets BuildShape fill m_shape and turns the result. Read and
 * Write both finish with it. The drawing, hit and region methods take m_shape as they find it, so
 * a change to the corners or the angle shows in them once Recalc has run.
 */
#include "drawing/model/kvoGraphicObjectEx.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoViewport.h"
#include "platform/io/CFile.h"

#include <utility>
#include <algorithm>
#include <cstdint>

kvoGraphicObjectEx::kvoGraphicObjectEx()
{
    m_dwKind = KIND;
}

// m_shapeMade is not copied and starts with stamp 0, so the first Recalc that reaches the shape
// builds it anew. The viewport is shared by pointer.
kvoGraphicObjectEx::kvoGraphicObjectEx(const kvoGraphicObjectEx& other) : kvoRect(other)
{
    m_frameOutline.Copy(other.m_frameOutline);
    m_shape.Copy(other.m_shape);
    m_dwKind = other.m_dwKind;
    m_pViewport = other.m_pViewport;
    m_bFreeResize = other.m_bFreeResize;
}

kvoGraphicObjectEx::~kvoGraphicObjectEx() = default;

int kvoGraphicObjectEx::NormalizeAngle(int degrees)
{
    // The remainder keeps the sign of its operand: -90 stays -90 and becomes 270 below, while -720
    // gives 0 and needs no correction.
    int a = degrees % 360;
    if (a < 0)
        a += 360;
    return a;
}

int kvoGraphicObjectEx::GetSegmentCount(int start, int end)
{
    // Subtracted in 64 bits, since the span of two ints can overflow an int. A span of 50 gives
    // 48; a span of 2 rounds down to 0 and, like a negative one, ends up as 60.
    const int64_t d = int64_t(end) - start;
    const int64_t n = 3 * (d / 3);
    return n < 1 || n > 60 ? 60 : int(n);
}

void kvoGraphicObjectEx::SetCornersAsGiven(const RECT* rect)
{
    const POINT corners[4] = {{rect->left, rect->top},
                              {rect->left, rect->bottom},
                              {rect->right, rect->bottom},
                              {rect->right, rect->top}};
    m_points.SetPoints(corners, 4);
}

BOOL kvoGraphicObjectEx::SetGeometry(const kvoGeometryData* geometry, kvoViewport* owner, DWORD flags)
{
    if (!geometry || geometry->GetCount() == 0)
        return FALSE;
    // The shape is replaced before SetRect runs and is not put back here if that returns FALSE.
    m_shape.Copy(*geometry);
    RECT b;
    m_shape.GetBoundRect(&b);
    return SetRect(&b, owner, flags);
}

kvoGeometryData* kvoGraphicObjectEx::GetShapeOutline()
{
    return &m_shape;
}

kvoGeometryData* kvoGraphicObjectEx::GetOutline()
{
    // The same list as GetShapeOutline, so base methods that go through GetOutline, such as
    // HitTestRect and GetRegion, work on the shape and not on the corners.
    return &m_shape;
}

void kvoGraphicObjectEx::DrawFrame(CDC* dc, kvoLineDraw* line)
{
    if (!line)
        return;
    kvoGeometryData frame;
    GetRotatedFrame(&frame);
    line->DrawPolyline(dc, &frame, FALSE);
}

void kvoGraphicObjectEx::DrawLine(CDC* dc, kvoLineDraw* line)
{
    if (line)
        line->DrawPolyline(dc, &m_shape, FALSE);
}

BOOL kvoGraphicObjectEx::HitTestInside(int x, int y)
{
    if (!IsShown() || !m_pFillDraw || !(m_dwFlags & KVO_DRAW_FILL))
        return FALSE;
    const POINT p{x, y};
    return m_shape.PtInPolygon(&p);
}

BOOL kvoGraphicObjectEx::HitTestOutline(int x, int y)
{
    // Unlike a plain rectangle, a shape without a visible line is still hit
    // near its outline.
    if (!IsShown() || !m_pViewport || !m_pViewport->m_pOwnerView)
        return FALSE;
    const int tolerance = GetOutlineTolerance(m_pViewport->m_pOwnerView);
    const int n = m_shape.GetCount();
    for (int i = 0; i + 1 < n; ++i) {
        const POINT &a = std::as_const(m_shape).GetAt(i), &b = std::as_const(m_shape).GetAt(i + 1);
        if (kvoLibrary::IsPointNearLine(x, y, a.x, a.y, b.x, b.y, tolerance))
            return TRUE;
    }
    // An open shape has no edge from its last point back to its first. The count check keeps
    // GetAt(n - 1) from being asked for index -1.
    if ((m_dwFlags & KVO_OPEN) || n < 1)
        return FALSE;
    const POINT &a = std::as_const(m_shape).GetAt(n - 1), &b = std::as_const(m_shape).GetAt(0);
    return kvoLibrary::IsPointNearLine(x, y, a.x, a.y, b.x, b.y, tolerance);
}

kvoGraphicObject* kvoGraphicObjectEx::Clone()
{
    return new kvoGraphicObjectEx(*this);
}

POINT* kvoGraphicObjectEx::GetCenter(POINT* out)
{
    return m_frameOutline.GetCenter(out);
}

BOOL kvoGraphicObjectEx::GetDeviceRegion(CDC* dc, CRgn* rgn)
{
    if (!rgn)
        return FALSE;
    kvoGeometryData device;
    // Converted into a local list, so m_shape stays in logical coordinates.
    m_shape.ToDevice(dc, &device);
    return device.CreateRegion(rgn);
}

void kvoGraphicObjectEx::Recalc()
{
    if (m_points.GetCount() == 0)
        return;
    RECT b;
    m_points.GetBoundRect(&b);
    const POINT corners[4] = {{b.left, b.top}, {b.left, b.bottom}, {b.right, b.bottom}, {b.right, b.top}};
    // Lists left as they are where nothing changes: every record of the
    // page recalculates every object, and a list rewritten is a change to
    // the caches and hit indexes that hold its stamp.
    const kvoGeometryData cornerList(corners, 4);
    if (m_points != cornerList)
        m_points.SetPoints(corners, 4);
    // The frame outline follows the corners even without handles: drawing
    // culls by it and the centre is taken from it.
    kvoGeometryData frame;
    GetRotatedFrame(&frame);
    if (m_frameOutline != frame)
        m_frameOutline.Copy(frame);
    // Without handles the object keeps the shape its set-up gave it.
    if (m_frameHandles.GetCount() == 0)
        return;
    // The two lists may differ in length; the shorter one bounds the loop.
    const int n = std::min(m_frameHandles.GetCount(), m_frameOutline.GetCount());
    for (int i = 0; i < n; ++i)
        m_frameHandles.MoveHandleTo(i, &std::as_const(m_frameOutline).GetAt(i));
    const int a = TruncToInt(m_dRotation);
    // The shape built for these bounds, turn and parameters stands while
    // nothing else has changed it.
    ShapeMade made{b, a, 0, 0};
    const bool keepable = ShapeParameters(&made.parameters);
    // The stamp catches changes made to m_shape from elsewhere, such as by SetGeometry, which
    // equal bounds, angle and parameters would not reveal.
    if (keepable && m_shapeMade.stamp != 0 && made.Same(m_shapeMade) && m_shape.GetStamp(this) == m_shapeMade.stamp)
        return;
    BuildShape(&m_points, &m_shape);
    // BuildShape works on unturned corners, so the turn comes after it, about the centre of those
    // corners. Full turns such as 360 or -720 are skipped.
    if (a % 360 != 0) {
        POINT c;
        m_points.GetCenter(&c);
        m_shape.Rotate(c.x, c.y, a);
    }
    // Taken after Rotate, because the stamp has to match the finished list; an earlier one would
    // differ at the next Recalc and force a rebuild. Stamp 0 makes that Recalc build again.
    made.stamp = keepable ? m_shape.GetStamp(this) : 0;
    m_shapeMade = made;
}

bool kvoGraphicObjectEx::ShapeParameters(int64_t*) const
{
    return false;
}

void kvoGraphicObjectEx::BuildShape(const kvoGeometryData*, kvoGeometryData*) {}

// --- record -----------------------------------------------------------------------

void kvoGraphicObjectEx::WriteInt32(CFile* file, int v)
{
    const uint32_t u = uint32_t(v);
    // Lowest byte first whatever the machine's byte order: 258 is written as 2, 1, 0, 0.
    const BYTE bytes[4] = {BYTE(u), BYTE(u >> 8), BYTE(u >> 16), BYTE(u >> 24)};
    file->Write(bytes, 4);
}

BOOL kvoGraphicObjectEx::ReadInt32(CFile* file, int* v)
{
    BYTE b[4];
    if (file->Read(b, 4) != 4)
        return FALSE;
    *v = int(int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24));
    return TRUE;
}

BOOL kvoGraphicObjectEx::Write(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    const BOOL ok = kvoGraphicObject::Write(file, header);
    // Runs even after a failed write, and only once the bytes are out, so corners it rewrites are
    // not in this record.
    Recalc();
    return ok;
}

BOOL kvoGraphicObjectEx::Read(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    const BOOL ok = kvoRect::Read(file, header);
    // Also runs after a failed read, on whatever corners the object then holds; with none, Recalc
    // returns at once.
    Recalc();
    return ok;
}
