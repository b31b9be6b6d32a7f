#pragma once

// Fill with a plain GDI brush, in practice a solid colour. No brush is kept:
// every fill makes one from the LOGBRUSH and deletes it afterwards.

#include "drawing/model/kvoFillDraw.h"
#include "platform/gdi/GdiTypes.h"

class kvoBrushDraw : public kvoFillDraw {
public:
    kvoBrushDraw(UINT style, COLORREF color, LONG hatch);
    // A solid brush.
    explicit kvoBrushDraw(COLORREF color);
    kvoBrushDraw(const kvoBrushDraw& other);
    ~kvoBrushDraw() override;

    void FillRegion(CDC* dc, CRgn* logical, CRgn* device) override;
    // A plain rectangle of the brush colour, unclipped.
    void FillRect(CDC* dc, const RECT* rect) override;
    kvoFillDraw* Clone() override;
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;

    // Stores the index and sets the brush to (5, 0, 0).
    virtual void SetPatternIndex(int index);
    virtual BOOL SetLogBrush(const LOGBRUSH* brush);
    // Sets the brush (BS_SOLID, colour, 0).
    virtual BOOL SetColor(COLORREF color);
    // Stores the brush; TRUE when GDI can make a brush of it (the values are
    // kept either way).
    virtual BOOL SetLogBrush(UINT style, COLORREF color, LONG hatch);

    COLORREF GetColor() const { return m_logBrush.lbColor; }
    UINT GetStyle() const { return m_logBrush.lbStyle; }
    LONG GetHatch() const { return LONG(m_logBrush.lbHatch); }
    int GetPatternIndex() const { return m_nPatternIndex; }
    // The colour alone, without asking GDI.
    void SetColorValue(COLORREF color) { m_logBrush.lbColor = color; }

protected:
    bool KeptKey(const RECT& box, std::string* key, kvoKeptDrawing* how) const override;

    // The record words after the kind word: style, colour, hatch, index.
    void GetBrushWords(uint32_t* words, int index) const;
    void SetBrushWords(const uint32_t* words);

    int m_nPatternIndex = -1;
    LOGBRUSH m_logBrush;
};
