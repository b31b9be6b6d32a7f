/*
 * Checks the growable array of fixed-size elements through its C functions, from creation to
 * destruction. The tests build arrays with intArray, change them through the DynArray calls and
 * compare the whole content through contents, while size and growth are read straight from the
 * count, capacity and nextCapacity fields. The calls report the number of elements handled, 1 for
 * success or 0 for failure, so the expected numbers are counts and not error codes. Each test owns
 * its arrays through ArrayPtr, so a failed assertion that leaves the test early still frees them.
 */
#include "propertydata/DynArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct ArrayDeleter {
    void operator()(DynArray* a) const { DynArrayDestroy(a); }
};
using ArrayPtr = std::unique_ptr<DynArray, ArrayDeleter>;

// Gives a null pointer when creation fails, and skips the insert for an empty list. The insert's
// own result is not checked here, so a failure shows up later as a wrong count or content.
ArrayPtr intArray(std::vector<int> values, int growStep = 4)
{
    ArrayPtr a(DynArrayCreate(sizeof(int), 0, growStep));
    if (a && !values.empty())
        DynArrayInsert(a.get(), 0, int(values.size()), values.data());
    return a;
}

// Needs a non-null array, since count is read before any call that could refuse null.
std::vector<int> contents(DynArray* a)
{
    std::vector<int> v(size_t(a->count));
    if (!v.empty())
        DynArrayRead(a, 0, a->count, v.data());
    return v;
}

} // namespace

TEST(DynArray, CreateChecksItsArguments)
{
    struct Case {
        int elemSize, initial, grow;
        bool ok;
    };
    // The cases sit on both sides of each limit: 3072 bytes per element pass and 3073 fail, an
    // initial count equal to the step (16) passes and 17 fails. A zero element size, a zero step
    // and a negative count are refused too.
    const Case cases[] = {
        {1, 0, 1, true},     {3072, 0, 16, true}, {3073, 0, 16, false}, {0, 0, 16, false},
        {4, 16, 16, true},   {4, 17, 16, false},  {4, -1, 16, false},   {4, 0, 0, false},
    };
    for (const Case& c : cases) {
        ArrayPtr a(DynArrayCreate(c.elemSize, c.initial, c.grow));
        EXPECT_EQ(a != nullptr, c.ok) << c.elemSize << " " << c.initial << " " << c.grow;
        if (a) {
            EXPECT_EQ(a->count, c.initial);
            EXPECT_EQ(a->capacity, c.grow);
            EXPECT_EQ(a->nextCapacity, 2 * c.grow);
        }
    }
}

TEST(DynArray, InsertBoundsAndShifts)
{
    ArrayPtr a = intArray({1, 2, 3});
    const int tail = 4;
    EXPECT_EQ(DynArrayInsert(a.get(), 3, 1, &tail), 1); // at count: appends
    const int bad = 9;
    EXPECT_EQ(DynArrayInsert(a.get(), 5, 1, &bad), 0); // count + 1 fails
    EXPECT_EQ(DynArrayInsert(a.get(), -1, 1, &bad), 0);
    EXPECT_EQ(DynArrayInsert(a.get(), 0, 0, &bad), 0);
    const int two[] = {7, 8};
    // Four elements plus two make six, above the capacity of 4 but within the next capacity of 8,
    // so the block moves to 8 and the old elements 2, 3, 4 shift two places up.
    EXPECT_EQ(DynArrayInsert(a.get(), 1, 2, two), 2); // grows past capacity 4
    EXPECT_EQ(contents(a.get()), (std::vector<int>{1, 7, 8, 2, 3, 4}));
    EXPECT_EQ(a->capacity, 8);
}

