/*
 * Opens SQLite files and runs prepared statements on them, keeping the text of each failure on the
 * object where it arose. Database::Prepare hands out a Statement, which goes from Bind through
 * Step to the column readers; an error on it blocks further steps until Reset or ClearBindings may
 * lift it. With read bounds set, the connection and the statements prepared afterwards share one
 * Budget: a callback inside SQLite watches the time, while each Statement counts its own rows and
 * bytes.
 */
#include "platform/db/RecordSet.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <climits>

#include <utility>

namespace db {

namespace {

// The handle is null when SQLite could not even allocate the connection, hence the fixed text. The
// message belongs to the latest call on the connection, so ask for it before closing the handle or
// calling SQLite again.
QString MessageOf(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

} // namespace

// Shared by the connection and its statements, so that what the callback notices reaches the
// statement it stopped. The clock is not per query: with a bound of 2000 ms, a query begun at 1900
// ms has 100 ms left.
struct Database::Budget {
    ReadBounds bounds;
    QElapsedTimer clock;
    // SQLite reports a stopped query merely as interrupted; this flag lets Prepare and Step name
    // the time limit instead.
    bool outOfTime = false;
};

// ---------------------------------------------------------------- Database

Database::~Database()
{
    Close();
}

// The handle is swapped for null so that the destructor of the emptied object closes nothing. The
// budget moves by pointer, so the address registered with SQLite's progress handler stays the
// same.
Database::Database(Database&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_budget(std::move(other.m_budget)), m_path(std::move(other.m_path)),
      m_error(std::move(other.m_error))
{
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        // The old connection must go before m_db is overwritten, or nothing would close it any
        // more. The self-assignment test above keeps this from closing the connection about to be
        // kept.
        Close();
        m_db = std::exchange(other.m_db, nullptr);
        m_budget = std::move(other.m_budget);
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
    }
    return *this;
}

void Database::SetError(const QString& what)
{
    m_error = QStringLiteral("%1: %2").arg(what, MessageOf(m_db));
}

bool Database::Open(const QString& path, OpenMode mode)
{
    // An earlier connection is dropped even when the new open fails, so after a false return the
    // object is closed, and Path() names the file that was tried.
    Close();
    m_path = path;
    m_error.clear();
    const QString where = QStringLiteral("データベース「%1」を開けません").arg(path);
    if (path.isEmpty()) {
        m_error = where + QStringLiteral(": ファイル名がありません");
        return false;
    }
    // Without the check SQLite would make an empty file for a read-only open
    // of a missing one on some builds, and report the missing file as a
    // vague "unable to open".
    if (mode != OpenMode::Create && !QFileInfo::exists(path)) {
        m_error = where + QStringLiteral(": ファイルがありません");
        return false;
    }
    // Without SQLite's own mutex, two threads must not use this connection or its statements at
    // the same time.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case OpenMode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case OpenMode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    const QByteArray file = path.toUtf8();
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(file.constData(), &handle, flags, nullptr) != SQLITE_OK) {
        m_error = QStringLiteral("%1: %2").arg(where, MessageOf(handle));
        // A failed open may still give a handle. It carries the message, so it is closed only
        // after the text has been taken.
        sqlite3_close_v2(handle);
        return false;
    }
    sqlite3_extended_result_codes(handle, 1);
    // A lock held by another connection is waited for up to five seconds before a call fails as
    // busy.
    sqlite3_busy_timeout(handle, 5000);
    // Views and triggers of a file run with the program's rights: they may
    // call no function with effects outside the query, nor write the schema.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // SQLite reads the header lazily: a foreign or damaged file only shows
    // itself on the first read.
    char* message = nullptr;
    // sqlite_master can be read even in a new, empty database, so a file just created passes too.
    if (sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message) != SQLITE_OK) {
        m_error = QStringLiteral("%1: %2").arg(where, message ? QString::fromUtf8(message) : MessageOf(handle));
        // The text comes from SQLite's allocator and must go back to it; null is accepted.
        sqlite3_free(message);
        sqlite3_close_v2(handle);
        return false;
    }
    // Set last, so that no failure above leaves a half-prepared connection in use.
    m_db = handle;
    return true;
}

