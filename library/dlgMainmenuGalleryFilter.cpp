/*
 * Reads a table of template masks from a CSV file, decides whether a template passes the current
 * filter, and works out the new filter mask after a list choice. Nothing is kept here: the caller
 * holds both the filter mask and the table and passes them in.
 */
#include "library/dlgMainmenuGalleryFilter.h"

#include "propertydata/CsvFile.h"

#include <cstdlib>

namespace {

constexpr int kMaskFields = 13;

// Only '/' separates folders; a path without one is taken whole, and null gives an empty name.
CString FileNameOf(const char* path)
{
    const CString p(path ? path : "");
    const int slash = p.ReverseFind('/');
    return slash >= 0 ? p.Mid(slash + 1) : p;
}

} // namespace

GalleryFilterRead ReadGalleryFilterFile(const char* path, GalleryFlags& flags)
{
    // Emptied first, so a failed load leaves no entries of an earlier read.
    flags.clear();
    CCsvFile file;
    int error = 0;
    if (!path || !CsvPathExists(path) || !CsvFileLoad(&file, path, &error))
        return GalleryFilterRead::Unreadable;
    GalleryFilterRead result = GalleryFilterRead::Ok;
    for (int i = 0;; ++i) {
        const CsvRow* row = CsvFileGetRow(&file, i);
        if (!row)
            break;
        const CString key = CsvRowField(row, 0) ? CsvRowField(row, 0) : "";
        int mask = 0;
        bool complete = true;
        // f counts fields from 1 but CsvRowField from 0: f = 2 reads index 1 into bit 0, and f =
        // 14 reads index 13 into bit 12.
        for (int f = 2; f <= kMaskFields + 1; ++f) {
            const char* field = CsvRowField(row, f - 1);
            if (!field) {
                complete = false;
                break;
            }
            // As atoi reads it; a value above 1 reaches into the next bits.
            mask |= std::atoi(field) << (f - 2);
        }
        // Leaves the loop rather than the function, so the file is still freed below.
        if (!complete) {
            result = GalleryFilterRead::BadLine;
            break;
        }
        flags[key] = mask;
    }
    int freeError = 0;
    CsvFileFree(&file, &freeError);
    return result;
}

// With filter 0x1FC1 only the category group restricts: template 0x41 shares bit 0 and passes,
// 0x42 does not. A group with no bit chosen lets nothing through.
BOOL PassesGalleryFilter(int filterMask, int templateMask)
{
    for (int group : {GALLERY_CATEGORY_BITS, GALLERY_SIZE_BITS, GALLERY_APPEAL_BITS})
        if ((filterMask & group) != group && (filterMask & templateMask & group) == 0)
            return FALSE;
    return TRUE;
}

BOOL PassesGalleryFilter(int filterMask, const GalleryFlags& flags, const char* path)
{
    const auto it = flags.find(FileNameOf(path));
    return it != flags.end() && PassesGalleryFilter(filterMask, it->second);
}

// Item 3 sets 1 << 2 = 0x04; an item outside 1 to 6 sets the whole group. appealAvailable may be
// null.
int GalleryMaskForCategory(int mask, int item, BOOL* appealAvailable)
{
    mask &= ~GALLERY_CATEGORY_BITS;
    BOOL appeal = TRUE;
    if (item <= 0 || item > 6)
        mask |= GALLERY_CATEGORY_BITS;
    else
        mask |= 1 << (item - 1);
    if (item == 2 || item == 4 || item == 5 || item == 6)
        appeal = FALSE;
    if (!appeal)
        mask |= GALLERY_APPEAL_BITS;
    if (appealAvailable)
        *appealAvailable = appeal;
    return mask;
}

// Item 2 gives 1 << 7 = 0x80; an item outside 1 to 4 selects every size.
int GalleryMaskForSize(int mask, int item)
{
    mask &= ~GALLERY_SIZE_BITS;
    return mask | (item >= 1 && item <= 4 ? 1 << (item + 5) : GALLERY_SIZE_BITS);
}

// Item 1 gives 1 << 10 = 0x400 and item 3 gives 0x1000; other items select the whole group.
int GalleryMaskForAppeal(int mask, int item)
{
    mask &= ~GALLERY_APPEAL_BITS;
    return mask | (item >= 1 && item <= 3 ? 1 << (item + 9) : GALLERY_APPEAL_BITS);
}
