/*
 * Holds the state every drawable object shares and the default behaviour that subclasses override.
 * Points enter through SetPoints or SetGeometry, both of which end in Create; it stores them and,
 * when KVO_BUILD_HANDLES is set, sets up the vertex and frame handle lists as well. Later edits
 * change m_points or the outline and then call Recalc, a hook that is empty here, while plain
 * moves go through MoveBy, which shifts points and handles together. The object owns its fill and
 * its handles, but only points at its parent and viewport.
 */
#include "drawing/model/kvoGraphicObject.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/ScaledMeasures.h"
#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoHitEpoch.h"
#include "drawing/model/kvoKinds.h"

#include <utility>
#include <algorithm>
#include <climits>
#include <cstdint>

// Virtual calls made during construction stop at this class, so a subclass's own Create,
// SetDefaults or Recalc does not run from here. With null points or a count below 1, SetPoints
// returns early and the viewport and flags keep their initial values.
kvoGraphicObject::kvoGraphicObject(const POINT* points, int count, kvoViewport* owner, DWORD flags)
{
    SetPoints(points, count, owner, flags);
    m_bFirstTrack = TRUE;
}

kvoGraphicObject::kvoGraphicObject(const kvoGraphicObject& other)
{
    CopyFrom(other);
}

kvoGraphicObject::~kvoGraphicObject()
{
    // A hit index keeps its children and their pens by address; a handle
    // is never a child.
    if (!(m_dwKind & KVO_KIND_HANDLE_BIT))
        kvoHitEpoch::Gone(this, &m_lineDraw);
    // The parent is not owned, so its pointer is only cleared; the fill, the centre handle and
    // both handle lists are owned and deleted.
    m_pParent = nullptr;
    delete m_pFillDraw;
    m_pFillDraw = nullptr;
    delete m_pCenterHandle;
    m_pCenterHandle = nullptr;
    DeleteHandles();
}

void kvoGraphicObject::DeleteHandles()
{
    m_vertexHandles.DeleteAll();
    m_frameHandles.DeleteAll();
}

void kvoGraphicObject::SetFillDraw(kvoFillDraw* fill)
{
    // Setting the fill already held must do nothing: going on would delete it and then keep a
    // pointer to freed memory.
    if (fill == m_pFillDraw)
        return;
    delete m_pFillDraw;
    m_pFillDraw = fill;
}

void kvoGraphicObject::SetCenterHandle(kvoHandle* handle)
{
    if (handle == m_pCenterHandle)
        return;
    delete m_pCenterHandle;
    m_pCenterHandle = handle;
}

// Copies the drawing state deeply but shares the parent and viewport pointers. The fill and
// handles are duplicated, so each object can delete its own. m_bFirstTrack is not copied; a newly
// constructed copy starts with it TRUE.
kvoGraphicObject* kvoGraphicObject::CopyFrom(const kvoGraphicObject& src)
{
    // Copying onto itself would empty the handle lists below before reading from them.
    if (&src == this)
        return this;
    m_dwKind = src.m_dwKind;
    SetFillDraw(src.m_pFillDraw ? src.m_pFillDraw->Clone() : nullptr);
    m_dwFlags = src.m_dwFlags;
    m_nOption = src.m_nOption;
    m_pParent = src.m_pParent;
    m_dScaleX = src.m_dScaleX;
    m_dScaleY = src.m_dScaleY;
    m_lineDraw.CopyFrom(src.m_lineDraw);
    m_dPivot = src.m_dPivot;
    m_dRotation = src.m_dRotation;
    m_dragCenter = src.m_dragCenter;
    m_dragMean = src.m_dragMean;
    m_dragOutline.Copy(src.m_dragOutline);
    m_dragHandleStart = src.m_dragHandleStart;
    m_dDragRatio = src.m_dDragRatio;
    m_pViewport = src.m_pViewport;
    m_pointTypes = src.m_pointTypes;
    std::copy(std::begin(src.m_vertexDrag), std::end(src.m_vertexDrag), m_vertexDrag);
    kvoHandle* centre = nullptr;
    if (src.m_pCenterHandle) {
        centre = static_cast<kvoHandle*>(src.m_pCenterHandle->Clone());
        // The cloned handle must name this object as its parent, not the source it was cloned
        // from.
        centre->SetParent(this);
    }
    SetCenterHandle(centre);
    m_points.Copy(src.m_points);
    DeleteHandles();
    m_vertexHandles.CopyFrom(src.m_vertexHandles, this);
    m_frameHandles.CopyFrom(src.m_frameHandles, this);
    return this;
}

