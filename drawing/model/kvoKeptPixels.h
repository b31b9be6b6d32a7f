#pragma once

// Pixels of costly opaque drawing (fills, gradients, wide lines) kept
// between paints of a view. A view draws the same objects at the same
// mapping over and over: after a move or a scroll, every object under the
// part drawn again is drawn whole. What is kept is the drawing on a clear
// picture, whose pixels are either untouched or set opaque; drawn over the
// page through the clip they give the pixels of drawing anew.

#include <QRect>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class CDC;

// Adds the bytes of value to a key for kvoDrawKeptPixels.
template <typename T>
void kvoAppendKey(std::string& key, const T& value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// What a kept drawing does beyond its pixels.
struct kvoKeptDrawing {
    // Whether it moves the DC's current position, and whether it starts
    // from it: a kept drawing then leaves the position where drawing did.
    bool movesPosition = false;
    bool startsAtPosition = false;
    // Whether its pixels are the same where the target's edge cuts it: not
    // for one-pixel lines, which the painter steps on from the cut.
    bool cutAlike = false;
    // Whether it costs far more than its pixels wherever a band cuts it:
    // the bands of a paint then draw it whole once and share its pixels.
    bool acrossBands = false;
};

// Draws on dc, through its clip, what draw draws within the device box,
// from the kept pixels for key where they are kept, else drawing them first.
// key says all that decides the pixels besides the DC's mapping, the box
// and the current position where it counts, which are added to it. draw is
// given a DC of the same mapping, moved to a picture a little larger than
// the box. False where pixels are not kept (the DC does not keep them,
// draws with another raster operation, the box is too large, no paint
// before this one drew it, it is not opaque or leaves the box, or another
// thread is drawing the same pixels): nothing is drawn, and the caller
// draws itself.
bool kvoDrawKeptPixels(CDC* dc, const std::string& key, const QRect& device, const kvoKeptDrawing& how,
                       const std::function<void(CDC*)>& draw);

// The pixels the bands of one paint share: a drawing kept acrossBands that
// reaches past a band is drawn whole once, by the first band to come to it,
// and each band draws its pixels through its own clip, where it would
// otherwise draw it again. Shared within the paint only: nothing stays once
// it ends, whatever the keep's budget.
class kvoSharedPixels {
public:
    kvoSharedPixels();
    ~kvoSharedPixels();
    kvoSharedPixels(const kvoSharedPixels&) = delete;
    kvoSharedPixels& operator=(const kvoSharedPixels&) = delete;

    // The band this thread draws until the scope ends: its clip's device box.
    class Band {
    public:
        Band(kvoSharedPixels& shared, const QRect& clip);
        ~Band();
        Band(const Band&) = delete;
        Band& operator=(const Band&) = delete;
    };

    struct Table;

private:
    std::unique_ptr<Table> m_table;
};

// A view starts a paint. Pictures the last two paints drew from are never
// given up for new ones: what does not fit beside them is drawn anew each
// time, at no more cost than without keeping.
void kvoKeptPixelsNewPaint();

// The bytes kept at most, all pictures together; returns the previous
// figure. Setting 0 forgets them all.
size_t kvoSetKeptPixelsBudget(size_t bytes);
// The bytes kept now.
size_t kvoKeptPixelsBytes();
// The pictures drawn for keeping so far, kept or not.
size_t kvoKeptPixelsMade();
