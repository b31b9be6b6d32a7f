#pragma once

// Dialog and control ids of the property outlines: the start choice, the
// rule choice, the display options, the rule rename, the property-list
// import and the outline samples.

constexpr unsigned IDD_THING_SAMPLE_OPEN = 701;
constexpr unsigned IDD_THING_SAMPLE_RULE_SELECT = 702;
constexpr unsigned IDD_THING_SAMPLE_EXMAIN_OPTION = 703;
constexpr unsigned IDD_THING_SAMPLE_RULE_INPORT = 713;
constexpr unsigned IDD_THING_SAMPLE_CSVEX_MAIN = 662;
constexpr unsigned IDD_THING_OUTLINE_SAMPLE = 551;

// 701
constexpr int IDC_OPEN_BY_SAMPLE = 1701;
constexpr int IDC_OPEN_FROM_LIST = 1702;
// 702
constexpr int IDC_RULE_SELECT_COMBO = 1703;
// 703
constexpr int IDC_OPTION_BREAK = 1704;
constexpr int IDC_OPTION_NONVALUE = 1705;
// 713
constexpr int IDC_RULE_INPORT_NAME = 1706;

// 662
constexpr int IDC_CSVEX_LIST = 1307;
constexpr int IDC_CSVEX_FILENAME = 1407;
constexpr int IDC_CSVEX_HEADER = 1312;
constexpr int IDC_CSVEX_RULE = 1308;
constexpr int IDC_CSVEX_EDIT_RULE = 1410;
constexpr int IDC_CSVEX_NEW_RULE = 1411;
constexpr int IDC_CSVEX_DELETE_RULE = 1412;
constexpr int IDC_CSVEX_IMPORT_RULE = 1414;
constexpr int IDC_CSVEX_EXPORT_RULE = 1415;
constexpr int IDC_CSVEX_OPTIONS = 1556;
constexpr int IDC_CSVEX_BREAK = 1409;
constexpr int IDC_CSVEX_NONVALUE = 1408;
constexpr int IDC_CSVEX_PREVIEW = 1337;
constexpr int IDC_CSVEX_PASTE = 1413;

// 551
constexpr int IDC_SAMPLE_COMBO = 1064;
constexpr int IDC_SAMPLE_EDIT = 1082;
constexpr int IDC_SAMPLE_UP = 689;
constexpr int IDC_SAMPLE_DOWN = 690;

// The pictures of 701 (our own drawings).
constexpr unsigned IDB_OUTLINE_BY_SAMPLE = 2300;
constexpr unsigned IDB_OUTLINE_FROM_LIST = 2301;
