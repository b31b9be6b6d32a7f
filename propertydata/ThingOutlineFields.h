#pragma once

// The property record's 26 fields as the record dialogs use them (list
// columns, edit and display items, import boxes, the keywords that relate a
// column header to a field), and the texts made from them: the CSV export,
// the import's column labels and preselection, and the outline composition.

#include "platform/text/CString.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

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
constexpr int kInputTextIds[5] = {1208, 1212, 1209, 1210, 1216};

constexpr int kOutlineFieldCount = 26;

struct OutlineField {
    const char* name; // UTF-8
    int width;
    int editId;
    int displayId;
    int importBoxId;
    const char* keywords[2]; // UTF-8; the second may be null
};

extern const OutlineField kOutlineFields[kOutlineFieldCount];

// The 29 keywords in table order, each with its field.
const std::vector<std::pair<QString, int>>& OutlineKeywords();

// One record: the 26 texts in field order.
using OutlineRecord = QStringList;

// The export: a header of the field names, then one line a record, every
// value quoted with its quotes doubled, "," between, CR LF after every line,
// in code page 932.
QByteArray OutlineCsvText(const std::vector<OutlineRecord>& records);

// "[列 A] ", "[列AA] ", "[列677]" for column j (from 0).
QString OutlineColumnLabel(int j);

// For each field, the entry (column + 1) a column header preselects, or -1.
std::vector<int> OutlinePreselection(const QStringList& columnNames);

// A separator "前～間～" split at "～": what goes before each name and what
// goes between name and value.
struct OutlineJoin {
    QString beforeName;
    QString between;
};
OutlineJoin SplitOutlineJoin(const QString& separator);

// The items of a composition, each "before name between value".
QString OutlineItem(const OutlineJoin& join, const QString& name, const QString& value);

// The file paths under 物件情報 of the common data folder.
CString ThingOutlineDatabasePath();
CString ThingOutlineSettingsPath();
