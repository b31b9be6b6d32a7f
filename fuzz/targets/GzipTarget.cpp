// gzip members as the image pool and the floor-plan archives hold them.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/io/Gzip.h"

#include <vector>

namespace fuzz {

int Gzip(const uint8_t* data, size_t size)
{
    std::vector<BYTE> out;
    ::Gzip::DecompressHead(data, size, out, 88);
    if (::Gzip::Decompress(data, size, out, size_t(16) << 20)) {
        Reached();
        std::vector<BYTE> again;
        ::Gzip::Compress(out.data(), out.size(), again);
    }
    return 0;
}

} // namespace fuzz