void Database::Close()
{
    // Gives up only this object's share: a statement prepared under the budget keeps it alive and
    // can still report the time limit.
    m_budget.reset();
    if (m_db) {
        // close_v2 waits for statements still alive instead of failing.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// Statements run in order up to the first failure, and those before it stay in effect unless the
// caller has begun a transaction. Rows from a SELECT are dropped.
bool Database::Exec(const QString& script)
{
    if (!m_db) {
        m_error = QStringLiteral("データベースが開かれていません");
        return false;
    }
    const QByteArray sql = script.toUtf8();
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        m_error = QStringLiteral("SQL を実行できません: %1").arg(message ? QString::fromUtf8(message) : MessageOf(m_db));
        sqlite3_free(message);
        return false;
    }
    return true;
}

// A failure goes both into LastError and into the returned Statement, so a caller may chain Bind
// and Step and look at Error() once at the end.
Statement Database::Prepare(const QString& sql)
{
    if (!m_db) {
        m_error = QStringLiteral("データベースが開かれていません");
        return Statement(nullptr, m_error);
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // Left pointing just past the first statement. "SELECT 1; " leaves only a blank and passes;
    // "SELECT 1; SELECT 2" leaves " SELECT 2" and is refused, and so is a comment after the
    // semicolon.
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, &tail) != SQLITE_OK) {
        SetError(QStringLiteral("SQL を準備できません"));
        if (m_budget && m_budget->outOfTime)
            m_error = QStringLiteral("SQL を準備できません: %1 ミリ秒で終わりませんでした").arg(m_budget->bounds.milliseconds);
        return Statement(nullptr, m_error);
    }
    // A second statement after the first would be silently ignored.
    if (tail && QByteArray(tail).trimmed().size() > 0) {
        sqlite3_finalize(stmt);
        m_error = QStringLiteral("SQL を準備できません: 文は一つだけにしてください");
        return Statement(nullptr, m_error);
    }
    // Text of nothing but blanks or comments compiles without error to a null statement.
    if (!stmt) {
        m_error = QStringLiteral("SQL を準備できません: 文がありません");
        return Statement(nullptr, m_error);
    }
    return Statement(stmt, QString(), m_budget);
}

// Unlike ObjectKind this compares with case and ignores views. False also covers a query that
// could not run.
bool Database::HasTable(const QString& name)
{
    Statement st = Prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1"));
    st.Bind(1, name);
    return st.Step();
}

QString Database::ObjectKind(const QString& name)
{
    // Names are matched without case, as SQL matches them in a query.
    Statement st = Prepare(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name=?1 COLLATE NOCASE"
                                          " AND type IN ('table','view','index','trigger')"));
    st.Bind(1, name);
    if (!st.Step())
        return QString();
    const QString kind = st.Text(0);
    // The schema files virtual tables under the type "table", so only their SQL text tells them
    // apart. Folding the white space first lets the prefix match however the words are spaced.
    if (kind == QLatin1String("table") && st.Text(1).simplified().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
        return QStringLiteral("virtual table");
    return kind;
}

// Kinds without a case here, "table" and the empty string among them, come back unchanged.
QString KindText(const QString& kind)
{
    if (kind == QLatin1String("view"))
        return QStringLiteral("ビュー");
    if (kind == QLatin1String("virtual table"))
        return QStringLiteral("仮想表");
    if (kind == QLatin1String("index"))
        return QStringLiteral("索引");
    if (kind == QLatin1String("trigger"))
        return QStringLiteral("トリガー");
    return kind;
}

namespace {

// SQLite calls this in the middle of a query, so it must not touch the connection. A nonzero
// result interrupts the query. With a bound of 500 ms, 500 still goes on and 501 stops.
int OutOfTime(void* budget)
{
    auto* b = static_cast<Database::Budget*>(budget);
    if (b->clock.elapsed() <= b->bounds.milliseconds)
        return 0;
    b->outOfTime = true;
    return 1;
}

} // namespace

// Call it after Open: without a connection it does nothing, and Close drops the bounds. Statements
// prepared earlier do not take up the new row and byte counting.
void Database::SetReadBounds(const ReadBounds& bounds)
{
    if (!m_db)
        return;
    m_budget = std::make_shared<Budget>();
    m_budget->bounds = bounds;
    m_budget->clock.start();
    // SQLite takes an int here, so 3,000,000,000 is cut to 2,147,483,647. This limits a single
    // value; the sum over the rows is kept by WithinBudget.
    if (bounds.bytes > 0)
        sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, int(std::min<std::int64_t>(bounds.bytes, INT_MAX)));
    // Checked every thousand steps of SQLite's machine, a few microseconds.
    sqlite3_progress_handler(m_db, bounds.milliseconds > 0 ? 1000 : 0, bounds.milliseconds > 0 ? OutOfTime : nullptr,
                             m_budget.get());
}

