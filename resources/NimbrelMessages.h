#pragma once

// The messages and channel names between brinkelt and the cloud-share
// program nimbrel; both ends take them from here.
//
// A message travels over the user-private message channel of
// platform/system as (message, wParam, lParam, data). nimbrel serves the
// channel kNimbrelChannel; the main program serves MainWindowChannel() of
// the window number it sends with WM_NIMBREL_SETPARENT. The data of the file
// messages, when not empty, is the file's name in code page 932 (the same
// bytes as the ini key [Cloud] UpdateFileName); without data nimbrel reads
// that key.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

// The name nimbrel is found by: its channel and its single-instance block.
inline constexpr const char* kNimbrelChannel = "Nimbrel";
inline constexpr const char* kNimbrelInstanceBlock = "Nimbrel";

// The channel of the main program's window `window` (its process id).
inline CString MainWindowChannel(DWORD window)
{
    CString name;
    name.Format("qelwnd-%u", unsigned(window));
    return name;
}

// Received by nimbrel.
constexpr UINT WM_NIMBREL_LOGIN = 0x0400 + 100;       // 1124; wParam 0: start, automatic login allowed
constexpr UINT WM_NIMBREL_LOGOUT = 1125;
constexpr UINT WM_NIMBREL_UPDATE = 1126;
constexpr UINT WM_NIMBREL_SETPARENT = 1127;           // lParam: the main program's window
constexpr UINT WM_NIMBREL_CLOSE = 1128;
constexpr UINT WM_NIMBREL_SETTINGBTN = 1129;
constexpr UINT WM_NIMBREL_LEAVEGROUP = 1131;
constexpr UINT WM_NIMBREL_SAVEFILE = 1132;            // wParam: data type
constexpr UINT WM_NIMBREL_DELETEFILE = 1133;          // wParam: data type
constexpr UINT WM_NIMBREL_UNDOFILE = 1134;            // wParam: data type
constexpr UINT WM_NIMBREL_UPDATEFILES_STEP = 1136;
constexpr UINT WM_NIMBREL_COMMITFILES_STEP = 1137;
// The component's answers, posted by nimbrel to itself: wParam the result
// or percent, lParam the tag.
constexpr UINT WM_NIMBREL_NOTIFY = 0x0400 + 200;      // 1224

// Sent to the main program: wParam 0 the group has news, 1 refresh.
constexpr UINT WM_NIMBREL_UPDATEBUTTON = 0x052C;      // 1324

// Longest file name a file message may carry, in bytes.
constexpr size_t kNimbrelMaxNameData = 1024;
