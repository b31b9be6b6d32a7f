#pragma once

// The printed thumbnail of a page drawn a run of its objects at a time, so
// that the window's thread can draw it between the user's actions: the
// pixels are those of drawing it at once.

#include "drawing/model/kvoPaper.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <memory>
#include <vector>

class CDib;

class kvoThumbnailDrawing {
public:
    // A white cx x cy picture with the page fitted and centred on it; the
    // page itself is drawn by Continue.
    kvoThumbnailDrawing(kvoPaper* page, int cx, int cy);
    ~kvoThumbnailDrawing();
    kvoThumbnailDrawing(const kvoThumbnailDrawing&) = delete;
    kvoThumbnailDrawing& operator=(const kvoThumbnailDrawing&) = delete;

    // False when the picture could not be made.
    bool IsValid() const { return m_old != nullptr; }
    kvoPaper* GetPage() const { return m_page; }
    // Draws the next objects for about `seconds`, all that are left when it
    // is negative; true once every object is drawn. The page must hold the
    // same objects throughout.
    bool Continue(double seconds);
    bool IsFinished() const;
    // The picture, once Continue has drawn everything; NULL before.
    CDib* Take();

private:
    // Which children need not be drawn: their pixels would all be painted
    // over, and what their drawing changes in them is had without it.
    // Works for about `seconds` (all it takes when negative); true once found.
    bool FindHidden(double seconds);
    // Children first .. end-1 but the hidden ones (a hidden text takes what
    // its drawing would leave in it), and the page's own part with first
    // below 0.
    void DrawRun(int first, int end);

    kvoPaper* m_page;
    CBitmap m_bitmap;
    CDC m_dc;
    CBitmap* m_old = nullptr;
    // The next child to draw; -1 before the page's own part.
    int m_next = -1;
    std::vector<char> m_hidden;
    bool m_hiddenFound = false;
    std::unique_ptr<kvoPaper::ChildrenToDrawSearch> m_search;
};
