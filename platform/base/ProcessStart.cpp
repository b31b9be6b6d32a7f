#include "platform/base/ProcessStart.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHugePages = "glibc.malloc.hugetlb=1";

bool SanitizerBuild()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

} // namespace

void RestartWithHugePageMemory(char** argv)
{
    if (SanitizerBuild() || !argv || !argv[0])
        return;
    const char* had = std::getenv(kTunables);
    // Set already: by the start before this one, or by whoever started us,
    // whose choice stands.
    if (had && std::strstr(had, "glibc.malloc.hugetlb"))
        return;
    std::string tunables = had && *had ? std::string(had) + ":" + kHugePages : std::string(kHugePages);
    if (setenv(kTunables, tunables.c_str(), 1) != 0)
        return;
    // The same program with the same arguments and process id; a parent
    // waiting on it sees nothing of the start over.
    execv("/proc/self/exe", argv);
    // Not started over: go on with the allocator as it is, and keep the
    // setting from reaching the programs this one starts.
    if (had)
        setenv(kTunables, had, 1);
    else
        unsetenv(kTunables);
}
