#pragma once

// Reproducible documents of mixed objects, for tests and benchmarks: every
// kind of object the factory makes, groups inside groups and every fill
// painter, spread over the pages.

#include "platform/base/Types.h"

#include <cstdint>
#include <vector>

class CBaseImage;
class kvoDocument;

namespace kzb {

struct GenerateOptions {
    int objects = 20;   // top-level objects, spread over the pages
    int pages = 1;
    uint32_t seed = 1;
    // Picture objects with a picture of their own, added after the objects.
    int pictures = 0;
    // The pixels of every generated picture.
    int pictureWidth = 64;
    int pictureHeight = 48;
};

// The kind words the generator makes, in the order it cycles through them.
std::vector<DWORD> GeneratedKinds();

// Fills a freshly initialised document; returns how many objects were made,
// group children counted, pages not. Pictures among the objects are new
// ones, copies of the one before (sharing its picture), or picture fills.
int Generate(kvoDocument& doc, const GenerateOptions& options);

// A 24-bit picture shading from colour a to b, every other band of rows
// lighter, so that it packs as photographs do rather than as noise or as
// one colour.
CBaseImage* MakeBandedPicture(int w, int h, COLORREF a, COLORREF b, int bands);

} // namespace kzb
