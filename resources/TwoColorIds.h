#pragma once

// Dialog and control ids of the EPS output dialog and of the two-colour
// output mode's bars, choices and help window.

#include "platform/base/Types.h"

// "EPSファイル出力".
constexpr UINT IDD_EPS_OUTPUT = 11714;
constexpr int IDC_EPS_CROPMARKS = 1004;
constexpr int IDC_EPS_HEADER = 1012;
constexpr int IDC_EPS_COLOR_GROUP = 1008;
constexpr int IDC_EPS_PREVIEW_LABEL = 1077;
constexpr int IDC_EPS_MONO = 1182;
constexpr int IDC_EPS_COLOR = 1183;
constexpr int IDC_EPS_PREVIEW = 1246;

// The colour bar and the page bar.
constexpr UINT IDD_TWOCOLOR_PAGEBAR = 640;
constexpr UINT IDD_TWOCOLOR_COLORBAR = 641;
constexpr int IDC_STENCIL_PAGE_LABEL = 1317;
constexpr int IDC_STENCIL_PAGE_EDIT = 1318;
constexpr int IDC_STENCIL_PAGE_COUNT = 1319;
constexpr int IDC_STENCIL_PAGE_FIRST = 1320;
constexpr int IDC_STENCIL_PAGE_PREV = 1321;
constexpr int IDC_STENCIL_PAGE_NEXT = 1322;
constexpr int IDC_STENCIL_PAGE_LAST = 1323;
constexpr int IDC_STENCIL_TWOCOLOR = 1324;
constexpr int IDC_STENCIL_SINGLE = 1325;
constexpr int IDC_STENCIL_TWO_RED = 1326;
constexpr int IDC_STENCIL_TWO_BLACK = 1327;
constexpr int IDC_STENCIL_TWO_BLUE = 1328;
constexpr int IDC_STENCIL_ONE_BLACK = 1329;
constexpr int IDC_STENCIL_ONE_BLUE = 1330;
constexpr int IDC_STENCIL_ONE_RED = 1331;

// The output choices and the help window.
constexpr UINT IDD_SELECT_OUTPUT_SINGLE = 161;
constexpr UINT IDD_SELECT_OUTPUT_STENCIL = 642;
constexpr UINT IDD_STENCIL_HELP = 659;
constexpr int IDC_STENCIL_AS_IS = 1293;
constexpr int IDC_STENCIL_RED_PLATE = 1294;
constexpr int IDC_STENCIL_BASE_PLATE = 1295;
constexpr int IDC_STENCIL_THUMB_PREVIEW = 1332;
constexpr int IDC_STENCIL_THUMB_RED = 1333;
constexpr int IDC_STENCIL_THUMB_BASE = 1334;
constexpr int IDC_STENCIL_NOTE = 1353;
constexpr int IDC_SINGLE_AS_IS = 1538;
constexpr int IDC_SINGLE_PLATE = 1539;
constexpr int IDC_SINGLE_THUMB_PREVIEW = 1540;
constexpr int IDC_SINGLE_THUMB_PLATE = 1541;
constexpr int IDC_SINGLE_PROMPT = 1542;
constexpr int IDC_SINGLE_NOTE = 1543;
// Pictures: the first of the ink buttons' (the single blue ink's normal
// look) and the help window's.
constexpr UINT IDB_STENCIL_FIRST_INK = 2145;
constexpr UINT IDB_STENCIL_HELP = 2171;
