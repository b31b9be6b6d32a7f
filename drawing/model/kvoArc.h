#pragma once

// An open piece of the ellipse in the frame, from the start angle clockwise
// to the end angle, with optional line ends. Never filled.

#include "drawing/model/kvoDrawLineEnd.h"
#include "drawing/model/kvoClockArcShape.h"

class kvoArc : public kvoClockArcShape {
public:
    static constexpr DWORD KIND = 0x18003;

    kvoArc();
    kvoArc(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end);
    kvoArc(const kvoArc& other);

    // The angles are stored as given; both line ends become none.
    BOOL Create(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end);
    // While the step tool drags; the line ends are kept.
    void Reshape(const RECT* rect, kvoViewport* owner, DWORD flags, int start, int end);
    // Drawn at the last and at the first point of the curve.
    kvoDrawLineEnd* GetEndLineEnd() { return &m_endLineEnd; }
    kvoDrawLineEnd* GetStartLineEnd() { return &m_startLineEnd; }

    ~kvoArc() override;
    void DrawLine(CDC* dc, kvoLineDraw* line) override;
    void DrawFill(CDC* dc, kvoFillDraw* fill) override;
    kvoGraphicObject* Clone() override;
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;
    void BuildShape(const kvoGeometryData* corners, kvoGeometryData* out) override;

private:
    kvoDrawLineEnd m_endLineEnd;
    kvoDrawLineEnd m_startLineEnd;
};
