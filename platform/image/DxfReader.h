#pragma once

#include "platform/image/DxfDrawing.h"

#include <cstddef>
#include <cstdint>

namespace Dxf {

// Reads a DXF file into d: its tables and blocks, and every visible entity
// of the model placed into d.picture. False for a file that is not a
// drawing, is damaged, or would take more than the reader allows.
bool ReadDrawing(const uint8_t* data, size_t size, Drawing& d);

} // namespace Dxf
