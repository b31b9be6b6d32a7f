/*
 * Serialises a file header to bytes and back through an archive over a memory file, and compares
 * the bytes with a layout spelled out by hand. The same two helpers serve the damaged inputs: a
 * test stores a good header, alters or cuts its bytes and loads the result, expecting an archive
 * exception. The key and value pairs are also tested in memory, where order and duplicates matter.
 */
#include "drawing/model/kvoFileHeader.h"

#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<BYTE> stored(kvoFileHeader& header)
{
    CMemFile file;
    {
        // The archive buffers its output, so it is flushed and closed in this inner scope before
        // the file's bytes are copied.
        CArchive ar(&file, CArchive::store);
        header.Serialize(ar);
        ar.Flush();
    }
    return std::vector<BYTE>(file.GetData(), file.GetData() + file.GetLength());
}

// Lets an archive exception pass to the caller, which the tests of damaged heads rely on.
void load(kvoFileHeader& header, const std::vector<BYTE>& bytes)
{
    CMemFile file;
    file.Write(bytes.data(), UINT(bytes.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    header.Serialize(ar);
}

} // namespace

TEST(kvoFileHeader, WritesTheDocumentHeadAsLaidOut)
{
    kvoFileHeader header;
    header.SetPageCount(2);
    header.SetApplicationFlag(1);
    header.AddValue("用紙幅"_sj, "2970");
    // A length byte and the signature, then two little-endian 32-bit numbers: the version
    // 0x0001658A = 91530 and the page count 2.
    std::vector<BYTE> want = {4, 'v', 'r', 'e', 'l', 0x8A, 0x65, 0x01, 0x00, 2, 0, 0, 0};
    std::vector<BYTE> blockA(40, 0);
    blockA[0] = 1;
    want.insert(want.end(), blockA.begin(), blockA.end());
    // Block B is 65 zero bytes; the pair count follows it.
    want.insert(want.end(), 65, 0);
    want.insert(want.end(), {1, 0, 0, 0});
    const CString key = "用紙幅"_sj;
    want.push_back(BYTE(key.GetLength()));
    want.insert(want.end(), key.str().begin(), key.str().end());
    want.insert(want.end(), {4, '2', '9', '7', '0'});
    EXPECT_EQ(stored(header), want);

    kvoFileHeader back;
    load(back, want);
    EXPECT_EQ(back.GetVersion(), 91530);
    EXPECT_EQ(back.GetPageCount(), 2);
    EXPECT_EQ(back.GetApplicationFlag(), 1);
    ASSERT_NE(back.GetValue(key), nullptr);
    EXPECT_STREQ(back.GetValue(key), "2970");
    EXPECT_EQ(stored(back), want);
}

TEST(kvoFileHeader, PairsKeepOrderAndGuidesGoTogether)
{
    kvoFileHeader h;
    h.SetValue("用紙幅"_sj, "2970");
    EXPECT_EQ(h.GetPairCount(), 1) << "a missing key is appended";
    h.SetValue("用紙幅"_sj, "4200");
    EXPECT_EQ(h.GetPairCount(), 1) << "a second call changes the same pair";
    EXPECT_STREQ(h.GetValue("用紙幅"_sj), "4200");
    h.AddValue("GuideH0", "100/0");
    h.AddValue("guideline", "kept");
    h.AddValue("GuideV3", "250/1");
    // AddValue appends even when the key exists, unlike SetValue, so there are five pairs here.
    // Removing the three guides leaves two, in their old order.
    h.AddValue("GuideV3", "251/1");
    EXPECT_STREQ(h.GetValue("GuideV3"), "250/1") << "the first of two equal keys answers";
    h.RemoveGuideValues();
    ASSERT_EQ(h.GetPairCount(), 2);
    EXPECT_EQ(h.GetPair(0)->key, "用紙幅"_sj);
    EXPECT_EQ(h.GetPair(1)->key, "guideline") << "only the key spelled Guide goes";
    EXPECT_EQ(h.GetValue("用紙"), nullptr) << "keys compare whole";
}

TEST(kvoFileHeader, ForeignAndDamagedHeads)
{
    // Another signature: only signature, version and page count are read.
    const std::vector<BYTE> foreign = {4, 'x', 'y', 'z', 'w', 0x10, 0, 0, 0, 3, 0, 0, 0, 0xEE};
    kvoFileHeader other;
    // Version 16 and page count 3 are followed by a single byte, so reading on into the blocks
    // would run out of data.
    load(other, foreign);
    EXPECT_FALSE(other.IsValidSignature());
    EXPECT_EQ(other.GetVersion(), 16);
    EXPECT_EQ(other.GetPairCount(), 0);

    // A pair count far beyond the bytes left fails before anything is made.
    kvoFileHeader good;
    std::vector<BYTE> bytes = stored(good);
    // With no pairs stored, the last four bytes are the pair count. They become 0x0FFFFFFF, about
    // 268 million.
    bytes[bytes.size() - 4] = 0xFF;
    bytes[bytes.size() - 3] = 0xFF;
    bytes[bytes.size() - 2] = 0xFF;
    bytes[bytes.size() - 1] = 0x0F;
    kvoFileHeader damaged;
    EXPECT_THROW(load(damaged, bytes), CArchiveException);
    EXPECT_EQ(damaged.GetPairCount(), 0);

    // A head cut inside block B.
    std::vector<BYTE> cut = stored(good);
    // Signature, version and page count take 13 bytes and block A 40, so 60 leaves just 7 of block
    // B's 65.
    cut.resize(60);
    kvoFileHeader shortHead;
    EXPECT_THROW(load(shortHead, cut), CArchiveException);
}
