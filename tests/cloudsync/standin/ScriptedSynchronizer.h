#pragma once

// A stand-in component for tests and test builds of nimbrel: every call is
// recorded, answered with a scripted code and, when accepted, notified from
// the stand-in's own thread as the real component does. It keeps a
// logged-in state that Login and Logout change (unless told to stay logged
// in), so that the close sequence can be played against it.
//
// A script file has one instruction a line ('#' starts a comment):
//   loggedin 0|1          the state at start
//   sticky 0|1            1: Logout leaves the state logged in
//   delay <ms>            wait before each notification
//   <Operation> <returned> [<outcome>]
//   file <name> <state> <result> [<conflict>]
//                         a file of the list the Synchronize line above
//                         answers with (the name without blanks)
// Codes are decimal or 0x hex. Several lines for one operation answer the
// calls in turn; the last one stays. The outcome defaults to 0.

#include "platform/cloud/ISynchronizer.h"
#include "platform/cloud/SyncFileList.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedSynchronizer : public ISynchronizer {
public:
    using File = SyncFileEntry;
    struct Answer {
        Answer() = default;
        Answer(HRESULT r, HRESULT o = S_OK, std::vector<File> f = {}) : returned(r), outcome(o), files(std::move(f)) {}
        HRESULT returned = S_OK;
        HRESULT outcome = S_OK;
        // The file list of a Synchronize answer.
        std::vector<File> files;
    };

    ScriptedSynchronizer();
    ~ScriptedSynchronizer() override;

    // Adds an answer to the operation's turn list.
    void Script(const std::string& operation, Answer answer);
    bool LoadScript(const std::string& path, std::string* error = nullptr);
    void SetLoggedIn(bool loggedIn);
    void SetSticky(bool sticky);
    void SetDelay(int milliseconds);
    // Every call is also appended to this file as it happens (test builds).
    void SetCallRecordFile(const std::string& path);

    // Calls so far, "Operation arg arg", in order.
    std::vector<std::string> Calls() const;
    // Blocks until every notification queued so far has been delivered.
    void Drain();

    ISYNCHRONIZER_OPERATIONS(override)

private:
    enum class Notify { None, Complete, List };
    // Records the call, takes its answer and, when accepted, queues the
    // outcome; `onOutcome` runs on the worker just before the sink hears it.
    HRESULT Call(const std::string& operation, const std::string& args, Notify notify,
                 std::function<void(HRESULT)> onOutcome = {});
    Answer Take(const std::string& operation);
    void Worker();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<std::string, std::deque<Answer>> m_answers;
    std::vector<std::string> m_calls;
    std::string m_recordFile;
    std::shared_ptr<ISyncNotify> m_sink;
    std::deque<std::function<void()>> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    bool m_loggedIn = false;
    bool m_sticky = false;
    int m_delayMs = 0;
    std::thread m_thread;
};
