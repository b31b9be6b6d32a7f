#pragma once

// Commands of the editing view's tools and palettes that no menu of the
// main window names; the tool bars, the navigation palette, the property
// bars and the launcher send them.

#include "platform/base/Types.h"

constexpr UINT ID_TOOL_FLOORPLAN = 93;          // the floor-plan palette's insert tool
constexpr UINT ID_TOOL_NEW_DOC = 123;
constexpr UINT ID_TOOL_INSERT_IMAGE = 125;
constexpr UINT ID_SYMBOL_PALETTE = 32943;
constexpr UINT ID_TOOL_INSERT_VERTEX = 220;     // tool bar only
constexpr UINT ID_TOOL_ROTATE = 1222;           // tool bar "回転"
constexpr UINT ID_TOOL_GROUP_RECT = 86;         // drop-down group "四角"
constexpr UINT ID_TOOL_GROUP_ARC = 87;          // drop-down group "円弧"
constexpr UINT ID_TOOL_BALLOON_GROUP = 32905;   // tool bar "吹き出し"
constexpr UINT ID_TOOL_PICTURE = 1228;          // tool bar "画像"
constexpr UINT ID_ALIGN_OBJECTS = 1210;         // tool bar "図形整列"
constexpr UINT ID_MENU_PRINT = 33050;
constexpr UINT ID_PRINT_POSITION = 32928;
constexpr UINT ID_DATA_DROP_SETTINGS = 32930;
// Entries that do nothing and stay grey.
constexpr UINT kDeadToolCommands[] = {32856, 32857, 32858, 32861, 32862};
