#pragma once

// The synchronisation component nimbrel drives: its operations, the sink it
// answers through and the file list of a synchronisation, with the codes
// callers tell apart.
//
// A call returns at once. S_OK means accepted; the outcome then arrives
// through the sink on the component's own thread: OnCompleteWithList for
// Synchronize, OnComplete for the others, OnProgress (0 to 100) during a
// synchronisation. IsLoggedIn, OpenFolder, CloseFolder, SaveFile,
// DeleteFile, UndoFile, CancelUpdate, SetProxyInfo and RemoveProxyInfo give
// their answer as the returned code and notify nothing.

#include "platform/base/Types.h"
#include "platform/text/CStringW.h"

#include <memory>
#include <vector>

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_ABORT = HRESULT(0x80004004u);

// The component's own codes. Callers name the ones with a comment; the
// others mean what the component says beside them.
constexpr HRESULT SYNC_E_GENERAL = HRESULT(0xA0010001u);       // the component cannot work (no state store)
constexpr HRESULT SYNC_E_SERVER = HRESULT(0xA0011000u);        // the server answered what it should not
constexpr HRESULT SYNC_E_NOT_LOGGED_IN = HRESULT(0xA0011001u);
constexpr HRESULT SYNC_E_REGISTRATION = HRESULT(0xA0011002u);  // registration or update failed
constexpr HRESULT SYNC_E_FOLDER_NOT_OPEN = HRESULT(0xA0011003u);
constexpr HRESULT SYNC_E_RESERVED = HRESULT(0xA0011004u);      // never given: see SYNC_E_NO_GROUP
constexpr HRESULT SYNC_E_ID_IN_USE = HRESULT(0xA0011005u);     // group id in use
constexpr HRESULT SYNC_E_BAD_NAME = HRESULT(0xA0011006u);      // a name that cannot be a plain file name
constexpr HRESULT SYNC_E_NO_FILE = HRESULT(0xA0011007u);       // the named file is not there
constexpr HRESULT SYNC_E_BUSY = HRESULT(0xA0011008u);          // another run is under way
constexpr HRESULT SYNC_E_CONFLICT = HRESULT(0xA0011009u);      // file conflict
constexpr HRESULT SYNC_E_IN_OTHER_GROUP = HRESULT(0xA0011010u); // already in a group
constexpr HRESULT SYNC_E_FILE_TOO_LARGE = HRESULT(0xA0011011u);
constexpr HRESULT SYNC_E_TOO_MANY_PLANS = HRESULT(0xA0011012u); // over 100 floor plans
constexpr HRESULT SYNC_E_NO_CONNECTION = HRESULT(0xA0011013u);
constexpr HRESULT SYNC_E_PROXY_NEEDED = HRESULT(0xA0011014u);
constexpr HRESULT SYNC_E_PROXY_AUTH = HRESULT(0xA0011015u);     // proxy credentials needed
// No such group, or a wrong current mail or password. Note the digits:
// this is not SYNC_E_RESERVED.
constexpr HRESULT SYNC_E_NO_GROUP = HRESULT(0x0A001104);
// Something only the server's administrator can do (make an account, change
// an id or password); our own code beyond the ones above.
constexpr HRESULT SYNC_E_ADMIN_ONLY = HRESULT(0xA0011016u);
// A reading rule beyond the number this computer takes from a group.
constexpr HRESULT SYNC_E_TOO_MANY_RULES = HRESULT(0xA0011017u);

inline bool FAILED(HRESULT hr) { return hr < 0; }
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

// Data types.
constexpr int SYNC_TYPE_FLOORPLAN = 1;
constexpr int SYNC_TYPE_RULE = 2;

// Per-file conflicts of a synchronisation.
constexpr int SYNC_CONFLICT_NONE = 0;
constexpr int SYNC_CONFLICT_KEEP_LOCAL_COPY = 1; // keep ours under a new name, fetch the group's
constexpr int SYNC_CONFLICT_COMMIT = 2;          // ours wins: commit it
// A file state that needs no rebuild here.
constexpr int SYNC_STATE_UNCHANGED = 3;

