#pragma once

// The open dialog with document pictures and the page overview's menu.

#include "platform/base/Types.h"

constexpr UINT IDD_FILE_OPEN = 316;
constexpr int IDC_OPEN_PATH = 768;
constexpr int IDC_OPEN_TREE = 767;
constexpr int IDC_OPEN_TILE_FRAME = 777;
constexpr int IDC_OPEN_TILES[6] = {736, 1138, 739, 740, 1141, 742};
constexpr int IDC_OPEN_NAMES[6] = {769, 1166, 773, 774, 775, 776};
constexpr int IDC_OPEN_SCROLL = 713;
constexpr int IDC_OPEN_INFO = 1082;
// The folder tree tells its parent of a new folder: (tree id, {kind, path}).
constexpr UINT WM_FOLDER_CHANGED = 0x464;
constexpr DWORD FOLDER_RECORD_KIND = 200;

constexpr UINT IDR_PAGE_OVERVIEW_MENU = 1051;
