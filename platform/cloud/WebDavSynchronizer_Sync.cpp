// The component's synchronisation: server, known and local state compared
// per file, transfers made with conditional requests.
#include "platform/cloud/DavListing.h"
#include "platform/cloud/WebDavSynchronizer.h"

#include <QCryptographicHash>

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* typeFolder(int type)
{
    return type == SYNC_TYPE_FLOORPLAN ? "間取り図" : "表示ルール";
}

std::string groupPath(const std::string& group)
{
    return "/" + WebDavClient::Segment(group) + "/";
}

std::string typePath(const std::string& group, int type)
{
    return groupPath(group) + WebDavClient::Segment(typeFolder(type)) + "/";
}

// A plan travels as its .rpz; a rule as itself.
std::string serverName(int type, const std::string& name)
{
    return type == SYNC_TYPE_FLOORPLAN ? name + ".rpz" : name;
}

bool nameFromServer(int type, const std::string& server, std::string& name)
{
    if (type == SYNC_TYPE_FLOORPLAN) {
        if (server.size() <= 4 || server.compare(server.size() - 4, 4, ".rpz") != 0)
            return false;
        name = server.substr(0, server.size() - 4);
    } else {
        name = server;
    }
    return WebDavSynchronizer::IsPlainName(type, name);
}

fs::path localPath(const std::string& folder, int type, const std::string& name)
{
    if (type == SYNC_TYPE_FLOORPLAN)
        return fs::path(folder) / name / (name + ".rpz");
    return fs::path(folder) / name;
}

// The server kit's ETags (FileETag Digest): the base64 SHA-1 of the content.
std::string ContentETag(const std::string& bytes)
{
    return "\"" + QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())),
                                           QCryptographicHash::Sha1)
                      .toBase64()
                      .toStdString()
           + "\"";
}

