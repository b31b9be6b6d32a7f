#pragma once

// The property record's 26 fields as the record dialogs use them (list
// columns, edit and display items, import boxes, the keywords that relate a
// column header to a field), and the texts made from them: the CSV export,
// the import's column labels and preselection, and the outline composition.

#include "platform/text/CString.h"
#include "resources/ThingOutlineIds.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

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
