// Floor-plan archive payloads from any bytes: read as a payload, then packed
// as an archive and imported into a scratch plan folder, which is removed.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "library/qelFloorPlanArchive.h"
#include "platform/io/Gzip.h"
#include "platform/system/FileSystem.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

int FloorPlanPayload(const uint8_t* data, size_t size)
{
    std::vector<FloorPlanArchive::Entry> entries;
    if (FloorPlanArchive::ReadPayload(data, size, entries))
        Reached();
    for (const FloorPlanArchive::Entry& e : entries)
            if (!FloorPlanArchive::IsPlainEntryName(e.name))
                std::abort();
    std::vector<BYTE> packed;
    if (!Gzip::Compress(data, size, packed))
        return 0;
    const std::string archive = WriteScratch("plan.fqvt", packed.data(), packed.size());
    const std::string folder = std::string(std::getenv("BRINKELT_ROOT")) + "/fuzz/plan";
    FloorPlanArchive::ImportFloorPlanArchive(PathFromNative(archive), PathFromNative(folder), "plan");
    FloorPlanArchive::DeleteFolderTree(PathFromNative(folder));
    return 0;
}

} // namespace fuzz