std::string hashOf(const std::string& bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

bool readFile(const fs::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

HRESULT noAnswer(const DavResponse& r)
{
    return r.refused ? SYNC_E_NO_CONNECTION : E_UNEXPECTED;
}

// A download's temporary file beside its target: a name no one picks by
// hand, noted in the state before the file is made.
std::string temporaryName()
{
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    unsigned char random[8];
    randombytes_buf(random, sizeof random);
    char hex[2 * sizeof random + 1];
    sodium_bin2hex(hex, sizeof hex, random, sizeof random);
    return std::string(".nimbrel-download-") + hex;
}

} // namespace

bool LocalStamp::operator==(const LocalStamp& o) const
{
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size
           && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
           && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
}

LocalStamp LocalStamp::Of(const std::string& path)
{
    struct stat st {};
    LocalStamp out;
    if (lstat(path.c_str(), &st) != 0)
        return out;
    out.exists = true;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = st.st_size;
    out.modified = st.st_mtim;
    out.changed = st.st_ctim;
    return out;
}

HRESULT WebDavSynchronizer::CheckAccount(WebDavClient& client, const std::string& group, std::string* recordEtag,
                                         std::string* record)
{
    const DavResponse folder = client.Propfind(groupPath(group), 0);
    if (folder.status == 0)
        return noAnswer(folder);
    if (folder.status == 401 || folder.status == 403 || folder.status == 404)
        return E_FAIL;
    if (folder.status != 207)
        return SYNC_E_SERVER;
    const DavResponse r = client.Get(groupPath(group) + ".nimbrel-group");
    if (r.status == 404)
        return SYNC_E_NO_GROUP;
    if (r.status != 200)
        return r.status == 0 ? noAnswer(r) : SYNC_E_SERVER;
    if (recordEtag)
        *recordEtag = r.etag;
    if (record)
        *record = r.body;
    return S_OK;
}

HRESULT WebDavSynchronizer::ListType(WebDavClient& client, const Session& s, int type,
                                     std::map<std::string, DavEntry>& server, std::vector<SyncFileEntry>* bad)
{
    server.clear();
    const std::string path = typePath(s.group, type);
    DavResponse r = client.Propfind(path, 1);
    if (r.status == 404) {
        // A folder that vanished while we share files in it is not the
        // group deleting them all.
        if (!m_state.Known(type).empty())
            return E_UNEXPECTED;
        client.Mkcol(path);
        return S_OK;
    }
    if (r.status != 207)
        return r.status == 0 ? noAnswer(r) : E_UNEXPECTED;
    std::vector<DavEntry> entries;
    if (!ParseDavListing(r.body, path, entries))
        return E_UNEXPECTED;
    for (const DavEntry& e : entries) {
        if (e.name.empty())
            continue;
        std::string name;
        if (e.collection || !nameFromServer(type, e.name, name)) {
            // Kept off the disk: only reported.
            if (bad && !e.collection)
                bad->push_back({e.name, SYNC_STATE_UNCHANGED, SYNC_E_BAD_NAME, SYNC_CONFLICT_NONE, 0});
            continue;
        }
        server[name] = e;
    }
    return S_OK;
}

HRESULT WebDavSynchronizer::Fetch(WebDavClient& client, const Session& s, int type, const std::string& name,
                                  const DavEntry& listed, SyncFileEntry& entry, const LocalStamp* asFound)
{
    const std::string& etag = listed.etag;
    // The bounds hold for what comes in as well as for what goes out.
    const std::map<std::string, KnownFile> known = m_state.Known(type);
    if (!known.count(name) && int(known.size()) >= countLimit(type))
        return type == SYNC_TYPE_FLOORPLAN ? SYNC_E_TOO_MANY_PLANS : SYNC_E_TOO_MANY_RULES;
    const fs::path target = localPath(s.folders.at(type), type, name);
    // What the folders hold already counts; the file replaced goes.
    std::error_code ec;
    const long long replaced = fs::is_regular_file(fs::symlink_status(target, ec)) ? static_cast<long long>(fs::file_size(target, ec)) : 0;
    const long long held = m_heldBytes - (ec ? 0 : replaced);
    if (listed.length > m_config.maxFileBytes || held >= m_config.maxFetchBytes
        || (listed.length > 0 && held + listed.length > m_config.maxFetchBytes))
        return SYNC_E_FILE_TOO_LARGE;
    // A save made here while the file comes in (or since it was set aside)
    // changes it: the download must not replace that save.
    const LocalStamp before = asFound ? *asFound : LocalStamp::Of(target.string());
    fs::create_directories(target.parent_path(), ec);
    // Into a new file beside the target; it replaces the target only whole.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        temp = (target.parent_path() / temporaryName()).string();
        m_state.NoteTemporary(temp);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            m_state.ForgetTemporary(temp); // someone else's file of that name: left alone
    }
    if (fd < 0)
        return E_FAIL;
    const auto dropTemporary = [&] {
        unlink(temp.c_str());
        m_state.ForgetTemporary(temp);
    };
    FILE* out = fdopen(fd, "wb");
    std::string bytes;
    bool tooLarge = false;
    const DavResponse r =
        client.GetTo(typePath(s.group, type) + WebDavClient::Segment(serverName(type, name)), [&](const char* p, size_t n) {
            if (bytes.size() + n > size_t(m_config.maxFileBytes)
                || held + static_cast<long long>(bytes.size() + n) > m_config.maxFetchBytes) {
                tooLarge = true;
                return false;
            }
            bytes.append(p, n);
            return fwrite(p, 1, n, out) == n;
        });
    const bool written = fflush(out) == 0 && fsync(fileno(out)) == 0;
    fclose(out);
    // A body that ends with the connection is whole only when something
    // tells its size: the listing's length, or the kit's ETag, which is the
    // content's digest.
    const std::string& answerEtag = r.etag.empty() ? etag : r.etag;
    const bool cut = (listed.length >= 0 && static_cast<long long>(bytes.size()) != listed.length)
                     || (!r.framed && listed.length < 0 && ContentETag(bytes) != answerEtag);
    if (r.status != 200 || !written || cut) {
        dropTemporary();
        if (tooLarge)
            return SYNC_E_FILE_TOO_LARGE;
        return r.status == 0 ? noAnswer(r) : E_UNEXPECTED;
    }
    if (!(LocalStamp::Of(target.string()) == before)) {
        dropTemporary();
        entry.conflict = SYNC_CONFLICT_KEEP_LOCAL_COPY;
        return SYNC_E_CONFLICT;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        dropTemporary();
        return E_FAIL;
    }
    m_state.ForgetTemporary(temp);
    m_heldBytes = held + static_cast<long long>(bytes.size());
    KnownFile now {answerEtag, hashOf(bytes), entry.revision + 1};
    m_state.SetKnown(type, name, now);
    entry.revision = now.revision;
    entry.state = SYNC_STATE_FETCHED;
    return S_OK;
}

