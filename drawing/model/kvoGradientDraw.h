#pragma once

// Two-colour gradient fill: the bounding box of the region painted band by
// band with solid brushes, clipped to the shape. Types:
//   0 horizontal, 1 horizontal mirrored, 2 vertical, 3 vertical mirrored,
//   4 from the top-left corner, 5 from the top-right corner,
//   6 box (first colour on the edges, second at the centre),
//   7 diagonal from top-left, 8 diagonal from bottom-left.
// On screen a new band starts only when the colour moves by more than 3
// summed channel units; on paper every change makes one.

#include "drawing/model/kvoFillDraw.h"

class CBrush;

class kvoGradientDraw : public kvoFillDraw {
public:
    kvoGradientDraw();
    kvoGradientDraw(const kvoGradientDraw& other);
    ~kvoGradientDraw() override;

    void SetColor1(COLORREF color) { m_crColor1 = color; }
    void SetColor2(COLORREF color) { m_crColor2 = color; }
    // 0 .. 8; any other type paints nothing.
    void SetGradientType(int type) { m_nType = type; }
    COLORREF GetColor1() const { return m_crColor1; }
    COLORREF GetColor2() const { return m_crColor2; }
    int GetGradientType() const { return m_nType; }

    void FillRegion(CDC* dc, CRgn* logical, CRgn* device) override;
    kvoFillDraw* Clone() override;
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;

    // The colour at step p of n between from and to, as every band gets it.
    static COLORREF ColorAt(COLORREF from, COLORREF to, int p, int n);

protected:
    bool KeptKey(const RECT& box, std::string* key, kvoKeptDrawing* how) const override;

private:
    // limit: the logical box outside which nothing need be drawn.
    void DrawGradient(CDC* dc, int left, int top, int right, int bottom, const RECT& limit);
    void ColumnBands(CDC* dc, int left, int top, int right, int bottom, COLORREF from, COLORREF to, int n);
    void RowBands(CDC* dc, int left, int top, int right, int bottom, COLORREF from, COLORREF to, int n);
    void CornerStrips(CDC* dc, int left, int top, int right, int bottom, bool topRight);
    void BoxStrips(CDC* dc, int left, int top, int right, int bottom);
    void DiagonalBands(CDC* dc, int left, int top, int right, int bottom, bool fromBottom, const RECT& limit);

    COLORREF m_crColor1 = 0xFFFFFF;
    COLORREF m_crColor2 = 0xFF0000;
    int m_nType = 0;
};
