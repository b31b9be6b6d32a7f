#include "drawing/model/kvoImagePool.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoRecordWords.h"
#include "platform/image/CDibImage.h"
#include "platform/image/CMetafileImage.h"
#include "platform/image/EmfPlayer.h"
#include "platform/image/ImageIO.h"
#include "platform/io/CArchive.h"
#include "platform/io/CMemFile.h"
#include "platform/io/Gzip.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

// The picture of a stored stream: a metafile reads itself to its own end,
// every other picture comes back as a DIB of the given size.
std::unique_ptr<CBaseImage> ReadPicture(CFile* file, int kind, int size)
{
    if (kind == 0) {
        auto metafile = std::make_unique<CMetafileImage>();
        if (!metafile->ReadforSerialize(file))
            return nullptr;
        return metafile;
    }
    auto dib = std::make_unique<CDibImage>();
    if (!dib->Read(file, size))
        return nullptr;
    return dib;
}

// No stored picture unpacks to more than this: an A3 page at 600 dpi in
// full colour needs less.
constexpr size_t kMaxUnpackedPicture = size_t(256) << 20;

uint32_t HeadWord(const std::vector<BYTE>& head, size_t at)
{
    return uint32_t(head[at]) | uint32_t(head[at + 1]) << 8 | uint32_t(head[at + 2]) << 16 |
           uint32_t(head[at + 3]) << 24;
}

// How many bytes the picture stream can take, from its own header: a
// metafile states its length, a DIB its size and depth. Zero when the header
// is no picture's or states more than any picture may have.
size_t StatedStreamSize(int kind, const std::vector<BYTE>& head)
{
    size_t stated = 0;
    if (kind == 0) {
        if (head.size() < Emf::kHeaderSize || HeadWord(head, 0) != Emf::HEADER)
            return 0;
        stated = HeadWord(head, 48);
    } else {
        if (head.size() < sizeof(BITMAPINFOHEADER))
            return 0;
        const uint64_t headerSize = HeadWord(head, 0);
        const int64_t width = int32_t(HeadWord(head, 4)), height = int32_t(HeadWord(head, 8));
        const uint64_t bits = uint64_t(head[14]) | uint64_t(head[15]) << 8;
        const uint32_t compression = HeadWord(head, 16), sizeImage = HeadWord(head, 20);
        if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > 1024 || width <= 0 || height == 0 || bits == 0 ||
            bits > 64)
            return 0;
        const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
        const uint64_t rows = uint64_t(height < 0 ? -height : height);
        if (stride > kMaxUnpackedPicture || rows > kMaxUnpackedPicture)
            return 0;
        uint64_t image = stride * rows;
        if (compression != 0 && compression != 3) // packed runs, or a coded picture
            image = std::max<uint64_t>(image, sizeImage);
        // Header, colour masks and a full colour table.
        const uint64_t total = headerSize + 12 + 256 * 4 + image;
        stated = size_t(std::min<uint64_t>(total, kMaxUnpackedPicture + 1));
    }
    return stated <= kMaxUnpackedPicture ? stated : 0;
}

kvoImageDraw* PictureFill(kvoGraphicObject* object)
{
    kvoFillDraw* fill = object->GetFillDraw();
    return fill && (fill->GetKind() & KVO_FILL_IMAGE) ? static_cast<kvoImageDraw*>(fill) : nullptr;
}

} // namespace

// --- items ----------------------------------------------------------------------

kvoImagePoolItem::kvoImagePoolItem(kvoImagePool* pool, CBaseImage* image, int id)
    : m_pImage(image), m_nId(id), m_pPool(pool)
{
}

kvoImagePoolItem::~kvoImagePoolItem()
{
    delete m_pImage;
}

int kvoImagePoolItem::Release()
{
    --m_nRefCount;
    if (m_nRefCount < 1) {
        delete m_pImage;
        m_pImage = nullptr;
    }
    return m_nRefCount;
}

int kvoImagePoolItem::PictureKind(CBaseImage* image)
{
    return image && image->IsKindOf(CMetafileImage::GetThisClass()) ? 0 : 1;
}

BOOL kvoImagePoolItem::WritePictureStream(CBaseImage* image, CFile* file)
{
    if (!image || !file)
        return FALSE;
    if (PictureKind(image) == 0)
        return static_cast<CMetafileImage*>(image)->WriteforSerialize(file);
    return image->Write(file);
}

