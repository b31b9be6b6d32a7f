/*
 * Exercises a group of drawing objects through its public calls: building and changing the child
 * list, bounds, flags, resizing, flipping, copying and hit tests. Each test builds its own groups,
 * fills them with heap rectangles from MakeRect and compares the children's bounds or flags with
 * worked values. A group owns what it has taken in, so tests delete only children that were
 * refused, replaced or given back. Child pointers are good only while their group lives, which is
 * why DragCorner returns rectangles, not pointers.
 */
#include "GroupTestHelpers.h"

#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoViewport.h"
#include "drawing/model/kvoPaper.h"

#include <gtest/gtest.h>

#include <vector>

using namespace grouptest;

namespace {

RECT Bounds(kvoGraphicObject& o)
{
    RECT r;
    o.GetBoundRect(&r);
    return r;
}

std::vector<kvoGraphicObject*> Children(const kvoGroup& g)
{
    std::vector<kvoGraphicObject*> out;
    for (int i = 0; i < g.GetChildCount(); ++i)
        out.push_back(g.GetChild(i));
    return out;
}

TEST(kvoGroup, ConstructionSetsKindOptionAndNoLine)
{
    kvoGroup g;
    EXPECT_EQ(g.GetKind(), 0x43u);
    EXPECT_EQ(g.IsTextContainer() & 0x3, 0x3);
    EXPECT_EQ(g.GetLineDraw()->GetStyle(), UINT(PS_NULL));
    ASSERT_EQ(g.GetPointTypes().size(), 8u);
    EXPECT_EQ(g.GetPointTypes()[0], 1);
    EXPECT_EQ(g.GetPointTypes()[7], 2);

    const RECT r{0, 0, 100, 100};
    kvoGroup withHandles(&r, nullptr, 0x311);
    EXPECT_EQ(withHandles.GetFillDraw(), nullptr);
    ASSERT_EQ(withHandles.GetFrameHandleCount(), 8);
    // Even numbers are the corners and odd ones the sides, so handles 0, 2, 4 and 6 must show and
    // 1, 3, 5 and 7 must not.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ((withHandles.GetFrameHandle(i)->GetFlags() & KVO_VISIBLE) != 0, i % 2 == 0) << "handle " << i;
}

TEST(kvoGroup, BoundsFollowTheChildren)
{
    kvoGroup g;
    g.Recalc();
    const RECT empty = Bounds(g);
    EXPECT_TRUE(EqualRect(empty, RECT{0, 0, 0, 0}));

    g.AddChild(MakeRect(10, 20, 110, 70));
    g.AddChild(MakeRect(-50, 40, 0, 300));
    // The top is 20, not 0: the zero rectangle of the empty group must not be merged in once there
    // are children.
    const RECT b = Bounds(g);
    EXPECT_TRUE(EqualRect(b, RECT{-50, 20, 110, 300}));
    POINT p;
    EXPECT_EQ(g.GetPoint(&p, 1)->y, 300); // corners: top-left, bottom-left, bottom-right, top-right
    EXPECT_EQ(g.GetPoint(&p, 3)->x, 110);

    const SIZE d{5, -5};
    g.MoveBy(&d);
    EXPECT_TRUE(EqualRect(Bounds(g), RECT{-45, 15, 115, 295}));
    EXPECT_TRUE(EqualRect(Bounds(*g.GetChild(0)), RECT{15, 15, 115, 65}));
}

TEST(kvoGroup, AddAndInsertFollowTheInsertionRule)
{
    kvoGroup g;
    kvoRect* a = MakeRect(0, 0, 10, 10);
    g.AddChild(a);
    g.AddChild(a);
    g.AddChild(nullptr);
    ASSERT_EQ(g.GetChildCount(), 1);
    EXPECT_EQ(a->GetParent(), &g);

    struct Case {
        const char* what;
        int after;
        int expectIndex; // -1: not inserted
    };
    // The cases share one group, so each index depends on the inserts before it. The list starts
    // with one child and has grown to three when the "n - 1" case runs, hence 2 as the argument
    // and 3 as the resulting index.
    const Case cases[] = {
        {"-1 puts it at the front", -1, 0},
        {"0 puts it second", 0, 1},
        {"n - 1 appends", 2, 3},
        {"far past the end appends", 99, 4},
        {"below -1 inserts nothing", -2, -1},
    };
    for (const Case& c : cases) {
        kvoRect* x = MakeRect(0, 0, 1, 1);
        const int before = g.GetChildCount();
        g.InsertChild(c.after, x);
        EXPECT_EQ(g.IndexOfChild(x), c.expectIndex) << c.what;
        if (c.expectIndex < 0) {
            EXPECT_EQ(g.GetChildCount(), before) << c.what;
            // A refused child still belongs to the caller and would leak without this.
            delete x;
        } else {
            EXPECT_EQ(x->GetParent(), &g) << c.what;
        }
    }
}

TEST(kvoGroup, RemovingAndDeletingChildren)
{
    kvoGroup g;
    kvoRect* a = MakeRect(0, 0, 10, 10);
    kvoRect* b = MakeRect(0, 0, 20, 20);
    g.AddChild(a);
    g.AddChild(b);
    g.RemoveChild(a, 0);
    EXPECT_EQ(g.IndexOfChild(a), -1);
    EXPECT_EQ(g.IndexOfChild(b), 0);
    delete a; // mode 0 gave it back

    // The same object in two slots is deleted once (the sanitizer checks).
    kvoRect* c = MakeRect(0, 0, 5, 5);
    g.AddChild(c);
    // The list goes from b, c to c, c. SetAt does not delete the child it replaces, so b is the
    // test's to delete.
    g.SetAt(0, c);
    delete b;
    g.RemoveAllChildren();
    EXPECT_EQ(g.GetChildCount(), 0);

    kvoRect* d = MakeRect(0, 0, 5, 5);
    g.AddChild(d);
    // Unlike mode 0, mode 1 does not hand the child back, so d must not be used or deleted after
    // this call.
    g.RemoveChild(d, 1);
    EXPECT_EQ(g.GetChildCount(), 0);
}

TEST(kvoGroup, SetChildFlagsTouchesOnlyShownChildrenButEveryNestedGroup)
{
    kvoGroup g;
    kvoRect* shown = MakeRect(0, 0, 10, 10, 0x309);
    kvoRect* dead = MakeRect(0, 0, 10, 10, 0x209);
    auto* hiddenGroup = new kvoGroup;
    hiddenGroup->SetFlags(0x200);
    kvoRect* inner = MakeRect(0, 0, 10, 10, 0x309);
    hiddenGroup->AddChild(inner);
    g.AddChild(shown);
    g.AddChild(dead);
    g.AddChild(hiddenGroup);

    // A bit in both masks ends cleared.
    g.SetChildFlags(0x8, 0x8);
    EXPECT_EQ(shown->GetFlags(), 0x301u);
    EXPECT_EQ(dead->GetFlags(), 0x209u);
    EXPECT_EQ(inner->GetFlags(), 0x301u);

    g.SetChildFlags(0, 0x20);
    EXPECT_EQ(shown->GetFlags(), 0x321u);
    EXPECT_EQ(hiddenGroup->GetFlags(), 0x200u);
}

TEST(kvoGroup, CanEditModeRefusesRotateAndVertexEdit)
{
    kvoGroup g;
    for (int mode = 0; mode <= 12; ++mode)
        EXPECT_EQ(g.CanEditMode(mode), mode != 8 && mode != 9) << mode;
}

TEST(kvoGroup, HorizontalFlipSwapsSideBySideChildren)
{
    kvoGroup g;
    kvoRect* left = MakeRect(0, 0, 100, 50);
    kvoRect* right = MakeRect(200, 0, 260, 80);
    g.AddChild(left);
    g.AddChild(right);
    // Children are mirrored about the middle of the group's bounds, 0 to 260. The left one, 0 to
    // 100, lands at 260 - 100 = 160 to 260, and the right one, 200 to 260, at 0 to 60.
    ASSERT_TRUE(g.Flip(1));
    EXPECT_TRUE(EqualRect(Bounds(*left), RECT{160, 0, 260, 50}));
    EXPECT_TRUE(EqualRect(Bounds(*right), RECT{0, 0, 60, 80}));
    EXPECT_TRUE(EqualRect(Bounds(g), RECT{0, 0, 260, 80}));
}

TEST(kvoGroup, ResizeKeepsEachChildsPlaceInProportion)
{
    kvoGroup g;
    kvoRect* a = MakeRect(0, 0, 100, 100);
    kvoRect* b = MakeRect(300, 100, 400, 200);
    g.AddChild(a);
    g.AddChild(b);
    // The new corners have to be set between BeginTrack and EndTrack; the children are checked
    // only after EndTrack. The frame goes from 400 by 200 to 800 by 400, so each child coordinate
    // doubles, and b's left edge moves from 300 to 600.
    g.BeginTrack(4, nullptr);
    // The group's frame doubled, as a corner drag would leave it.
    const POINT corners[4] = {{0, 0}, {0, 400}, {800, 400}, {800, 0}};
    for (int i = 0; i < 4; ++i)
        g.SetPoint(i, &corners[i]);
    g.EndTrack(4, nullptr);
    EXPECT_TRUE(EqualRect(Bounds(*a), RECT{0, 0, 200, 200}));
    EXPECT_TRUE(EqualRect(Bounds(*b), RECT{600, 200, 800, 400}));
}

// Drags the bottom-right corner of a group of two rectangles; the bounds of
// its children afterwards.
std::vector<RECT> DragCorner(UINT keyFlags)
{
    const RECT empty{0, 0, 0, 0};
    kvoGroup g(&empty, nullptr, 0x311);
    kvoRect* a = MakeRect(0, 0, 100, 100);
    kvoRect* b = MakeRect(300, 100, 400, 200);
    g.AddChild(a);
    g.AddChild(b);
    kvoHandle* h = g.GetFrameHandle(4);
    POINT prev;
    h->GetCenter(&prev);
    g.BeginTrack(3, h);
    // The uneven pull shows which ratio wins. The group is 400 by 200, so 200 across asks for 600
    // / 400 = 1.5 and 20 down for 220 / 200 = 1.1; the caller expects 1.5 both ways.
    const POINT cur{prev.x + 200, prev.y + 20};
    g.Track(&prev, &cur, 0x1 | keyFlags, h, nullptr);
    g.EndTrack(3, h);
    return {Bounds(*a), Bounds(*b)};
}

TEST(kvoGroup, ShiftDoesNotChangeHowAGroupIsResized)
{
    const std::vector<RECT> plain = DragCorner(0);
    const std::vector<RECT> shifted = DragCorner(0x4);
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_TRUE(EqualRect(plain[i], shifted[i])) << i;
    // The corners keep the proportions: the drag grew the group 1.5 times.
    EXPECT_TRUE(EqualRect(plain[0], RECT{0, 0, 150, 150}));
}

TEST(kvoGroup, CopyClonesChildrenUnderTheNewGroup)
{
    kvoGroup g;
    g.AddChild(MakeRect(0, 0, 10, 10));
    g.AddChild(MakeRect(20, 20, 30, 30));
    std::unique_ptr<kvoGraphicObject> copy(g.Clone());
    auto* c = static_cast<kvoGroup*>(copy.get());
    ASSERT_EQ(c->GetChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(c->GetChild(i), g.GetChild(i));
        EXPECT_EQ(c->GetChild(i)->GetParent(), c);
    }
    EXPECT_TRUE(EqualRect(Bounds(*c), RECT{0, 0, 30, 30}));

    // A copy made as a group is a plain group whatever it was made from.
    const RECT page{0, 0, 100, 100};
    // The paper is copied through the group's copy constructor, so the kind must be the group's
    // and not carried over from the source.
    kvoPaper paper(&page, nullptr);
    kvoGroup asGroup(paper);
    EXPECT_EQ(asGroup.GetKind(), 0x43u);
}

TEST(kvoGroup, HitsTheChildrenInsideAndNothingWhenHidden)
{
    kvoGroup g;
    kvoRect* a = MakeRect(0, 0, 100, 100);
    a->SetFillDraw(new kvoFillDraw);
    g.AddChild(a);
    g.SetFlags(0x301);
    EXPECT_TRUE(g.HitTestInside(50, 50));
    EXPECT_FALSE(g.HitTestInside(150, 50));
    // Only bit 0x100 differs from 0x301, so the point that was hit above must now miss.
    g.SetFlags(0x201);
    EXPECT_FALSE(g.HitTestInside(50, 50));
}

TEST(kvoGroup, RubberBandMeetsTheChildrenOrTheSelectedGroupsArea)
{
    kvoViewport viewport;
    const RECT empty{0, 0, 0, 0};
    kvoGroup g(&empty, &viewport, 0x301);
    g.AddChild(MakeRect(0, 0, 100, 100));
    g.AddChild(MakeRect(300, 0, 400, 100));
    // The second rectangle spans 150 to 250, inside the gap from 100 to 300 between the children
    // but within the group's bounds of 0 to 400. It therefore meets the group only when the group
    // is selected.
    const RECT onChild{50, 50, 150, 60}, between{150, 20, 250, 80}, away{600, 600, 700, 700};
    EXPECT_TRUE(g.IntersectsRect(&onChild));
    EXPECT_FALSE(g.IntersectsRect(&between));
    // Selected, the group is met anywhere in its bounds.
    g.SetFlags(g.GetFlags() | KVO_SELECTED);
    EXPECT_TRUE(g.IntersectsRect(&between));
    EXPECT_FALSE(g.IntersectsRect(&away));

    kvoGroup loose;
    loose.AddChild(MakeRect(0, 0, 100, 100));
    EXPECT_FALSE(loose.IntersectsRect(&onChild)); // no viewport
}

} // namespace
