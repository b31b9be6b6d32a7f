#pragma once

// Small helpers of the fuzz targets.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A file of the given bytes under the private data root, rewritten per input.
std::string WriteScratch(const char* name, const uint8_t* data, size_t size);

} // namespace fuzz