std::int64_t Database::LastInsertId() const
{
    return m_db ? std::int64_t(sqlite3_last_insert_rowid(m_db)) : 0;
}

int Database::Changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

// A plain BEGIN takes no lock until the first read or write, and it fails inside an open
// transaction because SQLite does not nest them.
bool Database::Begin()
{
    return Exec(QStringLiteral("BEGIN"));
}

bool Database::Commit()
{
    return Exec(QStringLiteral("COMMIT"));
}

bool Database::Rollback()
{
    return Exec(QStringLiteral("ROLLBACK"));
}

// Asks SQLite instead of remembering Begin, since some errors make SQLite roll back by itself.
bool Database::InTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

// ---------------------------------------------------------------- Statement

Statement::Statement(sqlite3_stmt* stmt, const QString& error, std::shared_ptr<Database::Budget> budget)
    : m_stmt(stmt), m_budget(std::move(budget)), m_error(error)
{
}

Statement::~Statement()
{
    // Finalizing null does nothing, which covers failed, default-made and moved-from statements.
    sqlite3_finalize(m_stmt);
}

// The counts move along with the row flag, so a half-read statement goes on under the same bounds.
Statement::Statement(Statement&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_budget(std::move(other.m_budget)),
      m_rows(std::exchange(other.m_rows, 0)), m_bytes(std::exchange(other.m_bytes, 0)), m_error(std::move(other.m_error)),
      m_row(std::exchange(other.m_row, false)), m_bindFailed(std::exchange(other.m_bindFailed, false))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_budget = std::move(other.m_budget);
        m_rows = std::exchange(other.m_rows, 0);
        m_bytes = std::exchange(other.m_bytes, 0);
        m_error = std::move(other.m_error);
        m_row = std::exchange(other.m_row, false);
        m_bindFailed = std::exchange(other.m_bindFailed, false);
    }
    return *this;
}

void Statement::Fail(const QString& what)
{
    // The connection is reached through the statement, so this works even after the Database
    // object has moved.
    m_error = QStringLiteral("%1: %2").arg(what, m_stmt ? MessageOf(sqlite3_db_handle(m_stmt)) : QStringLiteral("文が準備されていません"));
}

// Keeps the first failure, as later ones often follow from it. SQLite also refuses a bind between
// a Step and the next Reset, and that refusal is reported here.
void Statement::CheckBind(int rc, int index)
{
    if (rc != SQLITE_OK && m_error.isEmpty()) {
        m_error = QStringLiteral("値 %1 を結び付けられません: %2").arg(index).arg(QString::fromUtf8(sqlite3_errstr(rc)));
        m_bindFailed = true;
    }
}

Statement& Statement::Bind(int index, const QString& text)
{
    if (!m_stmt)
        return *this;
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text at once, because bytes is gone when this call
    // returns.
    CheckBind(sqlite3_bind_text(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT), index);
    return *this;
}

Statement& Statement::Bind(int index, int value)
{
    if (m_stmt)
        CheckBind(sqlite3_bind_int(m_stmt, index, value), index);
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value)
{
    if (m_stmt)
        CheckBind(sqlite3_bind_int64(m_stmt, index, sqlite3_int64(value)), index);
    return *this;
}

Statement& Statement::BindNull(int index)
{
    if (m_stmt)
        CheckBind(sqlite3_bind_null(m_stmt, index), index);
    return *this;
}

// Parameters count from 1, so 0 can mean "none" and the named binds skip it. Without a statement
// nothing is noted here.
int Statement::NamedIndex(const char* name)
{
    if (!m_stmt)
        return 0;
    const int index = sqlite3_bind_parameter_index(m_stmt, name);
    if (index == 0 && m_error.isEmpty()) {
        m_error = QStringLiteral("値 %1 を結び付けられません: その名前の引数がありません").arg(QString::fromUtf8(name));
        m_bindFailed = true;
    }
    return index;
}

Statement& Statement::Bind(const char* name, const QString& text)
{
    if (const int i = NamedIndex(name))
        Bind(i, text);
    return *this;
}

Statement& Statement::Bind(const char* name, int value)
{
    if (const int i = NamedIndex(name))
        Bind(i, value);
    return *this;
}

Statement& Statement::Bind(const char* name, std::int64_t value)
{
    if (const int i = NamedIndex(name))
        Bind(i, value);
    return *this;
}

Statement& Statement::BindNull(const char* name)
{
    if (const int i = NamedIndex(name))
        BindNull(i);
    return *this;
}

