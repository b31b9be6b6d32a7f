/*
 * Checks how a canvas keeps one current page and how a page measures, clones, hit-tests and
 * compares the objects on it. The page tests build a canvas from a short pattern, make one move,
 * insertion or undo callback, and read back the current index. That index counts every child of
 * the canvas, dead pages included, while GetPage, GetPageCount and SetCurrentPage work in live
 * pages alone, so the expected numbers have to be read with that difference in mind. The paper
 * tests put rectangles with raw flag values on a page of their own.
 */
#include "GroupTestHelpers.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoLibrary.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace grouptest;

namespace {

// Both bits together mean the page on show: a live page that is not current lacks the first, so
// counting pages with both gives the number of current pages.
constexpr DWORD kShown = KVO_VISIBLE | KVO_LIVE;

// A canvas whose pages are given by a pattern: one letter per page, lower
// case for a page that is not live, '*' after the current one.
struct Pages {
    kvoCanvas canvas;
    // Borrowed pointers in child order; a '*' adds no entry, so in "A*bC" the C page is pages[2]
    // although it is the fourth character.
    std::vector<kvoPaper*> pages;

    explicit Pages(const std::string& pattern)
    {
        // A new canvas brings a page of its own; it has to go first, or every index would be off
        // by one from the pattern.
        canvas.RemovePages(TRUE);
        for (size_t i = 0; i < pattern.size(); ++i) {
            if (pattern[i] == '*')
                continue;
            const RECT r{0, 0, 2100, 2970};
            auto* p = new kvoPaper(&r, nullptr);
            DWORD flags = std::isupper(pattern[i]) ? KVO_LIVE : 0;
            // The mark follows its letter, so it is found by looking one character ahead; the
            // bound keeps the last letter from reading past the pattern.
            if (i + 1 < pattern.size() && pattern[i + 1] == '*')
                flags |= KVO_VISIBLE;
            // Replaces whatever flags the page was built with, so a lower-case page ends up with
            // neither bit.
            p->SetFlags(flags);
            canvas.AddPage(p);
            pages.push_back(p);
        }
    }
    // Index of the current page, -1 for none.
    int Current() { return canvas.GetCurrentPageIndex(); }
};

TEST(kvoCanvas, ANewCanvasHasOneShownPage)
{
    kvoCanvas canvas(nullptr);
    EXPECT_EQ(canvas.GetKind(), 0x243u);
    EXPECT_TRUE(canvas.GetFlags() & KVO_CANVAS_GRID);
    EXPECT_EQ(canvas.GetGridPitch(), 50);
    EXPECT_NE(canvas.GetFillDraw(), nullptr);
    ASSERT_EQ(canvas.GetPageCount(), 1);
    kvoPaper* page = canvas.GetCurrentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetKind(), 0x4Bu);
    EXPECT_TRUE(page->HasFlags(kShown));
    EXPECT_EQ(page->GetParent(), &canvas);
    EXPECT_EQ(canvas.GetPageSize(), CSize(10000, 10000));
}

TEST(kvoCanvas, PageMovesSkipDeadPagesAndNeverWrap)
{
    struct Case {
        const char* pages;
        void (kvoCanvas::*move)();
        int expect;
    };
    // Expected values are child indices. From "A*bC" the next page is 2, as the dead b at 1 is
    // stepped over; "AB*c" stays at 1, since nothing live follows B.
    const Case cases[] = {
        {"A*bC", &kvoCanvas::NextPage, 2},  {"AbC*", &kvoCanvas::NextPage, 2},
        {"A*bC", &kvoCanvas::PrevPage, 0},  {"AbC*", &kvoCanvas::PrevPage, 0},
        {"aB*C", &kvoCanvas::FirstPage, 1}, {"AB*c", &kvoCanvas::LastPage, 1},
        {"AbC*", &kvoCanvas::FirstPage, 0}, {"A*bC", &kvoCanvas::LastPage, 2},
        {"AB*c", &kvoCanvas::NextPage, 1},
    };
    for (const Case& c : cases) {
        Pages p(c.pages);
        (p.canvas.*c.move)();
        EXPECT_EQ(p.Current(), c.expect) << c.pages;
        int shown = 0;
        // Walks the dead pages too, so a move that forgot to clear the old page, or that showed a
        // dead one, changes the count.
        for (kvoPaper* page : p.pages)
            shown += page->HasFlags(kShown) ? 1 : 0;
        EXPECT_EQ(shown, 1) << c.pages;
    }

    Pages p("A*bC");
    EXPECT_EQ(p.canvas.GetPageCount(), 2);
    // Live pages are numbered without gaps: A is 0 and C is 1, though C is the third child. An
    // index outside that range gives null.
    EXPECT_EQ(p.canvas.GetPage(1), p.pages[2]);
    EXPECT_EQ(p.canvas.GetPage(2), nullptr);
    EXPECT_EQ(p.canvas.GetPage(-1), nullptr);
}

