// A picture file as the picture editor and the corrector load it.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "output/PictureConvert.h"

namespace fuzz {

int PictureFile(const uint8_t* data, size_t size)
{
    const cv::Mat picture = ReadPictureAsStored(CString(WriteScratch("input.picture", data, size).c_str()));
    if (!picture.empty())
        Reached();
    return 0;
}

} // namespace fuzz
