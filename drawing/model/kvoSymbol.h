#pragma once

// The page object that shows a symbol: a rectangle filled by a symbol
// painter. A flip mirrors the drawing inside the rectangle.

#include "drawing/model/kvoRect.h"
#include "platform/text/CString.h"

class CJRXEx;

class kvoSymbol : public kvoRect {
public:
    static constexpr DWORD KIND = 0x200003;

    kvoSymbol();
    kvoSymbol(const RECT* rect, kvoViewport* owner, DWORD flags);
    kvoSymbol(const kvoSymbol& other);

    BOOL SetRect(const RECT* rect, kvoViewport* owner, DWORD flags);
    // The painter's symbol; NULL without a symbol painter.
    CJRXEx* GetJRX() const;

    // Kept with the object for the palettes, never written.
    CString m_strName;
    CString m_strCategory;

    BOOL Flip(int mode) override;
    ~kvoSymbol() override;
    kvoGraphicObject* Clone() override;
    void Recalc() override;
};
