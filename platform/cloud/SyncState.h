#pragma once

// What this computer knows of the group's files, kept in SQLite: per file
// the server's ETag and the content hash at the last exchange, and the
// changes made here that the group has not had yet.

#include <map>
#include <mutex>
#include <string>

struct sqlite3;

struct KnownFile {
    std::string etag;
    std::string hash;
    int revision = 0;
};

enum class PendingOp { None = 0, Save = 1, Delete = 2 };

class SyncState {
public:
    SyncState() = default;
    ~SyncState();
    SyncState(const SyncState&) = delete;
    SyncState& operator=(const SyncState&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return m_db != nullptr; }

    // The group the rows belong to; another group starts from nothing.
    void UseGroup(const std::string& groupId);
    void Clear();

    std::map<std::string, KnownFile> Known(int type);
    void SetKnown(int type, const std::string& name, const KnownFile& file);
    void ForgetKnown(int type, const std::string& name);

    std::map<std::string, PendingOp> Pending(int type);
    PendingOp PendingOf(int type, const std::string& name);
    void SetPending(int type, const std::string& name, PendingOp op);

private:
    bool Exec(const char* sql);

    std::recursive_mutex m_lock;
    sqlite3* m_db = nullptr;
};
