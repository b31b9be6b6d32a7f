/*
 * Numbers the dialogs and controls for choosing, making and applying the rules that read a
 * property list, with the controls grouped under the number of their dialog. Most are single ids,
 * but the wizard's slot and line controls are runs: code adds a zero-based index to the first id,
 * so the length of a run is fixed by whatever id comes next. Dialog and control numbers are
 * separate spaces, which is why 701 can be both a dialog and a control.
 */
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
// 662 has its own pair for break and nonvalue, 1409 and 1408, in the opposite numeric order, so no
// common offset leads from one dialog's pair to the other's.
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

// The reading-rule wizard and its dialogs.
constexpr unsigned IDD_THING_SAMPLE_CSVEX_SUB = 665;
constexpr unsigned IDD_THING_SAMPLE_CSVEX_REPLACE = 666;
constexpr unsigned IDD_THING_SAMPLE_CSVEX_SORT = 667;
constexpr unsigned IDD_THING_SAMPLE_CSVEX_ITEMNAME = 668;
constexpr unsigned IDD_THING_SAMPLE_RULE_MAKE = 704;
constexpr unsigned IDD_THING_SAMPLE_RULE_GUIDE = 705;
constexpr unsigned IDD_THING_SAMPLE_RULE_SAVE = 706;
constexpr unsigned IDD_THING_SAMPLE_RULE_ITEMEDIT = 712;

// 704, 705 (next and back also on 705)
constexpr int IDC_RULE_MAKE_LIST = 1710;
constexpr int IDC_RULE_MAKE_ADD = 1711;
constexpr int IDC_RULE_MAKE_EDIT = 1712;
constexpr int IDC_RULE_MAKE_DELETE = 1713;
constexpr int IDC_RULE_MAKE_UP = 1714;
constexpr int IDC_RULE_MAKE_DOWN = 1715;
constexpr int IDC_RULE_NEXT = 1716;
constexpr int IDC_RULE_BACK = 1717;
constexpr int IDC_RULE_GUIDE_PICTURE = 1718;
// 668, 712, 706
constexpr int IDC_ITEMNAME_EDIT = 1720;
constexpr int IDC_ITEMEDIT_EDIT = 1721;
constexpr int IDC_RULE_SAVE_NAME = 1722;

// 665
constexpr int IDC_SUB_ITEM = 1518;
constexpr int IDC_SUB_COLUMNS = 1419;
constexpr int IDC_SUB_RECORD = 1418;
constexpr int IDC_SUB_RECORD_SPIN = 1010;
// Seven slots, 0 to 6. Slot 4, for example, has button 698, replace 705 and unit 1433, but its
// column box is 1089, outside any run, which is why the column boxes need a table. An eighth slot
// would not fit: 694 + 7 is already the first replace button.
constexpr int IDC_SUB_SLOT_BUTTON = 694;   // + slot, to 700
constexpr int IDC_SUB_REPLACE = 701;       // + slot, to 707
constexpr int IDC_SUB_UNIT = 1429;         // + slot, to 1435
// Directly follows the last unit id, 1435, so the unit run cannot grow either.
constexpr int IDC_SUB_PREVIEW = 1436;
constexpr int IDC_SUB_BACK = 1557;
// The column box of each slot.
constexpr int kSubColumnBoxIds[7] = {1423, 1424, 1425, 1426, 1089, 1427, 1428};

// 666
constexpr int IDC_REPLACE_CHECK = 1437;   // + line, to 1449
constexpr int IDC_REPLACE_A = 1450;       // to 1462
constexpr int IDC_REPLACE_B = 1463;       // to 1475

// 667
constexpr int IDC_SORT_LIST = 1491;
constexpr int IDC_SORT_UP = 1206;
constexpr int IDC_SORT_DOWN = 1207;
