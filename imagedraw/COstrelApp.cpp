#include "imagedraw/COstrelApp.h"

#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/GdiObjects.h"

#include <QGuiApplication>

#include <cstring>
#include <new>
#include <strings.h>

namespace ostrel {

namespace {

COstrelApp* g_app = nullptr;

void FreeEntry(EmfCacheEntry* entry)
{
    if (entry->handle)
        DeleteEnhMetaFile(entry->handle);
    delete entry;
}

// Made when the library is loaded, gone when it is unloaded.
struct Loaded {
    COstrelApp app;
    Loaded()
    {
        // The handle table is made first so that it outlives the entries
        // freed at unload.
        LiveMetafileCount();
        app.InitInstance();
    }
    ~Loaded() { app.ExitInstance(); }
} g_loaded;

} // namespace

COstrelApp* OstrelApp()
{
    return g_app;
}

COstrelApp::COstrelApp()
{
    g_app = this;
}

COstrelApp::~COstrelApp()
{
    // Entries are freed by End; what a late caller left is freed here.
    for (EmfCacheEntry* entry : m_cache)
        FreeEntry(entry);
    m_cache.clear();
    if (g_app == this)
        g_app = nullptr;
}

bool COstrelApp::InitInstance()
{
    // The display's resolution for the screen paths, when a host runs one.
    if (qGuiApp)
        LoadScreenMetricsFromSystem();
    Start(16);
    return true;
}

int COstrelApp::ExitInstance()
{
    End();
    // The library may be unloaded while the host goes on.
    ReleaseStockObjects();
    return 0;
}

void COstrelApp::Free(size_t index)
{
    EmfCacheEntry* entry = m_cache[index];
    m_cache.erase(m_cache.begin() + std::ptrdiff_t(index));
    FreeEntry(entry);
}

bool COstrelApp::Start(int capacity)
{
    Reset();
    m_capacity = capacity;
    return true;
}

void COstrelApp::End()
{
    // Prepared forms go with their entries; a handle released afterwards is
    // no longer in the table and frees nothing.
    for (EmfCacheEntry* entry : m_cache)
        FreeEntry(entry);
    m_cache.clear();
}

void COstrelApp::Reset()
{
    for (size_t i = m_cache.size(); i-- > 0;)
        if (m_cache[i]->refCount == 0)
            Free(i);
}

void COstrelApp::LockByPath(const char* path)
{
    if (!path)
        return;
    size_t length = std::strlen(path);
    for (EmfCacheEntry* entry : m_cache)
        if (strncasecmp(entry->fileName, path, length) == 0)
            entry->stale = true;
}

HENHMETAFILE COstrelApp::SetBits(const char* fileName, uint32_t size, const uint8_t* bits)
{
    if (m_capacity <= 0)
        return SetEnhMetaFileBits(size, bits);
    bool named = fileName && *fileName;
    // A name that does not fit the entry is drawn uncached rather than cut,
    // so that it can never share another file's handle.
    if (named && std::strlen(fileName) >= size_t(kNameBytes))
        return SetEnhMetaFileBits(size, bits);
    if (named) {
        for (EmfCacheEntry* entry : m_cache) {
            if (!entry->stale && strcasecmp(entry->fileName, fileName) == 0) {
                ++entry->refCount;
                return entry->handle;
            }
        }
    }
    if (m_cache.size() >= size_t(m_capacity)) {
        for (size_t i = m_cache.size(); i-- > 0 && m_cache.size() >= size_t(m_capacity);)
            if (m_cache[i]->refCount == 0)
                Free(i);
    }
    auto* entry = new (std::nothrow) EmfCacheEntry;
    if (!entry)
        return SetEnhMetaFileBits(size, bits);
    if (named)
        std::strcpy(entry->fileName, fileName);
    entry->handle = SetEnhMetaFileBits(size, bits);
    if (!entry->handle) {
        delete entry;
        return nullptr;
    }
    entry->refCount = 1;
    m_cache.insert(m_cache.begin(), entry);
    return entry->handle;
}

void COstrelApp::Delete(HENHMETAFILE handle)
{
    if (m_capacity <= 0) {
        DeleteEnhMetaFile(handle);
        return;
    }
    for (size_t i = 0; i < m_cache.size(); ++i) {
        EmfCacheEntry* entry = m_cache[i];
        if (entry->handle != handle)
            continue;
        if (!entry->fileName[0]) {
            Free(i);
        } else if (--entry->refCount <= 0) {
            entry->refCount = 0;
            if (entry->stale)
                Free(i);
        }
        return;
    }
    DeleteEnhMetaFile(handle);
}

EmfCacheEntry* COstrelApp::FindByHandle(HENHMETAFILE handle) const
{
    for (EmfCacheEntry* entry : m_cache)
        if (entry->handle == handle)
            return entry;
    return nullptr;
}

} // namespace ostrel
