/*
 * Sets up, turns, moves, scales and loads a rectangle kept as two point sets: m_points holds four
 * axis-parallel corners, and m_frameOutline the eight-point frame derived from them and
 * m_dRotation. SetRect, MoveBy, Rotate and Scale end in Recalc, which squares the corners, derives
 * the outline again and moves the frame handles onto it. Read derives the outline itself and hands
 * new handles their points. Code that changes the corners or the angle directly must call Recalc,
 * or drawing keeps the old outline.
 */
#include "drawing/model/kvoRect.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/ScaledMeasures.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

POINT Swapped(const POINT& p)
{
    return POINT{p.y, p.x};
}

} // namespace

kvoRect::kvoRect() : kvoGraphicObject(nullptr, 0, nullptr, 0)
{
    m_dwFlags = 0x301;
    m_dwKind = 3;
}

kvoRect::kvoRect(const RECT* rect, kvoViewport* owner, DWORD flags) : kvoRect()
{
    SetRect(rect, owner, flags);
    m_dwKind = 3;
}

kvoRect::kvoRect(const kvoRect& other) : kvoGraphicObject(other)
{
    m_dwKind = 3;
    m_frameOutline.Copy(other.m_frameOutline);
    Recalc();
}

kvoRect::~kvoRect() = default;

BOOL kvoRect::SetRect(const RECT* rect, kvoViewport* owner, DWORD flags)
{
    if (!rect)
        return FALSE;
    RECT r = *rect;
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    // The corner order is top left, bottom left, bottom right, top right; the edge methods rely on
    // it, taking 0 and 3 as the top edge and 0 and 1 as the left.
    const POINT corners[4] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
    const int types[4] = {1, 2, 2, 2};
    const BOOL created = Create(corners, types, 4, owner, flags);
    // The types are laid out for the eight points of the frame, not for the four corners given to
    // Create.
    m_pointTypes.assign(8, 2);
    m_pointTypes[0] = 1;
    m_vertexHandles.DeleteAll();
    Recalc();
    return created;
}

// --- the turned frame ------------------------------------------------------------

void kvoRect::GetRotatedFrame(kvoGeometryData* out)
{
    if (!out)
        return;
    if (m_points.GetCount() == 0) {
        out->RemoveAll();
        return;
    }
    POINT c;
    m_points.GetCenter(&c);
    kvoGeometryData frame;
    m_points.GetFrame(&frame);
    // The angle counts in whole degrees here: 45.9 is laid out as 45.
    const int a = TruncToInt(m_dRotation);
    // Quarter turns are told apart on the angle brought into 0..359, so that
    // -90 (a flip of a frame at 270) is laid out as the 270 it is.
    int q = a % 360;
    if (q < 0)
        q += 360;
    if (q == 0) {
        out->Copy(frame);
        return;
    }
    const POINT* F = frame.GetData();
    POINT turned[8];
    // 180 and 270 are tested before 90 because both are multiples of it. The tables renumber the
    // points so that each index stays with the same corner of the object as it turns.
    if (q % 180 == 0) {
        for (int i = 0; i < 8; ++i)
            turned[i] = F[(i + 4) % 8];
    } else if (q % 270 == 0) {
        const int order[8] = {6, 5, 4, 3, 2, 1, 0, 7};
        for (int i = 0; i < 8; ++i)
            turned[i] = Swapped(F[order[i]]);
    } else if (q % 90 == 0) {
        // A frame from (0,0) to (100,40) at 90 degrees: point 0 takes the bottom left (0,40),
        // swapped to (40,0), the top right of an upright 40 by 100 frame. The offset at the end
        // then moves it by (30,-30) to (70,-30), about the old centre (50,20).
        const int order[8] = {2, 1, 0, 7, 6, 5, 4, 3};
        for (int i = 0; i < 8; ++i)
            turned[i] = Swapped(F[order[i]]);
    } else {
        kvoGeometryData rotated;
        frame.GetRotated(c.x, c.y, a, &rotated);
        for (int i = 0; i < 8; ++i)
            turned[i] = rotated.GetAt(i);
    }
    out->SetPoints(turned, 8);
    POINT mean;
    out->GetCenter(&mean);
    // Swapping x and y also moves the centre, and rounding in a free turn can shift it, so the
    // frame is put back on the centre of the corners.
    if (mean.x != c.x || mean.y != c.y) {
        const SIZE d{SaturateToInt(int64_t(c.x) - mean.x), SaturateToInt(int64_t(c.y) - mean.y)};
        out->Offset(&d);
    }
}

