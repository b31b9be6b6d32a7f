#pragma once

// Small helpers of the fuzz targets.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A file of the given bytes under the private data root, rewritten per input.
std::string WriteScratch(const char* name, const uint8_t* data, size_t size);

// Pictures stating more pixels than this are skipped (0: none is). The
// libFuzzer programs set it: such a picture costs only its size, which the
// readers bound, and would time every run out under the sanitizers; the
// replay test still draws the stored ones whole.
void SetPixelLimit(int64_t pixels);
// Whether the picture bytes state more pixels than the limit.
bool OverPixelLimit(const uint8_t* data, size_t size);

} // namespace fuzz
