#pragma once

// Drags the frame of a new title banner. The title dialog chooses its look;
// its choice becomes the start of the next title.

#include "drawing/view/kvoRectTool.h"

constexpr int KVO_DRAG_CREATE_BANNER = 1016;

class kvo2DBannerTool : public kvoRectTool {
public:
    explicit kvo2DBannerTool(kvoView* view);
    BOOL CreateObject(const POINT* corner1, const POINT* corner2) override;
    HCURSOR GetCursor(const POINT* logical) override;
};
