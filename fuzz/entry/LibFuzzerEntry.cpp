// The libFuzzer program of one target, named by BRINKELT_FUZZ_TARGET.

#include "fuzz/targets/FuzzSupport.h"
#include "fuzz/targets/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Initialize(argc, argv);
    fuzz::SetPixelLimit(int64_t(16) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The seeds run first and some of them reach the reader; a target that
    // gets nowhere within this many inputs is broken, not unlucky.
    constexpr int64_t kRunsToReach = 2000;
    static int64_t runs = 0;
    const int result = fuzz::BRINKELT_FUZZ_TARGET(data, size);
    if (++runs == kRunsToReach && fuzz::ReachedCount() == 0) {
        std::fprintf(stderr, "fuzz target %s: no input reached its reader in %lld runs\n",
                     BRINKELT_FUZZ_TARGET_NAME, static_cast<long long>(runs));
        std::abort();
    }
    return result;
}