class ISyncFileList {
public:
    virtual ~ISyncFileList() = default;
    virtual HRESULT GetCount(int* count) const = 0;
    virtual HRESULT GetFileName(int index, CStringW* name) const = 0;
    virtual HRESULT GetFileState(int index, int* state) const = 0;
    virtual HRESULT GetLastResult(int index, HRESULT* result) const = 0;
    virtual HRESULT GetConflict(int index, int* conflict, int* revision) const = 0;
};

class ISyncNotify {
public:
    virtual ~ISyncNotify() = default;
    virtual HRESULT OnComplete(HRESULT hr) = 0;
    virtual HRESULT OnCompleteWithList(HRESULT hr, std::shared_ptr<ISyncFileList> list) = 0;
    virtual HRESULT OnProgress(int percent) = 0;
};

// The operations, in one list for the interface and for each class that
// implements them all: SPEC is "= 0" here and "override" there.
//   After UnadviseSink returns, the sink is called no more.
//   NoteSetAside is said before a conflicting file is copied aside: the state
//   the file has then is the one UpdateFiles may replace with the group's
//   copy. A file saved after it is a new conflict, kept, and its announced
//   save stays.
#define ISYNCHRONIZER_OPERATIONS(SPEC)                                                                                 \
    virtual HRESULT AdviseSink(std::shared_ptr<ISyncNotify> sink) SPEC;                                               \
    virtual HRESULT UnadviseSink(const std::shared_ptr<ISyncNotify>& sink) SPEC;                                      \
    virtual HRESULT AddGroup(const CStringW& id, const CStringW& password, const CStringW& mail) SPEC;                \
    virtual HRESULT UpdateGroup(const CStringW& id, const CStringW& password, const CStringW& mail,                   \
                                const CStringW& newId, const CStringW& newPassword, const CStringW& newMail) SPEC;    \
    virtual HRESULT ResetPassword(const CStringW& id) SPEC;                                                           \
    virtual HRESULT Login(const CStringW& id, const CStringW& password) SPEC;                                         \
    virtual HRESULT Logout() SPEC;                                                                                    \
    virtual HRESULT LeaveGroup() SPEC;                                                                                \
    virtual HRESULT IsLoggedIn(int* loggedIn) SPEC;                                                                   \
    virtual HRESULT OpenFolder(int type, const CStringW& folder) SPEC;                                                \
    virtual HRESULT CloseFolder(int type) SPEC;                                                                       \
    virtual HRESULT SaveFile(int type, const CStringW& name) SPEC;                                                    \
    virtual HRESULT DeleteFile(int type, const CStringW& name) SPEC;                                                  \
    virtual HRESULT UndoFile(int type, const CStringW& name) SPEC;                                                    \
    virtual HRESULT NoteSetAside(int type, const CStringW& name) SPEC;                                                \
    virtual HRESULT UpdateFiles(int type, const std::vector<CStringW>& names, int flag) SPEC;                         \
    virtual HRESULT CommitFiles(int type, const std::vector<CStringW>& names, int flag) SPEC;                         \
    virtual HRESULT Synchronize(int type) SPEC;                                                                       \
    virtual HRESULT QueryUpdate(int type) SPEC;                                                                       \
    virtual HRESULT QuerySynchronize(int type) SPEC;                                                                  \
    virtual HRESULT CancelUpdate() SPEC;                                                                              \
    virtual HRESULT CheckConnection() SPEC;                                                                           \
    virtual HRESULT SetProxyInfo(int schemePort, const CStringW& server, int port, int useAuthentication,             \
                                 const CStringW& user, const CStringW& password) SPEC;                                \
    virtual HRESULT RemoveProxyInfo() SPEC;

class ISynchronizer {
public:
    virtual ~ISynchronizer() = default;
    ISYNCHRONIZER_OPERATIONS(= 0)
};