void kvoGraphicObject::RotatePoint(const POINT* centre, POINT* p, int degrees)
{
    ::RotatePoint(centre, p, degrees);
}

// --- set-up ------------------------------------------------------------------

BOOL kvoGraphicObject::SetPoints(const POINT* points, int n, kvoViewport* owner, DWORD flags)
{
    if (!points || n < 1)
        return FALSE;
    // The first point gets type 1 and the rest type 2, so four points give 1, 2, 2, 2.
    std::vector<int> types(size_t(n), 2);
    types[0] = 1;
    return Create(points, types.data(), n, owner, flags);
}

BOOL kvoGraphicObject::SetGeometry(const kvoGeometryData* geometry, kvoViewport* owner, DWORD flags)
{
    if (!geometry || geometry->GetCount() == 0)
        return FALSE;
    // The points are copied out first, so the geometry passed in may even be this object's own
    // m_points, which Create overwrites.
    std::vector<POINT> copy(geometry->GetData(), geometry->GetData() + geometry->GetCount());
    return SetPoints(copy.data(), int(copy.size()), owner, flags);
}

// Replaces points, types, viewport and flags. A null types array leaves the type list empty, and
// SetPointType then ignores every index. Without KVO_BUILD_HANDLES the handle lists stay as they
// were, and neither SetDefaults nor Recalc is called.
BOOL kvoGraphicObject::Create(const POINT* points, const int* types, int n, kvoViewport* owner, DWORD flags)
{
    if (!points || n < 1)
        return FALSE;
    m_pointTypes.clear();
    if (types)
        m_pointTypes.assign(types, types + n);
    m_points.SetPoints(points, n);
    m_pViewport = owner;
    SetFlags(flags);
    if (!(flags & KVO_BUILD_HANDLES))
        return TRUE;

    m_vertexHandles.DeleteAll();
    m_vertexHandles.Defer(points, n, owner, this, KVO_VERTEX_HANDLE);
    RECT b;
    m_points.GetBoundRect(&b);
    // The width is taken in 64 bits because opposite ends of the LONG range would overflow 32. A
    // box from -2000000000 to 2000000000 is 4000000000 wide, and its midpoint comes out as 0.
    const LONG midX = LONG(b.left + (int64_t(b.right) - b.left) / 2);
    const LONG midY = LONG(b.top + (int64_t(b.bottom) - b.top) / 2);
    // The order is fixed by index: even entries are corners, odd ones edge midpoints, starting at
    // top-left and going down the left side, along the bottom, up the right side and back along
    // the top.
    const POINT frame[8] = {{b.left, b.top},     {b.left, midY},     {b.left, b.bottom}, {midX, b.bottom},
                            {b.right, b.bottom}, {b.right, midY},    {b.right, b.top},   {midX, b.top}};
    m_frameHandles.DeleteAll();
    m_frameHandles.Defer(frame, 8, owner, this, KVO_FRAME_HANDLE);
    // The two hooks come last, so an override finds points, flags and handle lists already in
    // place.
    SetDefaults();
    Recalc();
    return TRUE;
}

void kvoGraphicObject::AddPointType(int type)
{
    m_pointTypes.push_back(type);
}

kvoGeometryData* kvoGraphicObject::GetShapeOutline()
{
    return GetOutline();
}

int kvoGraphicObject::IsTextContainer()
{
    return m_nOption;
}

void kvoGraphicObject::Reserved7(int, int, int) {}

kvoGeometryData* kvoGraphicObject::GetOutline()
{
    return &m_points;
}

kvoGeometryData* kvoGraphicObject::GetGeometry()
{
    return &m_points;
}

