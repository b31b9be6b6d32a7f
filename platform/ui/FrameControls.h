#pragma once

// Frame controls and 3-D rectangles drawn through a device context: push
// buttons and scroll arrows take the look of the widget style, the 3-D
// rectangles are the plain two-colour frames the controls build their
// flat, raised and sunken looks from.

#include "platform/base/Types.h"

class CDC;

constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFC_SCROLL = 3;

constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_SCROLLUP = 0x0000;
constexpr UINT DFCS_SCROLLDOWN = 0x0001;
constexpr UINT DFCS_SCROLLLEFT = 0x0002;
constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_FLAT = 0x4000;

// rect in logical units of dc; FALSE for a kind we do not draw or a DC
// without pixels (printers).
BOOL DrawFrameControl(CDC* dc, const RECT* rect, UINT type, UINT state);

// One-pixel frame: top and left edges in topLeft, bottom and right edges
// in bottomRight, as FillSolidRect strips inside the rectangle.
void Draw3dRect(CDC* dc, const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
void Draw3dRect(CDC* dc, int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
