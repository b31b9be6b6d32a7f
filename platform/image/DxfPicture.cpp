#include "platform/image/DxfPicture.h"

namespace Dxf {

bool LooksLikeDxf(const uint8_t*, size_t)
{
    return false;
}

std::vector<uint8_t> ToMetafile(const uint8_t*, size_t)
{
    return {};
}

} // namespace Dxf
