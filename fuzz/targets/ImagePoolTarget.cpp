// The image pool section of a document: packed items unpacked and read.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoImagePool.h"
#include "platform/io/CMemFile.h"

#include <vector>

namespace fuzz {

int ImagePool(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CMemFile file(bytes.data(), UINT(bytes.size()));
    kvoFileHeader header;
    header.SetVersion(KVO_VERSION_CURRENT);
    kvoImagePool pool;
    try {
        if (pool.Read(&file, &header))
            Reached();
    } catch (CException&) {
    }
    return 0;
}

} // namespace fuzz
