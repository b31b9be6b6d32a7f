#pragma once

// Polygons (closed outlines) and polylines (flag 0x40, open outlines): the
// outline is the object's own point list, with a vertex handle per point,
// eight frame handles on the bounds and a centre handle. Line ends are drawn
// on polylines only.

#include "drawing/model/kvoDrawLineEnd.h"
#include "drawing/model/kvoGraphicObject.h"

class kvoPolygon : public kvoGraphicObject {
public:
    static constexpr DWORD KIND = 5;

    explicit kvoPolygon(kvoViewport* owner);
    kvoPolygon(const kvoPolygon& other);

    // TRUE for a polyline and for anything under three points.
    BOOL IsOpen() const;
    void AddVertex(const POINT* p, int pointType);
    void RemoveVertex(int i);
    void DrawLineEnds(CDC* dc);
    // Scales the points so that their bounds become target; a reversed
    // target mirrors.
    void FitToRect(const RECT* target);
    // Each keeps the opposite edge and ignores a step that would leave the
    // polygon under 1 mm.
    void ResizeTopEdge(int dy);
    void ResizeBottomEdge(int dy);
    void ResizeLeftEdge(int dx);
    void ResizeRightEdge(int dx);
    kvoDrawLineEnd* GetLastLineEnd() { return &m_lastLineEnd; }
    kvoDrawLineEnd* GetFirstLineEnd() { return &m_firstLineEnd; }

    ~kvoPolygon() override;
    kvoGraphicObject* HitTest(const POINT* pt) override;
    void OnDraw(CDC* dc) override;
    void DrawFrame(CDC* dc, kvoLineDraw* line) override;
    void DrawLine(CDC* dc, kvoLineDraw* line) override;
    kvoGraphicObject* Clone() override;
    void BeginTrack(int dragMode, kvoGraphicObject* handle) override;
    void Track(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc) override;
    void EndTrack(int dragMode, kvoGraphicObject* handle) override;
    void SetToolMode(int toolId) override;
    void Recalc() override;
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;
    void OnDrawContent(CDC* dc) override;

    virtual void InsertVertex(int after, const POINT* p, int pointType);

private:
    void DrawBody(CDC* dc);
    void TrackVertex(int i, const POINT* prev, const POINT* cur, CDC* dc);
    // The grey outline and the black frame in inverting dots.
    void DrawResizeFeedback(CDC* dc);
    // A corner drag that keeps the height-to-width ratio of the drag start.
    void ResizeCorner(int k, const POINT* cur);

    kvoDrawLineEnd m_lastLineEnd;
    kvoDrawLineEnd m_firstLineEnd;
};
