/*
 * Pins down the bytes a group stores and what it accepts when loading. Expected records are put
 * together with Record and compared with what the group produces, or fed back through a CMemFile.
 * There are two routes, and they differ: Write and Read keep every child and report failure by
 * returning FALSE, while Serialize stores only live children and throws CArchiveException. Loading
 * starts at offset 4, because the leading kind word is used to choose the class before the object
 * reads the rest. The banner tests also swap a factory maker and a header resolver that are shared
 * by the whole process.
 */
#include "GroupTestHelpers.h"

#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoObjectFactory.h"

#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"

#include <gtest/gtest.h>

#include <memory>

using namespace grouptest;

namespace {

// These equal the Win32 pen styles PS_SOLID and PS_NULL; a group's own record carries 5 because a
// group draws no line.
constexpr int kPenSolid = 0, kPenNone = 5;

// A group of two rectangles, the second deleted (not live).
struct TwoChildren {
    kvoGroup group;
    kvoRect* first;
    kvoRect* second;
    TwoChildren()
    {
        first = MakeRect(10, 20, 110, 70);
        // Flags 0x201 lack bit 0x100, which is what makes this child not live. The group owns both
        // rectangles, so the two pointers are only for looking at them.
        second = MakeRect(200, 0, 300, 40, 0x201);
        group.AddChild(first);
        group.AddChild(second);
        group.SetFlags(0x301);
    }
};

TEST(kvoGroupRecord, WriteCountsEveryChildAndSerializeOnlyTheLiveOnes)
{
    TwoChildren t;
    // The deleted child still counts towards the bounds: 10, 20, 110, 70 joined with 200, 0, 300,
    // 40 gives 10, 0, 300, 70. Both forms share this head and differ only in the count and the
    // child records after it.
    const Bytes groupHead = Record().head(0x43, 0x301, RECT{10, 0, 300, 70}, kPenNone, 1).bytes;
    const Bytes first = Record().head(0x3, 0x301, RECT{10, 20, 110, 70}, kPenSolid, 1).bytes;
    const Bytes second = Record().head(0x3, 0x201, RECT{200, 0, 300, 40}, kPenSolid, 1).bytes;

    EXPECT_EQ(WriteBytes(t.group), Record().add(groupHead).i32(2).add(first).add(second).bytes);
    EXPECT_EQ(SerializeBytes(t.group), Record().add(groupHead).i32(1).add(first).bytes);
}

TEST(kvoGroupRecord, WriteReadWriteGivesTheSameBytes)
{
    TwoChildren t;
    auto* inner = new kvoGroup;
    inner->AddChild(MakeRect(-5, -5, 5, 5));
    t.group.AddChild(inner);
    const Bytes once = WriteBytes(t.group);

    CMemFile in;
    in.Write(once.data(), UINT(once.size()));
    in.Seek(4, CFile::begin);
    std::unique_ptr<kvoGraphicObject> back(kvoObjectFactory::GetInstance()->CreateObjectOfKind(0x43));
    ASSERT_TRUE(back->Read(&in, nullptr));
    // Ending exactly at the last byte shows that the nested group took its own child list and
    // nothing more.
    EXPECT_EQ(in.GetPosition(), once.size());
    auto* g = static_cast<kvoGroup*>(back.get());
    ASSERT_EQ(g->GetChildCount(), 3);
    EXPECT_EQ(g->GetChild(1)->GetFlags(), 0x201u); // kept, though not live
    EXPECT_EQ(g->GetChild(2)->GetKind(), 0x43u);
    EXPECT_EQ(static_cast<kvoGroup*>(g->GetChild(2))->GetChildCount(), 1);
    EXPECT_EQ(WriteBytes(*back), once);
}

TEST(kvoGroupRecord, SerializeStoreLoadStoreGivesTheSameBytes)
{
    TwoChildren t;
    const Bytes once = SerializeBytes(t.group);

    CMemFile in;
    in.Write(once.data(), UINT(once.size()));
    in.Seek(4, CFile::begin);
    kvoGroup back;
    {
        CArchive ar(&in, CArchive::load);
        back.Serialize(ar, nullptr);
    }
    ASSERT_EQ(back.GetChildCount(), 1);
    EXPECT_EQ(back.GetChild(0)->GetParent(), &back);
    EXPECT_EQ(SerializeBytes(back), once);
}

// Bytes of a record whose child list holds one entry of the given kind
// followed by what a rectangle would write.
Bytes GroupWithChildKind(DWORD kind)
{
    return Record()
        .head(0x43, 0x301, RECT{0, 0, 10, 10}, kPenNone, 1)
        .i32(1)
        .add(Record().head(kind, 0x301, RECT{0, 0, 10, 10}, kPenSolid, 1).bytes)
        .bytes;
}

TEST(kvoGroupRecord, AChildOfAnUnknownKindFailsTheRead)
{
    const DWORD kinds[] = {0x20 /* a bit no class answers to alone */, 0x10 /* no class bit */, 0};
    for (DWORD kind : kinds) {
        const Bytes bytes = GroupWithChildKind(kind);
        {
            CMemFile in;
            in.Write(bytes.data(), UINT(bytes.size()));
            in.Seek(4, CFile::begin);
            // Each route gets a fresh group, so children left by a failed load cannot affect the
            // other result.
            kvoGroup g;
            EXPECT_FALSE(g.Read(&in, nullptr)) << std::hex << kind;
        }
        CMemFile in;
        in.Write(bytes.data(), UINT(bytes.size()));
        in.Seek(4, CFile::begin);
        kvoGroup g;
        CArchive ar(&in, CArchive::load);
        EXPECT_THROW(g.Serialize(ar, nullptr), CArchiveException) << std::hex << kind;
    }
}

TEST(kvoGroupRecord, DamagedCountsAndShortRecordsFail)
{
    const Bytes good = GroupWithChildKind(0x3);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes hugeCount = good;
    // The child count follows the head directly, so the length of any head gives its offset; the
    // values passed here do not matter.
    const size_t countAt = Record().head(0x43, 0, RECT{}, 0, 0).bytes.size();
    // The count is 1 with its low byte first, so offset 3 is the high byte. 0x7F there makes
    // 0x7F000001, over two thousand million children, and 0xFF below makes 0xFF000001, which is
    // negative as a signed number.
    hugeCount[countAt + 3] = 0x7F;
    Bytes negative = good;
    negative[countAt + 3] = 0xFF;
    const Case cases[] = {
        {"count beyond the file", hugeCount},
        {"negative count", negative},
        {"child cut short", Bytes(good.begin(), good.end() - 3)},
    };
    for (const Case& c : cases) {
        CMemFile in;
        in.Write(c.bytes.data(), UINT(c.bytes.size()));
        in.Seek(4, CFile::begin);
        kvoGroup g;
        EXPECT_FALSE(g.Read(&in, nullptr)) << c.what;
        // The Read above has moved the position, so rewind to just after the kind word for the
        // archive.
        in.Seek(4, CFile::begin);
        kvoGroup h;
        CArchive ar(&in, CArchive::load);
        EXPECT_THROW(h.Serialize(ar, nullptr), CArchiveException) << c.what;
    }
}

TEST(kvoGroupRecord, ThePlaceholderKindIsSkippedInTheDocument)
{
    const Bytes bytes = Record()
                            .head(0x43, 0x301, RECT{0, 0, 10, 10}, kPenNone, 1)
                            .i32(2)
                            .i32(0x10000)
                            .add(Record().head(0x3, 0x301, RECT{0, 0, 10, 10}, kPenSolid, 1).bytes)
                            .bytes;
    CMemFile in;
    in.Write(bytes.data(), UINT(bytes.size()));
    in.Seek(4, CFile::begin);
    kvoGroup g;
    CArchive ar(&in, CArchive::load);
    g.Serialize(ar, nullptr);
    ASSERT_EQ(g.GetChildCount(), 1);
    EXPECT_EQ(g.GetChild(0)->GetKind(), 0x3u);
}

// Stands in for a title banner: remembers the version its record saw.
class BannerProbe : public kvoRect {
public:
    BannerProbe()
    {
        const RECT r{0, 0, 10, 10};
        SetRect(&r, nullptr, 0x301);
        m_dwKind = 0x100003;
    }
    // The kind is set again so that a clone is still 0x100003 whatever the base copy leaves there.
    BannerProbe(const BannerProbe& o) : kvoRect(o) { m_dwKind = 0x100003; }
    kvoGraphicObject* Clone() override { return new BannerProbe(*this); }
    BOOL Write(CFile* f, kvoFileHeader* h) override
    {
        s_seen = HeaderVersion(h);
        return kvoGraphicObject::Write(f, h);
    }
    BOOL Read(CFile* f, kvoFileHeader* h) override
    {
        s_seen = HeaderVersion(h);
        return kvoRect::Read(f, h);
    }
    // Static because loading creates a new probe that the test has no pointer to. Being shared, it
    // must be reset between storing and loading, or the stored value would pass for the loaded
    // one.
    static inline int s_seen = 0;
};

kvoGraphicObject* MakeBannerProbe(const RECT*, kvoViewport*)
{
    return new BannerProbe;
}

// The resolver is a plain function with no room for context, so the fixture passes its header
// through this pointer.
kvoFileHeader* g_header = nullptr;
kvoFileHeader* TestHeader(kvoDocument*)
{
    return g_header;
}

class BannerRule : public testing::Test {
protected:
    void SetUp() override
    {
        // The calls return the previous maker and resolver, which are kept for TearDown. The
        // header gets the clipboard version so that a probe seeing the current version must have
        // been given it by the group.
        m_previousMaker = kvoObjectFactory::GetInstance()->RegisterMaker(0x100000, &MakeBannerProbe);
        m_previousResolver = SetDocumentFileHeaderResolver(&TestHeader);
        header.SetVersion(KVO_VERSION_CLIPBOARD);
        g_header = &header;
        group.AddChild(new BannerProbe);
    }
    void TearDown() override
    {
        // Without restoring both, later tests would still get probes, and a resolver pointing at a
        // fixture header that no longer exists.
        kvoObjectFactory::GetInstance()->RegisterMaker(0x100000, m_previousMaker);
        SetDocumentFileHeaderResolver(m_previousResolver);
        g_header = nullptr;
    }