HRESULT WebDavSynchronizer::Send(WebDavClient& client, const Session& s, int type, const std::string& name,
                                 const KnownFile* known, int serverPlans, SyncFileEntry& entry)
{
    const fs::path source = localPath(s.folders.at(type), type, name);
    std::error_code ec;
    const auto size = fs::file_size(source, ec);
    if (ec)
        return SYNC_E_NO_FILE;
    if (static_cast<long long>(size) > m_config.maxFileBytes)
        return SYNC_E_FILE_TOO_LARGE;
    if (!known && serverPlans >= countLimit(type))
        return type == SYNC_TYPE_FLOORPLAN ? SYNC_E_TOO_MANY_PLANS : SYNC_E_TOO_MANY_RULES;
    // A save announced from here on is of bytes we may not send: it stays.
    const long long announced = m_state.PendingSerial(type, name);
    std::string bytes;
    if (!readFile(source, bytes))
        return E_FAIL;
    const std::string path = typePath(s.group, type) + WebDavClient::Segment(serverName(type, name));
    const DavResponse put = client.Put(path, bytes, known ? known->etag : std::string(), known == nullptr);
    if (put.status == 412)
        return SYNC_E_CONFLICT;
    // 507: the group's folder on the server is full (the kit's quota).
    if (put.status == 413 || put.status == 507)
        return SYNC_E_FILE_TOO_LARGE;
    if (put.status != 201 && put.status != 204)
        return put.status == 0 ? noAnswer(put) : E_UNEXPECTED;
    // The server's answer carries no ETag: the one a lookup finds is ours
    // only when it is the digest of the bytes we sent. Another computer's
    // write that came in between stays unknown, so our next save meets it
    // as a change on the server instead of overwriting it.
    std::string etag = put.etag;
    if (etag.empty()) {
        std::vector<DavEntry> entries;
        const DavResponse r = client.Propfind(path, 0);
        if (r.status == 207 && ParseDavListing(r.body, path, entries) && !entries.empty()
            && entries.front().etag == ContentETag(bytes))
            etag = entries.front().etag;
    }
    const KnownFile now {etag, hashOf(bytes), (known ? known->revision : 0) + 1};
    m_state.SetKnown(type, name, now);
    m_state.SettlePending(type, name, announced);
    entry.revision = now.revision;
    entry.state = SYNC_STATE_SENT;
    return S_OK;
}

int WebDavSynchronizer::countLimit(int type) const
{
    return type == SYNC_TYPE_FLOORPLAN ? m_config.maxPlans : m_config.maxRules;
}

void WebDavSynchronizer::PrepareRun(const Session& s)
{
    std::error_code ec;
    // Only this worker makes them, and it is not downloading now. A file
    // that is no longer the regular file of ours we made stays.
    for (const std::string& path : m_state.Temporaries()) {
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            unlink(path.c_str());
        m_state.ForgetTemporary(path);
    }
    // Everything the folders hold counts, whatever the state knows: leaving
    // the group and joining again forgets the state, not the files.
    m_heldBytes = 0;
    for (const auto& [t, folder] : s.folders)
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::error_code sizeError;
            if (it->is_regular_file(sizeError) && !it->is_symlink(sizeError)) {
                const auto size = it->file_size(sizeError);
                if (!sizeError)
                    m_heldBytes += static_cast<long long>(size);
            }
        }
}

