#pragma once

// The printed thumbnail of a page drawn a run of its objects at a time, so
// that the window's thread can draw it between the user's actions: the
// pixels are those of drawing it at once.

#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoRecordRanges.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CDib;

// What a cx x cy thumbnail of a page was drawn from: the page's children in
// their order, each by the digest of its record and the pixels its drawing
// can reach, and the digest of the rest of the canvas's record. Two maps
// tell where their thumbnails can differ.
struct kvoThumbnailMap {
    struct Child {
        uint64_t digest = 0;
        // Empty where the child may draw anywhere.
        QRect reach;
    };
    const kvoPaper* page = nullptr;
    int cx = 0, cy = 0;
    CSize paper;
    uint64_t rest = 0;
    std::vector<Child> children;

    // The map of the canvas's record laid out as `layout` says, page being
    // page 1; what painting sets in texts is left out of the digests.
    // Reaches of records that `known` holds are taken from it. No page where
    // the layout does not fit the record or the page.
    static kvoThumbnailMap Of(kvoPaper* page, int cx, int cy, const std::vector<BYTE>& record,
                              const kvoRecordLayout& layout, const kvoThumbnailMap* known = nullptr);
    // The pixels in which the thumbnails of before and after can differ:
    // those their children reach that are not both in one and kept in order
    // by the other. None when any pixel may differ.
    static std::optional<QRect> Damage(const kvoThumbnailMap& before, const kvoThumbnailMap& after);
};

class kvoThumbnailDrawing {
public:
    // A white cx x cy picture with the page fitted and centred on it; the
    // page itself is drawn by Continue.
    kvoThumbnailDrawing(kvoPaper* page, int cx, int cy);
    ~kvoThumbnailDrawing();
    kvoThumbnailDrawing(const kvoThumbnailDrawing&) = delete;
    kvoThumbnailDrawing& operator=(const kvoThumbnailDrawing&) = delete;

    // Only the pixels in `damage` to be drawn; the rest are those of
    // `base`, a thumbnail drawn before of the same size. The drawing then
    // leaves out all objects that do not reach there.
    bool Patch(const CDib& base, const QRect& damage);
    // The map of what this drawing draws, once planned; it is the map of
    // the thumbnail it makes.
    void SetMap(std::unique_ptr<kvoThumbnailMap> map) { m_map = std::move(map); }
    std::unique_ptr<kvoThumbnailMap> TakeMap() { return std::move(m_map); }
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
    // its drawing would leave in it) and, in a patch, those off it; the
    // page's own part with first below 0.
    void DrawRun(int first, int end);

    kvoPaper* m_page;
    CBitmap m_bitmap;
    CDC m_dc;
    CBitmap* m_old = nullptr;
    // The next child to draw; -1 before the page's own part.
    int m_next = -1;
    // Per child: 0 drawn, 1 painted over, 2 off the patch.
    std::vector<char> m_hidden;
    // With a patch, the pixels kept and the part drawn.
    QImage m_base;
    QRect m_damage;
    std::unique_ptr<kvoThumbnailMap> m_map;
    bool m_hiddenFound = false;
    std::unique_ptr<kvoPaper::ChildrenToDrawSearch> m_search;
};
