#pragma once

// The library's one application object and its cache of metafiles by file
// name. The object lives from the library's load to its unload; the cache
// holds 16 entries from the start.

#include "imagedraw/PreparedMetafile.h"
#include "imagedraw/ostrel.h"

#include <memory>
#include <vector>

namespace ostrel {

constexpr int kNameBytes = 261; // 260 characters and the terminating zero

struct EmfCacheEntry {
    char fileName[kNameBytes] = {};   // empty: an unnamed entry
    char folderText[kNameBytes] = {};
    HENHMETAFILE handle = nullptr;    // owned
    // The screen's prepared form; a failed preparation leaves none, and the
    // next screen draw tries again.
    std::unique_ptr<PreparedMetafile> prepared;
    bool folderRead = false;
    int refCount = 0;
    bool stale = false;               // never handed out again
};

class COstrelApp {
public:
    COstrelApp();
    ~COstrelApp();
    COstrelApp(const COstrelApp&) = delete;
    COstrelApp& operator=(const COstrelApp&) = delete;

    bool InitInstance();
    int ExitInstance();

    // The cache. Index 0 is the newest entry.
    bool Start(int capacity);
    void End();
    void Reset();
    void LockByPath(const char* path);
    HENHMETAFILE SetBits(const char* fileName, uint32_t size, const uint8_t* bits);
    void Delete(HENHMETAFILE handle);
    EmfCacheEntry* FindByHandle(HENHMETAFILE handle) const;

    int Capacity() const { return m_capacity; }
    const std::vector<EmfCacheEntry*>& Entries() const { return m_cache; }

private:
    void Free(size_t index);

    std::vector<EmfCacheEntry*> m_cache;
    int m_capacity = 0;
};

// The application object while the library is loaded; null before and after.
COstrelApp* OstrelApp();

} // namespace ostrel
