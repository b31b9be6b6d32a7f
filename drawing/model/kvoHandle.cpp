/*
 * Keeps a selection handle at a fixed size on screen whatever the zoom. The centre is held in
 * logical coordinates; Recalc and OnDraw convert it to device pixels, lay the square around it
 * there and convert the square back into the logical corners that HitTestInside tests. A move
 * therefore changes the centre and rebuilds the square instead of shifting the corners. The
 * parent's flags help decide whether the handle can be hit and how it is filled.
 */
#include "drawing/model/kvoHandle.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoControlKitServices.h"
#include "drawing/model/kvoViewInterface.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"

namespace {

constexpr DWORD kDisabled = KVO_HANDLE_DISABLED;
constexpr int kHandleSize = 8;
constexpr int kRotateToolId = KVO_TOOL_ROTATE;

constexpr COLORREF kFrameBrush = RGB(0, 255, 0);
// A COLORREF is laid out as 0x00BBGGRR, so this value is blue and the next one cyan.
constexpr COLORREF kVertexBrush = 0xFF0000;
constexpr COLORREF kRotateBrush = 0xFFFF00;
constexpr COLORREF kDisabledBrush = RGB(0xA6, 0xA6, 0xA6);

// The 8 x 8 pixel square around p, right and bottom exclusive.
RECT SquareAround(POINT p)
{
    const int w = kHandleSize, h = kHandleSize;
    // A centre at (100, 50) gives left 96, top 46, right 104, bottom 54; the sums are done in 64
    // bits so that a centre near the integer limits does not wrap.
    return RECT{SaturateToInt(int64_t(p.x) - w / 2), SaturateToInt(int64_t(p.y) - h / 2),
                SaturateToInt(int64_t(p.x) + w - w / 2), SaturateToInt(int64_t(p.y) + h - h / 2)};
}

} // namespace

kvoHandle::kvoHandle()
{
    m_dwKind = 0x10;
}

kvoHandle::kvoHandle(const kvoHandle& other) : kvoRect(other)
{
    m_position = other.m_position;
    m_dwKind = other.m_dwKind;
    m_frameOutline.Copy(other.m_frameOutline);
}

BOOL kvoHandle::Create(const POINT* position, kvoViewport* owner, kvoGraphicObject* parent, DWORD handleBits)
{
    m_dwKind |= handleBits;
    if (position)
        m_position = *position;
    const RECT empty{0, 0, 0, 0};
    // SetRect runs before the parent is tested, so its effect on the flags is there even when a
    // null parent makes the result FALSE. FreshHandleFlags in the handle list counts on that.
    if (!SetRect(&empty, owner, 0x101) || !parent)
        return FALSE;
    m_pParent = parent;
    SetFillDraw(nullptr);
    m_frameOutline.Copy(m_points);
    return TRUE;
}

kvoGraphicObject* kvoHandle::Clone()
{
    auto* copy = new kvoHandle(*this);
    copy->Recalc();
    return copy;
}

void kvoHandle::MoveTo(const POINT* target, int anchor)
{
    kvoRect::MoveTo(target, anchor);
    m_position = *target;
}

void kvoHandle::MoveBy(const SIZE* size)
{
    m_position.x = SaturateToInt(int64_t(m_position.x) + size->cx);
    m_position.y = SaturateToInt(int64_t(m_position.y) + size->cy);
    Recalc();
}

void kvoHandle::Place(const POINT& squareAt, const POINT& position)
{
    // Recalc reads m_position, so squareAt stands in as the centre for that call. Another Recalc
    // after the last assignment would pull the square over to position.
    m_position = squareAt;
    Recalc();
    m_position = position;
}

POINT* kvoHandle::GetCenter(POINT* out)
{
    *out = m_position;
    return out;
}

