/*
 * Holds the table that describes the fields of a property record and derives texts and lookups
 * from it. A field's position in the table is its number: the index into an OutlineRecord, the CSV
 * column and the slot in the preselection. For an import, column headers become labels and field
 * choices; other helpers write the CSV, split a separator into the texts around an item name and
 * give the paths of two data files.
 */
#include "propertydata/ThingOutlineFields.h"

#include "propertydata/PropertyDataRecords.h"

// The order is part of the data format, as records carry no field names. The names also serve as
// column names of the database table, which is created only when missing, so a renamed field would
// not match a table that already exists.
const OutlineField kOutlineFields[kOutlineFieldCount] = {
    {"No", 50, 776, 777, 277, {"NO", nullptr}},
    {"登録日", 100, 1083, 1106, 269, {"登録日", nullptr}},
    {"名称", 200, 1084, 1109, 270, {"名称", "名前"}},
    {"所在地", 100, 1085, 1110, 271, {"所在地", "住所"}},
    {"交通", 100, 1086, 1111, 278, {"交通", "駅"}},
    {"建築年月", 100, 1087, 1112, 272, {"建築年月", nullptr}},
    {"構造", 100, 1088, 1113, 282, {"構造", nullptr}},
    {"引渡し", 100, 1089, 1114, 281, {"引渡し", nullptr}},
    {"取引態様", 100, 1090, 1115, 285, {"取引", nullptr}},
    {"現状", 100, 1091, 1116, 286, {"現状", nullptr}},
    {"専有面積", 100, 1092, 1117, 287, {"専有面積", nullptr}},
    {"バルコニー面積", 100, 1093, 1118, 288, {"バルコニー", nullptr}},
    {"間取り", 100, 1094, 1119, 289, {"間取り", nullptr}},
    {"管理費", 100, 1095, 1120, 291, {"管理費", nullptr}},
    {"修繕積立金", 100, 1096, 1121, 273, {"修繕積立金", nullptr}},
    {"管理方法", 100, 1097, 1122, 274, {"管理方法", nullptr}},
    {"土地面積", 100, 1098, 1123, 275, {"土地面積", nullptr}},
    {"建築面積", 100, 1099, 1124, 276, {"建築面積", nullptr}},
    {"建ぺい率", 100, 1100, 1125, 283, {"建ぺい率", nullptr}},
    {"容積率", 100, 1101, 1126, 284, {"容積率", nullptr}},
    {"地目", 100, 1102, 1127, 292, {"地目", nullptr}},
    {"道路", 100, 1103, 1128, 293, {"道路", nullptr}},
    {"私道負担", 100, 1104, 1129, 294, {"私道負担", nullptr}},
    {"用途地域", 100, 1105, 1130, 295, {"用途地域", nullptr}},
    {"設備", 100, 1107, 1131, 296, {"設備", nullptr}},
    {"備考", 100, 1108, 1132, 297, {"備考", nullptr}},
};

// Built once, on the first call. The 26 first keywords and the second ones 名前, 住所 and 駅 make 29;
// null seconds are skipped.
const std::vector<std::pair<QString, int>>& OutlineKeywords()
{
    static const std::vector<std::pair<QString, int>> keywords = [] {
        std::vector<std::pair<QString, int>> list;
        for (int f = 0; f < kOutlineFieldCount; ++f)
            for (const char* k : kOutlineFields[f].keywords)
                if (k)
                    list.emplace_back(QString::fromUtf8(k), f);
        return list;
    }();
    return keywords;
}

QByteArray OutlineCsvText(const std::vector<OutlineRecord>& records)
{
    QString text;
    auto line = [&text](const QStringList& values) {
        for (int i = 0; i < values.size(); ++i) {
            if (i)
                text += u',';
            // replace() changes the string in place, hence the copy; a"b is written as "a""b".
            QString v = values[i];
            text += u'"' + v.replace(u'"', QStringLiteral("\"\"")) + u'"';
        }
        text += QStringLiteral("\r\n");
    };
    QStringList header;
    for (const OutlineField& f : kOutlineFields)
        header << QString::fromUtf8(f.name);
    line(header);
    for (const OutlineRecord& r : records) {
        // Short records are padded with empty texts and longer ones cut, so each line has as many
        // values as the header.
        OutlineRecord full = r;
        while (full.size() < kOutlineFieldCount)
            full << QString();
        line(full.mid(0, kOutlineFieldCount));
    }
    const CString bytes = FromQString(text);
    return QByteArray(bytes.GetString(), bytes.GetLength());
}

QString OutlineColumnLabel(int j)
{
    auto letter = [](int n) { return QChar(u'A' + n); };
    if (j < 26)
        return QStringLiteral("[列 %1] ").arg(letter(j));
    // Column 27 gives 27 / 26 - 1 = 0 and 27 % 26 = 1, so AB. The last one here, 675, is YZ; from
    // 676 on the label is the 1-based number.
    if (j < 676)
        return QStringLiteral("[列%1%2] ").arg(letter(j / 26 - 1)).arg(letter(j % 26));
    return QStringLiteral("[列%1]").arg(j + 1, 3, 10, QLatin1Char('0'));
}

// Goes through the columns from the left, and each takes at most one field: that of the first
// keyword its header contains whose field is still free. A header 住所 in column 3 sets slot 3 (所在地)
// to 4. A later column cannot displace an earlier one.
std::vector<int> OutlinePreselection(const QStringList& columnNames)
{
    std::vector<int> chosen(kOutlineFieldCount, -1);
    for (int j = 0; j < columnNames.size(); ++j) {
        for (const auto& [keyword, field] : OutlineKeywords()) {
            if (chosen[size_t(field)] == -1 && columnNames[j].contains(keyword)) {
                chosen[size_t(field)] = j + 1;
                break;
            }
        }
    }
    return chosen;
}

OutlineJoin SplitOutlineJoin(const QString& separator)
{
    // Code page 932 has one wave dash (81 60); typed on this system it may
    // come as the fullwidth tilde or as the wave dash, and both are it.
    QString text = separator;
    text.replace(QChar(0x301C), QChar(0xFF5E));
    // ■～：～ gives three parts, so ■ goes before the name and ： between. With one tilde only
    // beforeName is set, with none neither is, and text after the second is ignored.
    const QStringList parts = text.split(QChar(0xFF5E));
    OutlineJoin join;
    if (parts.size() >= 2)
        join.beforeName = parts[0];
    if (parts.size() >= 3)
        join.between = parts[1];
    return join;
}

QString OutlineItem(const OutlineJoin& join, const QString& name, const QString& value)
{
    return join.beforeName + name + join.between + value;
}

CString ThingOutlineDatabasePath()
{
    return GetCommonDataFolder() + "物件情報/db.sqlite"_sj;
}

CString ThingOutlineSettingsPath()
{
    return GetCommonDataFolder() + "物件情報/db.tdb"_sj;
}
