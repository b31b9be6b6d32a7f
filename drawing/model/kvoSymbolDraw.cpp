/*
 * Fills an object with a symbol that the painter owns. Paint takes the bounds and angle from the
 * object and keeps the angle, which FillRect and Write then use without an object at hand. Write
 * and Read store the angle followed by the symbol's own data.
 */
#include "drawing/model/kvoSymbolDraw.h"

#include "drawing/model/CJRX.h"
#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoRecordWords.h"

kvoSymbolDraw::kvoSymbolDraw(const char* path)
{
    m_dwKind = KIND;
    if (path)
        LoadSymbol(path);
}

kvoSymbolDraw::kvoSymbolDraw(const kvoSymbolDraw& other) : kvoFillDraw(other), m_nAngle(other.m_nAngle)
{
    // The symbol has a single owner, so a copy needs its own clone.
    if (other.m_pSymbol)
        m_pSymbol.reset(other.m_pSymbol->Clone());
}

kvoSymbolDraw::~kvoSymbolDraw() = default;

kvoFillDraw* kvoSymbolDraw::Clone()
{
    return new kvoSymbolDraw(*this);
}

void kvoSymbolDraw::SetSymbol(CJRXEx* symbol)
{
    m_pSymbol.reset(symbol);
}

BOOL kvoSymbolDraw::LoadSymbol(const char* path)
{
    // The old symbol is gone before the load starts, and a failed load leaves the new object in
    // place.
    m_pSymbol = std::make_unique<CJRXEx>();
    return m_pSymbol->LoadFile(path);
}

void kvoSymbolDraw::Paint(CDC* dc, kvoGraphicObject* object)
{
    if (!dc || !object || !m_pSymbol)
        return;
    RECT r;
    object->GetBoundRect(&r);
    m_nAngle = TruncToInt(object->GetRotationAngle());
    m_pSymbol->Draw(dc, &r, m_nAngle);
}

void kvoSymbolDraw::FillRegion(CDC*, CRgn*, CRgn*) {}

void kvoSymbolDraw::FillRect(CDC* dc, const RECT* rect)
{
    if (dc && rect && m_pSymbol)
        m_pSymbol->Draw(dc, rect, m_nAngle);
}

BOOL kvoSymbolDraw::Write(CFile* file, kvoFileHeader*)
{
    if (!file || !m_pSymbol)
        return FALSE;
    try {
        // Read does not read this kind word back; its caller must have consumed it.
        WriteInt32(file, int32_t(m_dwKind));
        WriteInt32(file, m_nAngle);
        return m_pSymbol->Write(file);
    } catch (CException&) {
        return FALSE;
    }
}

BOOL kvoSymbolDraw::Read(CFile* file, kvoFileHeader*)
{
    if (!file)
        return FALSE;
    try {
        m_nAngle = ReadInt32(file);
        // A symbol already present is read into again, so pointers from GetSymbol stay valid.
        if (!m_pSymbol)
            m_pSymbol = std::make_unique<CJRXEx>();
        return m_pSymbol->Read(file);
    } catch (CException&) {
        return FALSE;
    }
}
