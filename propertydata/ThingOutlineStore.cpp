/*
 * Keeps the property records in one SQLite table, with an ID and a text column for each outline
 * field. Load, Add, Update and Delete each open the file through OpenStore with a local Database
 * object, so no connection is held between calls. The SQL is put together from kOutlineFields, and
 * its order links columns, parameters and record values. A failed operation returns false and
 * leaves a message for the user in m_error.
 */
#include "propertydata/ThingOutlineStore.h"

#include "platform/db/RecordSet.h"
#include "propertydata/dlgThingOutlineDataSet.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The field names are our own fixed table, never outside input: quoting
// them as identifiers is all they need.
QString Quoted(const char* name)
{
    // A quote inside the name is not doubled, so the names in the table must not contain one.
    return u'"' + QString::fromUtf8(name) + u'"';
}

QString ColumnList()
{
    QStringList names;
    for (const OutlineField& f : kOutlineFields)
        names << Quoted(f.name);
    return names.join(u',');
}

// AUTOINCREMENT keeps SQLite from giving a deleted record's ID to a new one, so an ID held by a
// caller cannot come to mean another record.
QString Schema()
{
    QStringList columns {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const OutlineField& f : kOutlineFields)
        columns << Quoted(f.name) + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS THING_OUTLINE (%1)").arg(columns.join(QStringLiteral(", ")));
}

// SQL parameters count from 1, so field f goes to f + 1, and 27 is left for the ID in Update.
// value(f) gives an empty text where a record is too short, with no out-of-range access.
void BindValues(db::Statement& statement, const OutlineRecord& values)
{
    for (int f = 0; f < kOutlineFieldCount; ++f)
        statement.Bind(f + 1, values.value(f));
}

} // namespace

ThingOutlineStore::ThingOutlineStore(const CString& path) : m_path(ToQString(path)) {}

namespace {

// What one opening may cost: an office keeps some thousands of records of
// a few hundred bytes; a file that gives more, or takes longer, is refused.
constexpr db::ReadBounds kStoreBounds{10000, 32 << 20, 1500};

// Opens the file, making it and its table when missing. An object of the
// table's name that is no table (a view of endless rows, a module's table)
// is refused: CREATE TABLE IF NOT EXISTS would leave it in place.
bool OpenStore(db::Database& database, const QString& path, QString& error)
{
    // This must be read before Open, which creates the file. The folder is made first because
    // SQLite does not create missing folders.
    const bool fresh = !QFileInfo::exists(path);
    if (fresh)
        QDir().mkpath(QFileInfo(path).absolutePath());
    const QString where = QStringLiteral("物件データベース %1 を開けませんでした。\n").arg(QDir::toNativeSeparators(path));
    if (!database.Open(path, db::Database::OpenMode::Create)) {
        error = where + database.LastError();
        return false;
    }
    // Set before the first query, so the limits already hold for the look-up of the object's kind.
    database.SetReadBounds(kStoreBounds);
    const QString kind = database.ObjectKind(QStringLiteral("THING_OUTLINE"));
    if (!kind.isEmpty() && kind != QLatin1String("table")) {
        error = where + QStringLiteral("THING_OUTLINE が表ではなく%1です。").arg(db::KindText(kind));
        return false;
    }
    // An empty kind means no object of that name exists. An existing table is taken as it is; its
    // columns are not compared with the field list.
    if (kind.isEmpty() && !database.Exec(Schema())) {
        error = where + database.LastError();
        return false;
    }
    // A new database comes with the composition's titles and separators.
    if (fresh)
        SeedThingOutlineSettings();
    return true;
}

} // namespace