void kvoGraphicObject::GetBoundRect(RECT* out)
{
    POINT l, t, r, b;
    m_points.GetLeftPoint(&l);
    m_points.GetTopPoint(&t);
    m_points.GetRightPoint(&r);
    m_points.GetBottomPoint(&b);
    *out = RECT{l.x, t.y, r.x, b.y};
}

// An object without a parent gets NULL here, not itself.
kvoGraphicObject* kvoGraphicObject::GetRoot()
{
    kvoGraphicObject* p = m_pParent;
    if (!p)
        return nullptr;
    while (p->m_pParent)
        p = p->m_pParent;
    return p;
}

kvoViewport* kvoGraphicObject::GetViewport()
{
    return m_pViewport;
}

// --- drawing -----------------------------------------------------------------

void kvoGraphicObject::OnDraw(CDC*) {}

void kvoGraphicObject::DrawHandle(CDC* dc)
{
    for (kvoHandle* h : m_vertexHandles)
        if (h)
            h->OnDraw(dc);
    for (kvoHandle* h : m_frameHandles)
        if (h)
            h->OnDraw(dc);
    // Locking hides only the centre handle; vertex and frame handles are still asked to draw.
    if (m_pCenterHandle && !(m_dwFlags & KVO_LOCKED))
        m_pCenterHandle->OnDraw(dc);
}

void kvoGraphicObject::DrawFrame(CDC*, kvoLineDraw*) {}

void kvoGraphicObject::DrawLine(CDC* dc, kvoLineDraw* line)
{
    if (line)
        line->DrawObject(dc, this);
}

void kvoGraphicObject::DrawFill(CDC* dc, kvoFillDraw* fill)
{
    if (fill)
        fill->Paint(dc, this);
}

void kvoGraphicObject::OnDrawContent(CDC*) {}

// --- tracking ----------------------------------------------------------------

kvoGraphicObject* kvoGraphicObject::Clone()
{
    // A subclass has to override this, or its clone would be a plain kvoGraphicObject without the
    // subclass's part.
    return new kvoGraphicObject(*this);
}

void kvoGraphicObject::BeginTrack(int, kvoGraphicObject*)
{
    m_bFirstTrack = TRUE;
}

void kvoGraphicObject::Track(const POINT*, const POINT*, UINT, kvoGraphicObject*, CDC*) {}

void kvoGraphicObject::EndTrack(int, kvoGraphicObject*)
{
    m_bFirstTrack = FALSE;
}

// --- handles -----------------------------------------------------------------

int kvoGraphicObject::IndexOfFrameHandle(kvoGraphicObject* handle)
{
    return m_frameHandles.Find(static_cast<kvoHandle*>(handle));
}

int kvoGraphicObject::IndexOfVertexHandle(kvoGraphicObject* handle)
{
    return m_vertexHandles.Find(static_cast<kvoHandle*>(handle));
}

kvoHandle* kvoGraphicObject::GetVertexHandle(int i)
{
    return i >= 0 && i < m_vertexHandles.GetCount() ? m_vertexHandles.GetAt(i) : nullptr;
}

kvoHandle* kvoGraphicObject::GetFrameHandle(int i)
{
    return i >= 0 && i < m_frameHandles.GetCount() ? m_frameHandles.GetAt(i) : nullptr;
}

void kvoGraphicObject::MoveCenterHandleTo(const POINT* pt)
{
    if (m_pCenterHandle)
        m_pCenterHandle->MoveTo(pt, 1);
}

void kvoGraphicObject::SetToolMode(int toolId)
{
    // A handle has no handles of its own: on one not yet made this is nothing.
    if (!m_vertexHandles.IsBuilt())
        return;
    for (int i = m_vertexHandles.GetCount() - 1; i >= 0; --i)
        if (kvoHandle* h = m_vertexHandles.GetAt(i))
            h->SetToolMode(toolId);
}

