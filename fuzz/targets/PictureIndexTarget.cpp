// The index of a picture folder (textures, patterns): a file of any bytes
// read as the folder's index, beside two small pictures its lines may name.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "drawing/model/kvoImageList.h"

#include <string>

namespace fuzz {

namespace {

// A 2 x 2 bitmap of 24 bits: file header, info header, two padded rows.
const uint8_t kBitmap[] = {
    66, 77, 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0,
    0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0,
    0, 0, 255, 0, 0, 255, 255, 255, 0, 0,
};

} // namespace

int PictureIndex(const uint8_t* data, size_t size)
{
    const std::string index = WriteScratch("TINDEX.DAT", data, size);
    WriteScratch("a.bmp", kBitmap, sizeof kBitmap);
    const std::string folder = index.substr(0, index.find_last_of('/') + 1);
    kvoImageList list;
    if (!LoadIndexFile(folder.c_str(), &list, "TINDEX.DAT"))
        return 0;
    Reached();
    list.Sort();
    for (int i = 0; i < list.GetCount(); ++i)
        (void)list.GetAt(i)->GetImage();
    return 0;
}

} // namespace fuzz
