#pragma once

// Ids of the text bar, the leader-line text bar and its text-frame panel:
// templates, controls, and the pictures of the seven style buttons (drawn in
// this folder, one drawing per button, normal and disabled looks).

// Templates.
constexpr unsigned IDD_TEXT_BAR = 242;
constexpr unsigned IDD_LINE_TEXT_BAR = 780;
constexpr unsigned IDD_TEXT_WND = 1335;
constexpr unsigned IDD_LINE_WND_PANEL = 463;

// The upper part, the same in both bars.
constexpr int IDC_TEXTBAR_FONT = 1064;
constexpr int IDC_TEXTBAR_SIZE = 1065;
constexpr int IDC_TEXTBAR_COLOR = 1082;
constexpr int IDC_TEXTBAR_BOLD = 787;
constexpr int IDC_TEXTBAR_ITALIC = 788;
constexpr int IDC_TEXTBAR_UNDERLINE = 503;
constexpr int IDC_TEXTBAR_LEFT = 1189;
constexpr int IDC_TEXTBAR_CENTRE = 504;
constexpr int IDC_TEXTBAR_RIGHT = 789;
constexpr int IDC_TEXTBAR_JUSTIFY = 790;
constexpr int IDC_TEXTBAR_SPACING = 1107;
constexpr int IDC_TEXTBAR_LINESPACING = 707;
constexpr int IDC_TEXTBAR_LINEBREAK = 1114;
constexpr int IDC_TEXTBAR_HORIZONTAL = 699;
constexpr int IDC_TEXTBAR_VERTICAL = 698;
constexpr int IDC_TEXTBAR_NOTE_GROUP = 1263;
constexpr int IDC_TEXTBAR_NOTE = 1264;

// The text bar's clickable labels.
constexpr int IDC_TEXTBAR_LINEBREAK_LABEL = 1569;
constexpr int IDC_TEXTBAR_HORIZONTAL_LABEL = 1570;
constexpr int IDC_TEXTBAR_VERTICAL_LABEL = 1571;

// The leader-line text bar's own.
constexpr int IDC_LINETEXTBAR_LINEBREAK_LABEL = 1572;
constexpr int IDC_LINETEXTBAR_HORIZONTAL_LABEL = 1573;
constexpr int IDC_LINETEXTBAR_VERTICAL_LABEL = 1574;
constexpr int IDC_LINETEXTBAR_FRAME_PANEL = 1546;
constexpr int IDC_LINETEXTBAR_LEADER_PANEL = 1547;
constexpr int IDC_LINETEXTBAR_PANEL_GROUP = 1201;

// Pictures of the style buttons: normal (also hover) and disabled.
constexpr unsigned IDB_TEXTBAR_BOLD = 439;
constexpr unsigned IDB_TEXTBAR_BOLD_OFF = 448;
constexpr unsigned IDB_TEXTBAR_ITALIC = 679;
constexpr unsigned IDB_TEXTBAR_ITALIC_OFF = 450;
constexpr unsigned IDB_TEXTBAR_UNDERLINE = 1059;
constexpr unsigned IDB_TEXTBAR_UNDERLINE_OFF = 452;
constexpr unsigned IDB_TEXTBAR_LEFT = 1061;
constexpr unsigned IDB_TEXTBAR_LEFT_OFF = 454;
constexpr unsigned IDB_TEXTBAR_CENTRE = 685;
constexpr unsigned IDB_TEXTBAR_CENTRE_OFF = 458;
constexpr unsigned IDB_TEXTBAR_RIGHT = 684;
constexpr unsigned IDB_TEXTBAR_RIGHT_OFF = 456;
constexpr unsigned IDB_TEXTBAR_JUSTIFY = 1064;
constexpr unsigned IDB_TEXTBAR_JUSTIFY_OFF = 460;
