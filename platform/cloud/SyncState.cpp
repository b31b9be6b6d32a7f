/*
 * Stores in a SQLite file what was last exchanged per file, which local changes still wait, and
 * which temporary download files exist. The methods that read or write rows take m_lock, build a
 * short-lived Statement, bind its values and step it, so no query outlives its call. Open comes
 * first: it creates the tables, adds the serial column where it is absent and restores m_serial
 * from the waiting changes. SetPending raises that counter for each change it stores, and
 * PendingSerial and SettlePending use the number to clear only what a finished exchange covered.
 */
#include "platform/cloud/SyncState.h"

#include <sqlite3.h>

namespace {

// A prepared statement freed with its scope.
class Statement {
public:
    // If the SQL cannot be prepared, m_stmt stays null: step then reports no row, run does nothing
    // and finalize accepts null. Callers therefore see an empty result and not an error.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement& bind(int i, int v)
    {
        sqlite3_bind_int(m_stmt, i, v);
        return *this;
    }
    Statement& bind(int i, long long v)
    {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Statement& bind(int i, const std::string& v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the bound string need
        // not outlive it.
        sqlite3_bind_text(m_stmt, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    bool step() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }
    void run()
    {
        if (m_stmt)
            sqlite3_step(m_stmt);
    }
    std::string text(int col) const
    {
        // The text is fetched before its length, because sqlite3_column_bytes then counts the very
        // UTF-8 bytes this pointer refers to. An SQL NULL comes back as an empty string.
        const unsigned char* t = sqlite3_column_text(m_stmt, col);
        return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(m_stmt, col)))
                 : std::string();
    }
    int integer(int col) const { return sqlite3_column_int(m_stmt, col); }
    long long integer64(int col) const { return sqlite3_column_int64(m_stmt, col); }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace

SyncState::~SyncState()
{
    if (m_db)
        sqlite3_close(m_db);
}

bool SyncState::Exec(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SyncState::Open(const std::string& path)
{
    std::lock_guard lock(m_lock);
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        // sqlite3_open_v2 usually hands back a handle even when it fails, and that handle still
        // has to be closed. Nulling m_db keeps IsOpen false.
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(m_db, 5000);
    const bool ok = Exec("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT);"
                         "CREATE TABLE IF NOT EXISTS known(type INTEGER, name TEXT, etag TEXT, hash TEXT,"
                         " revision INTEGER, PRIMARY KEY(type, name));"
                         "CREATE TABLE IF NOT EXISTS pending(type INTEGER, name TEXT, op INTEGER,"
                         " PRIMARY KEY(type, name));"
                         "CREATE TABLE IF NOT EXISTS temporary(path TEXT PRIMARY KEY);");
    if (!ok) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // A state file of an earlier version has no serials: its changes count
    // as the oldest.
    bool hasSerial = false;
    {
        // The inner scope finalises this query before ALTER TABLE changes the table it asks about.
        Statement columns(m_db, "SELECT 1 FROM pragma_table_info('pending') WHERE name='serial'");
        hasSerial = columns.step();
    }
    if (!hasSerial && !Exec("ALTER TABLE pending ADD COLUMN serial INTEGER NOT NULL DEFAULT 0")) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // Numbering goes on from the highest waiting change: with serials 3 and 7 stored, the next
    // SetPending writes 8. An empty table gives 0, so the first change gets 1.
    Statement highest(m_db, "SELECT IFNULL(MAX(serial), 0) FROM pending");
    m_serial = highest.step() ? highest.integer64(0) : 0;
    return true;
}

void SyncState::UseGroup(const std::string& groupId)
{
    std::lock_guard lock(m_lock);
    Statement get(m_db, "SELECT value FROM meta WHERE key='group'");
    if (get.step() && get.text(0) == groupId)
        return;
    // Clear locks m_lock a second time, which works only because the mutex is recursive. It also
    // deletes the stored group id, so the new one is written after it.
    Clear();
    Statement(m_db, "INSERT OR REPLACE INTO meta(key, value) VALUES('group', ?)").bind(1, groupId).run();
}

void SyncState::Clear()
{
    std::lock_guard lock(m_lock);
    Exec("DELETE FROM known; DELETE FROM pending; DELETE FROM meta;");
}

std::map<std::string, KnownFile> SyncState::Known(int type)
{
    std::lock_guard lock(m_lock);
    std::map<std::string, KnownFile> out;
    Statement s(m_db, "SELECT name, etag, hash, revision FROM known WHERE type=?");
    s.bind(1, type);
    while (s.step())
        out[s.text(0)] = KnownFile {s.text(1), s.text(2), s.integer(3)};
    return out;
}

void SyncState::SetKnown(int type, const std::string& name, const KnownFile& file)
{
    std::lock_guard lock(m_lock);
    Statement(m_db, "INSERT OR REPLACE INTO known(type, name, etag, hash, revision) VALUES(?, ?, ?, ?, ?)")
        .bind(1, type)
        .bind(2, name)
        .bind(3, file.etag)
        .bind(4, file.hash)
        .bind(5, file.revision)
        .run();
}

void SyncState::ForgetKnown(int type, const std::string& name)
{
    std::lock_guard lock(m_lock);
    Statement(m_db, "DELETE FROM known WHERE type=? AND name=?").bind(1, type).bind(2, name).run();
}

std::map<std::string, PendingOp> SyncState::Pending(int type)
{
    std::lock_guard lock(m_lock);
    std::map<std::string, PendingOp> out;
    Statement s(m_db, "SELECT name, op FROM pending WHERE type=?");
    s.bind(1, type);
    while (s.step())
        out[s.text(0)] = PendingOp(s.integer(1));
    return out;
}

PendingOp SyncState::PendingOf(int type, const std::string& name)
{
    std::lock_guard lock(m_lock);
    Statement s(m_db, "SELECT op FROM pending WHERE type=? AND name=?");
    s.bind(1, type).bind(2, name);
    return s.step() ? PendingOp(s.integer(0)) : PendingOp::None;
}

// A file has one row at most, so a Delete announced after a Save replaces it and takes a fresh
// serial. None removes the row whatever its serial.
void SyncState::SetPending(int type, const std::string& name, PendingOp op)
{
    std::lock_guard lock(m_lock);
    if (op == PendingOp::None)
        Statement(m_db, "DELETE FROM pending WHERE type=? AND name=?").bind(1, type).bind(2, name).run();
    else
        Statement(m_db, "INSERT OR REPLACE INTO pending(type, name, op, serial) VALUES(?, ?, ?, ?)")
            .bind(1, type)
            .bind(2, name)
            .bind(3, int(op))
            .bind(4, ++m_serial)
            .run();
}

long long SyncState::PendingSerial(int type, const std::string& name)
{
    std::lock_guard lock(m_lock);
    Statement s(m_db, "SELECT serial FROM pending WHERE type=? AND name=?");
    s.bind(1, type).bind(2, name);
    return s.step() ? s.integer64(0) : 0;
}

// Suppose PendingSerial gave 8 before an upload and the file was saved again meanwhile, so its row
// now holds 9. Settling up to 8 matches nothing and the newer change keeps waiting. Without a
// second save the row still holds 8 and is deleted.
void SyncState::SettlePending(int type, const std::string& name, long long upTo)
{
    std::lock_guard lock(m_lock);
    Statement(m_db, "DELETE FROM pending WHERE type=? AND name=? AND serial<=?")
        .bind(1, type)
        .bind(2, name)
        .bind(3, upTo)
        .run();
}

void SyncState::NoteTemporary(const std::string& path)
{
    std::lock_guard lock(m_lock);
    Statement(m_db, "INSERT OR REPLACE INTO temporary(path) VALUES(?)").bind(1, path).run();
}

void SyncState::ForgetTemporary(const std::string& path)
{
    std::lock_guard lock(m_lock);
    Statement(m_db, "DELETE FROM temporary WHERE path=?").bind(1, path).run();
}

std::vector<std::string> SyncState::Temporaries()
{
    std::lock_guard lock(m_lock);
    std::vector<std::string> out;
    Statement s(m_db, "SELECT path FROM temporary");
    while (s.step())
        out.push_back(s.text(0));
    return out;
}
