/*
 * Keeps a rounded rectangle as corner points plus two corner sizes, from which the outline in
 * m_shape is built. SetRect builds that outline at once; SetCornerRadius changes the sizes and
 * then recalculates. Recalc fits the sizes to the current bounds before the base class does its
 * own recalculation. Read and Write put the two sizes behind the base class's data, in the same
 * order.
 */
#include "drawing/model/kvoRoundRect.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/ScaledMeasures.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/io/CFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

kvoRoundRect::kvoRoundRect()
{
    m_dwKind = KIND;
}

kvoRoundRect::kvoRoundRect(const RECT* rect, kvoViewport* owner, DWORD flags) : kvoRoundRect()
{
    SetRect(rect, owner, flags);
}

kvoRoundRect::kvoRoundRect(const kvoRoundRect& other)
    : kvoGraphicObjectEx(other), m_cornerWidth(other.m_cornerWidth), m_cornerHeight(other.m_cornerHeight)
{
}

BOOL kvoRoundRect::SetRect(const RECT* rect, kvoViewport* owner, DWORD flags)
{
    if (!kvoRect::SetRect(rect, owner, flags))
        return FALSE;
    // A frame dragged up or to the left arrives reversed; the corners are
    // normalised, and the shape must be built on the same rectangle.
    RECT r = *rect;
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    m_shape.BuildRoundRect(&r, m_cornerWidth, m_cornerHeight);
    // Set again so that the object carries this class's kind whatever kvoRect::SetRect left there.
    m_dwKind = KIND;
    return TRUE;
}

void kvoRoundRect::SetCornerRadius(int r)
{
    RECT b;
    GetBoundRect(&b);
    // The sides are computed in 64 bits because right minus left can exceed an int. With bounds of
    // 100 x 40, a radius of 60 becomes 40; a negative radius passes through and makes Recalc
    // choose the automatic size.
    const int64_t m = std::min(int64_t(b.right) - b.left, int64_t(b.bottom) - b.top);
    m_cornerWidth = m_cornerHeight = int(std::min<int64_t>(r, m));
    Recalc();
}

void kvoRoundRect::Scale(double sx, double sy)
{
    // Negative sizes still stand for "automatic" and must not be scaled into something else.
    if (m_cornerWidth >= 0 && m_cornerHeight >= 0) {
        // Both sizes take the same combined factor, not sx for one and sy for the other, so equal
        // sizes stay equal.
        m_cornerWidth = ScaledMeasure(m_cornerWidth, MeasureScaleOf(sx, sy), 0);
        m_cornerHeight = ScaledMeasure(m_cornerHeight, MeasureScaleOf(sx, sy), 0);
    }
    kvoGraphicObjectEx::Scale(sx, sy);
}

void kvoRoundRect::Recalc()
{
    // Without points there are no bounds to fit to, so the sizes, including -1, are left for a
    // later call.
    if (m_points.GetCount() > 0) {
        RECT b;
        m_points.GetBoundRect(&b);
        // Extreme outlines of damaged files are wider than an int holds.
        const int64_t w = int64_t(b.right) - b.left, h = int64_t(b.bottom) - b.top;
        if (m_cornerWidth >= 0 && m_cornerHeight >= 0) {
            // The larger size wins, capped by the shorter side: sizes 30 and 10 in a 100 x 24
            // frame both become 24.
            const int64_t c = std::max(m_cornerWidth, m_cornerHeight);
            m_cornerWidth = m_cornerHeight = int(std::min(c, std::min(w, h)));
        } else {
            // Automatic size: half the shorter side, or all of it up to 20. A 100 x 60 frame gives
            // 30, a 100 x 16 frame gives 16. The result is stored, so later calls take the branch
            // above.
            int64_t m = std::min(w, h);
            if (m > 20)
                m /= 2;
            m_cornerWidth = m_cornerHeight = int(std::min<int64_t>(m, INT_MAX));
        }
    }
    // Runs last so that the base class works with the settled sizes.
    kvoGraphicObjectEx::Recalc();
}

void kvoRoundRect::DrawLine(CDC* dc, kvoLineDraw* line)
{
    if (!line || m_shape.GetCount() == 0)
        return;
    if (dc)
        dc->MoveTo(std::as_const(m_shape).GetAt(0));
    line->DrawBezierGeometry(dc, &m_shape, TRUE);
    // Hands over the outline's two end points; the index is valid because an empty shape has
    // returned above.
    line->DrawLine(dc, &std::as_const(m_shape).GetAt(0), &std::as_const(m_shape).GetAt(m_shape.GetCount() - 1));
}

kvoGraphicObject* kvoRoundRect::Clone()
{
    return new kvoRoundRect(*this);
}

BOOL kvoRoundRect::GetDeviceRegion(CDC* dc, CRgn* rgn)
{
    kvoLineDraw pen(1, 0, PS_SOLID, FALSE, 0, nullptr);
    RECT b;
    m_points.GetBoundRect(&b);
    // The region comes from the corner points' bounds and the corner sizes, not from m_shape, and
    // the rotation is passed as an integer.
    return pen.GetRoundRectRegion(dc, rgn, &b, m_cornerWidth, m_cornerHeight, TruncToInt(m_dRotation));
}

// Packs the width into the upper and the height into the lower 32 bits: 10 and 10 give
// 0x0000000A0000000A. The casts to uint32_t keep a height of -1 from spreading its sign bits over
// the width.
bool kvoRoundRect::ShapeParameters(int64_t* parameters) const
{
    *parameters = int64_t(uint64_t(uint32_t(m_cornerWidth)) << 32 | uint32_t(m_cornerHeight));
    return true;
}

// Uses the bounds of the corners passed in, not the object's own points; if either pointer is
// null, out is left untouched.
void kvoRoundRect::BuildShape(const kvoGeometryData* corners, kvoGeometryData* out)
{
    if (!corners || !out)
        return;
    RECT b;
    corners->GetBoundRect(&b);
    out->BuildRoundRect(&b, m_cornerWidth, m_cornerHeight);
}

BOOL kvoRoundRect::Write(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        if (!kvoGraphicObjectEx::Write(file, header))
            return FALSE;
        WriteInt32(file, m_cornerWidth);
        WriteInt32(file, m_cornerHeight);
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvoRoundRect::Read(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        if (!kvoGraphicObjectEx::Read(file, header))
            return FALSE;
        // The shape follows the sizes read at the container's next recalculation.
        int w = 0, h = 0;
        // Both values go into locals first, so a file that ends here leaves the old corner sizes
        // in place, although the base data has already been read.
        if (!ReadInt32(file, &w) || !ReadInt32(file, &h))
            return FALSE;
        // Taken as read: Recalc later caps sizes that are too large and treats a negative one as
        // automatic.
        m_cornerWidth = w;
        m_cornerHeight = h;
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}
