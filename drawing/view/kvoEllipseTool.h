#pragma once

// Drags the frame of a circle or an ellipse.

#include "drawing/view/kvoRectTool.h"

class kvoEllipseTool : public kvoRectTool {
public:
    explicit kvoEllipseTool(kvoView* view);
    BOOL CreateObject(const POINT* corner1, const POINT* corner2) override;
    HCURSOR GetCursor(const POINT* logical) override;
};
