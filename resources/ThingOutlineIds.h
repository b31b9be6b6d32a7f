/*
 * Numbers the property record dialogs and their controls, grouped by dialog. The low button
 * numbers are reused throughout: 689 is a different button in each of 550, 553, 554 and 565, and
 * 1235 is a list in 553 but the fields in 554. A handler must know its dialog before it interprets
 * an id.
 */
#pragma once

// Dialog and control ids of the property record dialogs: the start choice,
// the record list, the outline composition and the import's two dialogs.

// Dialog ids.
constexpr unsigned IDD_THING_OUTLINE = 550;
constexpr unsigned IDD_THING_OUTLINE_DATABASE = 553;
constexpr unsigned IDD_THING_OUTLINE_DATASET = 554;
constexpr unsigned IDD_THING_OUTLINE_INPUT = 564;
constexpr unsigned IDD_THING_OUTLINE_INPUTMODE = 565;

// 550
constexpr int IDC_OUTLINE_BY_SAMPLE = 689;
constexpr int IDC_OUTLINE_BY_DATABASE = 690;
// 553
constexpr int IDC_DB_NEW = 689;
constexpr int IDC_DB_CREATE_OR_SAVE = 690;
constexpr int IDC_DB_EDIT = 691;
constexpr int IDC_DB_DELETE = 692;
constexpr int IDC_DB_DUPLICATE = 693;
constexpr int IDC_DB_LIST = 1235;
constexpr int IDC_DB_IMPORT = 1236;
constexpr int IDC_DB_PREV = 1237;
constexpr int IDC_DB_NEXT = 1238;
constexpr int IDC_DB_EXPORT = 1239;
// 554
constexpr int IDC_SET_ADD = 689;
constexpr int IDC_SET_ADD_ALL = 690;
constexpr int IDC_SET_REMOVE_ALL = 691;
constexpr int IDC_SET_TITLE_BREAK = 682;
constexpr int IDC_SET_ITEM_BREAK = 1244;
constexpr int IDC_SET_UP = 1155;
constexpr int IDC_SET_DOWN = 1156;
constexpr int IDC_SET_DEFAULT = 1089;
constexpr int IDC_SET_FIELDS = 1235;
constexpr int IDC_SET_TITLE = 1064;
constexpr int IDC_SET_JOIN = 1065;
constexpr int IDC_SET_TEXT = 1082;
// 565
constexpr int IDC_MODE_CSV = 689;
constexpr int IDC_MODE_EXCEL = 690;
constexpr int IDC_MODE_ACCESS = 691;
// 564
constexpr int IDC_INPUT_FIRST_ROW = 1122;
// The index gives a text's position, not the id: 1212 is at index 1 and 1209 at index 2, so
// subtracting 1208 would mix them up.
constexpr int kInputTextIds[5] = {1208, 1212, 1209, 1210, 1216};
