// The component's calls: checks made at once, network work queued for the
// worker, and the answers through the sink.
#include "platform/cloud/WebDavSynchronizer.h"

#include "platform/cloud/ConflictName.h"

#include <filesystem>

namespace {

std::string utf8(const CStringW& s)
{
    return s.ToUtf8();
}

// AddGroup holds the new id and password to this rule: 7 to 80 bytes of lower-case letters, digits
// and four signs. Login and UpdateGroup only ask that theirs are not empty.
bool isGroupText(const std::string& s)
{
    if (s.size() < 7 || s.size() > 80)
        return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '@' || c == '_' || c == '-' || c == '#'))
            return false;
    return true;
}

} // namespace

WebDavSynchronizer::WebDavSynchronizer(WebDavConfig config)
    : m_config(std::move(config))
{
    m_session.dav = m_config.dav;
    if (!m_config.stateFile.empty())
        m_state.Open(m_config.stateFile);
    // The thread starts last, so the worker finds the session's server settings in place and the
    // state file already opened.
    m_thread = std::thread([this] { Worker(); });
}

WebDavSynchronizer::~WebDavSynchronizer()
{
    // The flag ends a transfer in progress, so join need not wait for its timeout. Jobs still
    // queued are dropped without an answer to the sink, while a running one returns first.
    m_cancel = true;
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

// Names become part of local and server paths, so separators, control characters, "." and ".." are
// refused. A rule must end in lower-case ".xml" with something before it: "a.xml" passes, ".xml"
// does not.
bool WebDavSynchronizer::IsPlainName(int type, const std::string& name)
{
    if (name.empty() || name.size() > kMaxSharedNameBytes || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    if (type == SYNC_TYPE_RULE)
        return name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0;
    return true;
}

// Jobs run one at a time in the order posted, so a job sees the session changes of those queued
// before it. A call that posts returns S_OK for accepted work; the outcome follows through
// Complete.
void WebDavSynchronizer::Post(Job job)
{
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void WebDavSynchronizer::Worker()
{
    WebDavClient* client = nullptr;
    std::unique_ptr<WebDavClient> owned;
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        // Stop is tested before the queue, so no further job begins once the destructor has set
        // it.
        if (m_stop)
            break;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // Set under the same lock that takes the job, so UnadviseSink cannot find the worker idle
        // between the two steps.
        m_busy = true;
        // The job works on a copy, so changes to folders, proxy or login made meanwhile do not
        // reach it halfway. The lock is let go before the job runs, since jobs take it themselves,
        // for example in Complete.
        const Session s = m_session;
        lock.unlock();
        // A new client whenever the proxy or the address changed.
        if (!owned || owned->Settings().proxy != s.dav.proxy || owned->Settings().proxyUser != s.dav.proxyUser
            || owned->Settings().proxyPassword != s.dav.proxyPassword) {
            owned = std::make_unique<WebDavClient>(s.dav);
            owned->SetCancelFlag(&m_cancel);
        }
        client = owned.get();
        // Repeated for every job, because AddGroup, UpdateGroup and Login put their own id and
        // password into the same client.
        client->SetCredentials(s.group, s.password);
        job(*client, s);
        lock.lock();
        m_busy = false;
        m_idle.notify_all();
    }
}

// The sink is copied under the lock and called without it, so it may call methods such as
// IsLoggedIn from OnComplete. The copied pointer keeps it alive during the call even if it is
// unadvised meanwhile.
void WebDavSynchronizer::Complete(HRESULT hr)
{
    std::shared_ptr<ISyncNotify> sink;
    {
        std::lock_guard lock(m_lock);
        sink = m_sink;
    }
    if (sink)
        sink->OnComplete(hr);
}

void WebDavSynchronizer::Progress(int percent)
{
    std::shared_ptr<ISyncNotify> sink;
    {
        std::lock_guard lock(m_lock);
        sink = m_sink;
    }
    if (sink)
        sink->OnProgress(percent);
}

WebDavSynchronizer::Session WebDavSynchronizer::Snapshot()
{
    std::lock_guard lock(m_lock);
    return m_session;
}

bool WebDavSynchronizer::FolderOpen(int type)
{
    std::lock_guard lock(m_lock);
    return m_session.folders.count(type) != 0;
}

HRESULT WebDavSynchronizer::AdviseSink(std::shared_ptr<ISyncNotify> sink)
{
    if (!sink)
        return E_INVALIDARG;
    // Without an open state file no sink is accepted, so a failed Open in the constructor first
    // shows here.
    if (!m_state.IsOpen())
        return SYNC_E_GENERAL;
    std::lock_guard lock(m_lock);
    m_sink = std::move(sink);
    return S_OK;
}

// Waits until the worker is between jobs, so a callback that had already copied the sink has
// finished on return. It must not be called from a sink callback: the worker stays busy until that
// callback returns, and the wait would never end.
HRESULT WebDavSynchronizer::UnadviseSink(const std::shared_ptr<ISyncNotify>& sink)
{
    std::unique_lock lock(m_lock);
    if (m_sink == sink)
        m_sink.reset();
    m_idle.wait(lock, [this] { return !m_busy; });
    return S_OK;
}

// Registers a group by writing its record file below the folder named after the id. CheckAccount's
// SYNC_E_NO_GROUP is the one outcome that goes on to the write; S_OK means the id is taken.
HRESULT WebDavSynchronizer::AddGroup(const CStringW& idW, const CStringW& passwordW, const CStringW& mailW)
{
    const std::string id = utf8(idW), password = utf8(passwordW), mail = utf8(mailW);
    if (!isGroupText(id) || !isGroupText(password) || mail.empty())
        return E_INVALIDARG;
    Post([this, id, password, mail](WebDavClient& client, const Session&) {
        client.SetCredentials(id, password);
        std::string record;
        HRESULT hr = CheckAccount(client, id, nullptr, &record);
        // The account itself is made by the server's administrator.
        if (hr == E_FAIL)
            return Complete(SYNC_E_ADMIN_ONLY);
        if (hr == S_OK)
            return Complete(SYNC_E_ID_IN_USE);
        if (hr != SYNC_E_NO_GROUP)
            return Complete(hr);
        const std::string group = "/" + WebDavClient::Segment(id) + "/";
        // Sent as create-only, so when two computers register the same id at once the later one
        // gets 412 and reports the id as in use, leaving the first record intact.
        const DavResponse put = client.Put(group + ".nimbrel-group", "mail=" + mail + "\ntime=" + std::to_string(time(nullptr)) + "\n", "", true);
        if (put.status == 412)
            return Complete(SYNC_E_ID_IN_USE);
        if (put.status != 201 && put.status != 204)
            return Complete(put.status == 0 ? E_UNEXPECTED : SYNC_E_REGISTRATION);
        Complete(S_OK);
    });
    return S_OK;
}

// Only the mail address can be changed here. A different id or password is answered with
// SYNC_E_ADMIN_ONLY, but not before the present account and mail address have been checked.
HRESULT WebDavSynchronizer::UpdateGroup(const CStringW& idW, const CStringW& passwordW, const CStringW& mailW,
                                        const CStringW& newIdW, const CStringW& newPasswordW, const CStringW& newMailW)
{
    const std::string id = utf8(idW), password = utf8(passwordW), mail = utf8(mailW);
    const std::string newId = utf8(newIdW), newPassword = utf8(newPasswordW), newMail = utf8(newMailW);
    if (id.empty() || password.empty() || mail.empty() || newId.empty() || newPassword.empty() || newMail.empty())
        return E_INVALIDARG;
    Post([=, this](WebDavClient& client, const Session&) {
        client.SetCredentials(id, password);
        std::string etag, record;
        const HRESULT hr = CheckAccount(client, id, &etag, &record);
        if (hr == E_FAIL)
            return Complete(SYNC_E_NO_GROUP);
        if (hr != S_OK)
            return Complete(hr);
        // The line break is part of the search, so an address that is only the beginning of the
        // recorded one does not match.
        if (record.find("mail=" + mail + "\n") == std::string::npos)
            return Complete(SYNC_E_NO_GROUP);
        if (newId != id || newPassword != password)
            return Complete(SYNC_E_ADMIN_ONLY);
        const std::string group = "/" + WebDavClient::Segment(id) + "/";
        const DavResponse put =
            client.Put(group + ".nimbrel-group", "mail=" + newMail + "\ntime=" + std::to_string(time(nullptr)) + "\n", etag, false);
        // The ETag went out as If-Match: if the record changed since the check, the server answers
        // 412, which ends as SYNC_E_REGISTRATION. Status 0 means no usable answer and gives
        // E_UNEXPECTED.
        Complete(put.status == 201 || put.status == 204 ? S_OK : put.status == 0 ? E_UNEXPECTED : SYNC_E_REGISTRATION);
    });
    return S_OK;
}

HRESULT WebDavSynchronizer::ResetPassword(const CStringW& id)
{
    if (id.IsEmpty())
        return E_INVALIDARG;
    // Only the server's administrator gives a group a new password.
    Post([this](WebDavClient&, const Session&) { Complete(SYNC_E_ADMIN_ONLY); });
    return S_OK;
}

// The session is changed only on success, so a failed attempt leaves the earlier login as it was.
// An id without a group record is reported as E_FAIL, the same as an account check that fails that
// way.
HRESULT WebDavSynchronizer::Login(const CStringW& idW, const CStringW& passwordW)
{
    const std::string id = utf8(idW), password = utf8(passwordW);
    if (id.empty() || password.empty())
        return E_INVALIDARG;
    Post([this, id, password](WebDavClient& client, const Session&) {
        client.SetCredentials(id, password);
        HRESULT hr = CheckAccount(client, id, nullptr, nullptr);
        if (hr == SYNC_E_NO_GROUP)
            hr = E_FAIL;
        if (hr == S_OK) {
            const std::string group = "/" + WebDavClient::Segment(id) + "/";
            // The results are ignored on purpose of repeat logins: a folder that already exists
            // makes MKCOL fail, and that is the normal case after the first time.
            client.Mkcol(group + WebDavClient::Segment("間取り図") + "/");
            client.Mkcol(group + WebDavClient::Segment("表示ルール") + "/");
            // Drops the rows of a different group before the new id becomes visible in the
            // session, so its files are not compared with another group's ETags.
            m_state.UseGroup(id);
            std::lock_guard lock(m_lock);
            m_session.group = id;
            m_session.password = password;
            m_loggedIn = true;
        }
        Complete(hr);
    });
    return S_OK;
}

// Queued like other work, so jobs posted earlier still run with the password. The group id, open
// folders and waiting changes stay, ready for the next login of the same group.
HRESULT WebDavSynchronizer::Logout()
{
    Post([this](WebDavClient&, const Session&) {
        {
            std::lock_guard lock(m_lock);
            m_loggedIn = false;
            m_session.password.clear();
        }
        Complete(S_OK);
    });
    return S_OK;
}

// Unlike Logout, this also forgets known files, waiting changes and the group id. The noted
// temporary files and the open folders are kept.
HRESULT WebDavSynchronizer::LeaveGroup()
{
    Post([this](WebDavClient&, const Session&) {
        m_state.Clear();
        {
            std::lock_guard lock(m_lock);
            m_loggedIn = false;
            m_session.group.clear();
            m_session.password.clear();
        }
        Complete(S_OK);
    });
    return S_OK;
}

// Answers at once from the current flag, so a Login still in the queue reads as 0.
HRESULT WebDavSynchronizer::IsLoggedIn(int* loggedIn)
{
    if (!loggedIn)
        return E_INVALIDARG;
    std::lock_guard lock(m_lock);
    *loggedIn = m_loggedIn ? 1 : 0;
    return S_OK;
}

// The directory is made before the lock is taken, so slow disk work does not hold up the worker.
// One that already exists is no error, and opening a type again replaces its path.
HRESULT WebDavSynchronizer::OpenFolder(int type, const CStringW& folder)
{
    if ((type != SYNC_TYPE_FLOORPLAN && type != SYNC_TYPE_RULE) || folder.IsEmpty())
        return E_INVALIDARG;
    std::error_code ec;
    std::filesystem::create_directories(utf8(folder), ec);
    if (ec)
        return E_FAIL;
    std::lock_guard lock(m_lock);
    m_session.folders[type] = utf8(folder);
    return S_OK;
}

HRESULT WebDavSynchronizer::CloseFolder(int type)
{
    std::lock_guard lock(m_lock);
    return m_session.folders.erase(type) ? S_OK : S_FALSE;
}

// Only records the change, without network work or a login. Every call takes a new serial, so
// saving again during a transfer is not lost when that transfer is settled.
HRESULT WebDavSynchronizer::SaveFile(int type, const CStringW& name)
{
    if (!IsPlainName(type, utf8(name)))
        return E_INVALIDARG;
    if (!FolderOpen(type))
        return SYNC_E_FOLDER_NOT_OPEN;
    m_state.SetPending(type, utf8(name), PendingOp::Save);
    return S_OK;
}

HRESULT WebDavSynchronizer::DeleteFile(int type, const CStringW& name)
{
    if (!IsPlainName(type, utf8(name)))
        return E_INVALIDARG;
    if (!FolderOpen(type))
        return SYNC_E_FOLDER_NOT_OPEN;
    m_state.SetPending(type, utf8(name), PendingOp::Delete);
    return S_OK;
}

// Takes back a waiting save or delete by removing its row, and succeeds even if none waits. The
// local file is not touched and the folder need not be open.
HRESULT WebDavSynchronizer::UndoFile(int type, const CStringW& name)
{
    if (!IsPlainName(type, utf8(name)))
        return E_INVALIDARG;
    m_state.SetPending(type, utf8(name), PendingOp::None);
    return S_OK;
}

// Sets the flag directly, because a posted job would wait behind the very transfer it is meant to
// end.
HRESULT WebDavSynchronizer::CancelUpdate()
{
    m_cancel = true;
    return S_OK;
}

HRESULT WebDavSynchronizer::CheckConnection()
{
    Post([this](WebDavClient& client, const Session&) {
        // Asked without credentials, so a plain HTTP server elsewhere can be tested too. Apart
        // from 407, any HTTP status counts as connected: even 401 or 404 shows that something
        // answered.
        const DavResponse r = client.Options("/", false);
        if (r.refused)
            return Complete(SYNC_E_NO_CONNECTION);
        if (r.status == 407)
            return Complete(SYNC_E_PROXY_AUTH);
        if (r.status != 0)
            return Complete(S_OK);
        const bool viaProxy = !client.Settings().proxy.empty();
        switch (r.curlCode) {
        case 5:  // the proxy's name does not resolve
            return Complete(SYNC_E_PROXY_NEEDED);
        case 6:  // the server's name does not resolve: here only a proxy would know it
            return Complete(viaProxy ? SYNC_E_NO_CONNECTION : SYNC_E_PROXY_NEEDED);
        default:
            return Complete(SYNC_E_NO_CONNECTION);
        }
    });
    return S_OK;
}

// Takes effect with the next job, when Worker sees the changed settings and builds a new client.
// Server "proxy" with port 8080 is stored as "proxy:8080". Without authentication the user is
// emptied, and Perform then sends no proxy credentials.
HRESULT WebDavSynchronizer::SetProxyInfo(int, const CStringW& server, int port, int useAuthentication,
                                         const CStringW& user, const CStringW& password)
{
    if (server.IsEmpty() || port < 0 || port > 65535)
        return E_INVALIDARG;
    std::lock_guard lock(m_lock);
    m_session.dav.proxy = utf8(server) + ":" + std::to_string(port);
    m_session.dav.proxyUser = useAuthentication ? utf8(user) : std::string();
    m_session.dav.proxyPassword = useAuthentication ? utf8(password) : std::string();
    return S_OK;
}

HRESULT WebDavSynchronizer::RemoveProxyInfo()
{
    std::lock_guard lock(m_lock);
    m_session.dav.proxy.clear();
    m_session.dav.proxyUser.clear();
    m_session.dav.proxyPassword.clear();
    return S_OK;
}
