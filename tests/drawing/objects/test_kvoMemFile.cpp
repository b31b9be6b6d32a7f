/*
 * Checks the memory file that records are written to and read from: how its block grows, where
 * seeks land, and who owns the bytes. Writing enlarges the block in whole steps while the file
 * size counts only the bytes written. A file built on a caller's block works on a copy, and its
 * own block can be handed over before closing.
 */
#include "drawing/model/kvoMemFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

TEST(kvoMemFile, GrowsInWholeStepsAndReadsBackWhatWasWritten)
{
    struct Case {
        UINT step;
        UINT written;
        size_t block;
    };
    // The block is rounded up to whole steps: 1500 bytes need two of 1024, 1001 need eleven of
    // 100, and exactly 1024 need no second one.
    for (const Case c : {Case{1024, 1500, 2048}, Case{1024, 1024, 1024}, Case{1024, 1, 1024}, Case{100, 1001, 1100}}) {
        SCOPED_TRACE(c.written);
        kvoMemFile f(c.step);
        std::vector<BYTE> data(c.written);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = BYTE(i * 7);
        // In two pieces, so that the second write grows a block already held.
        f.Write(data.data(), c.written / 2);
        f.Write(data.data() + c.written / 2, c.written - c.written / 2);
        EXPECT_EQ(f.GetBufferSize(), c.block);
        EXPECT_EQ(f.GetFileSize(), c.written);
        f.Seek32(0, CFile::begin);
        // Ten bytes too long, so that the read has to stop at the end of the file.
        std::vector<BYTE> back(c.written + 10);
        EXPECT_EQ(f.Read(back.data(), UINT(back.size())), c.written);
        back.resize(c.written);
        EXPECT_EQ(back, data);
        EXPECT_EQ(f.Read(back.data(), 4), 0u) << "at the end";
    }
}

TEST(kvoMemFile, Seek32ByOriginAndRefusals)
{
    kvoMemFile f(1024);
    const BYTE ten[10] = {};
    f.Write(ten, 10);
    struct Case {
        LONG offset;
        UINT origin;
        LONG result;
    };
    f.Seek32(4, CFile::begin);
    for (const Case c : {Case{2, CFile::current, 6}, Case{-3, CFile::end, 7}, Case{1, CFile::begin, 1},
                         Case{5, 7, -1}, Case{20, CFile::begin, 20}}) {
        SCOPED_TRACE(c.origin);
        const ULONGLONG before = f.GetPosition();
        // Each seek starts where the last one ended: 4 + 2 = 6, then 10 - 3 = 7. Position 20 lies
        // past the end and is allowed.
        EXPECT_EQ(f.Seek32(c.offset, c.origin), c.result);
        if (c.result < 0)
            EXPECT_EQ(f.GetPosition(), before) << "an unknown origin moves nothing";
    }
    EXPECT_THROW(f.Seek32(-1, CFile::begin), CFileException);
    EXPECT_THROW(f.Seek32(-30, CFile::end), CFileException);
}

TEST(kvoMemFile, SetFileSizeGrowsAndPullsThePositionBack)
{
    kvoMemFile f(1024);
    f.SetFileSize(3000);
    EXPECT_EQ(f.GetBufferSize(), 3072u);
    f.Seek32(2500, CFile::begin);
    f.SetFileSize(100);
    // Position 2500 would lie outside the 100 bytes left, so it moves to the new end.
    EXPECT_EQ(f.GetPosition(), 100u);
    EXPECT_EQ(f.GetFileSize(), 100u);
}

TEST(kvoMemFile, ReadsACopyOfABlockAndHandsItsOwnOver)
{
    const BYTE block[6] = {1, 2, 3, 4, 5, 6};
    kvoMemFile over(block, 6, 1024);
    BYTE back[6] = {};
    EXPECT_EQ(over.Read(back, 6), 6u);
    EXPECT_EQ(back[5], 6);
    over.Seek32(0, CFile::end);
    over.Write(block, 2);
    EXPECT_EQ(block[0], 1) << "the caller's block is never written";

    kvoMemFile own(1024);
    own.Write(block, 6);
    BYTE* handed = own.GetHandle();
    own.Close();
    EXPECT_EQ(handed[3], 4) << "a block handed over outlives the file";
    // The caller frees the block, with free and not delete.
    std::free(handed);
}
