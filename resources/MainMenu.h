#pragma once

// The main window's menu bar: its popups and entries in order, each entry
// with its command id. The ids other tables already name are used from
// there; these are the ones only the menu bar sends.

#include "resources/ViewMenus.h"

class QMenuBar;

// File
constexpr UINT ID_NEW_FROM_BLANK = 33029;
constexpr UINT ID_NEW_FROM_TEMPLATE = 33033;
constexpr UINT ID_NEW_FROM_MY_TEMPLATE = 33034;
constexpr UINT ID_MENU_FILE_OPEN = 33035;
constexpr UINT ID_SAVE_MY_TEMPLATE = 32936;
constexpr UINT ID_SAVE_IMAGE = 32980;
constexpr UINT ID_EXPORT_EPS = 33003;
constexpr UINT ID_EXPORT_PDF = 33010;
// The fax command; the application's hidden product-image extraction has
// the same id, and the view comes first on the route.
constexpr UINT ID_SEND_FAX = 32987;
// Edit
constexpr UINT ID_PASTE_SPECIAL = 57639;
// View
constexpr UINT ID_ZOOM_IN = 32876;
constexpr UINT ID_ZOOM_OUT = 32875;
constexpr UINT ID_FIT_PAGE = 32906;
constexpr UINT ID_PAGE_LIST = 1188;
constexpr UINT ID_PAGE_LIST_BACK = 32976;
constexpr UINT ID_GRID_SHOW = 781;
constexpr UINT ID_GRID_SNAP = 1181;
constexpr UINT ID_IMAGE_NORMAL = 32931;
constexpr UINT ID_IMAGE_THUMBNAIL = 32932;
constexpr UINT ID_IMAGE_GREY = 32933;
constexpr UINT ID_PRINTABLE_AREA = 32942;
constexpr UINT ID_VIEW_STATUS_BAR = 59393;
// Insert: drawing tools, palettes, files
constexpr UINT ID_TOOL_LINE = 32848;
constexpr UINT ID_TOOL_RECT = 32849;
constexpr UINT ID_TOOL_ROUNDRECT = 32851;
constexpr UINT ID_TOOL_ELLIPSE = 32852;
constexpr UINT ID_TOOL_PIE = 32853;
constexpr UINT ID_TOOL_CHORD = 32854;
constexpr UINT ID_TOOL_ARC = 32855;
constexpr UINT ID_TOOL_TEXT = 32863;
constexpr UINT ID_TOOL_BANNER = 32864;
constexpr UINT ID_TOOL_POLYLINE = 32877;
constexpr UINT ID_TOOL_POLYGON = 32878;
constexpr UINT ID_TOOL_LINETEXT = 32900;
constexpr UINT ID_TOOL_BALLOON_RECT = 32902;
constexpr UINT ID_TOOL_BALLOON_ROUNDRECT = 32903;
constexpr UINT ID_TOOL_BALLOON_ELLIPSE = 32904;
constexpr UINT ID_INSERT_PICTURE = 32865;
constexpr UINT ID_INSERT_PICTURE_EDIT = 33044;
constexpr UINT ID_INSERT_PLAN_METAFILE = 32901;
constexpr UINT ID_INSERT_SCANNER = 32968;
constexpr UINT ID_INSERT_PDF_IMAGE = 33069;
constexpr UINT ID_INSERT_OLE_OBJECT = 57856;
constexpr UINT ID_NEW_FLOORPLAN = 33027;
constexpr UINT ID_START_MAP_PROGRAM = 33026;
constexpr UINT ID_COMPANY_INFO_EDIT = 33028;
// Settings
constexpr UINT ID_ARRANGE_FAVORITES = 32967;
constexpr UINT ID_PAPER_SETTINGS = 32922;
constexpr UINT ID_GRID_SETTINGS = 32920;
constexpr UINT ID_AUTOSAVE_SETTINGS = 32921;
constexpr UINT ID_PLAN_LOAD_SCALE = 32918;
constexpr UINT ID_OTHER_SETTINGS = 33077;
constexpr UINT ID_SHARE_SETTINGS = 33074;
constexpr UINT ID_SHARE_RESET = 33075;
constexpr UINT ID_SHARE_UPDATE = 33076;
constexpr UINT ID_SHARE_STATUS = 33078;
// Page
constexpr UINT ID_PAGE_ADD_BLANK = 1187;
constexpr UINT ID_PAGE_ADD_COPY = 32889;
constexpr UINT ID_PAGE_DELETE = 1217;
// Sent by no menu, bar or key of the program; the frame answers them.
constexpr UINT ID_PAGE_FIRST = 1183;
constexpr UINT ID_PAGE_PREV = 1184;
constexpr UINT ID_PAGE_NEXT = 1185;
constexpr UINT ID_PAGE_LAST = 1186;
// Help
constexpr UINT ID_HELP_MANUAL = 32956;
constexpr UINT ID_HELP_PRODUCT_PAGE = 32960;
constexpr UINT ID_HELP_SUPPORT_PAGE = 32959;
constexpr UINT ID_HELP_MAKER_PAGE = 32961;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_HELP_GUIDANCE = 33067; // "操作ガイダンスを全て表示", ticked while guides show

// The entries of the favourites submenu of the settings popup; the frame
// fills it with the categories when the menu opens.
inline constexpr const char* kMainFavoriteMenuText = "お気に入りの登録(&R)";
// The background of the menu bar (0x00BBGGRR, a light grey).
constexpr unsigned kMainMenuBackground = 0xE6E6E6;

// Every popup of the menu bar in order, as PopupBegin .. PopupEnd runs.
const MenuEntry* FindMainMenu(int* count);
// Fills bar with the popups; every command entry carries its id as data and
// object name, every popup its text as object and accessible name.
void LoadMainMenu(QMenuBar* bar);
