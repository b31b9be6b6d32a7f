#pragma once

// What the chord, the pie and the arc share: a piece of the ellipse in the
// frame that runs clockwise from a start angle to an end angle (clock
// degrees on the unturned frame).

#include "drawing/model/kvoGraphicObjectEx.h"

class kvoClockArcShape : public kvoGraphicObjectEx {
public:
    void SetStartAngle(int degrees);
    void SetEndAngle(int degrees);
    int GetStartAngle() const { return m_start; }
    int GetEndAngle() const { return m_end; }

    BOOL Flip(int mode) override;
    // The frame-shape record followed by the two angles.
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;

protected:
    kvoClockArcShape() = default;
    kvoClockArcShape(const kvoClockArcShape& other) = default;

    // Takes the angles as given and rebuilds the generated outline.
    void SetAngles(int start, int end);
    // The record up to and with the angles; file exceptions reach the caller.
    BOOL ReadAngles(CFile* file, kvoFileHeader* header);
    BOOL WriteAngles(CFile* file, kvoFileHeader* header);
    // The curve between the angles on the bounds of the corners.
    void BuildCurve(const kvoGeometryData* corners, kvoGeometryData* out) const;

    int m_start = 0;
    int m_end = 180;
};