void kvoRect::Recalc()
{
    if (m_points.GetCount() == 0)
        return;
    // Taking the bounds puts corners dragged past each other back in order: a left edge at 50 and
    // a right edge at 30 become 30 and 50.
    RECT b;
    m_points.GetBoundRect(&b);
    const POINT corners[4] = {{b.left, b.top}, {b.left, b.bottom}, {b.right, b.bottom}, {b.right, b.top}};
    m_points.SetPoints(corners, 4);
    // The frame outline is what a rectangle draws and is hit on, so it follows
    // the corners with or without handles.
    GetRotatedFrame(&m_frameOutline);
    // The smaller count covers an object without frame handles, where nothing is moved.
    const int n = std::min(m_frameHandles.GetCount(), m_frameOutline.GetCount());
    for (int i = 0; i < n; ++i)
        m_frameHandles.MoveHandleTo(i, &m_frameOutline.GetAt(i));
}

void kvoRect::ReservedHook() {}

// --- overrides ------------------------------------------------------------------

BOOL kvoRect::Flip(int mode)
{
    // A turn keeps text and pictures readable where a mirror would not.
    if (mode == 1)
        Rotate(180 - TruncToInt(m_dRotation));
    else if (mode == 2)
        Rotate(UndoTurnDegrees(TruncToInt(m_dRotation)));
    return TRUE;
}

kvoGeometryData* kvoRect::GetOutline()
{
    return &m_frameOutline;
}

kvoGraphicObject* kvoRect::Clone()
{
    return new kvoRect(*this);
}

void kvoRect::MoveBy(const SIZE* size)
{
    kvoGraphicObject::MoveBy(size);
    Recalc();
}

void kvoRect::Rotate(int degrees)
{
    // The angle replaces the old one and is not added to it, which is why Flip passes a complete
    // new angle: mode 1 takes 30 to 150.
    m_dRotation = degrees;
    GetRotatedFrame(&m_frameOutline);
    Recalc();
}

void kvoRect::RotateAbout(int degrees, const POINT*)
{
    m_dPivot = degrees;
    Recalc();
}

void kvoRect::Scale(double sx, double sy)
{
    m_dScaleX = sx;
    m_dScaleY = sy;
    m_points.Scale(sx, sy);
    // With corners present, Recalc derives this outline again from the scaled corners; without
    // corners this scaling is what stays.
    m_frameOutline.Scale(sx, sy);
    ScaleLineWidth(m_lineDraw, sx, sy);
    Recalc();
}

void kvoRect::SetToolMode(int toolId)
{
    kvoGraphicObject::SetToolMode(toolId);
    const bool disable = toolId == KVO_TOOL_VERTEX || toolId == KVO_TOOL_INSERT_VERTEX;
    m_frameHandles.SetFlagBits(KVO_HANDLE_DISABLED, disable);
}

BOOL kvoRect::CanEditMode(int viewMode)
{
    return viewMode != 9 && viewMode != 10;
}

BOOL kvoRect::Read(CFile* file, kvoFileHeader* header)
{
    // A damaged head leaves the object unusable; the caller drops it, so
    // nothing is set up from what little was read.
    if (!kvoGraphicObject::Read(file, header) || m_points.GetCount() == 0)
        return FALSE;
    m_vertexHandles.DeleteAll();
    RECT b;
    m_points.GetBoundRect(&b);
    GetRotatedFrame(&m_frameOutline);
    kvoGeometryData frame(&b);
    m_frameHandles.DeleteAll();
    m_frameHandles.Defer(frame.GetData(), frame.GetCount(), m_pViewport, this, KVO_FRAME_HANDLE);
    if (m_pCenterHandle) {
        // The sum is taken in 64 bits, since two coordinates near 2,000,000,000 would overflow 32
        // bits before the division.
        const POINT c{LONG((int64_t(b.left) + b.right) / 2), LONG((int64_t(b.top) + b.bottom) / 2)};
        m_pCenterHandle->MoveTo(&c, 1);
    }
    m_pointTypes.assign(8, 2);
    m_pointTypes[0] = 1;
    return TRUE;
}
