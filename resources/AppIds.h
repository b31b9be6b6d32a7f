#pragma once

// Resource, command and string ids of the application object.

// Document template, main menu and main frame.
constexpr unsigned IDR_MAINFRAME = 1317;
// Menu holding the commands that are reached only from a second start.
constexpr unsigned IDR_IDONLY = 472;

// Wait dialogs.
constexpr unsigned IDD_WAIT = 470;
constexpr unsigned IDD_WAITINFO = 11701;

// Commands.
constexpr unsigned ID_PERSPECTIVE_PALETTE = 91;
constexpr unsigned ID_FLOORPLAN_PALETTE = 92;
constexpr unsigned ID_TOOL_SELECT = 32847;
constexpr unsigned ID_INSERT_QRCODE = 693;             // the picture palette's "QRコード"
constexpr unsigned ID_EXTRACT_PERSPECTIVE = 32982;    // "パース図抽出"
constexpr unsigned ID_REDRAW_PERSPECTIVE = 32984;     // "パース図パレット強制描画"
constexpr unsigned ID_EXTRACT_FLOORPLAN = 32985;      // "間取り図抽出"
constexpr unsigned ID_PRODUCT_IMAGE = 32986;
constexpr unsigned ID_EXTRACT_PRODUCT = 32987;        // "商品画像抽出"
constexpr unsigned ID_FILE_NEW = 57600;
constexpr unsigned ID_FILE_OPEN = 57601;
constexpr unsigned ID_FILE_PRINT_SETUP = 57606;
constexpr unsigned ID_FILE_PRINT = 57607;           // "印刷", Ctrl+P
constexpr unsigned ID_APP_EXIT = 57665;

// Strings.
constexpr unsigned IDP_SOCKETS_INIT_FAILED = 1008;