HRESULT WebDavSynchronizer::Sync(WebDavClient& client, const Session& s, int type, std::vector<SyncFileEntry>& list)
{
    if (!s.folders.count(type))
        return SYNC_E_FOLDER_NOT_OPEN;
    PrepareRun(s);
    std::map<std::string, DavEntry> server;
    const HRESULT listed = ListType(client, s, type, server, &list);
    if (listed != S_OK)
        return listed;
    const std::map<std::string, KnownFile> known = m_state.Known(type);
    const std::map<std::string, PendingOp> pending = m_state.Pending(type);
    std::set<std::string> names;
    for (const auto& [n, e] : server)
        names.insert(n);
    for (const auto& [n, k] : known)
        names.insert(n);
    for (const auto& [n, p] : pending)
        names.insert(n);
    int plans = int(server.size());
    bool changed = !list.empty();
    int done = 0;
    for (const std::string& name : names) {
        if (m_cancel)
            return E_ABORT;
        Progress(int(100 * done++ / std::max<size_t>(names.size(), 1)));
        const auto srv = server.find(name);
        const auto kn = known.find(name);
        const auto pd = pending.find(name);
        const KnownFile* k = kn == known.end() ? nullptr : &kn->second;
        const bool onServer = srv != server.end();
        PendingOp op = pd == pending.end() ? PendingOp::None : pd->second;
        const bool serverChanged = onServer ? (!k || k->etag.empty() || k->etag != srv->second.etag) : k != nullptr;
        SyncFileEntry entry {name, SYNC_STATE_UNCHANGED, S_OK, SYNC_CONFLICT_NONE, k ? k->revision : 0};
        const fs::path local = localPath(s.folders.at(type), type, name);
        // A file changed here without a save reaching us (made while nimbrel
        // was stopped, a lost message, another program) is sent, or set aside
        // as a conflict: never overwritten or removed.
        if (op == PendingOp::None && k && !k->hash.empty()) {
            std::string bytes;
            if (readFile(local, bytes) && hashOf(bytes) != k->hash)
                op = PendingOp::Save;
        }
        // A file of ours the state does not know (made before joining, kept
        // from another group or from before the group was left) meets the
        // group's file of its name as an edit on both sides.
        if (op == PendingOp::None && !k && onServer && fs::is_regular_file(local))
            op = PendingOp::Save;
        if (op == PendingOp::None) {
            if (!serverChanged)
                continue;
            if (onServer) {
                entry.result = Fetch(client, s, type, name, srv->second, entry);
            } else {
                // Deleted by the group and not changed here.
                std::error_code ec;
                fs::remove(local, ec);
                if (type == SYNC_TYPE_FLOORPLAN)
                    fs::remove(local.parent_path(), ec); // only when nothing else is left in it
                m_state.ForgetKnown(type, name);
                entry.state = SYNC_STATE_REMOVED;
            }
        } else if (op == PendingOp::Save) {
            std::string bytes;
            const bool haveLocal = readFile(local, bytes);
            if (!haveLocal) {
                m_state.SetPending(type, name, PendingOp::None);
                continue;
            }
            if (!serverChanged) {
                entry.result = Send(client, s, type, name, k, plans, entry);
                if (entry.result == S_OK && !k)
                    ++plans;
            } else if (!onServer) {
                entry.result = SYNC_E_CONFLICT;
                entry.conflict = SYNC_CONFLICT_COMMIT;
            } else {
                // Changed on both sides: equal contents are no conflict. The
                // kit's ETag is the content's digest and saves a download.
                DavResponse theirs;
                if (ContentETag(bytes) != srv->second.etag)
                    theirs = client.Get(typePath(s.group, type) + WebDavClient::Segment(serverName(type, name)));
                else
                    theirs.status = 200, theirs.body = bytes, theirs.etag = srv->second.etag;
                if (theirs.status == 200 && theirs.body == bytes) {
                    m_state.SetKnown(type, name, {theirs.etag.empty() ? srv->second.etag : theirs.etag, hashOf(bytes), entry.revision});
                    m_state.SetPending(type, name, PendingOp::None);
                    continue;
                }
                if (theirs.status != 200)
                    entry.result = theirs.status == 0 ? noAnswer(theirs) : E_UNEXPECTED;
                else
                    entry.result = SYNC_E_CONFLICT, entry.conflict = SYNC_CONFLICT_KEEP_LOCAL_COPY;
            }
        } else {
            if (!onServer) {
                m_state.ForgetKnown(type, name);
                m_state.SetPending(type, name, PendingOp::None);
                continue;
            }
            if (serverChanged) {
                // Deleted here, changed there: the group's change is kept.
                entry.result = Fetch(client, s, type, name, srv->second, entry);
                if (entry.result == S_OK)
                    m_state.SetPending(type, name, PendingOp::None);
            } else {
                const DavResponse del =
                    client.Delete(typePath(s.group, type) + WebDavClient::Segment(serverName(type, name)), k->etag);
                if (del.status == 204 || del.status == 200 || del.status == 404) {
                    m_state.ForgetKnown(type, name);
                    m_state.SetPending(type, name, PendingOp::None);
                    entry.state = SYNC_STATE_SENT;
                    --plans;
                } else {
                    entry.result = del.status == 412 ? SYNC_E_CONFLICT : del.status == 0 ? noAnswer(del) : E_UNEXPECTED;
                    if (del.status == 412)
                        entry.conflict = SYNC_CONFLICT_KEEP_LOCAL_COPY;
                }
            }
        }
        changed = true;
        list.push_back(entry);
    }
    if (m_cancel)
        return E_ABORT;
    return changed ? S_OK : S_FALSE;
}

