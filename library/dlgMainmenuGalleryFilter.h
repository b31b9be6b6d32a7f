#pragma once

// The gallery's filter: each ready-made template belongs to categories,
// paper sizes and selling points, one bit each of a 13-bit mask, as the
// filter file that ships with the templates says.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <map>

// The three groups of the mask: the category list's items 1-6, the paper
// sizes B5, A4, B4, A3-A2 and the selling points.
constexpr int GALLERY_CATEGORY_BITS = 0x3F;
constexpr int GALLERY_SIZE_BITS = 0x3C0;
constexpr int GALLERY_APPEAL_BITS = 0x1C00;
constexpr int GALLERY_ALL_BITS = 0x1FFF;

// Template file name (name and extension, compared exactly) to its mask.
using GalleryFlags = std::map<CString, int>;

enum class GalleryFilterRead {
    Ok,
    Unreadable, // missing, or the CSV loader failed: nothing read
    BadLine,    // a line of fewer than 14 fields: the lines before it were read
};

// Reads the Shift-JIS CSV filter file: field 1 the file name, fields 2 to 14
// decimal numbers, field f shifted left by f - 2 and OR-ed into the mask. A
// name given twice takes its last line.
GalleryFilterRead ReadGalleryFilterFile(const char* path, GalleryFlags& flags);

// A group whose bits are all chosen ("すべて") does not restrict; otherwise
// the template needs one chosen bit of that group.
BOOL PassesGalleryFilter(int filterMask, int templateMask);

// The template's mask by the file name of its path; absent: not shown.
BOOL PassesGalleryFilter(int filterMask, const GalleryFlags& flags, const char* path);

// What the choice of each list does to the filter mask. Category choices 2,
// 4, 5 and 6 take the selling point away: its list goes back to "すべて".
int GalleryMaskForCategory(int mask, int item, BOOL* appealAvailable);
int GalleryMaskForSize(int mask, int item);
int GalleryMaskForAppeal(int mask, int item);
