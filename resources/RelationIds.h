#pragma once

// Dialog and control ids of the first CSV outline import: the main dialog,
// its relation pages and the small dialogs around them.

constexpr unsigned IDD_THING_SAMPLE_CSV = 634;
constexpr unsigned IDD_SAVE_RULE_NAME = 643;
constexpr unsigned IDD_PAIR_ITEM = 645;
constexpr unsigned IDD_RELATE_PAGE = 648;
constexpr unsigned IDD_SELECT_CSV_FILE = 654;
constexpr unsigned IDD_SELECT_THING_SAMPLE = 657;
constexpr unsigned IDD_PAIR_ITEM_EDIT = 1177;

// 634
constexpr int IDC_TSCSV_REPLACE = 1300;
constexpr int IDC_TSCSV_DELETE = 1301;
constexpr int IDC_TSCSV_SAVE = 1302;
constexpr int IDC_TSCSV_EDIT = 1303;
constexpr int IDC_TSCSV_HEADERS = 1304;
constexpr int IDC_TSCSV_RECORDS = 1307;
constexpr int IDC_TSCSV_RULE = 1308;
constexpr int IDC_TSCSV_RELATE = 1309;
constexpr int IDC_TSCSV_RELEASE = 1310;
constexpr int IDC_TSCSV_BREAK = 1311;
constexpr int IDC_TSCSV_TAB = 1335;
constexpr int IDC_TSCSV_PREVIEW = 1337;
constexpr int IDC_TSCSV_NONVALUE = 1347;
constexpr int IDC_TSCSV_PASTE = 1348;

// 648
constexpr int IDC_RELATE_LIST = 1336;
constexpr int IDC_RELATE_HOUSE = 1344;
constexpr int IDC_RELATE_MANSION = 1345;
constexpr int IDC_RELATE_LAND = 1346;

// 1177 and 645
constexpr int IDC_PAIR_HEADING = 1296;
constexpr int IDC_PAIR_ACTIVE = 1297;
constexpr int IDC_PAIR_SEARCH = 1298;
constexpr int IDC_PAIR_REPLACE = 1299;
// The row dialogs inside 1177, one id each so that tests reach them.
constexpr int IDC_PAIR_ROW_FIRST = 1280;

// 643
constexpr int IDC_SAVE_RULE_NAME = 1338;

// 654
constexpr int IDC_SELECT_CSV_PATH = 1306;
constexpr int IDC_SELECT_CSV_BROWSE = 1303;

// 657
constexpr int IDC_SELECT_SAMPLE_INPUT = 1339;
constexpr int IDC_SELECT_SAMPLE_CSV = 1340;
