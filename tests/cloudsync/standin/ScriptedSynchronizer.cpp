#include "standin/ScriptedSynchronizer.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace {

std::string text(const CStringW& s)
{
    return s.ToUtf8();
}

bool parseCode(const std::string& word, HRESULT& code)
{
    try {
        size_t used = 0;
        const long long v = std::stoll(word, &used, 0);
        if (used != word.size())
            return false;
        code = HRESULT(uint32_t(v));
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

ScriptedSynchronizer::ScriptedSynchronizer()
    : m_thread([this] { Worker(); })
{
}

ScriptedSynchronizer::~ScriptedSynchronizer()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ScriptedSynchronizer::Script(const std::string& operation, Answer answer)
{
    std::lock_guard lock(m_lock);
    m_answers[operation].push_back(answer);
}

bool ScriptedSynchronizer::LoadScript(const std::string& path, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    std::string lastOperation;
    while (std::getline(in, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string op, a, b;
        if (!(words >> op))
            continue;
        if (op == "file") {
            std::string name, state, result, conflict;
            words >> name >> state >> result >> conflict;
            File f {name};
            f.revision = 1; // each file the stand-in lists is at its first revision
            HRESULT st = 0, co = 0;
            const bool ok = !name.empty() && parseCode(state, st) && parseCode(result, f.result)
                            && (conflict.empty() || parseCode(conflict, co));
            std::lock_guard lock(m_lock);
            if (!ok || lastOperation.empty() || m_answers[lastOperation].empty()) {
                if (error)
                    *error = "line " + std::to_string(number) + ": " + line;
                return false;
            }
            f.state = st;
            f.conflict = co;
            m_answers[lastOperation].back().files.push_back(f);
            continue;
        }
        words >> a >> b;
        HRESULT first = 0, second = 0;
        const bool ok = parseCode(a, first) && (b.empty() || parseCode(b, second));
        if (!ok) {
            if (error)
                *error = "line " + std::to_string(number) + ": " + line;
            return false;
        }
        if (op == "loggedin")
            SetLoggedIn(first != 0);
        else if (op == "sticky")
            SetSticky(first != 0);
        else if (op == "delay")
            SetDelay(first);
        else {
            Script(op, {first, second});
            lastOperation = op;
        }
    }
    return true;
}

void ScriptedSynchronizer::SetLoggedIn(bool loggedIn)
{
    std::lock_guard lock(m_lock);
    m_loggedIn = loggedIn;
}

void ScriptedSynchronizer::SetSticky(bool sticky)
{
    std::lock_guard lock(m_lock);
    m_sticky = sticky;
}

void ScriptedSynchronizer::SetDelay(int milliseconds)
{
    std::lock_guard lock(m_lock);
    m_delayMs = milliseconds;
}

void ScriptedSynchronizer::SetCallRecordFile(const std::string& path)
{
    std::lock_guard lock(m_lock);
    m_recordFile = path;
}

std::vector<std::string> ScriptedSynchronizer::Calls() const
{
    std::lock_guard lock(m_lock);
    return m_calls;
}

void ScriptedSynchronizer::Drain()
{
    std::unique_lock lock(m_lock);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

ScriptedSynchronizer::Answer ScriptedSynchronizer::Take(const std::string& operation)
{
    auto it = m_answers.find(operation);
    if (it == m_answers.end() || it->second.empty())
        return Answer{};
    Answer a = it->second.front();
    if (it->second.size() > 1)
        it->second.pop_front();
    return a;
}

HRESULT ScriptedSynchronizer::Call(const std::string& operation, const std::string& args, Notify notify,
                                   std::function<void(HRESULT)> onOutcome)
{
    std::unique_lock lock(m_lock);
    const std::string line = args.empty() ? operation : operation + " " + args;
    m_calls.push_back(line);
    if (!m_recordFile.empty()) {
        std::ofstream out(m_recordFile, std::ios::app);
        out << line << '\n';
    }
    const Answer answer = Take(operation);
    if (answer.returned != S_OK || notify == Notify::None)
        return answer.returned;
    const int delay = m_delayMs;
    m_queue.push_back([this, notify, answer, delay, onOutcome = std::move(onOutcome)] {
        if (delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        if (onOutcome)
            onOutcome(answer.outcome);
        std::shared_ptr<ISyncNotify> sink;
        {
            std::lock_guard inner(m_lock);
            sink = m_sink;
        }
        if (!sink)
            return;
        if (notify == Notify::List) {
            sink->OnProgress(50);
            sink->OnCompleteWithList(answer.outcome, std::make_shared<SyncFileList>(answer.files));
        } else {
            sink->OnComplete(answer.outcome);
        }
    });
    lock.unlock();
    m_wake.notify_all();
    return S_OK;
}

void ScriptedSynchronizer::Worker()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        auto job = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        lock.unlock();
        job();
        lock.lock();
        m_busy = false;
        m_idle.notify_all();
    }
}

HRESULT ScriptedSynchronizer::AdviseSink(std::shared_ptr<ISyncNotify> sink)
{
    const HRESULT hr = Call("AdviseSink", "", Notify::None);
    if (hr == S_OK) {
        std::lock_guard lock(m_lock);
        m_sink = std::move(sink);
    }
    return hr;
}

HRESULT ScriptedSynchronizer::UnadviseSink(const std::shared_ptr<ISyncNotify>& sink)
{
    const HRESULT hr = Call("UnadviseSink", "", Notify::None);
    std::unique_lock lock(m_lock);
    if (m_sink == sink)
        m_sink.reset();
    // A notification already on its way finishes before we return.
    m_idle.wait(lock, [this] { return !m_busy; });
    return hr;
}

HRESULT ScriptedSynchronizer::AddGroup(const CStringW& id, const CStringW&, const CStringW& mail)
{
    return Call("AddGroup", text(id) + " " + text(mail), Notify::Complete);
}

HRESULT ScriptedSynchronizer::UpdateGroup(const CStringW& id, const CStringW&, const CStringW& mail,
                                          const CStringW& newId, const CStringW&, const CStringW& newMail)
{
    return Call("UpdateGroup", text(id) + " " + text(mail) + " " + text(newId) + " " + text(newMail),
                Notify::Complete);
}

HRESULT ScriptedSynchronizer::ResetPassword(const CStringW& id)
{
    return Call("ResetPassword", text(id), Notify::Complete);
}

HRESULT ScriptedSynchronizer::Login(const CStringW& id, const CStringW&)
{
    return Call("Login", text(id), Notify::Complete, [this](HRESULT outcome) {
        std::lock_guard lock(m_lock);
        if (SUCCEEDED(outcome))
            m_loggedIn = true;
    });
}

HRESULT ScriptedSynchronizer::Logout()
{
    return Call("Logout", "", Notify::Complete, [this](HRESULT outcome) {
        std::lock_guard lock(m_lock);
        if (SUCCEEDED(outcome) && !m_sticky)
            m_loggedIn = false;
    });
}

HRESULT ScriptedSynchronizer::LeaveGroup()
{
    return Call("LeaveGroup", "", Notify::Complete, [this](HRESULT outcome) {
        std::lock_guard lock(m_lock);
        if (SUCCEEDED(outcome))
            m_loggedIn = false;
    });
}

HRESULT ScriptedSynchronizer::IsLoggedIn(int* loggedIn)
{
    const HRESULT hr = Call("IsLoggedIn", "", Notify::None);
    std::lock_guard lock(m_lock);
    if (loggedIn)
        *loggedIn = m_loggedIn ? 1 : 0;
    return hr;
}

HRESULT ScriptedSynchronizer::OpenFolder(int type, const CStringW& folder)
{
    return Call("OpenFolder", std::to_string(type) + " " + text(folder), Notify::None);
}

HRESULT ScriptedSynchronizer::CloseFolder(int type)
{
    return Call("CloseFolder", std::to_string(type), Notify::None);
}

HRESULT ScriptedSynchronizer::SaveFile(int type, const CStringW& name)
{
    return Call("SaveFile", std::to_string(type) + " " + text(name), Notify::None);
}

HRESULT ScriptedSynchronizer::DeleteFile(int type, const CStringW& name)
{
    return Call("DeleteFile", std::to_string(type) + " " + text(name), Notify::None);
}

HRESULT ScriptedSynchronizer::UndoFile(int type, const CStringW& name)
{
    return Call("UndoFile", std::to_string(type) + " " + text(name), Notify::None);
}

HRESULT ScriptedSynchronizer::NoteSetAside(int type, const CStringW& name)
{
    return Call("NoteSetAside", std::to_string(type) + " " + text(name), Notify::None);
}

HRESULT ScriptedSynchronizer::UpdateFiles(int type, const std::vector<CStringW>& names, int flag)
{
    std::string args = std::to_string(type);
    for (const CStringW& n : names)
        args += " " + text(n);
    return Call("UpdateFiles", args, Notify::Complete);
}

HRESULT ScriptedSynchronizer::CommitFiles(int type, const std::vector<CStringW>& names, int flag)
{
    std::string args = std::to_string(type);
    for (const CStringW& n : names)
        args += " " + text(n);
    return Call("CommitFiles", args, Notify::Complete);
}

HRESULT ScriptedSynchronizer::Synchronize(int type)
{
    return Call("Synchronize", std::to_string(type), Notify::List);
}

HRESULT ScriptedSynchronizer::QueryUpdate(int type)
{
    return Call("QueryUpdate", std::to_string(type), Notify::Complete);
}

HRESULT ScriptedSynchronizer::QuerySynchronize(int type)
{
    return Call("QuerySynchronize", std::to_string(type), Notify::Complete);
}

HRESULT ScriptedSynchronizer::CancelUpdate()
{
    return Call("CancelUpdate", "", Notify::None);
}

HRESULT ScriptedSynchronizer::CheckConnection()
{
    return Call("CheckConnection", "", Notify::Complete);
}

HRESULT ScriptedSynchronizer::SetProxyInfo(int schemePort, const CStringW& server, int port, int useAuthentication,
                                           const CStringW& user, const CStringW&)
{
    return Call("SetProxyInfo",
                std::to_string(schemePort) + " " + text(server) + " " + std::to_string(port) + " "
                    + std::to_string(useAuthentication) + " " + text(user),
                Notify::None);
}

HRESULT ScriptedSynchronizer::RemoveProxyInfo()
{
    return Call("RemoveProxyInfo", "", Notify::None);
}
