#pragma once

// What this computer knows of the group's files, kept in SQLite: per file
// the server's ETag and the content hash at the last exchange, and the
// changes made here that the group has not had yet.

#include <map>
#include <mutex>
#include <string>
#include <vector>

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
    // Each change announced gets a number higher than any before it (0: none
    // waits). SettlePending clears the file's change only when it is no
    // newer than `upTo`, so one announced while the file was being sent or
    // fetched stays for the next run.
    long long PendingSerial(int type, const std::string& name);
    void SettlePending(int type, const std::string& name, long long upTo);

    // Temporary files of downloads, noted before they are made so that the
    // ones a killed run left can be told from the user's own. Kept when the
    // group's rows are cleared.
    void NoteTemporary(const std::string& path);
    void ForgetTemporary(const std::string& path);
    std::vector<std::string> Temporaries();

private:
    bool Exec(const char* sql);

    std::recursive_mutex m_lock;
    sqlite3* m_db = nullptr;
    long long m_serial = 0;
};
