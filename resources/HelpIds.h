#pragma once

// The about box and the picture wizard: dialog and control ids.

// The about box "ブリンケルトデザイナー3のバージョン情報".
constexpr unsigned IDD_ABOUTBOX = 11719;
constexpr int IDC_ABOUT_ICON = 1000;
constexpr int IDC_ABOUT_NAME = 1001;
constexpr int IDC_ABOUT_IJG = 1002;
constexpr int IDC_ABOUT_VERSION = 1003;

// The picture wizard and its pages.
constexpr unsigned IDD_PICTURE_WIZARD = 11720;
constexpr int IDC_WIZARD_SCANNERS = 1101;      // the scanners' list
constexpr int IDC_WIZARD_RESOLUTION = 1102;    // the scan's resolution (dpi)
constexpr int IDC_WIZARD_PREVIEW_BUTTON = 1103;
constexpr int IDC_WIZARD_PREVIEW = 1104;       // the picture as it will come
constexpr int IDC_WIZARD_FILE = 1105;          // file mode: the picture's path
constexpr int IDC_WIZARD_BROWSE = 1106;
constexpr int IDC_WIZARD_STATUS = 1107;

// The wizard in file mode; no entry, button or key sends it (scanner mode is
// ID_INSERT_SCANNER).
constexpr unsigned ID_PICTURE_WIZARD_FILE = 32965;
