/*
 * Gives the picture editor's panes, its size question and its colour stage their window, control
 * and bitmap numbers, and defines how they talk to the editor. A pane sends WM_PICTURE_EDIT with
 * one PE_ request in wParam, while the reason for closing travels in the wParam of WM_CLOSE
 * instead. The control numbers do not repeat within this header, so each one names a single
 * control across these dialogs.
 */
#pragma once

// Ids of the picture editor's windows, controls, pictures and messages.

#include "platform/base/Types.h"

// --- dialogs ---
constexpr UINT IDD_PICTURE_EDIT = 155;
constexpr UINT IDD_PICTURE_EDIT_WORKSPACE = 156;
constexpr UINT IDD_PICTURE_EDIT_DISPLAY = 157;
constexpr UINT IDD_PICTURE_EDIT_TOOLBOX_V = 158;
constexpr UINT IDD_PICTURE_EDIT_TOOLBOX_H = 159;
constexpr UINT IDD_PICTURE_EDIT_SCROLL = 160;
constexpr UINT IDD_RESIZE_IMAGE = 635;
constexpr UINT IDD_EDIT_IMAGE = 636;
constexpr UINT IDD_EDIT_IMAGE_PANE = 637;

// The editor's private message and what the panes ask of it in wParam.
constexpr UINT WM_PICTURE_EDIT = 0x0400 + 2;
// The requests run from 1027 to 1033, right after the message's own number 1026, but they are
// wParam values and must not be sent as messages themselves.
constexpr WPARAM PE_REPAINT_WORKSPACE = 1027;
constexpr WPARAM PE_REPAINT_SCROLL = 1028;
constexpr WPARAM PE_REPAINT_DISPLAY = 1029;
constexpr WPARAM PE_SHOW_ZOOM = 1030;
constexpr WPARAM PE_UPDATE_HISTORY = 1031;
constexpr WPARAM PE_UPDATE_SELECTION = 1032;
constexpr WPARAM PE_RESET_ANGLE = 1033;
// Close requests (WM_CLOSE's wParam) besides IDOK, IDCANCEL and 7.
constexpr WPARAM PE_CLOSE_CONFIRMED = 7;
// Continues the numbers of the pane requests, yet belongs to WM_CLOSE like the value above. It has
// to differ from the other close codes, the small dialog results such as IDOK (1) and IDCANCEL
// (2).
constexpr WPARAM PE_COLOUR_STAGE = 1034;

// --- scroll pane ---
constexpr int IDC_PE_VSCROLL = 1163;
constexpr int IDC_PE_HSCROLL = 725;

// --- zoom pane ---
constexpr int IDC_PE_UNDO = 1519;
constexpr int IDC_PE_REDO = 1520;
constexpr int IDC_PE_ZOOM_IN = 1397;
constexpr int IDC_PE_ZOOM_OUT = 1398;
constexpr int IDC_PE_ZOOM_LIST = 1399;
constexpr int IDC_PE_FIT = 1402;

// --- tool pane ---
constexpr int IDC_PE_GROUP_QUARTER = 1521;
constexpr int IDC_PE_TURN_LEFT90 = 1385;
constexpr int IDC_PE_TURN_RIGHT90 = 1384;
constexpr int IDC_PE_GROUP_ANGLE = 1522;
constexpr int IDC_PE_ANGLE = 733;
constexpr int IDC_PE_ANGLE_SPIN = 1389;
constexpr int IDC_PE_DEGREE = 1388;
constexpr int IDC_PE_TURN_LEFT = 1391;
constexpr int IDC_PE_TURN_RIGHT = 1390;
constexpr int IDC_PE_GROUP_CROP = 1523;
constexpr int IDC_PE_CROP_RANGE = 1403;
constexpr int IDC_PE_CROP = 1394;
constexpr int IDC_PE_GROUP_ERASE = 1524;
constexpr int IDC_PE_ERASE_RANGE = 1525;
constexpr int IDC_PE_ERASE = 1393;
constexpr int IDC_PE_TO_COLOUR = 1528;
constexpr int IDC_PE_PASTE = 1526;
constexpr int IDC_PE_CANCEL = 1527;
// Undo comes after redo here, the reverse of 1519 and 1520 in the zoom pane.
constexpr int IDC_PE_HIDDEN_UNDO = 1396;
constexpr int IDC_PE_HIDDEN_REDO = 1395;

// --- size question ---
constexpr int IDC_RESIZE_PRINT = 1278;
constexpr int IDC_RESIZE_WEB = 1279;
constexpr int IDC_RESIZE_KEEP = 1280;

// --- colour stage ---
constexpr int IDC_EI_BRIGHTNESS = 1281;
constexpr int IDC_EI_RESULT_LABEL = 1283;
constexpr int IDC_EI_SOURCE_LABEL = 1312;
constexpr int IDC_EI_GROUP = 1313;
constexpr int IDC_EI_NONE = 1314;
constexpr int IDC_EI_BLUE = 1315;
constexpr int IDC_EI_GREY = 1316;
constexpr int IDC_EI_RED = 1317;
// Each swatch is its choice's id plus 27: blue 1315 gives 1342 and red 1317 gives 1344.
// IDC_EI_NONE has no swatch, and 1341 is not defined.
constexpr int IDC_EI_BLUE_SWATCH = 1342;
constexpr int IDC_EI_GREY_SWATCH = 1343;
constexpr int IDC_EI_RED_SWATCH = 1344;
constexpr int IDC_EI_BACK = 1380;
constexpr int IDC_EI_MINUS2 = 1531;
constexpr int IDC_EI_MINUS1 = 1532;
constexpr int IDC_EI_ZERO = 1533;
// Splits the run of brightness steps. Adding a step to IDC_EI_ZERO works for -2 to 0, but 1533 + 1
// is this label; the plus steps start at 1535.
constexpr int IDC_EI_BRIGHTNESS_LABEL = 1534;
constexpr int IDC_EI_PLUS1 = 1535;
constexpr int IDC_EI_PLUS2 = 1536;
constexpr int IDC_EI_COLOUR_LABEL = 1537;
constexpr int IDC_EI_SOURCE_PANE = 1600;
constexpr int IDC_EI_RESULT_PANE = 1601;

// --- pictures of the image buttons: normal, hover, pressed, disabled, checked ---
constexpr UINT IDB_PE_FIT = 2181;
// Only four ids lie between neighbouring bases: IDB_PE_FIT + 4 is already this one. A fifth look
// counted on from a base has room only where the gap is wider, as after IDB_PE_ZOOM_IN.
constexpr UINT IDB_PE_ZOOM_OUT = 2185;
constexpr UINT IDB_PE_ZOOM_IN = 2189;
constexpr UINT IDB_PE_REDO = 2204;
constexpr UINT IDB_PE_UNDO = 2208;
constexpr UINT IDB_PE_CROP = 2212;
constexpr UINT IDB_PE_ERASE = 2216;
constexpr UINT IDB_PE_RANGE = 2220;
