#pragma once

// Ids of the application document's commands, timers, messages and dialogs.

constexpr unsigned ID_FILE_SAVE = 57603;             // "上書き保存", Ctrl+S
constexpr unsigned ID_FILE_SAVE_AS = 57604;          // "名前を付けて保存"

// Timers of the main window.
constexpr unsigned IDT_STATUSBAR = 0x71;
constexpr unsigned IDT_AUTOSAVE = 0x72;              // 114

// Posted by the autosave timer to the main window.
constexpr unsigned WM_QEL_AUTOSAVE = 0x6BD;

// The class library's prompts for the file dialogs' titles.
constexpr unsigned AFX_IDS_OPENFILE = 0xF000;
constexpr unsigned AFX_IDS_SAVEFILE = 0xF001;
constexpr unsigned AFX_IDS_SAVEFILECOPY = 0xF002;

// Dialogs of the document.
constexpr unsigned IDD_QUERYSAVE = 1320;
constexpr unsigned IDD_AUTOSAVE = 1321;
constexpr int IDC_QUERYSAVE_ICON = 1330;
constexpr int IDC_QUERYSAVE_TEXT = 1331;
constexpr int IDC_AUTOSAVE_CHECK = 1332;
constexpr int IDC_AUTOSAVE_INTERVAL = 1333;
constexpr int IDC_AUTOSAVE_SPIN = 1334;
constexpr int IDC_AUTOSAVE_LABEL = 1335;
constexpr int IDC_AUTOSAVE_UNIT = 1336;
constexpr int IDC_AUTOSAVE_FOLDER_RESET = 1337;
constexpr int IDC_AUTOSAVE_FOLDER_KEEP = 1338;
