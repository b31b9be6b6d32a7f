// A Windows metafile read into an enhanced one, as a picture file that
// names or holds one is read, then drawn straight and mirrored.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/image/WmfPicture.h"

namespace fuzz {

int Wmf(const uint8_t* data, size_t size)
{
    return ::Wmf::LooksLikeWmf(data, size) ? ReadAndDrawVectorPicture(data, size) : 0;
}

} // namespace fuzz
