#pragma once

// Dialog and control ids of the property data and company information.

// The folder choice over the link file's picture folders.
constexpr unsigned IDD_FOLDER_SELECT = 718;
constexpr unsigned IDC_FOLDER_LIST = 1583;

// The company-information wizard, its pages and its confirmation dialog.
constexpr unsigned IDD_USERINPUT_SHEET = 561;
constexpr unsigned IDD_USERINPUT_EXP = 562;
constexpr unsigned IDD_USERINPUT_PAGE1 = 558;
constexpr unsigned IDD_USERINPUT_PAGE2 = 559;
constexpr unsigned IDD_USERINPUT_CONFIRM = 11716;
// The buttons every page carries; the confirmation dialog reuses the ids
// for "キャンセル", "修正" and "登録".
constexpr unsigned IDC_PAGE_CANCEL = 1241;
constexpr unsigned IDC_PAGE_BACK = 693;
constexpr unsigned IDC_PAGE_NEXT = 694;
constexpr unsigned IDC_PAGE_EXPLANATION = 1000;
constexpr unsigned IDC_CONFIRM_BROWSER = 1245;
// Page 1.
constexpr unsigned IDC_UI_COMPANY = 1082;
constexpr unsigned IDC_UI_BRANCH = 1083;
constexpr unsigned IDC_UI_URL = 1084;
constexpr unsigned IDC_UI_EMAIL = 1085;
constexpr unsigned IDC_UI_TEL = 1086;
constexpr unsigned IDC_UI_FAX = 1087;
constexpr unsigned IDC_UI_ZIP = 1088;
constexpr unsigned IDC_UI_LOCATION = 1090;
constexpr unsigned IDC_UI_LINE = 1091;
constexpr unsigned IDC_UI_STATION = 1092;
constexpr unsigned IDC_UI_HOURS = 1094;
constexpr unsigned IDC_UI_HOLIDAY = 1095;
constexpr unsigned IDC_UI_ZIP_SEARCH = 689;
// Page 2.
constexpr unsigned IDC_UI_LICENSE = 1082;
constexpr unsigned IDC_UI_GROUP = 1083;
constexpr unsigned IDC_UI_MAP = 1093;
constexpr unsigned IDC_UI_MAP_BROWSE = 690;
constexpr unsigned IDC_UI_MAP_CLEAR = 692;
constexpr unsigned IDC_UI_LOGO = 1098;
constexpr unsigned IDC_UI_LOGO_BROWSE = 696;
constexpr unsigned IDC_UI_LOGO_CLEAR = 697;
constexpr unsigned IDC_UI_FAMILY_NAME = 1095;
constexpr unsigned IDC_UI_FIRST_NAME = 1099;
constexpr unsigned IDC_UI_PORTABLE = 1097;
constexpr unsigned IDC_UI_PORTRAIT = 1096;
constexpr unsigned IDC_UI_PORTRAIT_BROWSE = 691;
constexpr unsigned IDC_UI_PORTRAIT_CLEAR = 695;
