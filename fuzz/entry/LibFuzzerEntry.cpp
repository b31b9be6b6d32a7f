// The libFuzzer program of one target, named by BRINKELT_FUZZ_TARGET.

#include "fuzz/targets/FuzzSupport.h"
#include "fuzz/targets/FuzzTargets.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Initialize(argc, argv);
    fuzz::SetPixelLimit(int64_t(16) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::BRINKELT_FUZZ_TARGET(data, size);
}
