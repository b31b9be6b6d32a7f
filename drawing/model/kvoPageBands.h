#pragma once

// A page image drawn in rows of bands on several threads, as the page draws
// its content on a memory DC: the page's own fill and border, then each
// object in stacking order. Each band is drawn into a picture of the whole
// page's size (the painter cuts lines at the device's edges, so a smaller
// one would put a slanted line's pixels elsewhere), clipped to the band and
// a few rows beyond it, and its own rows are copied into the page. The
// pixels are those of one thread drawing the whole page.

#include <QImage>

#include <cstdint>
#include <functional>

class CDC;
class kvoPaper;

// When bands pay, and how they draw. The defaults suit a page image, whose
// cost grows with its pixels; a thumbnail is small, but its cost lies in
// the objects, so thin bands of a small picture pay there.
struct kvoBandLimits {
    int64_t minPixels = 256 * 1024;
    int minBandRows = 64;
    // Whether each band clips its drawing to its rows. Unclipped, each of its
    // objects is drawn whole, as one thread draws it: the painter cuts a
    // one-pixel line at a rectangular clip and counts its dashes from the
    // cut, which can move a dash by a pixel, and a small picture draws its
    // lines that thin.
    bool clipToBand = true;
    // At most so many threads; 0, the setting alone.
    int maxThreads = 0;
};

// Draws page's content into the bitmap selected in dc (a memory DC with its
// mapping set), the DC's attributes as they stand. False, with nothing
// drawn, where bands do not pay or do not apply (no bitmap, a small
// picture, one thread); the caller then draws the page itself.
bool DrawPageContentInBands(CDC* dc, kvoPaper* page, const kvoBandLimits& limits = {});
// The same for the page's children first .. end-1 over what is drawn
// already, and the page's own part with them when first is 0 or less: runs
// drawn one after the other give the pixels of one drawing.
bool DrawPageContentInBands(CDC* dc, kvoPaper* page, int first, int end, const kvoBandLimits& limits = {});
// Children first .. end-1 (and the page's own part with first 0) on dc as
// the page draws its content on a memory DC.
void DrawPageContentPart(CDC* dc, kvoPaper* page, int first, int end);

// A band's finished rows from .. to-1 of picture (a picture of the page's
// size holding only those rows and a few around them), on the band's thread;
// false when they could not be taken.
using kvoBandRows = std::function<bool(const QImage& picture, int from, int to)>;

// The page's content over white as DrawPageContentInBands draws it, without
// a picture of the whole page: the bitmap selected in dc gives the size and
// is not touched (its memory need not be there). Each band, its rows a
// multiple of rowUnit but the last band's, goes to take as soon as it is
// drawn and its memory back to the system after. False where bands do not
// apply (nothing was taken), or when take refused a band.
bool DrawPageContentInRowBands(CDC* dc, kvoPaper* page, int rowUnit, const kvoBandRows& take,
                               const kvoBandLimits& limits = {});

// A picture of width x height (32 bits) whose memory is only reserved: its
// pages are made as they are first written. Null when it cannot be had.
QImage ReservedPicture(int width, int height);

// The threads page images are drawn on; 0, the default, takes the
// processor's count (at most 8). Returns the previous setting.
int SetPageImageThreads(int threads);
