#pragma once

// The station and postal-code tables of 自社情報/LineName.sqlite, made from
// the program's own table text when the file is missing. Each look-up opens
// the file, reads every row and closes it again, so an office may replace
// the file while the program runs.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace db {
class Statement;
}

struct LineNameEntry {
    QString code; // decimal text, as the dialog's code lists keep it
    QString name;
};

struct ZipAddress {
    QString pref;    // prefecture name
    QString address; // city followed by town
};

class LineNameDb {
public:
    // The code of the extra line entry "その他".
    static constexpr const char* kOtherLineCode = "999999999";

    // The file under the company-information folder of the data root.
    LineNameDb();
    explicit LineNameDb(const QString& path) : m_path(path) {}

    const QString& Path() const { return m_path; }

    // Makes the file from the table text when it is missing: written beside
    // it and renamed into place, so no half-made file is ever left there. A
    // file that exists is never touched, whatever it holds.
    bool EnsureExists();

    // Ordered by code. False with LastError() when the file cannot be read.
    bool Prefectures(std::vector<LineNameEntry>& out);
    // The lines with a station in the prefecture.
    bool Lines(std::int64_t prefCode, std::vector<LineNameEntry>& out);
    bool Stations(std::int64_t lineCode, std::vector<LineNameEntry>& out);
    // found: whether any row has the postal code (seven digits); the last
    // row wins.
    bool LookupZip(const QString& zip, ZipAddress& out, bool& found);

    const QString& LastError() const { return m_error; }

private:
    // table: the one the query reads, which must be a table.
    bool Query(const QString& table, const QString& sql, const std::function<void(db::Statement&)>& bind,
               const std::function<void(const db::Statement&)>& row);

    QString m_path;
    QString m_error;
};

// The table text the file is made from.
QString LineNameTableScript();