    kvoFileHeader header;
    kvoGroup group;
    kvoObjectFactory::Maker m_previousMaker = nullptr;
    DocumentFileHeaderResolver m_previousResolver = nullptr;
};

TEST_F(BannerRule, GroupFilesCarryBannersInTheCurrentForm)
{
    CMemFile f;
    ASSERT_TRUE(group.Write(&f, &header));
    EXPECT_EQ(BannerProbe::s_seen, KVO_VERSION_CURRENT);
    // The child sees the current version, but the caller's header must come back with its own.
    EXPECT_EQ(header.GetVersion(), KVO_VERSION_CLIPBOARD);

    BannerProbe::s_seen = 0;
    f.Seek(4, CFile::begin);
    kvoGroup back;
    ASSERT_TRUE(back.Read(&f, &header));
    EXPECT_EQ(BannerProbe::s_seen, KVO_VERSION_CURRENT);
    EXPECT_EQ(header.GetVersion(), KVO_VERSION_CLIPBOARD);
}

TEST_F(BannerRule, TheDocumentFollowsItsHeader)
{
    // No header is passed here, so the version comes from the resolver. Only the probe's Write and
    // Read set s_seen, so the archive route has to reach them too.
    const Bytes bytes = SerializeBytes(group);
    EXPECT_EQ(BannerProbe::s_seen, KVO_VERSION_CLIPBOARD);

    BannerProbe::s_seen = 0;
    CMemFile in;
    in.Write(bytes.data(), UINT(bytes.size()));
    in.Seek(4, CFile::begin);
    kvoGroup back;
    CArchive ar(&in, CArchive::load);
    back.Serialize(ar, nullptr);
    EXPECT_EQ(BannerProbe::s_seen, KVO_VERSION_CLIPBOARD);
}

TEST(kvoObjectFactory, KindWordsOfTheTreeClasses)
{
    kvoObjectFactory factory;
    struct Case {
        UINT kind;
        DWORD made; // 0: nothing
    };
    const Case cases[] = {
        {0x43, 0x43},   {0x4B, 0x4B}, {0x243, 0x243}, {0x3, 0x3},      {0x23, 0x3} /* simple rect comes back plain */,
        {0x10, 0},      {0x10000, 0},
        {0x403, 0x403}, {0x100003, 0x100003}, {0x10803, 0x10803}, {0x11003, 0x11003}, {0x12003, 0x12003},
        {0x14003, 0x14003}, {0x18003, 0x18003}, {0x5, 0x5},
        {0x200003, 0x200003},
        {0x83, 0xA3} /* the OLE bit is tested before the rectangle's */,
        {0x400043, 0} /* the palettes' stand-in makes no floor plan */,
    };
    for (const Case& c : cases) {
        std::unique_ptr<kvoGraphicObject> o(factory.CreateObjectOfKind(c.kind));
        // A null result counts as 0, so kinds that make nothing fit the same table. Among them are
        // 0x10, which fails a group's load, and 0x10000, which a group skips.
        EXPECT_EQ(o ? o->GetKind() : 0u, c.made) << std::hex << c.kind;
    }
    // A new text asks for input in 10 mm characters of the proportional gothic face.
    std::unique_ptr<kvoGraphicObject> t(factory.CreateObjectOfKind(0x403));
    auto* text = dynamic_cast<kvoText*>(t.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "文字を入力してください"_sj);
    ASSERT_NE(text->GetTextDraw(), nullptr);
    const TextDrawParams* params = text->GetTextDraw()->GetParams();
    // Sizes are in tenths of a millimetre: 100 stands for 10 mm.
    EXPECT_EQ(params->charWidth, 100);
    EXPECT_EQ(params->charHeight, 100);
    EXPECT_EQ(params->lineBreak, 1);
    EXPECT_STREQ(params->face, "ＭＳ Ｐゴシック"_sj.GetString());
    std::unique_ptr<kvoGraphicObject> arc(factory.CreateObjectOfKind(0x18003));
    EXPECT_EQ(arc->GetFlags(), 0x151u) << "arcs are open outlines";

    std::unique_ptr<kvoGraphicObject> g(factory.CreateObjectOfKind(0x43));
    RECT r;
    g->GetBoundRect(&r);
    EXPECT_TRUE(EqualRect(r, RECT{0, 0, 0, 0}));
    EXPECT_EQ(g->GetFlags(), 0x311u);
}

} // namespace