// Gives the box around the handles' centres, not around their drawn squares. When the handles are
// not made yet, their stored positions are used, so asking does not create them. On FALSE, out is
// left untouched.
BOOL kvoGraphicObject::GetFrameHandleBounds(RECT* out)
{
    if (m_frameHandles.GetCount() == 0)
        return FALSE;
    kvoGeometryData centres;
    if (m_frameHandles.IsBuilt()) {
        for (kvoHandle* h : m_frameHandles) {
            POINT c;
            if (h)
                centres.Add(h->GetCenter(&c));
        }
    } else {
        for (int i = 0; i < m_frameHandles.GetCount(); ++i) {
            const POINT c = m_frameHandles.GetPositionAt(i);
            centres.Add(&c);
        }
    }
    if (centres.GetCount() == 0)
        return FALSE;
    centres.GetBoundRect(out);
    return TRUE;
}

// --- moving and shaping -------------------------------------------------------

void kvoGraphicObject::MoveTo(const POINT* target, int anchor)
{
    // Works out an offset and leaves the moving to MoveBy. Anchors 2 to 5 act on one axis only:
    // with anchor 3, a leftmost point at x 40 and a target x of 100 give an offset of 60, 0.
    POINT a;
    SIZE d{0, 0};
    switch (anchor) {
    case 1:
        GetCenter(&a);
        // The difference of two LONGs can need 33 bits, so it is taken in 64 before being brought
        // back to int.
        d = SIZE{SaturateToInt(int64_t(target->x) - a.x), SaturateToInt(int64_t(target->y) - a.y)};
        break;
    case 2:
        GetOutline()->GetTopPoint(&a);
        d.cy = SaturateToInt(int64_t(target->y) - a.y);
        break;
    case 3:
        GetOutline()->GetLeftPoint(&a);
        d.cx = SaturateToInt(int64_t(target->x) - a.x);
        break;
    case 4:
        GetOutline()->GetRightPoint(&a);
        d.cx = SaturateToInt(int64_t(target->x) - a.x);
        break;
    case 5:
        GetOutline()->GetBottomPoint(&a);
        d.cy = SaturateToInt(int64_t(target->y) - a.y);
        break;
    default:
        return;
    }
    MoveBy(&d);
}

POINT* kvoGraphicObject::GetCenter(POINT* out)
{
    return m_points.GetCenter(out);
}

POINT* kvoGraphicObject::GetReferencePoint(POINT* out)
{
    return GetCenter(out);
}

void kvoGraphicObject::MoveBy(const SIZE* size)
{
    if (size->cx == 0 && size->cy == 0)
        return;
    // Points, both handle lists and the centre handle take the same offset, which keeps the
    // handles in place on the shape.
    m_points.Offset(size);
    m_vertexHandles.MoveAllBy(size);
    m_frameHandles.MoveAllBy(size);
    if (m_pCenterHandle)
        m_pCenterHandle->MoveBy(size);
}

int kvoGraphicObject::GetPointCount()
{
    return m_points.GetCount();
}

// An index out of range gives 0, 0, which a caller cannot tell from a real point at the origin.
POINT* kvoGraphicObject::GetPoint(POINT* out, int i)
{
    *out = i >= 0 && i < m_points.GetCount() ? std::as_const(m_points).GetAt(i) : POINT{0, 0};
    return out;
}

// Changes the one point only: no handle moves and Recalc is not called. A bad index is ignored.
void kvoGraphicObject::SetPoint(int i, const POINT* p)
{
    if (i >= 0 && i < m_points.GetCount())
        m_points.SetAt(i, p);
}

void kvoGraphicObject::SetPointType(int i, int type)
{
    if (i >= 0 && i < int(m_pointTypes.size()))
        m_pointTypes[size_t(i)] = type;
}

// Mode 1 mirrors left to right, mode 2 top to bottom. Coordinates are negated about zero, and the
// shape is then moved back to its old left and top. For mode 1, x values 10 and 30 become -10 and
// -30; the leftmost, -30, returns to 10 by a move of 40, leaving 30 and 10.
BOOL kvoGraphicObject::Flip(int mode)
{
    if (mode != 1 && mode != 2)
        return FALSE;
    kvoGeometryData* outline = GetOutline();
    POINT left, top;
    outline->GetLeftPoint(&left);
    outline->GetTopPoint(&top);
    for (int i = 0; i < outline->GetCount(); ++i) {
        POINT& p = outline->GetAt(i);
        if (mode == 1)
            p.x = -p.x;
        else
            p.y = -p.y;
    }
    // Recalc runs before the moves, so they measure and shift whatever a subclass rebuilds from
    // the mirrored points.
    Recalc();
    MoveTo(&left, 3);
    MoveTo(&top, 2);
    return TRUE;
}

