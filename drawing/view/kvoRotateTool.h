#pragma once

// The rotate tool: a drag on a handle turns the handle's object about its
// centre in steps of 15 degrees (5 with Shift), with its outline, a radius
// line and the angle in the caption; a press on an object selects and moves
// it as the select tool does. The tool lasts for one gesture.

#include "drawing/view/kvoSelectTool.h"

// Pictures larger than this in both sides are not turned.
constexpr int KVO_ROTATE_IMAGE_LIMIT = 4096;

class kvoRotateTool : public kvoSelectTool {
public:
    explicit kvoRotateTool(kvoView* view);

    void OnLButtonDown(UINT nFlags, int x, int y) override;
    void OnLButtonUp(UINT nFlags, int x, int y) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    HCURSOR GetCursor(const POINT* logical) override;
    void SelectAtPoint(UINT nFlags, int x, int y) override;
    void BeginRotate(UINT nFlags, int x, int y) override;
    void TrackRotate(UINT nFlags, int x, int y) override;
    void EndRotate(UINT nFlags, int x, int y) override;

private:
    // Balloons and leader-line texts keep their handles for their own
    // shapes: bit 0 of the option word says "not turned".
    static BOOL IsTurnable(kvoGraphicObject* o);
};
