/*
 * Implements the rectangle that shows only its line. Each constructor ends in SetDefaults, which
 * takes away the fill and hides the centre handle, the one for turning about. Drawing goes
 * straight to DrawLine, without the fill step and visibility test of kvoRect.
 */
#include "drawing/model/kvoRect.h"

#include "platform/gdi/CDC.h"

#include <algorithm>

kvoSimpleRect::kvoSimpleRect()
{
    m_dwKind |= 0x20;
    m_nOption |= 5;
    SetDefaults();
}

kvoSimpleRect::kvoSimpleRect(const RECT* rect, kvoViewport* owner, DWORD flags) : kvoRect(rect, owner, flags)
{
    m_dwKind |= 0x20;
    m_nOption |= 5;
    SetDefaults();
}

kvoSimpleRect::kvoSimpleRect(const kvoSimpleRect& other) : kvoRect(other)
{
    m_frameOutline.Copy(other.m_frameOutline);
    m_bFreeResize = other.m_bFreeResize;
    m_dwKind |= 0x20;
    SetDefaults();
}

kvoGraphicObject* kvoSimpleRect::Clone()
{
    return new kvoSimpleRect(*this);
}

void kvoSimpleRect::OnDraw(CDC* dc)
{
    if (!dc || !IsShown())
        return;
    DrawLine(dc, &m_lineDraw);
    if ((m_dwFlags & KVO_SELECTED) && !dc->IsPrinting())
        DrawHandle(dc);
}

void kvoSimpleRect::OnDrawContent(CDC* dc)
{
    if (dc && IsShown())
        DrawLine(dc, &m_lineDraw);
}

// Called from the constructors, where the virtual call reaches this version even if a derived
// class overrides it.
void kvoSimpleRect::SetDefaults()
{
    SetFillDraw(nullptr);
    if (m_pCenterHandle)
        m_pCenterHandle->SetFlags(m_pCenterHandle->GetFlags() & ~KVO_VISIBLE);
}

void kvoSimpleRect::SetToolMode(int toolId)
{
    // Unlike in kvoRect, the insert-vertex tool leaves the frame handles enabled.
    const bool disable = toolId == KVO_TOOL_VERTEX;
    // Handles not built yet take the bit as a group and get no SetToolMode call of their own.
    if (!m_frameHandles.IsBuilt()) {
        m_frameHandles.SetFlagBits(KVO_HANDLE_DISABLED, disable);
        return;
    }
    for (kvoHandle* h : m_frameHandles) {
        if (!h)
            continue;
        h->SetToolMode(toolId);
        const DWORD f = h->GetFlags();
        h->SetFlags(disable ? f | KVO_HANDLE_DISABLED : f & ~KVO_HANDLE_DISABLED);
    }
}

BOOL kvoSimpleRect::CanEditMode(int viewMode)
{
    return viewMode != 8 && viewMode != 9;
}

void kvoSimpleRect::GetFrameRect(RECT* out)
{
    if (!out)
        return;
    // A 100 by 40 frame turned by 90 degrees gives bounds 40 wide and 100 high.
    kvoGeometryData frame;
    GetRotatedFrame(&frame);
    if (frame.GetCount() == 0) {
        *out = RECT{0, 0, 0, 0};
        return;
    }
    frame.GetBoundRect(out);
}

void kvoSimpleRect::SetFrameRect(const RECT* rc)
{
    if (!rc || !m_pViewport || m_frameHandles.GetCount() == 0)
        return;
    // Recalc is not called here, because it would normalise the corners; a reversed rc stays
    // reversed until the next Recalc.
    const POINT corners[4] = {{rc->left, rc->top}, {rc->left, rc->bottom}, {rc->right, rc->bottom}, {rc->right, rc->top}};
    m_points.SetPoints(corners, 4);
    GetRotatedFrame(&m_frameOutline);
    const int n = std::min(m_frameHandles.GetCount(), m_frameOutline.GetCount());
    for (int i = 0; i < n; ++i)
        m_frameHandles.MoveHandleTo(i, &m_frameOutline.GetAt(i));
}
