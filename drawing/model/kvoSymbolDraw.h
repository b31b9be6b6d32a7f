#pragma once

// Fill with a symbol: the jrx drawing fitted into the object's bounding
// rectangle and turned with the object. Nothing is clipped.

#include "drawing/model/kvoFillDraw.h"

#include <memory>

class CJRXEx;

class kvoSymbolDraw : public kvoFillDraw {
public:
    static constexpr DWORD KIND = KVO_FILL_BASE | KVO_FILL_SYMBOL;

    // No symbol; loads path when one is given.
    explicit kvoSymbolDraw(const char* path = nullptr);
    kvoSymbolDraw(const kvoSymbolDraw& other);
    ~kvoSymbolDraw() override;

    void Paint(CDC* dc, kvoGraphicObject* object) override;
    void FillRegion(CDC* dc, CRgn* logical, CRgn* device) override;
    void FillRect(CDC* dc, const RECT* rect) override;
    kvoFillDraw* Clone() override;
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;

    // A new symbol from the file; the result of its LoadFile.
    virtual BOOL LoadSymbol(const char* path);

    CJRXEx* GetSymbol() const { return m_pSymbol.get(); }
    // Takes ownership.
    void SetSymbol(CJRXEx* symbol);
    int GetAngle() const { return m_nAngle; }

private:
    std::unique_ptr<CJRXEx> m_pSymbol;
    int m_nAngle = 0;
};
