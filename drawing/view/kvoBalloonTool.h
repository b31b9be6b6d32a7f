#pragma once

// Drags the body of a new speech balloon (a rectangle, a rounded rectangle
// or an ellipse). The text dialog chooses the style of its text, which then
// becomes the default of later texts.

#include "drawing/view/kvoRectTool.h"

class kvoBalloonTool : public kvoRectTool {
public:
    // bodyKind: the kind word of a rectangle, rounded rectangle or ellipse.
    kvoBalloonTool(kvoView* view, int bodyKind);
    BOOL CreateObject(const POINT* corner1, const POINT* corner2) override;
    HCURSOR GetCursor(const POINT* logical) override;
    int GetBodyKind() const { return m_nBodyKind; }

private:
    // A new body of the tool's kind over r, NULL for an unknown kind.
    kvoGraphicObject* MakeBody(const RECT& r);

    int m_nBodyKind;
};
