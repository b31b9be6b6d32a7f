#pragma once

// Our handle table of metafiles: what SetEnhMetaFileBits and
// DeleteEnhMetaFile are to the library. A handle is a number that is never
// given out twice, so a handle released late, or twice, finds nothing and
// frees nothing.

#include "imagedraw/ostrel.h"
#include "platform/image/EmfPlayer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ostrel {

// A checked metafile: its bytes up to its stated length, and its header.
struct Metafile {
    std::vector<uint8_t> bytes;
    EmfHeader header;
};

using MetafilePtr = std::shared_ptr<const Metafile>;

// A handle for a copy of the bytes; null when they are not a sound metafile.
HENHMETAFILE SetEnhMetaFileBits(uint32_t size, const uint8_t* bits);
// FALSE when the handle is not live.
bool DeleteEnhMetaFile(HENHMETAFILE handle);
// The metafile of a live handle, or null. It stays valid for its holder
// after the handle is released.
MetafilePtr FindMetafile(HENHMETAFILE handle);
// Live handles, to show that nothing is left behind.
size_t LiveMetafileCount();

} // namespace ostrel
