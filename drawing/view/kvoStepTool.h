#pragma once

// Arcs, chords and pies made in three gestures: the frame of the whole
// ellipse is dragged like a rectangle, a click on the ellipse fixes the start
// angle, and a click, or the release of a drag, fixes the end angle. The
// shape is one undo step; the tool then gives way to the select tool.

#include "drawing/view/kvoSelectTool.h"

class kvoClockArcShape;

// Drag mode of every step of these tools.
constexpr int KVO_DRAG_STEP = 1013;

class kvoStepTool : public kvoSelectTool {
public:
    explicit kvoStepTool(kvoView* view);
    ~kvoStepTool() override;

    void OnLButtonDblClk(UINT nFlags, int x, int y) override;
    void OnLButtonDown(UINT nFlags, int x, int y) override;
    void OnLButtonUp(UINT nFlags, int x, int y) override;
    void OnMouseMove(UINT nFlags, int x, int y) override;
    HCURSOR GetCursor(const POINT* logical) override;

    // The frame from two corners and the working ellipse in it; FALSE when
    // it is under 1 mm wide or high.
    virtual BOOL SetFrame(const POINT* a, const POINT* b);
    virtual void BeginFrame(UINT nFlags, int x, int y);
    // The pie at the pointer's angle; the arc and chord tools make theirs.
    virtual void CreateShape(UINT nFlags, int x, int y);
    virtual void TrackFrame(UINT nFlags, int x, int y);
    virtual void TrackStartAngle(UINT nFlags, int x, int y);
    virtual void TrackEndAngle(UINT nFlags, int x, int y);
    virtual void EndFrame(UINT nFlags, int x, int y);
    virtual BOOL FixStartAngle(UINT nFlags, int x, int y);
    // The finished shape into the page, selected, as one undo step.
    virtual void Finish(UINT nFlags, int x, int y);
    // Abandons the gesture; nothing is left in the page.
    virtual void Cancel();

    // Where the ray from the ellipse's centre towards (x, y) meets the
    // ellipse, measured with the ellipse's own angle. Normalises frame.
    static POINT GetEllipsePoint(RECT& frame, int x, int y);

    // 0 frame, 1 start angle, 2 end angle, 10 finished by a press.
    int GetStep() const { return m_nStep; }
    kvoGraphicObject* GetWorkingObject() const { return m_pWork; }
    const RECT& GetFrame() const { return m_frame; }
    const POINT& GetStartAnglePoint() const { return m_ptStartAngle; }

protected:
    // The subclasses' id and caption.
    void SetIdentity(int toolId, const char* caption);
    // The shape made by the arc and chord tools: kind, set-up flags.
    void CreateArcShape(UINT nFlags, int x, int y, UINT kind, DWORD flags);
    // One end-angle step; the radius lines only for arcs and chords.
    void TrackEndAngleWith(UINT nFlags, int x, int y, BOOL radiusLines);
    // The shape set up once more with its own angles before it is finished.
    virtual void ReshapeForFinish(kvoClockArcShape* shape);
    kvoClockArcShape* Shape() const;

    int m_nStep = 0;
    kvoGraphicObject* m_pWork = nullptr;
    RECT m_frame{0, 0, 0, 0};
    kvoLineDraw m_ellipseStyle{kvoSolidLine};
    kvoLineDraw m_shapeStyle{kvoFeedbackSolidLine};
    kvoLineDraw m_radiusStyle{kvoFeedbackSolidLine};
    POINT m_ptStartAngle{0, 0};
};

class kvoPieTool : public kvoStepTool {
public:
    explicit kvoPieTool(kvoView* view);
};

class kvoChordTool : public kvoStepTool {
public:
    explicit kvoChordTool(kvoView* view);
    void CreateShape(UINT nFlags, int x, int y) override;
    void TrackEndAngle(UINT nFlags, int x, int y) override;

protected:
    void ReshapeForFinish(kvoClockArcShape* shape) override;
};

class kvoArcTool : public kvoStepTool {
public:
    explicit kvoArcTool(kvoView* view);
    void CreateShape(UINT nFlags, int x, int y) override;
    void TrackEndAngle(UINT nFlags, int x, int y) override;

protected:
    void ReshapeForFinish(kvoClockArcShape* shape) override;
};
