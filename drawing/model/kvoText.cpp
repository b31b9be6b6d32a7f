/*
 * Draws a text object as fill, text and frame line, and fits its frame to the text. The object
 * owns its text painter through a raw pointer, separately from the fill painter of the rectangle.
 * OnDraw and OnDrawContent share DrawText, and only OnDraw adds the selection handles. AutoSize
 * measures the painter's text on a screen DC through GetDrawRect and hands the new frame to
 * SetRect.
 */
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoKinds.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/ScaledMeasures.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoTextDraw.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"
#include "platform/textdraw/TextDrawParams.h"

#include <algorithm>

kvoText::kvoText(const RECT* frame, kvoViewport* owner, const TextDrawParams* params, DWORD flags)
    : kvoRect(frame, owner, flags)
{
    m_dwKind |= KVO_KIND_TEXT_BIT;
    m_bFreeResize = TRUE;
    SetTextParams(params);
}

kvoText::kvoText(const kvoText& other) : kvoRect()
{
    CopyFrom(other);
    m_frameOutline.Copy(other.m_frameOutline);
    m_pViewport = other.m_pViewport;
    m_text = other.m_text;
    // The text painter's Clone makes a kvoTextDraw, so the cast holds; sharing the pointer would
    // delete the painter twice.
    if (other.m_pTextDraw)
        m_pTextDraw = static_cast<kvoTextDraw*>(other.m_pTextDraw->Clone());
    m_bFreeResize = TRUE;
}

kvoText::~kvoText()
{
    delete m_pTextDraw;
}

kvoGraphicObject* kvoText::Clone()
{
    return new kvoText(*this);
}

BOOL kvoText::SetTextParams(const TextDrawParams* params)
{
    SetFillDraw(nullptr);
    delete m_pTextDraw;
    m_pTextDraw = new kvoTextDraw(params);
    SetFillDraw(new kvoBrushDraw(RGB(255, 255, 255)));
    if (params && params->text)
        m_text = m_pTextDraw->GetText();
    return TRUE;
}

void kvoText::SetText(const char* text)
{
    m_text = CString(text ? text : "");
    if (m_pTextDraw)
        m_pTextDraw->SetText(m_text);
}

void kvoText::GetDrawRect(RECT* out, TextDrawParams* block, CDC* dc)
{
    if (!out || !block)
        return;
    CDC* const oldDC = block->dc;
    const RECT oldRect = block->rect;
    block->dc = dc;
    // The layout call reports its result in the block's own rectangle, so the result is copied out
    // before the old values go back.
    qelGetDrawRect(block);
    *out = block->rect;
    block->rect = oldRect;
    block->dc = oldDC;
}

// --- drawing ---------------------------------------------------------------------

void kvoText::DrawText(CDC* dc)
{
    if (!IsBodyVisible(dc))
        return;
    // The fill comes first because it would cover the text, and the frame line comes last so that
    // it lies on top of both.
    if (m_pFillDraw && (m_dwFlags & KVO_DRAW_FILL))
        DrawFill(dc, m_pFillDraw);
    if (m_pTextDraw)
        m_pTextDraw->Paint(dc, this);
    DrawLine(dc, &m_lineDraw);
}

void kvoText::OnDraw(CDC* dc)
{
    if (!dc || !IsShown())
        return;
    DrawText(dc);
    if ((m_dwFlags & KVO_SELECTED) && !dc->IsPrinting())
        DrawHandle(dc);
}

void kvoText::OnDrawContent(CDC* dc)
{
    DrawText(dc);
}

void kvoText::TakeDrawnState(CDC* dc)
{
    // The same visibility test as in DrawText, so that an object that would not be drawn does not
    // change either.
    if (IsBodyVisible(dc) && m_pTextDraw)
        m_pTextDraw->TakeDrawnState(this);
}

BOOL kvoText::HitTestInside(int x, int y)
{
    if (!IsShown())
        return FALSE;
    const POINT p{x, y};
    return GetShapeOutline()->PtInPolygon(&p);
}

BOOL kvoText::Flip(int mode)
{
    // The frame turns; the glyphs are never mirrored. Any other mode is an
    // angle, and turning goes through the rectangle so the corners stay put.
    const int angle = TruncToInt(m_dRotation);
    if (mode == 1)
        Rotate(UndoTurnDegrees(angle));
    else if (mode == 2)
        Rotate(TurnDifference(180, angle));
    else
        Rotate(mode);
    return TRUE;
}

void kvoText::BeginTrack(int dragMode, kvoGraphicObject* handle)
{
    kvoRect::BeginTrack(dragMode, handle);
}

void kvoText::EndTrack(int dragMode, kvoGraphicObject* handle)
{
    kvoRect::EndTrack(dragMode, handle);
}

void kvoText::Scale(double sx, double sy)
{
    kvoRect::Scale(sx, sy);
    if (!m_pTextDraw)
        return;
    TextDrawParams* p = m_pTextDraw->GetParams();
    // The sizes scale only when both are positive, so a painter without a style keeps its zeros.
    if (p->charWidth > 0 && p->charHeight > 0) {
        p->charWidth = ScaledMeasure(p->charWidth, sx, 1);
        p->charHeight = ScaledMeasure(p->charHeight, sy, 1);
    }
}

// --- automatic size ------------------------------------------------------------------

BOOL kvoText::AutoSize(BOOL exact)
{
    RECT r;
    GetBoundRect(&r);
    if (!m_pTextDraw)
        return SetRect(&r, m_pViewport, m_dwFlags);

    CDC dc;
    // An object without a viewport window is measured on the display itself.
    if (m_pViewport && m_pViewport->m_pOwner)
        dc.CreateForWindow(m_pViewport->m_pOwner);
    else
        dc.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    if (m_pViewport)
        m_pViewport->PrepareDC(&dc);

    TextDrawParams* block = m_pTextDraw->GetParams();
    block->face = m_pTextDraw->GetFaceName().GetString();
    block->text = m_pTextDraw->GetText().GetString();
    block->rect = r;
    RECT d;
    GetDrawRect(&d, block, &dc);

    const int inset = kvoTextDraw::GetInset(m_lineDraw.GetWidth(), m_lineDraw.GetStyle());
    const int margin = m_lineDraw.GetStyle() == PS_NULL ? 0 : 2 * inset + 10;
    LONG right, bottom;
    // For vertical text the two sides of the measured box change places: its height becomes the
    // frame's width.
    if (block->direction == textdraw::kDirectionVertical) {
        right = r.left + (d.bottom - d.top);
        bottom = r.top + (d.right - d.left);
    } else {
        // The text part is never wider than the present frame; only the margin can push the right
        // edge further out.
        right = r.left + std::min(d.right - d.left, r.right - r.left);
        bottom = r.top + (d.bottom - d.top);
    }
    right += margin;
    bottom += margin;
    // With a frame from 0 to 1000, a text 600 wide and a margin of 30, exact moves the right edge
    // to 630, while otherwise it stays at 1000.
    if (exact) {
        r.right = right;
        r.bottom = bottom;
    } else {
        r.right = std::max(r.right, right);
        r.bottom = std::max(r.bottom, bottom);
    }
    return SetRect(&r, m_pViewport, m_dwFlags);
}
