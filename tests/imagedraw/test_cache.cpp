// The cache of metafiles by file name: sharing, reference counts, eviction
// from the old end, stale folders, unnamed entries, the cache turned off and
// its end.
#include "CacheFixture.h"

#include <cstring>

using namespace ostrel_test;

using Strings = std::vector<std::string>;

// Names are compared without regard to case, and the entry keeps the spelling it was first given.
// The count runs 1, 2 for the two requests, then back to 0 for the two releases. At 0 the entry
// stays in the list, so a third spelling still gets the same handle.
TEST_F(OstrelCache, NamesDifferingInCaseShareOneHandleAndTheSecondBytesAreNeverRead)
{
    HENHMETAFILE first = Get("C:/Data/Plan.emf");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetCachedOnly("c:/data/PLAN.EMF"), first);
    EXPECT_EQ(Entry(first)->refCount, 2);

    OSTREL_DeleteEnhMetaFile(first);
    OSTREL_DeleteEnhMetaFile(first);
    ASSERT_NE(Entry(first), nullptr) << "an unreferenced entry waits for reuse";
    EXPECT_EQ(Entry(first)->refCount, 0);
    EXPECT_EQ(GetCachedOnly("C:/DATA/plan.emf"), first);
    EXPECT_EQ(Names(), Strings{"C:/Data/Plan.emf"});
    OSTREL_DeleteEnhMetaFile(first);
}

