#pragma once

// Drawing-exchange files (DXF, ASCII or binary) as pictures: the drawing's
// 2D entities turned once, at load, into an enhanced metafile that the
// program stores, draws and prints like any other.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Dxf {

// Whether data starts as a DXF file does (a binary sentinel, or a first
// group code 0 or 999 with its value).
bool LooksLikeDxf(const uint8_t* data, size_t size);

// The drawing as an enhanced metafile; empty when data is not a drawing we
// can read.
std::vector<uint8_t> ToMetafile(const uint8_t* data, size_t size);

} // namespace Dxf
