#pragma once

// A rectangle with rounded corners. The corner ellipses are as wide as they
// are high and never larger than the shorter side; -1 asks for an automatic
// size, fixed at the next recalculation.

#include "drawing/model/kvoGraphicObjectEx.h"

class kvoRoundRect : public kvoGraphicObjectEx {
public:
    static constexpr DWORD KIND = 0x10803;

    kvoRoundRect();
    kvoRoundRect(const RECT* rect, kvoViewport* owner, DWORD flags);
    kvoRoundRect(const kvoRoundRect& other);

    BOOL SetRect(const RECT* rect, kvoViewport* owner, DWORD flags);
    void SetCornerRadius(int r);
    int GetCornerWidth() const { return m_cornerWidth; }
    int GetCornerHeight() const { return m_cornerHeight; }

    void DrawLine(CDC* dc, kvoLineDraw* line) override;
    kvoGraphicObject* Clone() override;
    BOOL GetDeviceRegion(CDC* dc, CRgn* rgn) override;
    // The corners scale with the frame: kept as they were, a rectangle made
    // smaller would come out rounder, down to an ellipse.
    void Scale(double sx, double sy) override;
    void Recalc() override;
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;
    void BuildShape(const kvoGeometryData* corners, kvoGeometryData* out) override;
    bool ShapeParameters(int64_t* parameters) const override;

private:
    int m_cornerWidth = -1;
    int m_cornerHeight = -1;
};
