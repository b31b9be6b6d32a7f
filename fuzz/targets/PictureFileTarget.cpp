// A picture file as the picture editor and the corrector load it.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "output/PictureConvert.h"

namespace fuzz {

int PictureFile(const uint8_t* data, size_t size)
{
    const cv::Mat picture = ReadPictureAsStored(CString(WriteScratch("input.picture", data, size).c_str()));
    return picture.empty() ? 0 : int(picture.total() == 0);
}

} // namespace fuzz
