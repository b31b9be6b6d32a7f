#pragma once

// The key-state and key-code words that tools receive, as the drawing
// library has always seen them, and their translation from Qt's events.

#include "platform/base/Types.h"

#include <Qt>

// Mouse key state handed to the tools.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;
// Added by the application view to left-button messages outside the client area.
constexpr UINT MK_OUTSIDE_CLIENT = 0x0020;
// Set by the tools when Alt is down at a press.
constexpr UINT MK_ALT_AT_PRESS = 0x0040;

// Virtual key codes the tools and key managers test.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F1 = 0x70;

// The key state word of a mouse message.
UINT MouseFlagsFromQt(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// The virtual key code of a Qt key; 0 for keys without one.
UINT VirtualKeyFromQt(int key);
