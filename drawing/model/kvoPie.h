#pragma once

// A sector of the ellipse in the frame: the curve from the start angle to the
// end angle, closed through the centre of the frame.

#include "drawing/model/kvoClockArcShape.h"

class kvoPie : public kvoClockArcShape {
public:
    static constexpr DWORD KIND = 0x14003;

    kvoPie();
    kvoPie(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end);
    kvoPie(const kvoPie& other);

    // The corners and angles as given; the frame handles follow the corners.
    BOOL SetRect(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end);
    // The same without moving the handles, while the step tool drags.
    void SetRectForTracking(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end);

    kvoGraphicObject* Clone() override;
    void BuildShape(const kvoGeometryData* corners, kvoGeometryData* out) override;

private:
    BOOL SetUp(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end, BOOL moveHandles);
};