BOOL kvoImagePoolItem::Write(CFile* file, kvoFileHeader* header)
{
    if (!file || !m_pImage || m_nId < 1)
        return FALSE;
    const int kind = PictureKind(m_pImage);
    try {
        if (HeaderVersion(header) < KVO_VERSION_POOL_GZIP) {
            const long size = m_pImage->GetSize();
            if (size <= 0 || size > INT32_MAX)
                return FALSE;
            WriteInt32(file, m_nId);
            WriteInt32(file, int32_t(size));
            WriteInt32(file, kind);
            const ULONGLONG start = file->GetPosition();
            if (!WritePictureStream(m_pImage, file) || file->GetPosition() - start != ULONGLONG(size))
                return FALSE;
            file->Flush();
            return TRUE;
        }
        // Packed whole in memory first, so that a failure leaves no part of
        // the record behind.
        CMemFile stream(1 << 16);
        if (!WritePictureStream(m_pImage, &stream))
            return FALSE;
        std::vector<BYTE> packed;
        if (!Gzip::Compress(stream.GetData(), size_t(stream.GetLength()), packed) || packed.size() > INT32_MAX)
            return FALSE;
        WriteInt32(file, m_nId);
        WriteInt32(file, int32_t(packed.size()));
        WriteInt32(file, kind);
        file->Write(packed.data(), UINT(packed.size()));
        file->Flush();
    } catch (CFileException&) {
        return FALSE;
    } catch (CMemoryException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvoImagePoolItem::Read(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    const int32_t id = ReadInt32(file);
    // The rest of such a record cannot be told from what follows it.
    if (id < 1)
        ThrowDamaged(file);
    const int32_t size = ReadInt32(file);
    const int32_t kind = ReadInt32(file);
    if (size < 0 || ULONGLONG(size) > BytesLeft(file))
        ThrowDamaged(file);
    m_nId = id;
    delete m_pImage;
    m_pImage = nullptr;

    if (HeaderVersion(header) < KVO_VERSION_POOL_GZIP) {
        // The picture lies in the stream itself. A metafile reads itself to
        // its own end, so one that cannot be read leaves no way to the next
        // record; a DIB has its size, and only that picture is lost.
        if (kind != 0) {
            std::unique_ptr<CDibImage> dib = ReadPackedPicture<CDibImage>(file, size);
            if (!dib)
                return FALSE;
            m_pImage = dib.release();
            return TRUE;
        }
        std::unique_ptr<CBaseImage> picture = ReadPicture(file, kind, size);
        if (!picture)
            ThrowDamaged(file);
        m_pImage = picture.release();
        return TRUE;
    }

    std::vector<BYTE> packed(static_cast<size_t>(size));
    if (size && file->Read(packed.data(), UINT(size)) != UINT(size))
        ThrowDamaged(file);
    // Unpacked only as far as the picture's own header says it reaches, so
    // that a small item cannot grow into gigabytes before it is refused.
    std::vector<BYTE> head, stream;
    if (!Gzip::DecompressHead(packed.data(), packed.size(), head, std::max(Emf::kHeaderSize, sizeof(BITMAPINFOHEADER))))
        return FALSE;
    const size_t stated = StatedStreamSize(kind, head);
    if (!stated || !Gzip::Decompress(packed.data(), packed.size(), stream, stated))
        return FALSE;
    CMemFile memory(stream.data(), UINT(stream.size()));
    std::unique_ptr<CBaseImage> picture = ReadPicture(&memory, kind, int(stream.size()));
    if (!picture)
        return FALSE;
    m_pImage = picture.release();
    return TRUE;
}

// --- the pool -------------------------------------------------------------------

kvoImagePool::~kvoImagePool() = default;

int kvoImagePool::Add(CBaseImage* image)
{
    if (!image)
        return 0;
    int id = 1;
    while (FindItem(id))
        ++id;
    m_items.Add(new kvoImagePoolItem(this, image, id));
    return id;
}

kvoImagePoolItem* kvoImagePool::FindItem(int id) const
{
    for (kvoImagePoolItem* item : m_items)
        if (item && item->GetId() == id)
            return item;
    return nullptr;
}

CBaseImage* kvoImagePool::GetImage(int id) const
{
    kvoImagePoolItem* item = FindItem(id);
    return item ? item->GetImage() : nullptr;
}

int kvoImagePool::AddRef(int id)
{
    kvoImagePoolItem* item = FindItem(id);
    return item ? item->AddRef() : -1;
}

int kvoImagePool::Release(int id)
{
    kvoImagePoolItem* item = id ? FindItem(id) : nullptr;
    if (!item)
        return 0;
    const int left = item->Release();
    if (left < 1)
        Remove(item);
    return left;
}

void kvoImagePool::CollectIds(kvoGroup* group, std::vector<int>& ids)
{
    if (!group)
        return;
    for (int i = 0; i < group->GetChildCount(); ++i) {
        kvoGraphicObject* child = group->GetChild(i);
        if (!child)
            continue;
        if (child->HasFlags(KVO_LIVE))
            if (kvoImageDraw* fill = PictureFill(child))
                if (fill->GetImageId() > 0 && std::find(ids.begin(), ids.end(), fill->GetImageId()) == ids.end())
                    ids.push_back(fill->GetImageId());
        if (child->GetKind() & KVO_KIND_GROUP_BIT)
            CollectIds(static_cast<kvoGroup*>(child), ids);
    }
}

void kvoImagePool::AddRefFromTree(kvoGroup* group)
{
    if (!group)
        return;
    for (int i = 0; i < group->GetChildCount(); ++i) {
        kvoGraphicObject* child = group->GetChild(i);
        if (!child)
            continue;
        // Every live painter releases its reference when it goes, hidden or
        // not; counting only the visible ones would let the last visible
        // one take the picture from the others.
        if (child->HasFlags(KVO_LIVE))
            if (kvoImageDraw* fill = PictureFill(child))
                AddRef(fill->GetImageId());
        if (child->GetKind() & KVO_KIND_GROUP_BIT)
            AddRefFromTree(static_cast<kvoGroup*>(child));
    }
}

std::vector<CString> kvoImagePool::MissingPictures(kvoGroup* group) const
{
    std::vector<int> ids;
    CollectIds(group, ids);
    std::vector<CString> names;
    // The file name of a missing picture, from the first painter showing it.
    auto nameOf = [&](auto&& self, kvoGroup* g, int id) -> CString {
        for (int i = 0; g && i < g->GetChildCount(); ++i) {
            kvoGraphicObject* child = g->GetChild(i);
            if (!child)
                continue;
            if (kvoImageDraw* fill = PictureFill(child); fill && fill->GetImageId() == id && !fill->GetPath().IsEmpty())
                return fill->GetPath();
            if (child->GetKind() & KVO_KIND_GROUP_BIT)
                if (CString found = self(self, static_cast<kvoGroup*>(child), id); !found.IsEmpty())
                    return found;
        }
        return CString();
    };
    for (int id : ids) {
        if (FindItem(id))
            continue;
        CString name = nameOf(nameOf, group, id);
        if (name.IsEmpty())
            name.Format("#%d", id);
        names.push_back(name);
    }
    return names;
}

void kvoImagePool::RemoveUnused()
{
    for (int i = 0; i < m_items.GetCount();) {
        kvoImagePoolItem* item = m_items.GetAt(i);
        if (!item || item->GetRefCount() == 0)
            Remove(item);
        else
            ++i;
    }
}

kvoImagePoolItem* kvoImagePool::GetAt(int i) const
{
    return i >= 0 && i < m_items.GetCount() ? m_items.GetAt(i) : nullptr;
}

void kvoImagePool::Remove(kvoImagePoolItem* item)
{
    const int i = m_items.Find(item);
    if (i < 0)
        return;
    m_items.RemoveAt(i);
    delete item;
}

void kvoImagePool::RemoveAll()
{
    m_items.DeleteAll();
}

BOOL kvoImagePool::Write(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    // The pictures the saved document shows, in pool order.
    std::vector<int> used;
    kvoDocument* doc = header ? header->GetDocument() : nullptr;
    if (doc && doc->GetCanvas())
        CollectIds(doc->GetCanvas(), used);
    std::vector<kvoImagePoolItem*> chosen;
    for (kvoImagePoolItem* item : m_items)
        if (item && item->GetImage() && std::find(used.begin(), used.end(), item->GetId()) != used.end())
            chosen.push_back(item);
    try {
        WriteInt32(file, HeaderVersion(header));
        WriteInt32(file, int32_t(chosen.size()));
        for (kvoImagePoolItem* item : chosen)
            if (!item->Write(file, header))
                return FALSE;
        file->Flush();
    } catch (CFileException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvoImagePool::Read(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        ReadInt32(file); // the writer's version, not needed
        const int32_t count = ReadInt32(file);
        // Every record takes at least its three words.
        if (count < 0 || ULONGLONG(count) > BytesLeft(file) / 12)
            return FALSE;
        for (int32_t i = 0; i < count; ++i) {
            auto item = std::make_unique<kvoImagePoolItem>(this, nullptr, 0);
            if (item->Read(file, header) && !FindItem(item->GetId()))
                m_items.Add(item.release());
        }
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}
