// A drawing-exchange file turned into a metafile picture, as a picture file
// that names or holds one is read, then drawn straight and mirrored.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/image/DxfPicture.h"

namespace fuzz {

int DxfDrawing(const uint8_t* data, size_t size)
{
    return Dxf::LooksLikeDxf(data, size) ? ReadAndDrawVectorPicture(data, size) : 0;
}

} // namespace fuzz
