/*
 * Keeps live metafiles in one map, from a number handed out as the handle to a shared metafile.
 * Releasing a handle removes the map's share, while holders obtained through FindMetafile keep
 * theirs.
 */
#include "imagedraw/MetafileTable.h"

#include <new>
#include <unordered_map>

namespace ostrel {

namespace {

struct Table {
    std::unordered_map<uintptr_t, MetafilePtr> live;
    // Odd numbers from here on: far from any address, never repeated.
    uintptr_t next = 0x4F53001;
};

Table& TheTable()
{
    static Table table;
    return table;
}

} // namespace

HENHMETAFILE SetEnhMetaFileBits(uint32_t size, const uint8_t* bits)
{
    EmfHeader header;
    if (!bits || !Emf::Parse(bits, size, header))
        return nullptr;
    // Running out of memory becomes a null handle, so that bad_alloc does not travel on to a C
    // caller.
    try {
        auto metafile = std::make_shared<Metafile>();
        metafile->bytes.assign(bits, bits + header.bytes);
        metafile->header = header;
        Table& table = TheTable();
        uintptr_t id = table.next;
        // A step of 2 keeps the numbers odd: 0x4F53001, then 0x4F53003. Advancing before the
        // insertion means a failed one skips a number rather than reusing it.
        table.next += 2;
        table.live.emplace(id, std::move(metafile));
        return reinterpret_cast<HENHMETAFILE>(id);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool DeleteEnhMetaFile(HENHMETAFILE handle)
{
    return TheTable().live.erase(reinterpret_cast<uintptr_t>(handle)) == 1;
}

MetafilePtr FindMetafile(HENHMETAFILE handle)
{
    auto& live = TheTable().live;
    auto it = live.find(reinterpret_cast<uintptr_t>(handle));
    return it == live.end() ? nullptr : it->second;
}

size_t LiveMetafileCount()
{
    return TheTable().live.size();
}

} // namespace ostrel
