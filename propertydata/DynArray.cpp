/*
 * A growable array of equally sized elements, copied as raw bytes, in one heap block. Changes that
 * need room go through DynArrayReserve, which may move the block, so element pointers from
 * DynArrayGetPtr do not outlast growth. Reading, writing and removing shorten a range that runs
 * past the end and return the number of elements handled, 0 when the arguments are refused.
 */
#include "propertydata/DynArray.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

int clampToInt(int64_t v) { return int(std::min<int64_t>(v, INT_MAX)); }

// Resizes the block to `capacity` elements; false leaves the array unchanged.
bool resizeBlock(DynArray* a, int64_t capacity)
{
    // The size is worked out in 64 bits, so an oversized request is refused instead of wrapping
    // round.
    const int64_t bytes = capacity * a->elemSize;
    if (capacity <= 0 || bytes > INT_MAX)
        return false;
    void* p = std::realloc(a->data, size_t(bytes));
    if (!p)
        return false;
    a->data = static_cast<unsigned char*>(p);
    a->capacity = int(capacity);
    a->nextCapacity = clampToInt(2 * capacity);
    return true;
}

unsigned char* at(const DynArray* a, int i) { return a->data + size_t(i) * size_t(a->elemSize); }

} // namespace

DynArray* DynArrayCreate(int elemSize, int initialCount, int growStep)
{
    if (elemSize < 1 || elemSize > DYNARRAY_MAX_ELEM_SIZE || growStep <= 0 || initialCount < 0
        || initialCount > growStep)
        return nullptr;
    auto* a = static_cast<DynArray*>(std::calloc(1, sizeof(DynArray)));
    if (!a)
        return nullptr;
    a->elemSize = elemSize;
    a->growStep = growStep;
    if (!resizeBlock(a, growStep)) {
        std::free(a);
        return nullptr;
    }
    a->count = initialCount;
    return a;
}

void DynArrayDestroy(DynArray* a)
{
    if (!a)
        return;
    std::free(a->data);
    std::free(a);
}

// Sets the element count, not just the room; elements added this way hold undefined bytes until
// written.
int DynArrayReserve(DynArray* a, int newCount)
{
    if (!a || newCount < 0)
        return 0;
    // A count the block already holds needs no new block; resizing anyway
    // would double the block on every call.
    if (newCount > a->capacity) {
        // With a step of 16 the first block holds 16 and the next size is 32: asking for 17 gives
        // 32, while asking for 100 gives (100 / 16 + 1) * 16 = 112.
        const int64_t capacity = newCount < a->nextCapacity
            ? int64_t(a->nextCapacity)
            : (int64_t(newCount) / a->growStep + 1) * a->growStep;
        if (!resizeBlock(a, capacity))
            return 0;
    }
    a->count = newCount;
    return 1;
}

void* DynArrayGetPtr(DynArray* a, int i)
{
    if (!a || i < 0 || i >= a->count)
        return nullptr;
    return at(a, i);
}

int DynArrayRead(const DynArray* a, int i, int n, void* out)
{
    if (!a || !out || i < 0 || i >= a->count || n < 1)
        return 0;
    const int k = std::min(n, a->count - i);
    std::memcpy(out, at(a, i), size_t(k) * size_t(a->elemSize));
    return k;
}

int DynArrayWrite(DynArray* a, int i, int n, const void* in)
{
    if (!a || !in || i < 0 || i >= a->count || n < 1)
        return 0;
    const int k = std::min(n, a->count - i);
    std::memcpy(at(a, i), in, size_t(k) * size_t(a->elemSize));
    return k;
}

// An index equal to the count appends; a null `in` inserts zeroed elements. `in` must not point
// into this array, as growing may move the block.
int DynArrayInsert(DynArray* a, int i, int n, const void* in)
{
    if (!a || i < 0 || i > a->count || n < 1 || n > INT_MAX - a->count)
        return 0;
    // The old count is saved because DynArrayReserve overwrites it, and the move below needs it.
    const int oldCount = a->count;
    if (!DynArrayReserve(a, oldCount + n))
        return 0;
    const size_t es = size_t(a->elemSize);
    std::memmove(at(a, i + n), at(a, i), size_t(oldCount - i) * es);
    if (in)
        std::memcpy(at(a, i), in, size_t(n) * es);
    else
        std::memset(at(a, i), 0, size_t(n) * es);
    return n;
}

int DynArrayRemove(DynArray* a, int i, int n)
{
    if (!a || i < 0 || i >= a->count || n < 1)
        return 0;
    const int k = std::min(n, a->count - i);
    std::memmove(at(a, i), at(a, i + k), size_t(a->count - i - k) * size_t(a->elemSize));
    a->count -= k;
    return k;
}

int DynArrayTake(DynArray* a, int i, int n, void* out)
{
    // With a null `out` nothing is read, and so nothing is removed either.
    const int k = DynArrayRead(a, i, n, out);
    if (k > 0)
        DynArrayRemove(a, i, k);
    return k;
}

// Drops all elements and cuts the block back to one growth step, whereas DynArrayClear keeps the
// block for reuse.
int DynArrayShrink(DynArray* a)
{
    if (!a || !resizeBlock(a, a->growStep))
        return 0;
    a->count = 0;
    return 1;
}

int DynArrayClear(DynArray* a)
{
    if (!a)
        return 0;
    a->count = 0;
    return 1;
}

int DynArrayElemSize(const DynArray* a)
{
    return a ? a->elemSize : -1;
}
