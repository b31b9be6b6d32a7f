#pragma once

// A rectangle that keeps a generated outline, the shape: ellipses, rounded
// rectangles, chords, pies and arcs. The corners and the rotation angle are
// what is stored; the shape is rebuilt from them on every recalculation, and
// everything that is drawn, bounded and hit is the shape.

#include "drawing/model/kvoRect.h"

#include <cstdint>

class kvoGraphicObjectEx : public kvoRect {
public:
    static constexpr DWORD KIND = 0x10000;

    kvoGraphicObjectEx();
    kvoGraphicObjectEx(const kvoGraphicObjectEx& other);

    const kvoGeometryData& GetShape() const { return m_shape; }

    BOOL SetGeometry(const kvoGeometryData* geometry, kvoViewport* owner, DWORD flags) override;
    kvoGeometryData* GetShapeOutline() override;
    ~kvoGraphicObjectEx() override;
    kvoGeometryData* GetOutline() override;
    void DrawFrame(CDC* dc, kvoLineDraw* line) override;
    void DrawLine(CDC* dc, kvoLineDraw* line) override;
    BOOL HitTestInside(int x, int y) override;
    BOOL HitTestOutline(int x, int y) override;
    kvoGraphicObject* Clone() override;
    POINT* GetCenter(POINT* out) override;
    BOOL GetDeviceRegion(CDC* dc, CRgn* rgn) override;
    void Recalc() override;
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;

    // out becomes the class's outline for the bounds of corners, unturned.
    virtual void BuildShape(const kvoGeometryData* corners, kvoGeometryData* out);
    // True where BuildShape depends on the bounds and *parameters alone,
    // set here: a shape built once is then kept while they stay.
    virtual bool ShapeParameters(int64_t* parameters) const;

    // Clock degrees brought into 0..359.
    static int NormalizeAngle(int degrees);
    // Points generated for a curve from start to end: a multiple of 3 up to
    // 60 for short spans, 60 for everything else.
    static int GetSegmentCount(int start, int end);

protected:
    // The corners rewritten as given, not normalised: (l, t), (l, b), (r, b), (r, t).
    void SetCornersAsGiven(const RECT* rect);
    // The record's int32 fields; file exceptions reach the caller.
    static void WriteInt32(CFile* file, int v);
    static BOOL ReadInt32(CFile* file, int* v);

    kvoGeometryData m_shape;

private:
    // What the shape was last built from, and its stamp then (0: none kept).
    struct ShapeMade {
        RECT bounds;
        int angle;
        int64_t parameters;
        uint64_t stamp;
        bool Same(const ShapeMade& o) const
        {
            return bounds.left == o.bounds.left && bounds.top == o.bounds.top && bounds.right == o.bounds.right &&
                   bounds.bottom == o.bounds.bottom && angle == o.angle && parameters == o.parameters;
        }
    };
    ShapeMade m_shapeMade{};
};
