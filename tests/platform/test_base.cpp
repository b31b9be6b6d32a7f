/*
 * Checks integer scaling, rectangle arithmetic, colour packing and an array that can own the
 * objects it points to. The scaling test runs a table of cases, while the rectangle test carries
 * one rectangle through containment, intersection, union and resizing. For the array, a small
 * counting type tracks how many objects are alive. Those tests set the count to zero before making
 * objects and compare it after a removal or after the array is gone, so an object left over shows
 * as a wrong count.
 */
#include "platform/base/Geometry.h"
#include "platform/base/qelOwnedPtrArray.h"

#include <gtest/gtest.h>

TEST(MulDiv, RoundsHalfAwayFromZeroAndReportsOverflow)
{
    struct Case { int a, b, c, want; };
    // The result is rounded to the nearest whole number: 2970 * 96 = 285120, divided by 254 is
    // 1122.52, so 1123. A zero divisor and a result outside int both give -1. 0x40000000 * 4 / 2
    // is 0x80000000, one more than an int holds. In the last case the product needs 64 bits
    // although the result fits.
    const Case cases[] = {
        {10, 3, 4, 8},      // 7.5 rounds up
        {-10, 3, 4, -8},    // -7.5 rounds away from zero
        {10, -3, 4, -8},
        {10, 3, -4, -8},
        {-10, -3, 4, 8},
        {5, 1, 3, 2},       // 1.67
        {4, 1, 3, 1},       // 1.33
        {2970, 96, 254, 1123}, // A4 height in 0.1 mm at 96 dpi
        {1, 1, 0, -1},      // no divisor
        {0x7FFFFFFF, 2, 1, -1}, // does not fit
        {0x40000000, 4, 2, -1},
        {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}, // 64-bit product
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(CRect, HalfOpenAndSetOperations)
{
    CRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 20))) << "right edge is outside";
    EXPECT_FALSE(r.PtInRect(CPoint(10, 40))) << "bottom edge is outside";
    EXPECT_TRUE(r.PtInRect(CPoint(29, 39)));

    // Swapped corners make the rectangle count as empty until NormalizeRect puts them in order.
    CRect back(30, 40, 10, 20);
    EXPECT_TRUE(back.IsRectEmpty());
    back.NormalizeRect();
    EXPECT_EQ(back, r);

    CRect i;
    EXPECT_TRUE(i.IntersectRect(r, CRect(25, 35, 50, 50)));
    // The larger left and top and the smaller right and bottom of the two rectangles.
    EXPECT_EQ(i, CRect(25, 35, 30, 40));
    EXPECT_FALSE(i.IntersectRect(r, CRect(30, 40, 50, 50))) << "touching rectangles share no area";
    // A failed intersection clears i, which still held the result of the call before.
    EXPECT_TRUE(i.IsRectNull());

    CRect u;
    EXPECT_TRUE(u.UnionRect(r, CRect(0, 0, 0, 0)));
    EXPECT_EQ(u, r) << "an empty rectangle adds nothing to a union";
    u.UnionRect(r, CRect(-5, 25, 15, 60));
    EXPECT_EQ(u, CRect(-5, 20, 30, 60));

    CRect m = r;
    // Each side moves outwards, so 20 by 20 grows by twice the amounts to 24 by 26.
    m.InflateRect(2, 3);
    EXPECT_EQ(m, CRect(8, 17, 32, 43));
    m.OffsetRect(-8, -17);
    EXPECT_EQ(m.TopLeft(), CPoint(0, 0));
    EXPECT_EQ(m.Size(), CSize(24, 26));
    EXPECT_EQ(CRect(-3, -3, 0, 0).CenterPoint(), CPoint(-1, -1)) << "centre truncates toward zero";
}

TEST(Colour, RgbPacksRedLow)
{
    COLORREF c = RGB(0x12, 0x34, 0x56);
    // Red takes the lowest byte, green the next and blue the third, so the bytes read in reverse
    // order.
    EXPECT_EQ(c, 0x563412u);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
}

namespace {
// Counts its living objects; Clone builds a new one through the constructor, so copies count too.
struct Counted {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
    Counted* Clone() const { return new Counted; }
};
} // namespace

TEST(qelOwnedPtrArray, DeletesEachDistinctPointerOnce)
{
    Counted::alive = 0;
    {
        qelOwnedPtrArray<Counted> a;
        Counted* shared = new Counted;
        Counted* other = new Counted;
        a.Add(shared);
        a.Add(nullptr);
        a.Add(other);
        a.Add(shared);
        a.Add(nullptr);
        a.Add(shared);
        // Repeated pointers and nulls each take a slot: six slots for two objects.
        EXPECT_EQ(a.GetCount(), 6);
        EXPECT_EQ(a.Find(shared), 0);
        // The sanitizer build fails here on a second delete of `shared`.
        EXPECT_TRUE(a.DeleteAll());
        EXPECT_EQ(a.GetCount(), 0);
        EXPECT_EQ(Counted::alive, 0);

        Counted* twice = new Counted;
        a.Add(twice);
        a.Add(twice);
        a.SetSize(4, TRUE);
        EXPECT_EQ(a.GetCount(), 4) << "growing adds NULL slots";
        EXPECT_EQ(a.GetAt(3), nullptr);
        // Shrinking with TRUE deletes the objects in the dropped slots, and the one held in two
        // slots goes once.
        a.SetSize(0, TRUE);
        EXPECT_EQ(Counted::alive, 0);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(qelOwnedPtrArray, RemoveAndRemoveAllKeepObjectsWhenAsked)
{
    Counted::alive = 0;
    // These objects live on the stack, so the array must never delete them; it is created with
    // FALSE, and each removal passes FALSE as well.
    Counted a, b;
    {
        qelOwnedPtrArray<Counted> arr(FALSE);
        arr.Add(&a);
        arr.Add(&b);
        arr.Add(&a);
        arr.Remove(&a, FALSE);
        ASSERT_EQ(arr.GetCount(), 2) << "only the first slot goes";
        // The later slots move up: a, b, a becomes b, a.
        EXPECT_EQ(arr.GetAt(0), &b);
        EXPECT_EQ(arr.GetAt(1), &a);
        arr.RemoveAll(FALSE);
        EXPECT_EQ(arr.GetCount(), 0);
    }
    EXPECT_EQ(Counted::alive, 2);

    qelOwnedPtrArray<Counted> src, dst;
    src.Add(new Counted);
    src.Add(nullptr);
    // Objects are cloned and a null slot stays null, so positions match while the two arrays share
    // no object.
    src.CloneTo(dst);
    ASSERT_EQ(dst.GetCount(), 2);
    EXPECT_NE(dst.GetAt(0), src.GetAt(0));
    EXPECT_EQ(dst.GetAt(1), nullptr);
}
