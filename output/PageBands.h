#pragma once

// A page image drawn in rows of bands on several threads, as the page draws
// its content on a memory DC: the page's own fill and border, then each
// object in stacking order. Each band is drawn into a picture of the whole
// page's size (the painter cuts lines at the device's edges, so a smaller
// one would put a slanted line's pixels elsewhere), clipped to the band and
// a few rows beyond it, and its own rows are copied into the page. The
// pixels are those of one thread drawing the whole page.

class CDC;
class kvoPaper;

// Draws page's content into the bitmap selected in dc (a memory DC with its
// mapping set), the DC's attributes as they stand. False, with nothing
// drawn, where bands do not pay or do not apply (no bitmap, a small
// picture, one thread); the caller then draws the page itself.
bool DrawPageContentInBands(CDC* dc, kvoPaper* page);

// The threads page images are drawn on; 0, the default, takes the
// processor's count (at most 8). Returns the previous setting.
int SetPageImageThreads(int threads);
