#pragma once

// Private messages between the controls of the kit and their parents.

#include "platform/ui/Messages.h"

// From the splitter button to its parent: pressed, moved, released.
constexpr UINT WM_RESIZEBUTTON_DOWN = WM_USER + 1;
constexpr UINT WM_RESIZEBUTTON_MOVE = WM_USER + 2;
constexpr UINT WM_RESIZEBUTTON_UP = WM_USER + 3;
// From the tab-scroll arrows, through the folder frame, to the main frame:
// wParam 0 scrolls the page tabs back, 1 forward.
constexpr UINT WM_QEL_PAGETABSCROLL = 0x500;

// The folder frame's children.
constexpr int IDC_FOLDER_TABS = 1;
constexpr int IDC_FOLDER_TABSCROLL = 2;
constexpr int IDC_FOLDER_SPLITTER = 3;
constexpr int AFX_IDW_HSCROLL_FIRST = 0xEA00;
constexpr int AFX_IDW_VSCROLL_FIRST = 0xEA01;
constexpr int AFX_IDW_PANE_FIRST = 0xE900;

// The splitter's size cursor.
constexpr UINT IDC_QEL_SIZEWE = 104;