bool ThingOutlineStore::Load(std::vector<ThingOutlineRow>& rows)
{
    // Cleared before opening, so a failed load leaves the caller with no rows and not with old
    // ones.
    rows.clear();
    db::Database database;
    if (!OpenStore(database, m_path, m_error))
        return false;
    db::Statement query = database.Prepare(QStringLiteral("SELECT ID, %1 FROM THING_OUTLINE ORDER BY ID ASC").arg(ColumnList()));
    while (query.IsValid() && query.Step()) {
        ThingOutlineRow row;
        row.id = query.Int64(0);
        // Result column 0 is the ID, so field f is read from f + 1.
        for (int f = 0; f < kOutlineFieldCount; ++f)
            row.values << query.Text(f + 1);
        rows.push_back(std::move(row));
    }
    // Step() ends the loop both at the last row and on an error, so the error text decides which
    // it was. Rows already read are dropped so that a partial list is not taken for the whole.
    if (!query.IsValid() || !query.Error().isEmpty()) {
        rows.clear();
        m_error = QStringLiteral("物件データを読み込めませんでした。\n%1").arg(query.IsValid() ? query.Error() : database.LastError());
        return false;
    }
    return true;
}

bool ThingOutlineStore::Add(const std::vector<OutlineRecord>& records)
{
    db::Database database;
    if (!OpenStore(database, m_path, m_error))
        return false;
    QStringList marks;
    for (int f = 1; f <= kOutlineFieldCount; ++f)
        marks << QStringLiteral("?%1").arg(f);
    // One transaction covers all the records: the first failure ends the loop and skips the
    // Commit. An empty list commits nothing and returns true.
    db::Transaction transaction(database);
    db::Statement insert = database.Prepare(
        QStringLiteral("INSERT INTO THING_OUTLINE (%1) VALUES (%2)").arg(ColumnList(), marks.join(u',')));
    bool ok = transaction.IsActive() && insert.IsValid();
    for (size_t i = 0; ok && i < records.size(); ++i) {
        // SQLite accepts new values only on a statement that has been reset since its last run.
        insert.Reset();
        BindValues(insert, records[i]);
        ok = insert.Run();
    }
    if (ok)
        ok = transaction.Commit();
    if (!ok) {
        // The statement has no error of its own when it could not be prepared or when the Commit
        // failed; the database's message is used then.
        const QString why = !insert.IsValid() || insert.Error().isEmpty() ? database.LastError() : insert.Error();
        m_error = QStringLiteral("物件データを追加できませんでした。\n%1").arg(why);
    }
    return ok;
}

bool ThingOutlineStore::Update(std::int64_t id, const OutlineRecord& values)
{
    db::Database database;
    if (!OpenStore(database, m_path, m_error))
        return false;
    QStringList sets;
    for (int f = 0; f < kOutlineFieldCount; ++f)
        sets << QStringLiteral("%1=?%2").arg(Quoted(kOutlineFields[f].name)).arg(f + 1);
    // The fields take parameters 1 to 26 in table order, and the ID takes 27.
    db::Statement update = database.Prepare(
        QStringLiteral("UPDATE THING_OUTLINE SET %1 WHERE ID=?%2").arg(sets.join(u',')).arg(kOutlineFieldCount + 1));
    if (update.IsValid()) {
        BindValues(update, values);
        update.Bind(kOutlineFieldCount + 1, id);
    }
    if (!update.IsValid() || !update.Run()) {
        m_error = QStringLiteral("物件データを保存できませんでした。\n%1").arg(update.IsValid() ? update.Error() : database.LastError());
        return false;
    }
    // An UPDATE that matches no row is no error in SQLite; only the change count shows that the ID
    // is gone. Saving unchanged values still counts the row.
    if (database.Changes() == 0) {
        m_error = QStringLiteral("物件データを保存できませんでした。\nID %1 のデータがありません。").arg(id);
        return false;
    }
    return true;
}

// The change count is not looked at here, so an ID with no record also returns true.
bool ThingOutlineStore::Delete(std::int64_t id)
{
    db::Database database;
    if (!OpenStore(database, m_path, m_error))
        return false;
    db::Statement remove = database.Prepare(QStringLiteral("DELETE FROM THING_OUTLINE WHERE ID=?1"));
    if (remove.IsValid())
        remove.Bind(1, id);
    if (!remove.IsValid() || !remove.Run()) {
        m_error = QStringLiteral("物件データを削除できませんでした。\n%1").arg(remove.IsValid() ? remove.Error() : database.LastError());
        return false;
    }
    return true;
}
