/*
 * Names the numbers by which code reaches the dialogs and their controls: an IDD_ value picks a
 * dialog, an IDC_ value a control inside one. The dialog numbers are all different, but control
 * numbers repeat, because the proxy dialogs take several that the group dialogs use as well. A
 * control number therefore means something only together with its dialog, and a lookup or command
 * handler has to start from the right one.
 */
#pragma once

// Dialog and control ids of nimbrel's group dialogs.

// Dialogs.
constexpr int IDD_SHEREINFO = 129;
constexpr int IDD_LOGOUT = 130;
constexpr int IDD_REGISTGROUP = 131;
constexpr int IDD_GROUPINFO = 132;
constexpr int IDD_LOGIN = 133;
constexpr int IDD_CHANGEGROUP = 134;
// 136 belongs to IDD_PROGRESS further down, so the gap after 134 is not all free.
constexpr int IDD_UNEXPECTED = 137;
constexpr int IDD_INITGROUPALERT = 138;

// Controls; IDOK and IDCANCEL come from platform/ui/MessageBox.h.
constexpr int IDC_SHARE_NEXT = 1001;
constexpr int IDC_GROUP_CLOSE = 1002;      // キャンセル or 閉じる
constexpr int IDC_LOGIN_GROUPID = 1003;
constexpr int IDC_GROUP_AUTOLOGIN = 1005;
constexpr int IDC_LOGIN_REGIST = 1006;
constexpr int IDC_LOGIN_FORGOT = 1007;
constexpr int IDC_LOGIN_LOGIN = 1008;
constexpr int IDC_LOGIN_PROXY = 1009;
constexpr int IDC_GROUP_PASSWORD = 1011;
constexpr int IDC_REGIST_REGIST = 1012;
constexpr int IDC_GROUPINFO_COPY = 1015;
constexpr int IDC_GROUPINFO_CLOSE = 1016;
constexpr int IDC_CHANGE_CHANGE = 1020;
constexpr int IDC_CHANGE_NEWID = 1022;
constexpr int IDC_CHANGE_NEWMAIL = 1023;
constexpr int IDC_CHANGE_NEWPASSWORD = 1024;
constexpr int IDC_CHANGE_ID = 1025;
constexpr int IDC_CHANGE_MAIL = 1026;
constexpr int IDC_CHANGE_PASSWORD = 1027;
constexpr int IDC_REGIST_MAIL = 1031;
constexpr int IDC_GROUP_GROUPID = 1032;
constexpr int IDC_LOGOUT_LOGOUT = 1033;
constexpr int IDC_LOGOUT_SHOWINFO = 1035;
constexpr int IDC_LOGOUT_CHANGE = 1037;
constexpr int IDC_LOGOUT_RESULTS = 1038;
constexpr int IDC_GROUPINFO_TEXT = 1042;
constexpr int IDC_UNEXPECTED_SUPPORT = 1051;
constexpr int IDC_UNEXPECTED_ICON = 1052;
constexpr int IDC_INITGROUP_ICON = 1053;
constexpr int IDC_INITGROUP_BACKUP = 1054;

// The update run's progress dialog.
constexpr int IDD_PROGRESS = 136;
constexpr int IDC_PROGRESS_BAR = 1043;
constexpr int IDC_PROGRESS_TEXT = 1044;

// The communication settings and the proxy's credentials.
constexpr int IDD_PROXY = 142;
constexpr int IDD_PROXYUSER = 143;
constexpr int IDC_PROXY_USE = 1934;
constexpr int IDC_PROXY_ADDRESS_LABEL = 1038;
constexpr int IDC_PROXY_PORT_LABEL = 1039;
constexpr int IDC_PROXY_AUTH_LABEL = 1049;
constexpr int IDC_PROXY_SCHEME_LABEL = 1040;
// 1016 is IDC_GROUPINFO_CLOSE in the group dialogs; likewise 1038 above is IDC_LOGOUT_RESULTS and
// 1032 below is IDC_GROUP_GROUPID.
constexpr int IDC_PROXY_SERVER = 1016;
constexpr int IDC_PROXY_COLON = 1048;
constexpr int IDC_PROXY_PORT = 1017;
constexpr int IDC_PROXY_CREDENTIALS = 1034;
constexpr int IDC_PROXY_SYSTEM_SETTINGS = 1036;
constexpr int IDC_PROXY_DIAGNOSE = 1935;
constexpr int IDC_PROXY_APPLY = 1055;
constexpr int IDC_PROXY_HELP = 1032;
// Shares 1048 with IDC_PROXY_COLON, so a lookup in 142 instead of 143 finds the wrong control.
constexpr int IDC_PROXYUSER_USER = 1048;
constexpr int IDC_PROXYUSER_PASSWORD = 1041;
