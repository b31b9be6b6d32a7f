// The TIFF module as the picture preview calls it: facts of the first page,
// then the page read, scaled to the preview's box and greyed.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "quarrix/Quarrix.h"

extern "C" {
int QUARRIX_GetFilePageCnt(const char* path);
int QUARRIX_GetFileInfo(const char* path, int page, QuarrixFileInfo* info);
int QUARRIX_FILEtoDIB_Init(const char* path, int page, void** handle);
int QUARRIX_FILEtoDIB_GetPage(void* handle, QuarrixPageInfo* page);
void QUARRIX_FILEtoDIB_Term(void* handle);
int QUARRIX_ChangeSize(QuarrixPageInfo* page, int width, int height);
int QUARRIX_ChangeColor(QuarrixPageInfo* page, int colorKind);
int QUARRIX_ChangeResolution(QuarrixPageInfo* page, int xDpi, int yDpi);
void QUARRIX_FreePageInfo(QuarrixPageInfo* page);
}

namespace fuzz {

int TiffModule(const uint8_t* data, size_t size)
{
    const std::string path = WriteScratch("input.tif", data, size);
    QUARRIX_GetFilePageCnt(path.c_str());
    QuarrixFileInfo info;
    if (!QUARRIX_GetFileInfo(path.c_str(), 0, &info))
        return 0;
    Reached();
    void* handle = nullptr;
    if (!QUARRIX_FILEtoDIB_Init(path.c_str(), 1, &handle))
        return 0;
    QuarrixPageInfo page;
    if (QUARRIX_FILEtoDIB_GetPage(handle, &page)) {
        QUARRIX_ChangeResolution(&page, 96, 96);
        QUARRIX_ChangeSize(&page, 48, 32);
        QUARRIX_ChangeColor(&page, QUARRIX_COLOR_GRAY);
        QUARRIX_FreePageInfo(&page);
    }
    QUARRIX_FILEtoDIB_Term(handle);
    return 0;
}

} // namespace fuzz
