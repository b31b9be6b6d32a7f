#pragma once

// The editing view's context menus and the ids of their commands. Each menu
// is a table of entries; its first popup is what the view shows.

#include "platform/base/Types.h"

class QMenu;

constexpr UINT IDR_VIEW_POPUP = 1270;           // "ポップアップメニュー"
constexpr UINT IDR_VIEW_POPUP_MULTI = 1039;     // "ポップアップメニュー複数選択"
constexpr UINT IDR_VIEW_POPUP_VERTEX = 1052;    // the vertex handle's one entry

constexpr UINT ID_EDIT_CLEAR = 778;
constexpr UINT ID_EDIT_CUT = 57635;
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_UNDO = 57643;
constexpr UINT ID_EDIT_REDO = 57644;
constexpr UINT ID_EDIT_SELECT_ALL = 1182;
constexpr UINT ID_ORDER_TOP = 32844;
constexpr UINT ID_ORDER_FORWARD = 1229;
constexpr UINT ID_ORDER_BACKWARD = 1227;
constexpr UINT ID_ORDER_BOTTOM = 32845;
constexpr UINT ID_TOOL_VERTEX = 32859;
constexpr UINT ID_ROTATE_MODE = 1021;
constexpr UINT ID_ROTATE_ANGLE = 32869;
constexpr UINT ID_FLIP_VERTICAL = 803;
constexpr UINT ID_FLIP_HORIZONTAL = 1213;
constexpr UINT ID_GROUP = 1224;
constexpr UINT ID_UNGROUP = 1225;
constexpr UINT ID_LOCK = 32908;
constexpr UINT ID_UNLOCK = 32909;
constexpr UINT ID_FAVORITE_DUMMY = 32945;       // "ダミー", replaced when shown
constexpr UINT ID_FAVORITE_FIRST = 1524;        // a category; the last one adds a category
constexpr UINT ID_FAVORITE_LAST = 1623;
// The palette's own menus: a part moved to category id - 1624 (the entry
// past the last makes a new category), deleted, renamed or reordered.
constexpr UINT ID_MOVE_TO_CATEGORY_FIRST = 1624;
constexpr UINT ID_MOVE_TO_CATEGORY_LAST = 1723;
constexpr UINT ID_PALETTE_DELETE = 32946;
constexpr UINT ID_PALETTE_RENAME = 32953;
constexpr UINT ID_PALETTE_MOVE_UP = 32948;
constexpr UINT ID_PALETTE_MOVE_DOWN = 32949;
constexpr UINT ID_PALETTE_MOVE_FIRST = 32955;
constexpr UINT ID_PALETTE_MOVE_LAST = 32954;
// The selected object written as an object file (no menu sends it).
constexpr UINT ID_SAVE_OBJECT_FILE = 32891;
constexpr UINT ID_DESELECT = 802;
constexpr UINT ID_TEXT_EDIT = 32963;
constexpr UINT ID_BANNER_EDIT = 32966;
constexpr UINT ID_PLAN_SCALE = 33000;
constexpr UINT ID_OLE_EDIT = 32978;
constexpr UINT ID_ALIGN_LEFT = 1195;
constexpr UINT ID_ALIGN_HCENTER = 1197;
constexpr UINT ID_ALIGN_RIGHT = 1199;
constexpr UINT ID_ALIGN_TOP = 796;
constexpr UINT ID_ALIGN_VCENTER = 1203;
constexpr UINT ID_ALIGN_BOTTOM = 1204;
constexpr UINT ID_VERTEX_DELETE = 32899;
constexpr UINT ID_ESCAPE = 1190;

// Texts (UTF-8) the view looks for in its menus.
inline constexpr const char* kFavoriteMenuText = "お気に入りの登録";
inline constexpr const char* kAddCategoryText = "分類を作成し追加...";

enum class MenuEntryKind { Item, Separator, PopupBegin, PopupEnd };

struct MenuEntry {
    MenuEntryKind kind;
    UINT id;            // commands only
    const char* text;   // UTF-8
};

// Adds the entries from index i up to the end of their popup to menu, as
// LoadMenuResource does; the index after that end.
int FillMenuEntries(QMenu* menu, const MenuEntry* entries, int count, int i);
// The entries of a menu resource, NULL (count 0) for an unknown id.
const MenuEntry* FindMenuResource(UINT menuId, int* count);
// Fills menu with the first popup of the resource; every command entry
// carries its id as data and object name, every popup its text as object
// name. FALSE for an unknown id.
BOOL LoadMenuResource(UINT menuId, QMenu* menu);