HRESULT WebDavSynchronizer::Query(WebDavClient& client, const Session& s, int type, bool withPending)
{
    std::map<std::string, DavEntry> server;
    const HRESULT listed = ListType(client, s, type, server, nullptr);
    if (listed != S_OK)
        return listed;
    const std::map<std::string, KnownFile> known = m_state.Known(type);
    if (withPending && !m_state.Pending(type).empty())
        return S_OK;
    if (server.size() != known.size())
        return S_OK;
    for (const auto& [name, e] : server) {
        const auto k = known.find(name);
        if (k == known.end() || k->second.etag != e.etag)
            return S_OK;
    }
    return S_FALSE;
}

HRESULT WebDavSynchronizer::Synchronize(int type)
{
    int loggedIn = 0;
    IsLoggedIn(&loggedIn);
    if (!loggedIn)
        return SYNC_E_NOT_LOGGED_IN;
    if (!FolderOpen(type))
        return SYNC_E_FOLDER_NOT_OPEN;
    m_cancel = false;
    {
        // Notes belong to the conflicts of the synchronisation before.
        std::lock_guard lock(m_lock);
        std::erase_if(m_setAside, [type](const auto& note) { return note.first.first == type; });
    }
    Post([this, type](WebDavClient& client, const Session& s) {
        std::vector<SyncFileEntry> list;
        const HRESULT hr = Sync(client, s, type, list);
        std::shared_ptr<ISyncNotify> sink;
        {
            std::lock_guard lock(m_lock);
            sink = m_sink;
        }
        if (sink)
            sink->OnCompleteWithList(hr, std::make_shared<SyncFileList>(std::move(list)));
    });
    return S_OK;
}

HRESULT WebDavSynchronizer::QueryUpdate(int type)
{
    int loggedIn = 0;
    IsLoggedIn(&loggedIn);
    if (!loggedIn)
        return SYNC_E_NOT_LOGGED_IN;
    Post([this, type](WebDavClient& client, const Session& s) { Complete(Query(client, s, type, false)); });
    return S_OK;
}

