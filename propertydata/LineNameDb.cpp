/*
 * Answers look-ups of prefectures, railway lines, stations and postal codes from an SQLite file,
 * and builds that file from an embedded SQL script when it is missing. Each look-up hands Query a
 * table name, an SQL text, an optional binder and a row callback; Query opens the database
 * read-only, checks the table, binds, and feeds every row to the callback. Building and reading
 * both leave their failure text in m_error, which a later success does not clear. Query does not
 * build the file itself, so on a fresh installation EnsureExists has to run first.
 */
#include "propertydata/LineNameDb.h"

#include "platform/db/RecordSet.h"
#include "propertydata/PropertyDataRecords.h"
#include "platform/text/CString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

static void InitStationData()
{
    // Qt needs this call when resources are linked in from a static library. The macro must stand
    // outside any namespace, hence a file-scope function of its own.
    Q_INIT_RESOURCE(station_data);
}

QString LineNameTableScript()
{
    InitStationData();
    QFile file(QStringLiteral(":/stationdata/LineName.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // An unreadable resource and an empty script both come back as an empty text, which
    // EnsureExists reports as a missing table definition.
    return QString::fromUtf8(file.readAll());
}

LineNameDb::LineNameDb() : m_path(ToQString(GetCommonDataFolder() + "自社情報/LineName.sqlite"_sj)) {}

bool LineNameDb::EnsureExists()
{
    const QFileInfo info(m_path);
    if (info.exists())
        return true;
    const QString where = QStringLiteral("駅名データベース「%1」を作成できません").arg(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        m_error = where + QStringLiteral(": フォルダーを作成できません");
        return false;
    }
    const QString script = LineNameTableScript();
    if (script.isEmpty()) {
        m_error = where + QStringLiteral(": 表の定義がありません");
        return false;
    }
    // The temporary file lies in the target's own folder, so that the rename stays within one file
    // system.
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/LineName.XXXXXX.part"));
    if (!temp.open()) {
        m_error = where + QStringLiteral(": ") + temp.errorString();
        return false;
    }
    // Closing gives up the handle but keeps the file and its name for SQLite to open. Until
    // auto-removal is switched off, each early return below deletes it.
    temp.close();
    {
        // The block ends the connection before the rename. The script runs in one transaction, and
        // the first failing step skips the rest.
        db::Database d;
        if (!d.Open(temp.fileName(), db::Database::OpenMode::ReadWrite) || !d.Begin() || !d.Exec(script)
            || !d.Commit()) {
            m_error = where + QStringLiteral(": ") + d.LastError();
            return false;
        }
    }
    // Another copy of the program may have made it meanwhile: theirs stays.
    if (!QFile::rename(temp.fileName(), m_path)) {
        // QFile::rename never overwrites, so a target that exists now counts as success and the
        // temporary copy is dropped.
        if (QFileInfo::exists(m_path))
            return true;
        m_error = where + QStringLiteral(": 名前を変更できません");
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

namespace {

// The whole country's stations are some ten thousand rows and a look-up
// takes milliseconds: a file that gives far more, or takes seconds, is not
// the table we made.
constexpr db::ReadBounds kLookupBounds{200000, 32 << 20, 1500};

} // namespace

bool LineNameDb::Query(const QString& table, const QString& sql, const std::function<void(db::Statement&)>& bind,
                       const std::function<void(const db::Statement&)>& row)
{
    db::Database d;
    if (!d.Open(m_path, db::Database::OpenMode::ReadOnly)) {
        m_error = d.LastError();
        return false;
    }
    d.SetReadBounds(kLookupBounds);
    // A view of that name would be read as readily as the table, endless
    // rows and all.
    const QString kind = d.ObjectKind(table);
    if (!kind.isEmpty() && kind != QLatin1String("table")) {
        m_error = QStringLiteral("駅名データベース「%1」を読み込めません: %2 が表ではなく%3です").arg(m_path, table, db::KindText(kind));
        return false;
    }
    db::Statement st = d.Prepare(sql);
    if (!st.IsValid()) {
        m_error = QStringLiteral("駅名データベース「%1」を読み込めません: %2").arg(m_path, st.Error());
        return false;
    }
    // bind may be null for a query without parameters, as Prefectures has; row is called untested
    // and must be set.
    if (bind)
        bind(st);
    while (st.Step())
        row(st);
    // Step ends the loop after the last row and on an error alike, so the error text decides. Rows
    // already handed out stay with the caller even when the result is false.
    if (!st.Error().isEmpty()) {
        m_error = QStringLiteral("駅名データベース「%1」を読み込めません: %2").arg(m_path, st.Error());
        return false;
    }
    return true;
}

namespace {

void AddEntry(std::vector<LineNameEntry>& out, const db::Statement& st)
{
    // Relies on the column order of the queries: code first, name second. Further selected columns
    // are ignored.
    out.push_back({QString::number(st.Int64(0)), st.Text(1)});
}

} // namespace

bool LineNameDb::Prefectures(std::vector<LineNameEntry>& out)
{
    out.clear();
    return Query(QStringLiteral("MT_RAIL_PREF"), QStringLiteral("SELECT pref_cd,pref_name FROM MT_RAIL_PREF ORDER BY pref_cd ASC"), nullptr,
                 [&out](const db::Statement& st) { AddEntry(out, st); });
}

// Grouping folds the station rows of a line into one entry: a line with 30 stations in the
// prefecture comes back once.
bool LineNameDb::Lines(std::int64_t prefCode, std::vector<LineNameEntry>& out)
{
    out.clear();
    return Query(QStringLiteral("MT_RAIL_STATION"), QStringLiteral("SELECT line_cd, line_name, pref_cd FROM MT_RAIL_STATION"
                                " GROUP BY line_cd, line_name, pref_cd HAVING (((pref_cd)=?1))"),
                 [prefCode](db::Statement& st) { st.Bind(1, prefCode); },
                 [&out](const db::Statement& st) { AddEntry(out, st); });
}

// Filters by line code alone, so a line that crosses prefectures gives its stations in all of
// them.
bool LineNameDb::Stations(std::int64_t lineCode, std::vector<LineNameEntry>& out)
{
    out.clear();
    return Query(QStringLiteral("MT_RAIL_STATION"), QStringLiteral("SELECT station_cd,station_name,line_cd FROM MT_RAIL_STATION"
                                " WHERE line_cd=?1 ORDER BY line_cd ASC"),
                 [lineCode](db::Statement& st) { st.Bind(1, lineCode); },
                 [&out](const db::Statement& st) { AddEntry(out, st); });
}

// Without a matching row the result is still true, found is false and out keeps what it held.
bool LineNameDb::LookupZip(const QString& zip, ZipAddress& out, bool& found)
{
    found = false;
    return Query(QStringLiteral("MT_ZIP_ALL"), QStringLiteral("SELECT pref,city,town FROM MT_ZIP_ALL WHERE zip_code=?1"),
                 [&zip](db::Statement& st) { st.Bind(1, zip); },
                 [&](const db::Statement& st) {
                     out.pref = st.Text(0);
                     out.address = st.Text(1) + st.Text(2);
                     found = true;
                 });
}