bool Statement::Step()
{
    // Cleared first, so that the column readers give NULL after a step that brings no row. Stop at
    // the first false: stepping past the end makes SQLite run the statement again.
    m_row = false;
    // A failed bind would run the statement with a missing value.
    if (!m_stmt || !m_error.isEmpty())
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        m_row = true;
        return WithinBudget();
    }
    if (rc != SQLITE_DONE) {
        Fail(QStringLiteral("SQL を実行できません"));
        if (m_budget && m_budget->outOfTime)
            m_error = QStringLiteral("SQL を実行できません: %1 ミリ秒で終わりませんでした").arg(m_budget->bounds.milliseconds);
    }
    return false;
}

bool Statement::WithinBudget()
{
    if (!m_budget)
        return true;
    const ReadBounds& b = m_budget->bounds;
    // With a bound of 100 the hundredth row still passes and the next one fails, so a result of
    // exactly 100 rows ends normally.
    if (b.rows > 0 && ++m_rows > b.rows) {
        m_error = QStringLiteral("SQL を実行できません: 行が %1 を超えました").arg(b.rows);
        m_row = false;
        return false;
    }
    if (b.bytes > 0) {
        // The type is asked first because asking a number for its bytes would convert it to text.
        // The sum runs over all rows: at 400 bytes a row and a bound of 1000, the third row stops
        // it at 1200.
        for (int c = 0, n = sqlite3_column_count(m_stmt); c < n; ++c) {
            const int type = sqlite3_column_type(m_stmt, c);
            if (type == SQLITE_TEXT || type == SQLITE_BLOB)
                m_bytes += sqlite3_column_bytes(m_stmt, c);
        }
        if (m_bytes > b.bytes) {
            m_error = QStringLiteral("SQL を実行できません: 値が合わせて %1 バイトを超えました").arg(b.bytes);
            m_row = false;
            return false;
        }
    }
    return true;
}

// Any rows are read and dropped. Success means no error, not that a row was changed.
bool Statement::Run()
{
    while (Step()) {
    }
    return m_stmt && m_error.isEmpty();
}

void Statement::Reset()
{
    m_row = false;
    // Rows and bytes count per run, so they start over; the time does not, as it belongs to the
    // shared budget.
    m_rows = 0;
    m_bytes = 0;
    if (m_stmt)
        sqlite3_reset(m_stmt);
    // Bind errors stay: the values they concern are still missing.
    if (m_stmt && !m_bindFailed)
        m_error.clear();
}

// Sets every parameter to NULL, so no failed value is left and the bind error can be lifted. An
// error from a step stays until Reset.
void Statement::ClearBindings()
{
    if (m_stmt)
        sqlite3_clear_bindings(m_stmt);
    if (m_stmt && m_bindFailed) {
        m_error.clear();
        m_bindFailed = false;
    }
}

int Statement::ColumnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString Statement::ColumnName(int column) const
{
    if (!m_stmt || column < 0 || column >= ColumnCount())
        return QString();
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

// The first match wins: when a join gives two columns named "id", the second can be read only by
// number.
int Statement::ColumnIndex(const QString& name) const
{
    const int n = ColumnCount();
    for (int i = 0; i < n; ++i) {
        if (ColumnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Reads outside a row or past the columns give NULL, never undefined data.
bool Statement::IsNull(int column) const
{
    // The -1 of an unknown name ends here too, so a misspelt column reads as NULL without an
    // error.
    if (!m_row || column < 0 || column >= ColumnCount())
        return true;
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString Statement::Text(int column) const
{
    if (IsNull(column))
        return QString();
    // The text is fetched before its length, because fetching may convert the value and the length
    // must be that of the result. The pointer lasts only until the next step, hence the copy.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

// SQLite keeps the low 32 bits of a larger number, so 4294967297 reads as 1; use Int64 for row
// ids.
int Statement::Int(int column) const
{
    return IsNull(column) ? 0 : sqlite3_column_int(m_stmt, column);
}

std::int64_t Statement::Int64(int column) const
{
    return IsNull(column) ? 0 : std::int64_t(sqlite3_column_int64(m_stmt, column));
}

bool Statement::IsNull(const QString& name) const
{
    return IsNull(ColumnIndex(name));
}

QString Statement::Text(const QString& name) const
{
    return Text(ColumnIndex(name));
}

int Statement::Int(const QString& name) const
{
    return Int(ColumnIndex(name));
}

std::int64_t Statement::Int64(const QString& name) const
{
    return Int64(ColumnIndex(name));
}

} // namespace db