TEST(kvoCanvas, SetCurrentPageOutOfRangeShowsTheFirst)
{
    Pages p("AbC*D");
    // Index 2 among the live pages A, C and D is D, which is child 3.
    p.canvas.SetCurrentPage(2);
    EXPECT_EQ(p.Current(), 3);
    // The live count is 3, one past the last valid index, so the first live page is shown and D
    // loses its visible bit.
    p.canvas.SetCurrentPage(p.canvas.GetPageCount());
    EXPECT_EQ(p.Current(), 0);
    EXPECT_FALSE(p.pages[3]->GetFlags() & KVO_VISIBLE);

    // With no live page there is nothing to make current: moves and hit tests must cope with an
    // index of -1.
    Pages none("ab");
    none.canvas.SetCurrentPage(0);
    EXPECT_EQ(none.Current(), -1);
    none.canvas.NextPage();
    const POINT origin{0, 0};
    EXPECT_EQ(none.canvas.HitTest(&origin), nullptr);
}

TEST(kvoCanvas, InsertedPagesComeLiveAndVisible)
{
    Pages p("A*B");
    const RECT r{0, 0, 100, 100};
    auto* front = new kvoPaper(&r, nullptr);
    front->SetFlags(0);
    // -1 means in front of all the others. The page arrives with no flags, so both bits seen
    // afterwards come from the insertion.
    p.canvas.InsertPage(-1, front);
    EXPECT_EQ(p.canvas.IndexOfChild(front), 0);
    EXPECT_TRUE(front->HasFlags(kShown));
    auto* end = new kvoPaper(&r, nullptr);
    // An index past the end appends: front, A and B are there already, so the new page becomes
    // child 3.
    p.canvas.InsertPage(7, end);
    EXPECT_EQ(p.canvas.IndexOfChild(end), 3);
    p.canvas.InsertPage(0, end); // already there
    EXPECT_EQ(p.canvas.GetChildCount(), 4);
    auto* never = new kvoPaper(&r, nullptr);
    // An index below -1 is refused and the page is not taken over, which is why the test deletes
    // it itself.
    p.canvas.InsertPage(-2, never);
    EXPECT_EQ(p.canvas.IndexOfChild(never), -1);
    delete never;
}

TEST(kvoPaper, PaperRectAndRegion)
{
    kvoPaper page;
    // The corners are given in reverse order; the size must still come out positive.
    const RECT r{2100, 2970, 0, 0};
    page.SetPaperRect(&r);
    EXPECT_EQ(page.GetPaperSize(), CSize(2100, 2970));
    const RECT bigger{0, 0, 2970, 4200};
    page.SetPaperRect(&bigger);
    EXPECT_EQ(page.GetPointCount(), 8);
    EXPECT_EQ(page.GetPaperSize(), CSize(2970, 4200));
    // A page keeps its rectangle whatever its children do.
    page.AddChild(MakeRect(-500, -500, 10, 10));
    page.Recalc();
    EXPECT_EQ(page.GetPaperSize(), CSize(2970, 4200));

    std::unique_ptr<kvoGraphicObject> copy(page.Clone());
    auto* c = static_cast<kvoPaper*>(copy.get());
    EXPECT_EQ(c->GetKind(), 0x4Bu);
    EXPECT_EQ(c->GetPaperSize(), CSize(2970, 4200));
    EXPECT_EQ(c->GetChildCount(), 1);
    // The children are copied with the page and must point to the copy as parent, not to the page
    // they were cloned from.
    EXPECT_EQ(c->GetChild(0)->GetParent(), c);
}

