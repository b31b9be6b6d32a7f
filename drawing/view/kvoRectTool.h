#pragma once

// Tools that make an object by dragging a rectangle on the current page: a
// dotted rubber band with a size readout follows the pointer, the release
// makes the object, records it as one undo step and ends the tool. Presses on
// a selected object, on a handle or with Alt keep the select tool's meaning.

#include "drawing/view/kvoSelectTool.h"

// Drag mode of a rubber band that makes an object.
constexpr int KVO_DRAG_CREATE_RECT = 1000;
constexpr int KVO_DRAG_CREATE_ROUND_RECT = 1004;
constexpr int KVO_DRAG_CREATE_ELLIPSE = 1005;
// More than this many logical units in x or y make a drag; less is a click.
constexpr int KVO_CLICK_SLOP = 10;

class kvoRectTool : public kvoSelectTool {
public:
    explicit kvoRectTool(kvoView* view);

    void OnLButtonDblClk(UINT nFlags, int x, int y) override;
    void OnLButtonDown(UINT nFlags, int x, int y) override;
    void OnLButtonUp(UINT nFlags, int x, int y) override;
    void OnMouseMove(UINT nFlags, int x, int y) override;
    HCURSOR GetCursor(const POINT* logical) override;

    // Makes the object for the rectangle spanned by the two points; FALSE
    // when nothing was made.
    virtual BOOL CreateObject(const POINT* corner1, const POINT* corner2);
    // Stops a rubber band without making anything.
    virtual void CancelCreate();

    // The square from (x1, y1) towards (x2, y2), in the pointer's quadrant;
    // normalised.
    static RECT SquareRect(int x1, int y1, int x2, int y2);
    // A frame released with Shift: start and end become the corners of the
    // square from start towards (x, y).
    static void SquareCorners(int x, int y, POINT& start, POINT& end);
    // One step of a dragged frame once its start is fixed: the band at prev
    // is removed, the band to current drawn (a square with Shift), and
    // current moves to the band's corner opposite start. Returns the size
    // readout in centimetres.
    static CString StepFrameBand(kvoView* view, UINT nFlags, const POINT& start, const POINT& prev, POINT& current,
                                 BOOL firstStep);

protected:
    // For the subclasses: their id, drag mode and caption.
    kvoRectTool(kvoView* view, int toolId, int dragMode, const char* caption);

    void BeginCreateDrag(UINT nFlags, int x, int y);
    void TrackCreateDrag(UINT nFlags, int x, int y);
    void FinishCreateDrag(UINT nFlags, int x, int y);

    // The normalised rectangle between two points; FALSE when it is narrower
    // or lower than minSize.
    static BOOL CreationRect(const POINT* c1, const POINT* c2, int minSize, RECT* out);
    // Puts a new object into the current page, selected and recorded as one
    // undo step; redrawInstead replaces the selection notice by a redraw.
    BOOL AddCreated(kvoGraphicObject* obj, BOOL redrawInstead);
    // The cursor over a point: creation where a press would create.
    // roundRectRule: a locked object only gives the creation cursor when
    // it is not selected.
    HCURSOR CreationCursor(const POINT* logical, HCURSOR creation, BOOL roundRectRule);
};

// Brings the property bar in line with the current tool and the selection.
void kvoShowPropertyBar();