BOOL kvoHandle::HitTestInside(int x, int y)
{
    if (!m_pParent || !(m_pParent->GetFlags() & KVO_SELECTED) || (m_pParent->GetFlags() & KVO_LOCKED))
        return FALSE;
    if ((m_dwFlags & kDisabled) || !IsShown() || m_points.GetCount() == 0)
        return FALSE;
    RECT b;
    m_points.GetBoundRect(&b);
    // Right and bottom lie outside: a square from 96 to 104 is hit at 96 and 103 but not at 104.
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

kvoHandle* kvoHandle::HitTestPoint(int x, int y)
{
    return HitTestInside(x, y) ? this : nullptr;
}

void kvoHandle::SetSquare(const RECT& r)
{
    const POINT corners[4] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
    m_points.SetPoints(corners, 4);
    m_frameOutline.Copy(m_points);
}

void kvoHandle::Recalc()
{
    if (!m_pViewport) {
        SetSquare(RECT{0, 0, 0, 0});
        return;
    }
    CDC dc;
    if (m_pViewport->m_pOwner)
        dc.CreateForWindow(m_pViewport->m_pOwner);
    else
        dc.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    m_pViewport->PrepareDC(&dc);
    POINT p = m_position;
    dc.LPtoDP(&p);
    RECT r = SquareAround(p);
    dc.DPtoLP(reinterpret_cast<POINT*>(&r), 2);
    SetSquare(r);
}

void kvoHandle::OnDraw(CDC* dc)
{
    if (!IsShown())
        return;
    POINT p = m_position;
    dc->LPtoDP(&p);
    const RECT square = SquareAround(p);
    // One pixel larger on each side for the visibility test. When that fails, the hit square stays
    // as it was.
    RECT grown{square.left - 1, square.top - 1, square.right + 1, square.bottom + 1};
    dc->DPtoLP(reinterpret_cast<POINT*>(&grown), 2);
    if (!dc->RectVisible(&grown))
        return;

    const int mapMode = dc->GetMapMode();
    const CPoint winOrg = dc->GetWindowOrg(), vpOrg = dc->GetViewportOrg();
    const CSize winExt = dc->GetWindowExt(), vpExt = dc->GetViewportExt();
    // From here one unit is one device pixel and both origins are zero, so the square can be drawn
    // in the device coordinates it was worked out in.
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);

    kvoViewInterface* view = GetControlKitServices()->GetActiveKvoView();
    const bool rotating = view && view->GetCurrentToolId() == kRotateToolId;
    const bool parentLocked = m_pParent && (m_pParent->GetFlags() & KVO_LOCKED);
    const bool disabled = (m_dwFlags & kDisabled) || parentLocked;
    const bool frame = (m_dwKind & KVO_FRAME_HANDLE) != 0;
    const bool vertex = (m_dwKind & KVO_VERTEX_HANDLE) != 0;
    if (frame || vertex) {
        CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
        COLORREF fill;
        if (rotating) {
            const bool notRotated = m_pParent && (m_pParent->IsTextContainer() & 1);
            fill = disabled || notRotated ? kDisabledBrush : kRotateBrush;
        } else {
            fill = disabled ? kDisabledBrush : (frame ? kFrameBrush : kVertexBrush);
        }
        CBrush brush(fill);
        CPen* oldPen = dc->SelectObject(&pen);
        CBrush* oldBrush = dc->SelectObject(&brush);
        if (rotating)
            dc->Ellipse(&square);
        else
            dc->Rectangle(&square);
        // The old objects go back before pen and brush are destroyed, as a GDI object must not be
        // deleted while selected.
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    }

    // The map mode goes back first because GDI ignores extents set under MM_TEXT, and the window
    // extent precedes the viewport extent as MM_ISOTROPIC requires. The DPtoLP below needs this
    // mapping restored.
    dc->SetMapMode(mapMode);
    dc->SetWindowExt(winExt);
    dc->SetViewportExt(vpExt);
    dc->SetWindowOrg(winOrg);
    dc->SetViewportOrg(vpOrg);

    // The hit square follows the zoom the handle was last drawn at.
    RECT logical = square;
    dc->DPtoLP(reinterpret_cast<POINT*>(&logical), 2);
    SetSquare(logical);
}
