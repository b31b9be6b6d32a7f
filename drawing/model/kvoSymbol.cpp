/*
 * Shows a symbol as a rectangle whose drawing comes from its fill painter. GetJRX fetches the
 * symbol from that painter, and Flip mirrors it there or, without one, flips the plain rectangle.
 * The constructors and SetRect set the kind word after the base class has done its part.
 */
#include "drawing/model/kvoSymbol.h"

#include "drawing/model/CJRX.h"
#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoSymbolDraw.h"

kvoSymbol::kvoSymbol()
{
    m_dwKind = KIND;
}

kvoSymbol::kvoSymbol(const RECT* rect, kvoViewport* owner, DWORD flags)
{
    SetRect(rect, owner, flags);
    // SetRect sets the kind only on success, so it is set here for a refused rectangle too.
    m_dwKind = KIND;
}

kvoSymbol::kvoSymbol(const kvoSymbol& other) : kvoRect(other)
{
    m_strName = other.m_strName;
    m_strCategory = other.m_strCategory;
    m_pViewport = other.m_pViewport;
    m_dwKind = KIND;
}

kvoSymbol::~kvoSymbol() = default;

BOOL kvoSymbol::SetRect(const RECT* rect, kvoViewport* owner, DWORD flags)
{
    const BOOL ok = kvoRect::SetRect(rect, owner, flags);
    if (ok)
        m_dwKind = KIND;
    return ok;
}

CJRXEx* kvoSymbol::GetJRX() const
{
    kvoFillDraw* fill = GetFillDraw();
    // The kind bit is what makes the cast below valid.
    if (!fill || !(fill->GetKind() & KVO_FILL_SYMBOL))
        return nullptr;
    return static_cast<kvoSymbolDraw*>(fill)->GetSymbol();
}

kvoGraphicObject* kvoSymbol::Clone()
{
    return new kvoSymbol(*this);
}

void kvoSymbol::Recalc()
{
    kvoRect::Recalc();
}

BOOL kvoSymbol::Flip(int mode)
{
    // Without a symbol painter it flips as a rectangle.
    CJRXEx* symbol = GetJRX();
    if (!symbol)
        return kvoRect::Flip(mode);
    const int a = TruncToInt(m_dRotation);
    const int r = (a + 720) % 360;
    // At an angle of 30, mode 1 passes 150 to Rotate and mode 2 passes 330; at 0 or 360 only the
    // mirror bit toggles.
    if (r != 0)
        Rotate(mode == 1 ? 180 - a : mode == 2 ? 360 - a : r);
    if (mode == 1)
        symbol->SetMirror(symbol->GetMirror() ^ CJRXEx::kMirrorHorizontal);
    else if (mode == 2)
        symbol->SetMirror(symbol->GetMirror() ^ CJRXEx::kMirrorVertical);
    return TRUE;
}