TEST(DynArray, ReadWriteRemoveTakeClipAtTheEnd)
{
    ArrayPtr a = intArray({10, 11, 12, 13, 14});
    int out[5] = {};
    // Index 3 of five elements leaves two to read, so a request for 5 gives 2 and the rest of out
    // stays zero.
    EXPECT_EQ(DynArrayRead(a.get(), a->count - 2, 5, out), 2);
    EXPECT_EQ(out[0], 13);
    EXPECT_EQ(out[1], 14);
    EXPECT_EQ(DynArrayRead(a.get(), a->count, 1, out), 0);
    EXPECT_EQ(DynArrayRead(a.get(), 0, 0, out), 0);

    const int w[] = {20, 21, 22};
    // Writing never extends the array: from index 3 there is room for 20 and 21, and 22 is
    // dropped.
    EXPECT_EQ(DynArrayWrite(a.get(), 3, 3, w), 2);
    EXPECT_EQ(contents(a.get()), (std::vector<int>{10, 11, 12, 20, 21}));

    EXPECT_EQ(DynArrayRemove(a.get(), 1, 2), 2);
    EXPECT_EQ(contents(a.get()), (std::vector<int>{10, 20, 21}));
    EXPECT_EQ(DynArrayRemove(a.get(), 3, 1), 0);

    int taken[4] = {};
    // Take copies out and removes in one call. From index 1 of {10, 20, 21} it gives 20 and 21 and
    // leaves 10.
    EXPECT_EQ(DynArrayTake(a.get(), 1, 4, taken), 2);
    EXPECT_EQ(taken[0], 20);
    EXPECT_EQ(contents(a.get()), (std::vector<int>{10}));
    EXPECT_EQ(DynArrayTake(a.get(), 1, 1, taken), 0);
    EXPECT_EQ(DynArrayGetPtr(a.get(), 1), nullptr);
    EXPECT_EQ(*static_cast<int*>(DynArrayGetPtr(a.get(), 0)), 10);
}

TEST(DynArray, GrowthFollowsTheStep)
{
    ArrayPtr a(DynArrayCreate(sizeof(int), 0, 16));
    ASSERT_TRUE(DynArrayReserve(a.get(), 20)); // below the next capacity: doubles
    EXPECT_EQ(a->capacity, 32);
    EXPECT_EQ(a->nextCapacity, 64);
    // The argument is the wanted total, not an addition: count ends at 100, not 120. As 100
    // exceeds the next capacity of 64, the capacity becomes 112, which is seven steps of 16.
    ASSERT_TRUE(DynArrayReserve(a.get(), 100)); // past it: whole steps above the count
    EXPECT_EQ(a->capacity, 112);
    EXPECT_EQ(a->count, 100);
}

TEST(DynArray, ReserveWithinTheCapacityKeepsTheBlock)
{
    // Regression: every such call used to double the block until memory ran out.
    ArrayPtr a(DynArrayCreate(sizeof(int), 0, 8));
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(DynArrayReserve(a.get(), 1));
    EXPECT_EQ(a->capacity, 8);
    EXPECT_EQ(DynArrayReserve(a.get(), -1), 0);
}

TEST(DynArray, ShrinkClearAndNullArray)
{
    ArrayPtr a = intArray(std::vector<int>(40, 1));
    // Clear drops the elements but keeps the block; Shrink then gives the memory back, down to one
    // step of 4 for an empty array.
    EXPECT_EQ(DynArrayClear(a.get()), 1);
    EXPECT_EQ(a->count, 0);
    EXPECT_GE(a->capacity, 40);
    EXPECT_EQ(DynArrayShrink(a.get()), 1);
    EXPECT_EQ(a->capacity, 4);
    EXPECT_EQ(DynArrayElemSize(a.get()), int(sizeof(int)));

    int x = 0;
    EXPECT_EQ(DynArrayElemSize(nullptr), -1);
    EXPECT_EQ(DynArrayInsert(nullptr, 0, 1, &x), 0);
    EXPECT_EQ(DynArrayRead(nullptr, 0, 1, &x), 0);
    EXPECT_EQ(DynArrayGetPtr(nullptr, 0), nullptr);
    EXPECT_EQ(DynArrayClear(nullptr), 0);
    // There is no result to compare: the test passes if the call returns at all.
    DynArrayDestroy(nullptr);
}
