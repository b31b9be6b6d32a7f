#pragma once

// Menu, command, control and notice ids of the rulers, the colour pickers and
// the print preview of the drawing view.

// Ruler context menus: on a guide, and anywhere else on the ruler.
constexpr unsigned IDR_KVO_GUIDE_MENU = 228;
constexpr unsigned IDR_KVO_RULER_MENU = 229;

// Commands of the ruler menus.
constexpr unsigned ID_KVO_GUIDE_DELETE = 32840;      // "選択ガイドの削除(&D)"
constexpr unsigned ID_KVO_GUIDE_DELETE_ALL = 32841;  // "ガイドをすべて削除(&A)"
constexpr unsigned ID_KVO_GUIDE_SHOW = 32843;        // "ガイド表示/非表示(&H)"
constexpr unsigned ID_KVO_RULER_SHOW = 1178;         // "ルーラーの表示(&S)" / "(&R)"

// Ruler windows of the main frame.
constexpr unsigned IDC_KVO_LEFT_RULER = 1002;
constexpr unsigned IDC_KVO_TOP_RULER = 1004;

// Notices between colour pickers, their popups and their listeners.
constexpr unsigned KVO_NOTIFY_COLOR_CHANGE = 2025;
constexpr unsigned KVO_NOTIFY_POPUP_OPEN = 2026;
constexpr unsigned KVO_NOTIFY_POPUP_CLOSE = 2027;
constexpr unsigned KVO_NOTIFY_COLOR_CHOOSE = 2028;
constexpr unsigned KVO_NOTIFY_COLOR_CANCEL = 2029;

// Print preview commands: zoom in and out, and the bar's own.
constexpr unsigned ID_PREVIEW_ZOOMIN = 58117;
constexpr unsigned ID_PREVIEW_ZOOMOUT = 58118;
constexpr unsigned ID_PREVIEW_PRINT = 57609;
constexpr unsigned ID_PREVIEW_NEXT = 58115;
constexpr unsigned ID_PREVIEW_PREV = 58116;
constexpr unsigned ID_PREVIEW_NUMPAGE = 58113;
constexpr unsigned ID_PREVIEW_CLOSE = 58119;
// The class library's "command failed" message.
constexpr unsigned AFX_IDP_COMMAND_FAILURE = 61705;
