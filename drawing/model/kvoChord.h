#pragma once

// A segment of the ellipse in the frame, cut off by a straight edge: the
// curve runs clockwise from the start angle to the end angle (clock degrees
// on the unturned frame) and the closing edge is the chord.

#include "drawing/model/kvoClockArcShape.h"

class kvoChord : public kvoClockArcShape {
public:
    static constexpr DWORD KIND = 0x12003;

    kvoChord();
    kvoChord(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end);
    kvoChord(const kvoChord& other);

    // The angles are stored as given.
    BOOL Create(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end);
    // While the step tool drags: the corners as given, the frame handles left alone.
    void Reshape(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end);

    kvoGraphicObject* Clone() override;
    void BuildShape(const kvoGeometryData* corners, kvoGeometryData* out) override;
};
