/*
 * Bytes collect in a temporary file in the target's own folder, and a rename puts it in the
 * target's place once the data is synced. The constructor makes that file, Write or the stdio
 * stream fills it, and Commit finishes it. All paths share m_fd, m_stream and m_temp, whose
 * cleared values mean nothing is left to close or delete. A failed Write sticks, so a later Commit
 * refuses.
 */
#include "platform/io/SafeSave.h"

#include "platform/io/CFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& path)
{
    // For "/a" the slash is at 0 and the length becomes 1, giving "/" rather than an empty folder.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
}

// The file a chain of symbolic links ends at, so that saving through a link
// updates the linked document instead of putting a file in the link's place.
std::string ResolveLinks(std::string path)
{
    // The hop limit ends a loop of links. A dangling link yields its missing destination, which
    // the save then creates.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        // The spare byte shows truncation: a result that fills the buffer may be cut short, so it
        // is not followed.
        std::string to(size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
        if (n <= 0 || size_t(n) >= to.size())
            return path;
        to.resize(size_t(n));
        // A relative link counts from the folder holding the link, not from the working directory.
        path = to[0] == '/' ? to : FolderOf(path) + "/" + to;
    }
    return path;
}

// A temporary file of ours for the target named base: "." base "." and the
// six characters mkostemp puts in.
bool IsTemporaryFor(const char* name, const std::string& base)
{
    const size_t len = std::strlen(name);
    // For base "a.txt" the name ".a.txt.Ab12Cd" has 5 + 8 = 13 characters, with the second dot at
    // index 6.
    if (len != base.size() + 8 || name[0] != '.' || std::strncmp(name + 1, base.c_str(), base.size()) != 0 ||
        name[base.size() + 1] != '.')
        return false;
    for (size_t i = base.size() + 2; i < len; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

} // namespace

CSafeSaveFile::CSafeSaveFile(const CString& target, unsigned newFileMode)
    : m_target(ResolveLinks(OsPath(target))), m_newFileMode(newFileMode)
{
    const size_t slash = m_target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : m_target.substr(0, slash ? slash : 1);
    const std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    if (base.empty()) {
        m_error = EISDIR;
        return;
    }
    m_temp = dir + "/." + base + ".XXXXXX";
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_error = errno;
        // Cleared so that discard() does not unlink a name this object never created.
        m_temp.clear();
    }
}

CSafeSaveFile::~CSafeSaveFile()
{
    discard();
}

void CSafeSaveFile::discard()
{
    // fclose also closes the descriptor beneath the stream, so only one of the two may run.
    if (m_stream)
        std::fclose(m_stream);
    else if (m_fd >= 0)
        ::close(m_fd);
    m_stream = nullptr;
    m_fd = -1;
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
}

FILE* CSafeSaveFile::Stream()
{
    if (!m_stream && m_fd >= 0) {
        m_stream = ::fdopen(m_fd, "wb");
        if (!m_stream)
            m_error = errno;
    }
    return m_stream;
}

bool CSafeSaveFile::Write(const void* data, size_t size)
{
    if (m_fd < 0)
        return false;
    // Once a stream exists, bytes must go through its buffer, or they could land ahead of data
    // still waiting there.
    if (m_stream) {
        if (std::fwrite(data, 1, size, m_stream) != size) {
            m_error = errno;
            m_failed = true;
        }
        return !m_failed;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(m_fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = n < 0 ? errno : ENOSPC;
            m_failed = true;
            return false;
        }
        // write may take only part of the data; the loop goes on with the rest.
        p += n;
        size -= size_t(n);
    }
    return true;
}

void CSafeSaveFile::RemoveStaleTemporaries(const std::string& dir) const
{
    // What a save killed half-way left beside this file: the save that just
    // succeeded has replaced everything it could have held.
    const size_t slash = m_target.rfind('/');
    const std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    DIR* folder = ::opendir(dir.c_str());
    if (!folder)
        return;
    while (const dirent* entry = ::readdir(folder))
        if (IsTemporaryFor(entry->d_name, base))
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
    ::closedir(folder);
}

bool CSafeSaveFile::Commit()
{
    if (m_fd < 0 || m_failed) {
        discard();
        return false;
    }
    bool ok = true;
    if (m_stream) {
        // Stdio's buffer must reach the descriptor before fsync can cover it.
        ok = std::fflush(m_stream) == 0 && !std::ferror(m_stream);
        if (!ok)
            m_error = errno;
    }
    struct stat st;
    // mkostemp creates the file with mode 0600, so the final mode is set before the rename; fchmod
    // ignores the umask.
    const mode_t mode = ::stat(m_target.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(m_newFileMode);
    ok = ok && ::fchmod(m_fd, mode) == 0 && ::fsync(m_fd) == 0;
    int closed = m_stream ? std::fclose(m_stream) : ::close(m_fd);
    // Reset even if closing failed, so discard() cannot close the descriptor twice.
    m_stream = nullptr;
    m_fd = -1;
    ok = ok && closed == 0;
    if (ok && ::rename(m_temp.c_str(), m_target.c_str()) == 0) {
        // The temporary name is gone now; the destructor must not unlink it.
        m_temp.clear();
        // Make the rename itself survive a power cut.
        const size_t slash = m_target.rfind('/');
        const std::string dir = slash == std::string::npos ? std::string(".") : m_target.substr(0, slash ? slash : 1);
        int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        RemoveStaleTemporaries(dir);
        return true;
    }
    if (!m_error)
        m_error = errno;
    discard();
    return false;
}
