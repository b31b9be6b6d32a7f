#pragma once

// gzip members (RFC 1952) packed and unpacked in memory with zlib: the form
// in which the image pool and the floor-plan archives keep their files.

#include "platform/base/Types.h"

#include <cstddef>
#include <vector>

namespace Gzip {

// One gzip member holding data; false only when zlib itself fails.
bool Compress(const BYTE* data, size_t size, std::vector<BYTE>& out);
// The data of every member in turn (gzip reads concatenated members as one
// file). False, with out untouched, for anything that is not a complete
// gzip file with matching checksums, or that unpacks to more than limit bytes.
bool Decompress(const BYTE* data, size_t size, std::vector<BYTE>& out, size_t limit);

} // namespace Gzip