HRESULT WebDavSynchronizer::QuerySynchronize(int type)
{
    int loggedIn = 0;
    IsLoggedIn(&loggedIn);
    if (!loggedIn)
        return SYNC_E_NOT_LOGGED_IN;
    Post([this, type](WebDavClient& client, const Session& s) { Complete(Query(client, s, type, true)); });
    return S_OK;
}

HRESULT WebDavSynchronizer::UpdateFiles(int type, const std::vector<CStringW>& names, int)
{
    return SettleConflicts(type, names, false);
}

HRESULT WebDavSynchronizer::CommitFiles(int type, const std::vector<CStringW>& names, int)
{
    return SettleConflicts(type, names, true);
}

SetAsideNote WebDavSynchronizer::NoteOf(const Session& s, int type, const std::string& name)
{
    SetAsideNote note;
    // The number first: a save announced while the file is looked at is
    // taken as one after it.
    note.pendingSerial = m_state.PendingSerial(type, name);
    note.stamp = LocalStamp::Of(localPath(s.folders.at(type), type, name).string());
    return note;
}

HRESULT WebDavSynchronizer::NoteSetAside(int type, const CStringW& nameW)
{
    const std::string name = nameW.ToUtf8();
    if (!IsPlainName(type, name))
        return E_INVALIDARG;
    const Session s = Snapshot();
    if (!s.folders.count(type))
        return SYNC_E_FOLDER_NOT_OPEN;
    const SetAsideNote note = NoteOf(s, type, name);
    std::lock_guard lock(m_lock);
    m_setAside[{type, name}] = note;
    return S_OK;
}

HRESULT WebDavSynchronizer::SettleConflicts(int type, const std::vector<CStringW>& names, bool commit)
{
    const Session now = Snapshot();
    if (!now.folders.count(type))
        return SYNC_E_FOLDER_NOT_OPEN;
    m_cancel = false;
    // Each file as it was set aside; one the caller did not note, as it is
    // now.
    std::vector<std::pair<std::string, SetAsideNote>> plain;
    {
        std::lock_guard lock(m_lock);
        for (const CStringW& n : names) {
            const std::string name = n.ToUtf8();
            if (!IsPlainName(type, name))
                continue;
            const auto noted = m_setAside.find({type, name});
            if (noted != m_setAside.end()) {
                plain.emplace_back(name, noted->second);
                m_setAside.erase(noted);
            } else {
                plain.emplace_back(name, NoteOf(now, type, name));
            }
        }
    }
    Post([this, type, plain, commit](WebDavClient& client, const Session& s) {
        PrepareRun(s);
        std::map<std::string, DavEntry> server;
        HRESULT hr = ListType(client, s, type, server, nullptr);
        const int plans = int(server.size());
        bool conflicts = false;
        for (size_t i = 0; hr == S_OK && i < plain.size(); ++i) {
            const auto& [name, note] = plain[i];
            const auto known = m_state.Known(type);
            SyncFileEntry entry {name};
            entry.revision = known.count(name) ? known.at(name).revision : 0;
            const auto srv = server.find(name);
            if (commit) {
                // Ours wins: written over what the server has now.
                KnownFile current {srv != server.end() ? srv->second.etag : std::string(), {}, entry.revision};
                hr = Send(client, s, type, name, srv != server.end() ? &current : nullptr, plans, entry);
                continue;
            }
            // The group's copy wins; ours was kept under a new name. A save
            // made since is a new conflict: kept, for the next round.
            if (srv != server.end()) {
                hr = Fetch(client, s, type, name, srv->second, entry, &note.stamp);
                if (hr == SYNC_E_CONFLICT) {
                    conflicts = true;
                    hr = S_OK;
                    continue;
                }
            } else {
                m_state.ForgetKnown(type, name);
            }
            if (hr == S_OK)
                m_state.SettlePending(type, name, note.pendingSerial);
        }
        Complete(hr == S_OK && conflicts ? SYNC_E_CONFLICT : hr);
    });
    return S_OK;
}
