#pragma once

// A small record-set layer on SQLite for the program's look-up tables
// (stations, postal codes, property records). Values only ever reach SQL as
// bound parameters; every failure keeps SQLite's own message, prefixed with
// what we were doing, in LastError().

#include <QString>

#include <cstdint>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Statement;

// What one opening of a file may cost when read. A store is a file anyone
// may replace: a view of endless rows or a value of a gigabyte would hold
// the program and its memory without them. Zero leaves a bound off.
struct ReadBounds {
    std::int64_t rows = 0;  // rows a statement may give
    std::int64_t bytes = 0; // text and blob bytes of those rows, and of any one value
    int milliseconds = 0;   // from SetReadBounds on, for all statements
};

class Database {
public:
    enum class OpenMode {
        ReadOnly,  // the file must exist and is never written
        ReadWrite, // the file must exist
        Create,    // made empty when missing
    };

    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;

    // Opens the file and checks that it really is a database, so that a
    // damaged or foreign file fails here with a clear text rather than at the
    // first query.
    bool Open(const QString& path, OpenMode mode = OpenMode::Create);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    const QString& Path() const { return m_path; }

    // One or more statements separated by semicolons (a schema script). No
    // values may be spliced into it: use Prepare and Bind for those.
    bool Exec(const QString& script);

    // A statement that failed to prepare is not valid and carries the error.
    Statement Prepare(const QString& sql);

    // Whether a table of that name exists.
    bool HasTable(const QString& name);
    // What the schema holds under that name: "table", "view", "index",
    // "trigger", "virtual table" (a table made by a module), or empty.
    QString ObjectKind(const QString& name);

    // Bounds every statement from now on; a statement that passes one stops
    // with an error that says which.
    void SetReadBounds(const ReadBounds& bounds);

    std::int64_t LastInsertId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int Changes() const;

    bool Begin();
    bool Commit();
    bool Rollback();
    bool InTransaction() const;

    // The most recent failure's text; success does not clear it, so read it
    // after a call returned false.
    const QString& LastError() const { return m_error; }

    struct Budget;

private:
    friend class Statement;
    void SetError(const QString& what);

    sqlite3* m_db = nullptr;
    std::shared_ptr<Budget> m_budget;
    QString m_path;
    QString m_error;
};

// An object kind of ObjectKind as the messages name it.
QString KindText(const QString& kind);

// A prepared statement. Bind indexes start at 1 as in SQL (?1, ?2 ...),
// column indexes at 0. After Step() returns false, Error() tells a finished
// statement (empty) from a failed one.
class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;

    bool IsValid() const { return m_stmt != nullptr; }

    Statement& Bind(int index, const QString& text);
    Statement& Bind(int index, const char* text) { return Bind(index, QString::fromUtf8(text)); }
    Statement& Bind(int index, int value);
    Statement& Bind(int index, std::int64_t value);
    Statement& BindNull(int index);
    // Named parameters (":name", "@name", "$name"), written with their prefix.
    Statement& Bind(const char* name, const QString& text);
    Statement& Bind(const char* name, int value);
    Statement& Bind(const char* name, std::int64_t value);
    Statement& BindNull(const char* name);

    // Advances to the next row: true while a row is ready.
    bool Step();
    // Runs to the end (an INSERT, UPDATE or DELETE); true when it succeeded.
    bool Run();
    // Ready to run again; bound values stay unless ClearBindings is called.
    void Reset();
    void ClearBindings();

    int ColumnCount() const;
    QString ColumnName(int column) const;
    // -1 when no column has that name (compared without case, as SQL does).
    int ColumnIndex(const QString& name) const;

    bool IsNull(int column) const;
    QString Text(int column) const;
    int Int(int column) const;
    std::int64_t Int64(int column) const;
    bool IsNull(const QString& name) const;
    QString Text(const QString& name) const;
    int Int(const QString& name) const;
    std::int64_t Int64(const QString& name) const;

    // Empty while nothing failed.
    const QString& Error() const { return m_error; }

private:
    friend class Database;
    Statement(sqlite3_stmt* stmt, const QString& error, std::shared_ptr<Database::Budget> budget = nullptr);
    int NamedIndex(const char* name);
    void Fail(const QString& what);
    void CheckBind(int rc, int index);
    bool WithinBudget();

    sqlite3_stmt* m_stmt = nullptr;
    std::shared_ptr<Database::Budget> m_budget;
    std::int64_t m_rows = 0;
    std::int64_t m_bytes = 0;
    QString m_error;
    bool m_row = false;
    bool m_bindFailed = false;
};

// Rolls back unless committed, so an early return leaves no half-written set.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db), m_active(db.Begin()) {}
    ~Transaction()
    {
        if (m_active)
            m_db.Rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool IsActive() const { return m_active; }
    bool Commit()
    {
        if (!m_active)
            return false;
        m_active = false;
        if (m_db.Commit())
            return true;
        // A commit that failed (a busy or full disk) leaves the changes open.
        if (m_db.InTransaction())
            m_db.Rollback();
        return false;
    }

private:
    Database& m_db;
    bool m_active;
};

} // namespace db
