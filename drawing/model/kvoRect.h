#pragma once

// Everything that is a rectangle in its own frame: four corners of an
// axis-parallel frame and a rotation angle about the frame's centre. What is
// drawn, bounded and hit is the frame turned by that angle; the corners never
// turn.

#include "drawing/model/kvoGraphicObject.h"

// Tool ids the rectangles react to.
constexpr int KVO_TOOL_INSERT_VERTEX = 3001;
constexpr int KVO_TOOL_ROTATE = 3008;
constexpr int KVO_TOOL_VERTEX = 3011;

// A handle's state flag: drawn grey, never hit.
constexpr DWORD KVO_HANDLE_DISABLED = 0x2;

class kvoRect : public kvoGraphicObject {
public:
    kvoRect();
    kvoRect(const RECT* rect, kvoViewport* owner, DWORD flags);
    kvoRect(const kvoRect& other);

    // Normalises a copy of rect and makes it the four corners; flag 0x10
    // builds the eight frame handles. Returns what Create returned.
    BOOL SetRect(const RECT* rect, kvoViewport* owner, DWORD flags);

    BOOL IsFreeResize() const { return m_bFreeResize; }
    void SetFreeResize(BOOL free) { m_bFreeResize = free; }
    const kvoGeometryData& GetFrameOutline() const { return m_frameOutline; }

    BOOL Flip(int mode) override;
    ~kvoRect() override;
    kvoGeometryData* GetOutline() override;
    void OnDraw(CDC* dc) override;
    void DrawFrame(CDC* dc, kvoLineDraw* line) override;
    BOOL HitTestInside(int x, int y) override;
    BOOL HitTestOutline(int x, int y) override;
    void GetUpdateRect(RECT* out) override;
    kvoGraphicObject* Clone() override;
    void BeginTrack(int dragMode, kvoGraphicObject* handle) override;
    void Track(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc) override;
    void EndTrack(int dragMode, kvoGraphicObject* handle) override;
    BOOL GetRegion(CDC* dc, CRgn* rgn) override;
    void MoveBy(const SIZE* size) override;
    void Rotate(int degrees) override;
    void RotateAbout(int degrees, const POINT* centre) override;
    void Scale(double sx, double sy) override;
    void SetToolMode(int toolId) override;
    void Recalc() override;
    BOOL CanEditMode(int viewMode) override;
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    void OnDrawContent(CDC* dc) override;

    // out becomes the 8-point frame of the corners turned by the rotation
    // angle; quarter and half turns are exact.
    virtual void GetRotatedFrame(kvoGeometryData* out);
    virtual void ReservedHook();
    virtual void MoveTopEdge(int d);
    virtual void MoveBottomEdge(int d);
    virtual void MoveLeftEdge(int d);
    virtual void MoveRightEdge(int d);
    // From the corners at the start of the drag.
    virtual void SetTopEdgeFromStart(int d);
    virtual void SetBottomEdgeFromStart(int d);
    virtual void SetLeftEdgeFromStart(int d);
    virtual void SetRightEdgeFromStart(int d);

protected:
    // Steps 1 to 4 of drawing, shared by OnDraw and OnDrawContent.
    void DrawBody(CDC* dc);
    // Whether the shown frame, widened by the line, reaches the DC's visible area.
    BOOL IsBodyVisible(CDC* dc) const;
    // The corners turned by trunc(angle) about the drag-start centre, drawn
    // inverting with the dotted feedback style.
    void DrawTrackFeedback(CDC* dc);
    // How one step of a frame-handle drag goes: whether the corners keep the
    // start's proportions, by how many degrees the mouse points are turned
    // back into the unturned frame, and whether a step that moved nothing
    // is applied all the same.
    struct FrameDragRule {
        bool keepRatio = false;
        int undoTurn = 0;
        bool applyStill = false;
    };
    void TrackFrameHandle(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc,
                          const FrameDragRule& rule);

    kvoGeometryData m_frameOutline;
    // Set: corner handles resize freely and Shift keeps the proportions.
    // Clear: the other way round.
    BOOL m_bFreeResize = FALSE;
};

// A rectangle drawn as an outline only and never rotated.
class kvoSimpleRect : public kvoRect {
public:
    kvoSimpleRect();
    kvoSimpleRect(const RECT* rect, kvoViewport* owner, DWORD flags);
    kvoSimpleRect(const kvoSimpleRect& other);

    kvoGraphicObject* Clone() override;
    void OnDraw(CDC* dc) override;
    void OnDrawContent(CDC* dc) override;
    void SetDefaults() override;
    void SetToolMode(int toolId) override;
    BOOL CanEditMode(int viewMode) override;

    // Bounds of the turned 8-point frame.
    virtual void GetFrameRect(RECT* out);
    // The corners become rc as given (not normalised); only for an object
    // with a viewport and frame handles.
    virtual void SetFrameRect(const RECT* rc);
};

#include "drawing/model/kvoHandle.h"
