/*
 * Gives the processes of one user a named block over POSIX shared memory, which by itself would
 * outlast its users. Each holder keeps a shared flock() on the block's descriptor while it is
 * mapped, and an exclusive lock on a guard file covers the steps of opening and closing. Open and
 * Close both test for other holders by trying the block's lock exclusively. The system drops a
 * dead process's locks, so a crashed holder does not count.
 */
#include "platform/system/SharedMemory.h"

#include "platform/system/FileSystem.h"
#include "platform/system/KnownFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serialises the create-or-join and the last-holder removal of one block
// among the processes of one user and data root; it lives in the private
// temporary folder so that nobody else can hold it.
class GuardLock {
public:
    explicit GuardLock(const std::string& blockName)
    {
        std::string folder = NativePath(GetTempPath());
        if (folder.empty())
            return;
        // The block name starts with '/', which cannot stand in a file name.
        std::string leaf = blockName.substr(1);
        m_fd = open((folder + "/" + leaf + ".guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd >= 0 && flock(m_fd, LOCK_EX) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~GuardLock()
    {
        // Closing releases the lock. The file itself stays: removing it would let two processes
        // lock different files under one name.
        if (m_fd >= 0)
            close(m_fd);
    }
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

uint64_t fnv1a(const std::string& s)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Any permission for group or others refuses the block, and so does a size below the one asked
// for, since touching mapped pages past its end raises SIGBUS. A larger block is accepted.
bool isOursAndPrivate(int fd, size_t size)
{
    struct stat st;
    return fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0
           && size_t(st.st_size) >= size;
}

} // namespace

NamedSharedMemory::~NamedSharedMemory()
{
    Close();
}

std::string NamedSharedMemory::SystemName(const char* name)
{
    // For user 1000, "a/b" becomes "/a_b.u1000", followed under a data root by ".r" and 16 hex
    // digits.
    std::string result = "/";
    for (const char* p = name ? name : ""; *p; ++p)
        result += *p == '/' ? '_' : *p;
    result += ".u" + std::to_string(geteuid());
    CString root = BrinkeltDataRoot();
    if (!root.IsEmpty()) {
        char digest[20];
        snprintf(digest, sizeof digest, ".r%016llx", static_cast<unsigned long long>(fnv1a(root.str())));
        result += digest;
    }
    return result;
}

BOOL NamedSharedMemory::Create(const char* name, size_t size, BOOL* alreadyExisted)
{
    return Open(name, size, true, alreadyExisted);
}

BOOL NamedSharedMemory::OpenExisting(const char* name, size_t size)
{
    BOOL existed = FALSE;
    return Open(name, size, false, &existed);
}

BOOL NamedSharedMemory::Open(const char* name, size_t size, bool mayCreate, BOOL* alreadyExisted)
{
    // This comes before the guard is taken: Close takes the guard of the old block itself, and
    // with the same name its flock() would wait forever for the one held here.
    Close();
    if (alreadyExisted)
        *alreadyExisted = FALSE;
    if (size == 0)
        return FALSE;
    const std::string sysName = SystemName(name);
    GuardLock guard(sysName);
    if (!guard.held())
        return FALSE;

    int fd = shm_open(sysName.c_str(), O_RDWR | O_CLOEXEC, 0600);
    bool existed = false;
    if (fd >= 0) {
        if (!isOursAndPrivate(fd, size)) {
            close(fd);
            return FALSE;
        }
        // Every holder keeps a shared lock on the block: getting it
        // exclusively means that its holders are gone (a crash leaves the
        // block behind, the system's mapping would not).
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            close(fd);
            shm_unlink(sysName.c_str());
            fd = -1;
        } else {
            existed = true;
        }
    }
    if (fd < 0) {
        if (!mayCreate)
            return FALSE;
        // O_EXCL makes this fail when a block of that name exists but could not be opened above.
        fd = shm_open(sysName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return FALSE;
        if (ftruncate(fd, off_t(size)) != 0 || !isOursAndPrivate(fd, size)) {
            close(fd);
            shm_unlink(sysName.c_str());
            return FALSE;
        }
    }
    if (flock(fd, LOCK_SH) != 0) {
        close(fd);
        return FALSE;
    }
    // The descriptor stays open after the mapping because it carries the shared lock.
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return FALSE;
    }
    m_fd = fd;
    m_data = data;
    m_size = size;
    m_name = sysName;
    if (alreadyExisted)
        *alreadyExisted = existed;
    return TRUE;
}

void NamedSharedMemory::Close()
{
    if (!m_data)
        return;
    GuardLock guard(m_name);
    munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
    // Only the last holder can turn its shared lock into an exclusive one. Without the guard
    // another process could be joining meanwhile, so the block is then left for a later Open to
    // find unheld and replace.
    if (guard.held() && flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        shm_unlink(m_name.c_str());
    close(m_fd);
    m_fd = -1;
    m_name.clear();
}

DWORD NamedSharedMemory::ReadFirstWord() const
{
    // A result of 0 can also mean a closed block or one smaller than the word.
    if (!m_data || m_size < sizeof(DWORD))
        return 0;
    return __atomic_load_n(static_cast<const DWORD*>(m_data), __ATOMIC_SEQ_CST);
}

void NamedSharedMemory::WriteFirstWord(DWORD value)
{
    if (m_data && m_size >= sizeof(DWORD))
        __atomic_store_n(static_cast<DWORD*>(m_data), value, __ATOMIC_SEQ_CST);
}
