#pragma once

// The synchronisation component on a WebDAV server: a group is one server
// account whose folder holds 間取り図 (each plan as its .rpz) and 表示ルール.
// Calls return at once; the network work runs in one worker thread, which
// answers through the sink. What this computer knows of the group's files
// lives in SQLite (see SyncState).

#include "platform/cloud/ISynchronizer.h"
#include "platform/cloud/DavListing.h"
#include "platform/cloud/SyncFileList.h"
#include "platform/cloud/SyncState.h"
#include "platform/cloud/WebDavClient.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <thread>

#include <sys/stat.h>

struct WebDavConfig {
    DavSettings dav;
    std::string stateFile;
    long long maxFileBytes = 20LL * 1024 * 1024;
    int maxPlans = 100;
    int maxRules = 500;
    // What this computer may hold of the group's files in all, counted over
    // every run, so a group's folder (or a hostile listing) cannot fill its
    // disk.
    long long maxFetchBytes = 2LL * 1024 * 1024 * 1024;
};

// Enough of a local file's state to see that something wrote it.
struct LocalStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};
    bool operator==(const LocalStamp& o) const;
    static LocalStamp Of(const std::string& path);
};

// A file as it was when it was set aside: what UpdateFiles may replace.
struct SetAsideNote {
    LocalStamp stamp;
    long long pendingSerial = 0;
};

// File states of a synchronisation besides SYNC_STATE_UNCHANGED.
constexpr int SYNC_STATE_FETCHED = 1;
constexpr int SYNC_STATE_SENT = 2;
constexpr int SYNC_STATE_REMOVED = 4;

class WebDavSynchronizer : public ISynchronizer {
public:
    explicit WebDavSynchronizer(WebDavConfig config);
    ~WebDavSynchronizer() override;

    ISYNCHRONIZER_OPERATIONS(override)

    // A plain file name of the type (no separator, "..", control character;
    // a rule ends in ".xml").
    static bool IsPlainName(int type, const std::string& name);

private:
    struct Session {
        std::string group;
        std::string password;
        std::map<int, std::string> folders;
        DavSettings dav;
    };
    using Job = std::function<void(WebDavClient&, const Session&)>;

    void Post(Job job);
    void Worker();
    void Complete(HRESULT hr);
    void Progress(int percent);
    Session Snapshot();
    bool FolderOpen(int type);

    // Worker side.
    HRESULT CheckAccount(WebDavClient& client, const std::string& group, std::string* recordEtag,
                         std::string* record);
    HRESULT Sync(WebDavClient& client, const Session& s, int type, std::vector<SyncFileEntry>& list);
    HRESULT ListType(WebDavClient& client, const Session& s, int type, std::map<std::string, DavEntry>& server,
                     std::vector<SyncFileEntry>* bad);
    // Replaces the local file only while it is as `asFound` says; without
    // it, as it was when the download began.
    HRESULT Fetch(WebDavClient& client, const Session& s, int type, const std::string& name, const DavEntry& listed,
                  SyncFileEntry& entry, const LocalStamp* asFound = nullptr);
    HRESULT Send(WebDavClient& client, const Session& s, int type, const std::string& name, const KnownFile* known,
                 int serverPlans, SyncFileEntry& entry);
    HRESULT Query(WebDavClient& client, const Session& s, int type, bool withPending);
    // Before a run: what the open folders hold, and the temporary files a
    // killed download left.
    void PrepareRun(const Session& s);
    SetAsideNote NoteOf(const Session& s, int type, const std::string& name);
    int countLimit(int type) const;
    HRESULT SettleConflicts(int type, const std::vector<CStringW>& names, bool commit);

    WebDavConfig m_config;
    SyncState m_state;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::shared_ptr<ISyncNotify> m_sink;
    std::atomic<bool> m_cancel {false};
    long long m_heldBytes = 0; // what the open folders hold, on the worker thread
    std::map<std::pair<int, std::string>, SetAsideNote> m_setAside; // under m_lock
    bool m_loggedIn = false;
    Session m_session;
    std::thread m_thread;
};
