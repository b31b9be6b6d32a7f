#pragma once

// Ids of the navigation palette: its bar, its buttons, its pictures and the
// commands its buttons send to the main window.

constexpr unsigned IDD_NAVI_PALETTE = 479;
constexpr unsigned IDW_NAVI_PALETTE = 1100;
constexpr unsigned IDD_GRAPHICS_PICKER = 697;

// Buttons; the palette takes clicks of the whole range.
constexpr unsigned IDC_NAVI_MAINMENU = 9999;
constexpr unsigned IDC_NAVI_FLOORPLAN = 10000;
constexpr unsigned IDC_NAVI_NEWPLAN = 10001;
constexpr unsigned IDC_NAVI_PICTURES = 10002;
constexpr unsigned IDC_NAVI_PORTRAITS = 10003;
constexpr unsigned IDC_NAVI_MAPS = 10005;
constexpr unsigned IDC_NAVI_TEXTSHAPE = 10006;
constexpr unsigned IDC_NAVI_OUTLINE = 10007;
constexpr unsigned IDC_NAVI_COMPANY = 10008;
constexpr unsigned IDC_NAVI_FAVOURITES = 10009;
constexpr unsigned IDC_NAVI_TWOCOLOUR = 10010;
constexpr unsigned IDC_NAVI_FIRST = 9999;
constexpr unsigned IDC_NAVI_LAST = 10016;

// Pictures: the tiled background and the strip along the bottom.
constexpr unsigned IDB_NAVI_BACKGROUND = 2141;
constexpr unsigned IDB_NAVI_BOTTOM = 2180;

// Commands sent to the main window (and ID_FLOORPLAN_PALETTE).
constexpr unsigned ID_NAVI_MAINMENU = 32974;
constexpr unsigned ID_NAVI_PICTURE_PALETTE = 32892;
constexpr unsigned ID_NAVI_PORTRAIT_PALETTE = 1216;
constexpr unsigned ID_NAVI_MAP_PALETTE = 124;
// Nothing handles it, so the button does not send it: the picker does the work.
constexpr unsigned ID_NAVI_TEXTSHAPE = 11700;
constexpr unsigned ID_NAVI_INSERT_OUTLINE = 151;
constexpr unsigned ID_NAVI_OUTLINE_FROM_LIST = 33039;
constexpr unsigned ID_NAVI_COMPANY_PALETTE = 32997;
constexpr unsigned ID_NAVI_FAVOURITES_PALETTE = 32944;
constexpr unsigned ID_NAVI_TWOCOLOUR = 33042;
