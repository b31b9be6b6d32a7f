/*
 * Holds bitmaps and strings in two maps by numeric id, for the whole process, with one mutex
 * around each access. Registering an id again replaces its entry, and a failed lookup leaves the
 * caller's object as it was.
 */
#include "platform/ui/ResourceLookup.h"

#include "platform/gdi/GdiObjects.h"

#include <map>
#include <mutex>

namespace {

struct Tables {
    std::mutex lock;
    std::map<UINT, QImage> bitmaps;
    std::map<UINT, CString> strings;
};

Tables& Resources()
{
    static Tables t;
    return t;
}

} // namespace

void RegisterBitmapResource(UINT id, const QImage& image)
{
    Tables& t = Resources();
    std::lock_guard g(t.lock);
    // A null image removes the entry, so the id then counts as not registered.
    if (image.isNull())
        t.bitmaps.erase(id);
    else
        t.bitmaps[id] = image.convertToFormat(QImage::Format_RGB32);
}

BOOL LoadBitmapResource(UINT id, CBitmap* bitmap)
{
    if (!bitmap)
        return FALSE;
    QImage image;
    {
        Tables& t = Resources();
        std::lock_guard g(t.lock);
        auto it = t.bitmaps.find(id);
        if (it == t.bitmaps.end())
            return FALSE;
        // Copied out so that the bitmap is built after the lock is released; QImage shares its
        // pixels, which keeps the copy cheap.
        image = it->second;
    }
    bitmap->DeleteObject();
    return bitmap->CreateFromImage(image);
}

BOOL HasBitmapResource(UINT id)
{
    Tables& t = Resources();
    std::lock_guard g(t.lock);
    return t.bitmaps.count(id) != 0;
}

void RegisterStringResource(UINT id, const CString& text)
{
    Tables& t = Resources();
    std::lock_guard g(t.lock);
    t.strings[id] = text;
}

void UnregisterStringResource(UINT id)
{
    Tables& t = Resources();
    std::lock_guard g(t.lock);
    t.strings.erase(id);
}

BOOL LoadStringResource(UINT id, CString* text)
{
    Tables& t = Resources();
    std::lock_guard g(t.lock);
    auto it = t.strings.find(id);
    // A null text gives FALSE even for a known id.
    if (it == t.strings.end() || !text)
        return FALSE;
    *text = it->second;
    return TRUE;
}