TEST(kvoPaper, VisibleObjectsSkipHiddenAndDeadOnes)
{
    const RECT r{0, 0, 1000, 1000};
    kvoPaper page(&r, nullptr);
    kvoRect* a = MakeRect(0, 0, 1, 1, 0x301);
    kvoRect* dead = MakeRect(0, 0, 1, 1, 0x201);
    kvoRect* hidden = MakeRect(0, 0, 1, 1, 0x300);
    kvoRect* b = MakeRect(0, 0, 1, 1, 0x301);
    for (kvoRect* o : {a, dead, hidden, b})
        page.AddChild(o);
    // 0x201 lacks the live bit and 0x300 the visible one; an object needs both to be counted.
    EXPECT_EQ(page.GetVisibleObjectCount(), 2);
    // The index runs over the visible objects only, so 1 is the fourth child.
    EXPECT_EQ(page.GetVisibleObjectAt(1), b);
    EXPECT_EQ(page.GetVisibleObjectAt(2), nullptr);
}

TEST(kvoPaper, DrawingExtentGrowsToThePageAspect)
{
    const RECT r{0, 0, 2100, 2970};
    kvoPaper page(&r, nullptr);
    RECT out;
    page.GetDrawingExtent(&out);
    EXPECT_TRUE(EqualRect(out, r));

    page.AddChild(MakeRect(2000, 100, 2600, 400));
    page.AddChild(MakeRect(-9000, 0, -8000, 10, 0x201)); // not live: left out
    page.GetDrawingExtent(&out);
    // The live rectangle widens the extent to 2600; keeping 2100 by 2970 in proportion then gives
    // 2600 * 2970 / 2100 = 3677.
    EXPECT_TRUE(EqualRect(out, RECT{0, 0, 2600, 3677}));
}

// Objects that a click hits inside (they carry a fill).
kvoRect* Solid(LONG l, LONG t, LONG r, LONG b, DWORD flags)
{
    kvoRect* o = MakeRect(l, t, r, b, flags);
    o->SetFillDraw(new kvoFillDraw);
    return o;
}

TEST(kvoPaper, HitTestPrefersTheSelectedObjectUnderALockedOne)
{
    struct Case {
        const char* what;
        DWORD bottom, top;
        int expect; // 0 bottom, 1 top
    };
    // On top of 0x301, bit 0x8 marks a selected object and 0x20 a locked one. The lower object
    // wins only when the top one is locked and the lower one is selected and itself unlocked.
    const Case cases[] = {
        {"locked top over selected", 0x309, 0x321, 0},
        {"locked top over unselected", 0x301, 0x321, 1},
        {"unlocked top over selected", 0x309, 0x301, 1},
        {"both locked", 0x329, 0x321, 1},
        {"only the bottom one, selected", 0x309, 0x309, 1},
    };
    for (const Case& c : cases) {
        const RECT r{0, 0, 1000, 1000};
        kvoPaper page(&r, nullptr);
        kvoRect* bottom = Solid(0, 0, 500, 500, c.bottom);
        kvoRect* top = Solid(100, 100, 400, 400, c.top);
        page.AddChild(bottom);
        page.AddChild(top);
        // Lies inside both rectangles, so the flags alone decide.
        const POINT p{200, 200};
        EXPECT_EQ(page.HitTest(&p), c.expect ? top : bottom) << c.what;
    }
    const RECT r{0, 0, 1000, 1000};
    kvoPaper page(&r, nullptr);
    page.SetFillDraw(new kvoFillDraw);
    page.SetFlags(0x301);
    const POINT inside{900, 900}, outside{1500, 10};
    // With a fill of its own and no child under the point, the page itself is the hit.
    EXPECT_EQ(page.HitTest(&inside), &page);
    EXPECT_EQ(page.HitTest(&outside), nullptr);
}

