#pragma once

// Drags a rectangle with rounded corners.

#include "drawing/view/kvoRectTool.h"

class kvoRoundRectTool : public kvoRectTool {
public:
    explicit kvoRoundRectTool(kvoView* view);
    BOOL CreateObject(const POINT* corner1, const POINT* corner2) override;
    HCURSOR GetCursor(const POINT* logical) override;
};
