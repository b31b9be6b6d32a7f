/*
 * Declares a frame-based graphic object that supplies its own outline, stroke, regions and copy
 * for an ellipse.
 */
#pragma once

// The ellipse inscribed in its frame, as a 120-point outline.

#include "drawing/model/kvoGraphicObjectEx.h"

class kvoEllipse : public kvoGraphicObjectEx {
public:
    // Stored in m_dwKind by the default constructor and again by a successful Create.
    static constexpr DWORD KIND = 0x11003;

    kvoEllipse();
    kvoEllipse(const RECT* rect, kvoViewport* owner, DWORD flags);
    kvoEllipse(const kvoEllipse& other);

    BOOL Create(const RECT* rect, kvoViewport* owner, DWORD flags);

    void DrawLine(CDC* dc, kvoLineDraw* line) override;
    // Returns a new heap object that the ellipse keeps no pointer to.
    kvoGraphicObject* Clone() override;
    BOOL GetRegion(CDC* dc, CRgn* rgn) override;
    BOOL GetDeviceRegion(CDC* dc, CRgn* rgn) override;
    void BuildShape(const kvoGeometryData* corners, kvoGeometryData* out) override;
    bool ShapeParameters(int64_t* parameters) const override;
};
