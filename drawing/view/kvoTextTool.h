#pragma once

// Drags the frame of a new text. The text is typed in the one-line text
// dialog and taken over by the view's in-place editor, which records it as
// one undo step or, left empty, removes it again.

#include "drawing/view/kvoRectTool.h"

struct TextDrawParams;
class kvoText;

constexpr int KVO_DRAG_CREATE_TEXT = 1003;

class kvoTextTool : public kvoRectTool {
public:
    explicit kvoTextTool(kvoView* view);
    BOOL CreateObject(const POINT* corner1, const POINT* corner2) override;
    HCURSOR GetCursor(const POINT* logical) override;
};

// The text prototype's style with its face and text pointing at the
// prototype painter's own strings, and its text colour; FALSE (and a
// default block) when there is no text prototype with a painter.
BOOL kvoTextPrototypeStyle(TextDrawParams* params, COLORREF* color);
// The style of from becomes the default of later texts: the text
// prototype's painter is replaced by a copy of from's, holding text.
void kvoAdoptTextStyle(kvoText* from, const char* text);
