#pragma once

// Every test starts from an empty cache of 16 entries and ends with nothing
// left in the handle table once the cache has ended.

#include "imagedraw/COstrelApp.h"
#include "imagedraw/MetafileTable.h"

#include "OstrelFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class OstrelCache : public testing::Test {
protected:
    void SetUp() override
    {
        OSTREL_END_CacheByFileName();
        ASSERT_TRUE(OSTREL_START_CacheByFileName(16));
        ASSERT_EQ(ostrel::LiveMetafileCount(), 0u);
    }
    void TearDown() override
    {
        OSTREL_END_CacheByFileName();
        OSTREL_START_CacheByFileName(16);
        EXPECT_EQ(ostrel::LiveMetafileCount(), 0u) << "the cache's end left handles behind";
    }

    static HENHMETAFILE Get(const char* name, const Bytes& bytes = ostrel_test::ShapesEmf())
    {
        return OSTREL_SetEnhMetaFileBits(name, uint32_t(bytes.size()), bytes.data());
    }
    // A request whose bytes are no metafile: it succeeds only from the cache.
    static HENHMETAFILE GetCachedOnly(const char* name)
    {
        static const uint8_t junk[4] = {1, 2, 3, 4};
        return OSTREL_SetEnhMetaFileBits(name, sizeof junk, junk);
    }
    static const std::vector<ostrel::EmfCacheEntry*>& Entries() { return ostrel::OstrelApp()->Entries(); }
    // The names in the list, newest first; "*" marks a stale entry.
    static std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (auto* e : Entries())
            out.push_back(std::string(e->stale ? "*" : "") + e->fileName);
        return out;
    }
    static ostrel::EmfCacheEntry* Entry(HENHMETAFILE h) { return ostrel::OstrelApp()->FindByHandle(h); }
};