// The expected lists run from newest to oldest. Room is made from the far end, but an entry with a
// reference is passed over, so with both held the cache grows to three entries although its
// capacity is two.
TEST_F(OstrelCache, MakingRoomFreesOnlyUnreferencedEntriesFromTheOldEnd)
{
    struct Case {
        const char* what;
        bool holdOld, holdMid;
        Strings after;
    } cases[] = {
        {"both free: the oldest goes", false, false, {"new", "mid"}},
        {"both held: none goes", true, true, {"new", "mid", "old"}},
        {"the oldest held: the next goes", true, false, {"new", "old"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ending first empties the list of the previous case. Capacity 2 then makes "new" the
        // first name that needs room.
        OSTREL_END_CacheByFileName();
        OSTREL_START_CacheByFileName(2);
        HENHMETAFILE old = Get("old"), mid = Get("mid");
        if (!c.holdOld)
            OSTREL_DeleteEnhMetaFile(old);
        if (!c.holdMid)
            OSTREL_DeleteEnhMetaFile(mid);
        HENHMETAFILE fresh = Get("new");
        EXPECT_EQ(Names(), c.after);
        EXPECT_EQ(Entries().front()->handle, fresh);
        // An evicted handle has no entry and an already released one has a count of 0, so both are
        // skipped. In the first case only the new handle is given back here.
        for (HENHMETAFILE h : {old, mid, fresh})
            if (Entry(h) && Entry(h)->refCount > 0)
                OSTREL_DeleteEnhMetaFile(h);
    }
}

// The path is matched as a plain prefix, without regard to case and without looking for a folder
// boundary. "C:/Data" therefore also marks "C:/Database/b.emf", while the trailing slash in
// "c:/data/" keeps that one out. An empty path begins every name, and a null path marks nothing.
// Marked entries carry a star in the expected lists.
TEST_F(OstrelCache, LockingAPathMarksEveryNameThatBeginsWithIt)
{
    struct Case {
        const char* path;
        Strings after;
    } cases[] = {
        {"C:/Data", {"C:/Other/c.emf", "*C:/Database/b.emf", "*C:/Data/a.emf"}},
        {"c:/data/", {"C:/Other/c.emf", "C:/Database/b.emf", "*C:/Data/a.emf"}},
        {"", {"*C:/Other/c.emf", "*C:/Database/b.emf", "*C:/Data/a.emf"}},
        {nullptr, {"C:/Other/c.emf", "C:/Database/b.emf", "C:/Data/a.emf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "null");
        OSTREL_END_CacheByFileName();
        // The handles stay referenced until the lists are compared, because a marked entry
        // disappears once its last reference goes.
        std::vector<HENHMETAFILE> held;
        for (const char* name : {"C:/Data/a.emf", "C:/Database/b.emf", "C:/Other/c.emf"})
            held.push_back(Get(name));
        OSTREL_LockCacheByPath(c.path);
        EXPECT_EQ(Names(), c.after);
        for (HENHMETAFILE h : held)
            EXPECT_EQ(Entry(h)->refCount, 1) << "locking changes no count";
        for (HENHMETAFILE h : held)
            OSTREL_DeleteEnhMetaFile(h);
    }
}

TEST_F(OstrelCache, AStaleNameIsReadAgainAndItsOldEntryGoesWithItsLastHolder)
{
    HENHMETAFILE old = Get("C:/Data/a.emf");
    // The second request raises the count to 2, so the stale entry has to outlive the first of the
    // two releases below.
    HENHMETAFILE shared = Get("C:/Data/a.emf");
    ASSERT_EQ(shared, old);
    OSTREL_LockCacheByPath("C:/Data");
    EXPECT_EQ(GetCachedOnly("C:/Data/a.emf"), nullptr) << "a stale entry is never handed out";

    // The stale entry is still held, so the name now has two entries: the fresh one in front and
    // the starred one behind it. The holders of the old handle keep what they had.
    HENHMETAFILE fresh = Get("C:/Data/a.emf", SolidEmf(kRed));
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(Names(), (Strings{"C:/Data/a.emf", "*C:/Data/a.emf"}));

    OSTREL_DeleteEnhMetaFile(old);
    EXPECT_EQ(Names().size(), 2u);
    OSTREL_DeleteEnhMetaFile(shared);
    EXPECT_EQ(Names(), Strings{"C:/Data/a.emf"}) << "the last holder's release frees the stale entry";
    OSTREL_DeleteEnhMetaFile(fresh);
}

// A null name and an empty one both give an entry with an empty name that no later request can
// match. A name of kNameBytes characters is already too long and gets a handle without an entry,
// so asking for it twice gives two handles.
TEST_F(OstrelCache, UnnamedAndOverlongNamesAreNeverShared)
{
    std::string longName(ostrel::kNameBytes, 'a');
    HENHMETAFILE a = Get(nullptr), b = Get(""), c = Get(longName.c_str()), d = Get(longName.c_str());
    ASSERT_TRUE(a && b && c && d);
    EXPECT_NE(a, b);
    EXPECT_NE(c, d);
    EXPECT_EQ(Names(), (Strings{"", ""})) << "long names are made uncached";
    EXPECT_EQ(Entry(c), nullptr);

    OSTREL_DeleteEnhMetaFile(a);
    EXPECT_EQ(Names(), Strings{""}) << "an unnamed entry goes with its first release";
    OSTREL_DeleteEnhMetaFile(b);
    OSTREL_DeleteEnhMetaFile(c);
    OSTREL_DeleteEnhMetaFile(d);
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(ostrel::LiveMetafileCount(), 0u);
}

TEST_F(OstrelCache, CapacityZeroGoesStraightToTheHandleTable)
{
    // One entry is still referenced when the capacity drops to 0 and the other is not. Only the
    // referenced one survives the change.
    HENHMETAFILE kept = Get("kept");
    HENHMETAFILE dropped = Get("dropped");
    OSTREL_DeleteEnhMetaFile(dropped);
    ASSERT_TRUE(OSTREL_START_CacheByFileName(0));
    EXPECT_EQ(Names(), Strings{"kept"}) << "turning the cache off frees what nobody holds";

    HENHMETAFILE a = Get("x"), b = Get("x");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(GetCachedOnly("kept"), nullptr);
    EXPECT_EQ(Names(), Strings{"kept"});
    // Without entries each release frees its own metafile at once, so the count falls by exactly
    // two.
    size_t live = ostrel::LiveMetafileCount();
    EXPECT_TRUE(OSTREL_DeleteEnhMetaFile(a));
    EXPECT_TRUE(OSTREL_DeleteEnhMetaFile(b));
    EXPECT_EQ(ostrel::LiveMetafileCount(), live - 2);

    char folder[8];
    // Starting from TRUE shows that the refused draw clears the flag itself. With capacity 0 the
    // cached draw fails even for a handle whose entry is still listed.
    int drawn = TRUE;
    PixelTarget screen(10, 10, kWhite);
    OSTREL_RECT r = Rect(0, 0, 10, 10);
    EXPECT_FALSE(OSTREL_DrawImage_CacheByFileName(kept, &screen.dc, &r, FALSE, &drawn));
    EXPECT_FALSE(drawn);
    EXPECT_TRUE(OSTREL_GetFolder(kept, folder, sizeof folder)) << "the entry is still in the list";
    EXPECT_TRUE(OSTREL_DeleteEnhMetaFile(kept));
}

TEST_F(OstrelCache, ReleasingAlwaysAnswersTrueAndNeverFreesTwice)
{
    HENHMETAFILE cached = Get("a"), shared = Get("a");
    OSTREL_START_CacheByFileName(0);
    HENHMETAFILE plain = Get("b");
    // The cache is on again before the releases, so the entry of "a" goes from 2 to 0 and is kept
    // for reuse. The second release of the uncached handle, the null one and the made-up value 8
    // must change nothing.
    OSTREL_START_CacheByFileName(16);
    for (HENHMETAFILE h : {cached, shared, plain, plain, HENHMETAFILE(nullptr), reinterpret_cast<HENHMETAFILE>(8)})
        EXPECT_TRUE(OSTREL_DeleteEnhMetaFile(h));
    EXPECT_EQ(ostrel::LiveMetafileCount(), 1u) << "the unreferenced entry of a";
}

// The end frees entries whatever their count: both handles here are still referenced when it is
// called.
TEST_F(OstrelCache, TheEndFreesEveryEntryAndWhatItPrepared)
{
    HENHMETAFILE held = Get("held");
    HENHMETAFILE drawnOnce = Get("drawn");
    PixelTarget screen(100, 100, kWhite);
    OSTREL_RECT r = Rect(0, 0, 100, 100);
    int drawn = FALSE;
    ASSERT_TRUE(OSTREL_DrawImage_CacheByFileName(drawnOnce, &screen.dc, &r, FALSE, &drawn));
    ASSERT_TRUE(drawn);
    ASSERT_NE(Entry(drawnOnce)->prepared, nullptr);
    // A weak pointer does not keep the metafile alive, so it expires only if the handle table and
    // the prepared form have both dropped it.
    std::weak_ptr<const ostrel::Metafile> bytes = ostrel::FindMetafile(drawnOnce);

    OSTREL_END_CacheByFileName();
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(ostrel::LiveMetafileCount(), 0u);
    EXPECT_TRUE(bytes.expired()) << "the prepared form let go of the metafile";
    // Handles released after the end free nothing a second time.
    EXPECT_TRUE(OSTREL_DeleteEnhMetaFile(held));
    EXPECT_TRUE(OSTREL_DeleteEnhMetaFile(drawnOnce));
    EXPECT_NE(Get("held", SolidEmf(kRed)), held) << "handles are never given out twice";
    OSTREL_END_CacheByFileName();
}

TEST_F(OstrelCache, BytesThatAreNoMetafileGiveNoHandleAndNoEntry)
{
    Bytes good = ShapesEmf();
    Bytes truncated(good.begin(), good.end() - 30);
    // A record begins with its type and then its size, four bytes each. Offset 88 + 4 is thus the
    // size of the record after the 88-byte header, and it becomes 0x7F7F7F7F.
    Bytes badRecord = good;
    // The first record after the header claims more than is left.
    std::memset(&badRecord[88 + 4], 0x7F, 4);
    Bytes text = Text("this is not a metafile at all, not even close to one of them........................");
    struct Case {
        const char* what;
        const uint8_t* bits;
        uint32_t size;
    } cases[] = {
        {"text", text.data(), uint32_t(text.size())},
        {"truncated", truncated.data(), uint32_t(truncated.size())},
        {"a record past the end", badRecord.data(), uint32_t(badRecord.size())},
        {"no bytes", nullptr, 100},
        {"size zero", good.data(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each input is tried with a name and without one, since named and unnamed entries are
        // treated differently. Neither may leave an entry behind.
        EXPECT_EQ(OSTREL_SetEnhMetaFileBits("name", c.size, c.bits), nullptr);
        EXPECT_EQ(OSTREL_SetEnhMetaFileBits(nullptr, c.size, c.bits), nullptr);
        EXPECT_TRUE(Names().empty());
    }
    EXPECT_EQ(ostrel::LiveMetafileCount(), 0u);
}
