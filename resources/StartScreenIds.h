#pragma once

// Ids of the start screen and its pages: dialogs, controls, bitmaps and the
// page message.

#include "platform/base/Types.h"

// Dialogs.
constexpr UINT IDD_MAINMENU = 518;
constexpr UINT IDD_MAINMENU_OWNTEMPLATES = 538;
constexpr UINT IDD_MAINMENU_GALLERY = 11722;
constexpr UINT IDD_MAINMENU_BLANK = 11711;
constexpr UINT IDD_MAINMENU_OPEN = 11712;
constexpr UINT IDD_MAINMENU_NEUTRAL = 11718;

// The screen: page buttons, top buttons, the hidden neutral-page button.
constexpr int IDC_MAINMENU_GALLERY = 1218;
constexpr int IDC_MAINMENU_OWNTEMPLATES = 1219;
constexpr int IDC_MAINMENU_BLANK = 1220;
constexpr int IDC_MAINMENU_OPEN = 1221;
constexpr int IDC_MAINMENU_UPDATE = 690;
constexpr int IDC_MAINMENU_SUPPORT = 1084;
constexpr int IDC_MAINMENU_CLOSE = 1;
constexpr int IDC_MAINMENU_NEUTRAL = 1251;

// Template list pages.
constexpr int kTemplateTileIds[8] = {736, 1138, 739, 740, 1141, 742, 1143, 744};
constexpr int kTemplateCaptionIds[8] = {794, 726, 727, 728, 729, 730, 731, 732};
constexpr int IDC_TEMPLATE_SCROLL = 713;
constexpr int IDC_TEMPLATE_GRID = 1232;
constexpr int IDC_TEMPLATE_DECIDE = 1225;
constexpr int IDC_TEMPLATE_DELETE = 1167;
constexpr int IDC_OWNTEMPLATE_PICTURE = 1250;

// Gallery: its three lists and the picture shown when nothing passes.
constexpr int IDC_GALLERY_CATEGORY = 1276;
constexpr int IDC_GALLERY_SIZE = 1277;
constexpr int IDC_GALLERY_APPEAL = 1405;
constexpr int IDC_GALLERY_NOTHING = 2203;

// Open page.
constexpr int IDC_OPENPAGE_PICTURE = 1340;
constexpr int IDC_OPENPAGE_PREVIEW = 681;
constexpr int IDC_OPENPAGE_DATE = 1234;
constexpr int IDC_OPENPAGE_NAME = 1235;
constexpr int IDC_OPENPAGE_DETAILS = 1082;
constexpr int IDC_OPENPAGE_LAST = 689;
constexpr int IDC_OPENPAGE_CHOOSE = 690;

// Blank page.
constexpr int IDC_BLANKPAGE_PICTURE = 1339;
constexpr int IDC_BLANKPAGE_AREA = 1248;
constexpr int IDC_BLANKPAGE_ILLUSTRATION = 793;
constexpr int IDC_BLANKPAGE_SIZE_GROUP = 726;
constexpr int IDC_BLANKPAGE_SIZE_LIST = 1145;
constexpr int IDC_BLANKPAGE_SIZE_LABEL = 1157;
constexpr int IDC_BLANKPAGE_BACK_GROUP = 1149;
constexpr int IDC_BLANKPAGE_FILL = 746;
constexpr int IDC_BLANKPAGE_PRINT_BACK = 1161;
constexpr int IDC_BLANKPAGE_OUTSIDE_GROUP = 794;
constexpr int IDC_BLANKPAGE_OUTSIDE_COLOR = 1150;
constexpr int IDC_BLANKPAGE_OK = 1;

// Neutral page.
constexpr int IDC_NEUTRAL_PICTURE = 1249;

// Bitmaps.
constexpr UINT IDB_MAINMENU_BACKGROUND = 2000;
constexpr UINT IDB_MAINMENU_NEUTRAL = 2034;
constexpr UINT IDB_MAINMENU_OWNTEMPLATES = 2035;
constexpr UINT IDB_MAINMENU_OPEN = 2037;
constexpr UINT IDB_MAINMENU_BLANK = 2036;
constexpr UINT IDB_BLANK_ILLUSTRATION = 2201;
constexpr UINT IDB_TEMPLATE_PLACEHOLDER = 34040;
constexpr UINT IDB_GALLERY_NOTHING = 2202;
// The neutral page has its own drawing under 2034: the gallery's page
// background is a drawing of its own.
constexpr UINT IDB_GALLERY_BACKGROUND = 2200;
// First of four looks (normal, hot, pressed, disabled), or three for the
// top buttons.
constexpr UINT IDB_PAGE_GALLERY = 2001;
constexpr UINT IDB_PAGE_OWNTEMPLATES = 2005;
constexpr UINT IDB_PAGE_BLANK = 2009;
constexpr UINT IDB_PAGE_OPEN = 2013;
constexpr UINT IDB_TOP_UPDATE = 2017;
constexpr UINT IDB_TOP_SUPPORT = 2020;
constexpr UINT IDB_TOP_CLOSE = 2023;
constexpr UINT IDB_BUTTON_DECIDE = 2026;
constexpr UINT IDB_BUTTON_DELETE = 2030;
constexpr UINT IDB_BUTTON_OPEN_LAST = 2038;
constexpr UINT IDB_BUTTON_OPEN_CHOOSE = 2042;

// Page -> screen: wParam 0 ends the screen, 1 opens the initial page.
constexpr UINT WM_MAINMENU_PAGE = 0x8001;

// Result codes of the screen.
constexpr int MAINMENU_RESULT_GALLERY = 1;
constexpr int MAINMENU_RESULT_OWNTEMPLATE = 2;
constexpr int MAINMENU_RESULT_BLANK = 3;
constexpr int MAINMENU_RESULT_OPEN = 4;
constexpr int MAINMENU_RESULT_UPDATE = 5;
constexpr int MAINMENU_RESULT_CLOSE = 999;

// Start states of the application after the screen.
constexpr int START_STATE_DOCUMENT = 3;
constexpr int START_STATE_NONE = 2;
