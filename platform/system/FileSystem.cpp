/*
 * Carries out file operations with POSIX calls, after turning each program path into the system's
 * spelling. Functions taking a C string convert through one helper that makes null an empty
 * string, which they then refuse. Temporary names build on a folder that only the current user can
 * enter, found or created again at each request. Whole-file reading and appending loop over
 * partial transfers, and FolderLock ties a lock to the life of an open descriptor.
 */
#include "platform/system/FileSystem.h"

#include "platform/io/CFile.h"
#include "platform/io/SafeSave.h"

#include "platform/system/KnownFolders.h"
#include "platform/text/Cp932.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::string NativePath(const CString& path)
{
    return OsPath(path);
}

CString PathFromNative(const std::string& native)
{
    return FromOsPath(native);
}

static std::string native(const char* path)
{
    return path ? OsPath(CString(path)) : std::string();
}

DWORD GetFileAttributes(const char* path)
{
    std::string p = native(path);
    struct stat st;
    if (p.empty() || stat(p.c_str(), &st) != 0)
        return INVALID_FILE_ATTRIBUTES;
    DWORD attr = 0;
    if (S_ISDIR(st.st_mode))
        attr |= FILE_ATTRIBUTE_DIRECTORY;
    // Only a permission refusal counts as read-only; another failure, such as EROFS on a read-only
    // mount, does not set the bit.
    if (access(p.c_str(), W_OK) != 0 && errno == EACCES)
        attr |= FILE_ATTRIBUTE_READONLY;
    // NORMAL stands alone: it is returned only when no other bit was set.
    return attr ? attr : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributes(const char* path, DWORD attributes)
{
    std::string p = native(path);
    struct stat st;
    if (p.empty() || stat(p.c_str(), &st) != 0)
        return FALSE;
    mode_t mode = st.st_mode & 07777;
    // Setting the flag removes all three write bits, clearing it restores just the owner's: 0664
    // becomes 0444 and then 0644.
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    return chmod(p.c_str(), mode) == 0;
}

BOOL CreateDirectory(const char* path)
{
    std::string p = native(path);
    return !p.empty() && mkdir(p.c_str(), 0777) == 0;
}

BOOL CreateFolderTree(const char* path)
{
    std::string p = native(path);
    if (p.empty())
        return FALSE;
    // Cuts the path at each '/' and at its end, making parents before children: "/a/b" yields
    // "/a", then "/a/b". Starting at 1 keeps a leading '/' from producing an empty part.
    for (size_t pos = 1; pos <= p.size(); ++pos) {
        if (pos != p.size() && p[pos] != '/')
            continue;
        std::string part = p.substr(0, pos);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return FALSE;
    }
    // EEXIST is also what mkdir reports when a plain file has the name, so the end result is
    // checked to be a folder.
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

BOOL RemoveDirectory(const char* path)
{
    std::string p = native(path);
    return !p.empty() && rmdir(p.c_str()) == 0;
}

BOOL DeleteFile(const char* path)
{
    std::string p = native(path);
    struct stat st;
    // lstat looks at the link itself, so a link to a folder can be deleted while a real folder is
    // refused.
    if (p.empty() || lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return FALSE;
    return unlink(p.c_str()) == 0;
}

std::vector<CString> ListFolderFiles(const char* folder)
{
    std::vector<CString> names;
    std::string p = native(folder);
    DIR* dir = p.empty() ? nullptr : opendir(p.c_str());
    if (!dir)
        return names;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        // The name is resolved against the open folder, not the working directory. An entry that
        // vanished since readdir is skipped.
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            continue;
        names.push_back(PathFromNative(name));
    }
    closedir(dir);
    return names;
}

CString GetModuleFileName()
{
    char buf[4096];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return CString();
    return PathFromNative(std::string(buf, size_t(n)));
}

// A folder only we can enter, or nothing: anything else at that name (a link,
// somebody else's folder, one open to others) is not used.
static bool isPrivateFolder(const std::string& p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()
           && (st.st_mode & 077) == 0;
}

static std::string makePrivateFolder(const std::string& p)
{
    // The result is ignored because the folder may exist from an earlier run; the check that
    // follows decides whether it is used.
    mkdir(p.c_str(), 0700);
    if (isPrivateFolder(p))
        return p;
    return std::string();
}

static std::string privateTempFolder()
{
    std::string root = Cp932ToUtf8(BrinkeltDataRoot().str());
    // With a data root set, a failure here gives an empty result and does not fall back to the
    // shared temporary folder.
    if (!root.empty()) {
        CreateFolderTree(root.c_str());
        return makePrivateFolder(root + "/tmp");
    }
    const char* env = getenv("TMPDIR");
    // A relative TMPDIR is ignored, since its meaning would change with the working directory.
    std::string base = env && *env == '/' ? env : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::string own = makePrivateFolder(base + "/brinkelt-" + std::to_string(geteuid()));
    if (!own.empty())
        return own;
    // Our usual name is taken by something we cannot trust: use a fresh
    // folder, the same one for the rest of the run.
    static const std::string fresh = [&] {
        // mkdtemp overwrites the six X in place, so templ holds the real name afterwards. The
        // enclosing static is initialised once, and a failure is therefore kept for the whole run
        // as well.
        std::string templ = base + "/brinkelt-XXXXXX";
        return mkdtemp(templ.data()) ? templ : std::string();
    }();
    return fresh;
}

CString GetTempPath()
{
    std::string folder = privateTempFolder();
    return folder.empty() ? CString() : PathFromNative(folder + "/");
}

UINT GetTempFileName(const char* folder, const char* prefix, UINT unique, CString& out)
{
    out.Empty();
    CString pre = prefix ? prefix : "";
    if (!folder || !*folder || pre.Find('/') >= 0)
        return 0;
    CString dir = folder;
    if (dir.Right(1) != "/")
        dir += '/';
    if (unique != 0) {
        // Only the low 16 bits go into the name: 0x12345 gives "2345".
        out.Format("%s%s%04X.tmp", dir.GetString(), pre.GetString(), unique & 0xFFFF);
        return unique & 0xFFFF;
    }
    // A start that varies with process, address and time makes it less likely that callers try the
    // same names in turn. The search wraps from FFFF round to the numbers below the start.
    UINT start = UINT(getpid() ^ (reinterpret_cast<uintptr_t>(&out) >> 4) ^ UINT(time(nullptr))) & 0xFFFF;
    for (UINT i = 0; i < 0x10000; ++i) {
        UINT n = (start + i) & 0xFFFF;
        // 0 is the failure result, so it can't be used as a number.
        if (n == 0)
            continue;
        CString name;
        name.Format("%s%s%04X.tmp", dir.GetString(), pre.GetString(), n);
        // O_EXCL makes the existence test and the creation one step: of two processes trying the
        // same name, one gets it and the other moves on.
        int fd = open(NativePath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            out = name;
            return n;
        }
        // Only a taken name is worth another try; a missing folder or a denied permission would
        // fail for all the other numbers too.
        if (errno != EEXIST)
            return 0;
    }
    return 0;
}

bool WriteFileAtomically(const CString& path, const std::string& bytes, unsigned newFileMode)
{
    CSafeSaveFile file(path, newFileMode);
    return file.Write(bytes.data(), bytes.size()) && file.Commit();
}

bool AppendToFile(const char* nativePath, const std::string& bytes)
{
    int fd = open(nativePath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const char* p = bytes.data();
    size_t left = bytes.size();
    // write may accept only part: if 6 of 10 bytes go out, the next round sends the last 4. A
    // signal just repeats the call. After a failure the bytes already written stay in the file.
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= size_t(n);
    }
    close(fd);
    return left == 0;
}

bool ReadWholeFile(const CString& path, std::string& bytes, bool* missing)
{
    bytes.clear();
    if (missing)
        *missing = false;
    std::string p = NativePath(path);
    int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means a parent in the path is not a folder, so the file can't exist either.
        if (missing)
            *missing = errno == ENOENT || errno == ENOTDIR;
        return false;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // On a read error, bytes keeps what had arrived, so callers must go by the result and not
        // by the content.
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buf, size_t(n));
    }
    close(fd);
    return true;
}

FolderLock::FolderLock(const CString& folder)
{
    std::string p = NativePath(folder);
    // An empty path stands for the current folder.
    m_fd = open(p.empty() ? "." : p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The wait for another holder has no time limit and resumes when a signal interrupts it.
    if (m_fd >= 0)
        while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
}

FolderLock::~FolderLock()
{
    // Closing the descriptor releases the lock.
    if (m_fd >= 0)
        close(m_fd);
}
