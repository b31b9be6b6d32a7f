// The open dialog's look into a document of any bytes: the raw header
// search, then the compound file's "Contents", each on its own too.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "library/qelDocumentPreview.h"
#include "platform/image/CDibImage.h"

namespace fuzz {

int DocumentPreview(const uint8_t* data, size_t size)
{
    const std::string path = WriteScratch("preview.kzb", data, size);
    CString info;
    if (qelDocumentPreview::ReadFileThumbnail(path.c_str(), &info))
        Reached();
    CString again;
    qelDocumentPreview::ReadContentsThumbnail(path.c_str(), &again);
    return 0;
}

} // namespace fuzz
