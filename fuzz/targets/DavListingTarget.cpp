// A WebDAV folder listing (PROPFIND answer) as the synchroniser reads it.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/cloud/DavListing.h"

#include <string>
#include <vector>

namespace fuzz {

int DavListing(const uint8_t* data, size_t size)
{
    std::vector<DavEntry> entries;
    if (ParseDavListing(std::string(reinterpret_cast<const char*>(data), size), "/g1234567/%E8%A1%A8/", entries))
        Reached();
    return 0;
}

} // namespace fuzz