TEST(kvoPaper, StackingComparison)
{
    struct Case {
        const char* what;
        RECT a, b;
        int expect;
    };
    // The first argument was added first and so lies lower: -1 when the two overlap, 0 when they
    // are apart and their order does not matter.
    const Case cases[] = {
        {"b inside a", {0, 0, 100, 100}, {10, 10, 50, 50}, -1},
        {"a inside b", {10, 10, 50, 50}, {0, 0, 100, 100}, -1},
        {"outlines cross", {0, 0, 100, 100}, {50, 50, 150, 150}, -1},
        {"apart", {0, 0, 100, 100}, {200, 200, 300, 300}, 0},
        // Right and bottom edges are outside for the containment test, but
        // the outlines share an edge and so cross.
        {"touching edges", {0, 0, 100, 100}, {100, 0, 200, 100}, -1},
    };
    for (const Case& c : cases) {
        const RECT r{0, 0, 1000, 1000};
        kvoPaper page(&r, nullptr);
        kvoRect* a = MakeRect(c.a.left, c.a.top, c.a.right, c.a.bottom);
        kvoRect* b = MakeRect(c.b.left, c.b.top, c.b.right, c.b.bottom);
        page.AddChild(a);
        page.AddChild(b);
        EXPECT_EQ(page.CompareOverlapOrder(a, b), c.expect) << c.what;
        // Swapping the arguments must flip the sign, or a sort built on this would depend on the
        // order of its input.
        EXPECT_EQ(page.CompareOverlapOrder(b, a), -c.expect) << c.what;
    }
    const RECT r{0, 0, 1000, 1000};
    kvoPaper page(&r, nullptr);
    kvoRect* a = MakeRect(0, 0, 100, 100);
    std::unique_ptr<kvoRect> stranger(MakeRect(50, 50, 150, 150));
    page.AddChild(a);
    // The two rectangles cross, but the second is not a child of the page and so has no stacking
    // place to compare.
    EXPECT_EQ(page.CompareOverlapOrder(a, stranger.get()), 0);
}

// --- page callbacks of the undo history ----------------------------------------------------

TEST(kvoLibraryPages, HidingTheCurrentPageMakesANeighbourCurrent)
{
    struct Case {
        const char* pages;
        int hide;
        int expect;
    };
    const Case cases[] = {
        {"A*BC", 0, 1}, // the next one
        {"ABC*", 2, 1}, // the last: the one before
        {"A*B", 0, 1},  // one live page left: it shows
        {"A*BC", 1, 0}, // not the current one: nothing moves
    };
    for (const Case& c : cases) {
        Pages p(c.pages);
        kvoPaper* hidden = p.pages[size_t(c.hide)];
        // The live bit is cleared before the callback runs, so the callback already finds the page
        // dead when it looks for a neighbour.
        hidden->SetFlags(hidden->GetFlags() & ~KVO_LIVE);
        kvoLibrary::OnPageHidden(hidden, 0);
        EXPECT_EQ(p.Current(), c.expect) << c.pages << " hide " << c.hide;
    }
}

TEST(kvoLibraryPages, ARevivedPageDoesNotTakeOverTheCurrentOne)
{
    Pages p("A*bC");
    // Comes back with its visible bit still set, as a page deleted while current would; the
    // callback has to take that bit away because A is showing.
    p.pages[1]->SetFlags(KVO_LIVE | KVO_VISIBLE);
    kvoLibrary::OnPageRevived(p.pages[1], 0);
    EXPECT_EQ(p.Current(), 0);
    EXPECT_FALSE(p.pages[1]->GetFlags() & KVO_VISIBLE);

    Pages alone("ab");
    // Here no page is current, so the revived one has to become it.
    alone.pages[1]->SetFlags(KVO_LIVE);
    kvoLibrary::OnPageRevived(alone.pages[1], 0);
    EXPECT_EQ(alone.Current(), 1);

    // Anything but a page is left alone.
    kvoRect* o = MakeRect(0, 0, 1, 1, 0x301);
    p.pages[0]->AddChild(o);
    kvoLibrary::OnPageRevived(o, 0);
    EXPECT_EQ(o->GetFlags(), 0x301u);
}

} // namespace
