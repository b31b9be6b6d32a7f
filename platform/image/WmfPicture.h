#pragma once

// Windows metafiles (WMF, placeable or standard) as pictures: the 16-bit
// records turned once, at load, into an enhanced metafile, which the program
// then stores, draws and prints like any other.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Wmf {

// Whether data starts as a Windows metafile does: the placeable header's key,
// or a memory or disk metafile header of nine words.
bool LooksLikeWmf(const uint8_t* data, size_t size);

// The drawing as an enhanced metafile; empty when data is not a metafile we
// can read whole (a record that does not fit, counts past their record, a
// file cut short, or no drawing at all).
std::vector<uint8_t> ToMetafile(const uint8_t* data, size_t size);

} // namespace Wmf
