/*
 * Fills regions and rectangles from a stored LOGBRUSH, which with the pattern index is the state
 * this class adds. FillRegion makes a GDI brush from it on each call, while FillRect uses its
 * colour alone. A record is five words, but Read takes only four: the caller must already have
 * consumed the kind word to choose this class.
 */
#include "drawing/model/kvoBrushDraw.h"

#include "drawing/model/kvoKeptPixels.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/io/CFile.h"

#include <string>
#include <typeinfo>

kvoBrushDraw::kvoBrushDraw(UINT style, COLORREF color, LONG hatch)
{
    m_dwKind |= KVO_FILL_BRUSH;
    SetLogBrush(style, color, hatch);
}

kvoBrushDraw::kvoBrushDraw(COLORREF color)
{
    m_dwKind |= KVO_FILL_BRUSH;
    SetColor(color);
}

kvoBrushDraw::kvoBrushDraw(const kvoBrushDraw& other)
    : kvoFillDraw(other), m_nPatternIndex(other.m_nPatternIndex), m_logBrush(other.m_logBrush)
{
}

kvoBrushDraw::~kvoBrushDraw() = default;

void kvoBrushDraw::SetPatternIndex(int index)
{
    m_nPatternIndex = index;
    SetLogBrush(BS_DIBPATTERN, 0, 0);
}

BOOL kvoBrushDraw::SetLogBrush(const LOGBRUSH* brush)
{
    if (!brush)
        return FALSE;
    return SetLogBrush(brush->lbStyle, brush->lbColor, LONG(brush->lbHatch));
}

BOOL kvoBrushDraw::SetColor(COLORREF color)
{
    return SetLogBrush(BS_SOLID, color, 0);
}

BOOL kvoBrushDraw::SetLogBrush(UINT style, COLORREF color, LONG hatch)
{
    m_logBrush.lbStyle = style;
    m_logBrush.lbColor = color;
    m_logBrush.lbHatch = hatch;
    // Made only to learn whether GDI accepts the values; it goes at the end of the scope.
    CBrush test;
    return test.CreateBrushIndirect(&m_logBrush);
}

void kvoBrushDraw::FillRegion(CDC* dc, CRgn* logical, CRgn* device)
{
    if (!dc || !logical)
        return;
    kvoFillClip clip(dc, device);
    CBrush brush;
    // Values GDI refuses leave the region unpainted.
    if (brush.CreateBrushIndirect(&m_logBrush)) {
        CBrush* old = dc->SelectObject(&brush);
        dc->PaintRgn(logical);
        // The old brush goes back first, as a GDI brush must not be deleted while it is selected.
        dc->SelectObject(old);
    }
}

bool kvoBrushDraw::KeptKey(const RECT&, std::string* key, kvoKeptDrawing* how) const
{
    // A plain colour: its region costs far more to clip and fill than its
    // pixels cost to set. Painters built on this one fill otherwise.
    if (typeid(*this) != typeid(kvoBrushDraw) || m_logBrush.lbStyle != BS_SOLID)
        return false;
    how->cutAlike = true;
    *key = "brush";
    // The box is not part of the key, so the keys of two plain brushes differ by colour alone.
    kvoAppendKey(*key, uint32_t(m_logBrush.lbColor));
    return true;
}

void kvoBrushDraw::FillRect(CDC* dc, const RECT* rect)
{
    if (!dc || !rect)
        return;
    const COLORREF oldBk = dc->GetBkColor();
    // FillSolidRect changes the background colour of the dc, hence the save and restore around it.
    dc->FillSolidRect(rect, m_logBrush.lbColor);
    dc->SetBkColor(oldBk);
}

kvoFillDraw* kvoBrushDraw::Clone()
{
    return new kvoBrushDraw(*this);
}

void kvoBrushDraw::GetBrushWords(uint32_t* words, int index) const
{
    words[0] = m_logBrush.lbStyle;
    words[1] = m_logBrush.lbColor;
    // Narrowed to 32 bits to fit one word; the sign survives, as -1 is stored as 0xFFFFFFFF and
    // SetBrushWords turns it back into -1.
    words[2] = uint32_t(int32_t(m_logBrush.lbHatch));
    words[3] = uint32_t(index);
}

void kvoBrushDraw::SetBrushWords(const uint32_t* words)
{
    // Three words only: the index in words[3] is left to the caller.
    m_logBrush.lbStyle = words[0];
    m_logBrush.lbColor = words[1];
    m_logBrush.lbHatch = int32_t(words[2]);
}

BOOL kvoBrushDraw::Write(CFile* file, kvoFileHeader*)
{
    if (!file)
        return FALSE;
    uint32_t words[5] = {m_dwKind};
    GetBrushWords(words + 1, m_nPatternIndex);
    try {
        WriteWords(file, words, 5);
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvoBrushDraw::Read(CFile* file, kvoFileHeader*)
{
    if (!file)
        return FALSE;
    // Read into a local array, so a short or failed read leaves the brush as it was.
    uint32_t words[4];
    try {
        if (!ReadWords(file, words, 4))
            return FALSE;
    } catch (CException&) {
        return FALSE;
    }
    SetBrushWords(words);
    m_nPatternIndex = int32_t(words[3]);
    return TRUE;
}