// The angle is absolute, not added: the turn held in m_dRotation is undone first. An object at 30
// degrees given 45 ends at 45, not 75.
void kvoGraphicObject::Rotate(int degrees)
{
    POINT c;
    m_points.GetCenter(&c);
    kvoGeometryData undone, turned;
    m_points.GetRotated(c.x, c.y, UndoTurnDegrees(TruncToInt(m_dRotation)), &undone);
    m_dRotation = degrees;
    undone.GetRotated(c.x, c.y, degrees, &turned);
    m_points.Copy(turned);
    POINT mean;
    m_points.GetCenter(&mean);
    // Turned points land on whole coordinates, so their centre can drift. Shifting by the
    // difference holds it still: from 100, 50 to 101, 50 gives an offset of -1, 0.
    if (mean.x != c.x || mean.y != c.y) {
        const SIZE d{c.x - mean.x, c.y - mean.y};
        m_points.Offset(&d);
    }
    Recalc();
}

// Also takes an absolute angle, but keeps it in m_dPivot, apart from Rotate's m_dRotation. The
// earlier turn is undone about the centre passed now, so successive calls retrace each other only
// while that centre stays the same.
void kvoGraphicObject::RotateAbout(int degrees, const POINT* centre)
{
    m_points.Rotate(centre->x, centre->y, UndoTurnDegrees(TruncToInt(m_dPivot)));
    m_dPivot = degrees;
    MoveCenterHandleTo(centre);
    m_points.Rotate(centre->x, centre->y, degrees);
    Recalc();
}

// Nothing undoes an earlier scale, unlike Rotate: the factors apply to the points as they stand,
// and the fields remember only the last pair. The line width is scaled along with the points.
void kvoGraphicObject::Scale(double sx, double sy)
{
    m_dScaleX = sx;
    m_dScaleY = sy;
    m_points.Scale(sx, sy);
    ScaleLineWidth(m_lineDraw, sx, sy);
    Recalc();
}

// Hook for subclasses to rebuild what they derive from the points. Create (when building handles),
// Flip, Rotate, RotateAbout and Scale call it after changing them.
void kvoGraphicObject::Recalc() {}

void kvoGraphicObject::SetDefaults() {}

BOOL kvoGraphicObject::CanEditMode(int)
{
    return TRUE;
}

void kvoGraphicObject::OnLButtonDblClk(UINT, int, int) {}
void kvoGraphicObject::OnLButtonDown(UINT, int, int) {}
void kvoGraphicObject::OnLButtonUp(UINT, int, int) {}
void kvoGraphicObject::OnMouseMove(UINT, int, int) {}
void kvoGraphicObject::OnRButtonDown(UINT, int, int) {}
void kvoGraphicObject::OnRButtonUp(UINT, int, int) {}
void kvoGraphicObject::OnRButtonDblClk(UINT, int, int) {}

void kvoGraphicObject::Deactivate() {}

// This and the next three go through the virtual GetOutline, so a subclass with an outline of its
// own gets that outline's extremes. GetBoundRect and GetCenter read m_points directly.
POINT* kvoGraphicObject::GetBottomPoint(POINT* out)
{
    return GetOutline()->GetBottomPoint(out);
}

POINT* kvoGraphicObject::GetTopPoint(POINT* out)
{
    return GetOutline()->GetTopPoint(out);
}

POINT* kvoGraphicObject::GetRightPoint(POINT* out)
{
    return GetOutline()->GetRightPoint(out);
}

POINT* kvoGraphicObject::GetLeftPoint(POINT* out)
{
    return GetOutline()->GetLeftPoint(out);
}
