#include "drawing/model/kvoImagePool.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoRecordWords.h"
#include "platform/image/CDibImage.h"
#include "platform/image/CMetafileImage.h"
#include "platform/image/DibReducer.h"
#include "platform/image/EmfPlayer.h"
#include "platform/image/ImageIO.h"
#include "platform/io/CArchive.h"
#include "platform/io/CMemFile.h"
#include "platform/io/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <unordered_set>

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

// What a reduced copy reads of a packed picture first: the largest header
// StatedStreamSize lets through, its masks and a full colour table. The rest
// comes through in pieces.
constexpr size_t kReducerHead = 1024 + 12 + 256 * 4;
constexpr size_t kReducerPiece = size_t(64) << 10;

// Cores to pack and unpack on.
unsigned Workers()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

// f (i) for i in 0 .. count - 1 on all cores; an exception reaches the caller.
template <typename F>
void ParallelFor(size_t count, F&& f)
{
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        for (size_t i; (i = next++) < count;) {
            try {
                f(i);
            } catch (...) {
                std::lock_guard<std::mutex> hold(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> threads;
    const size_t helpers = std::min<size_t>(Workers(), count) - (count ? 1 : 0);
    for (size_t t = 0; t < helpers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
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
        std::lock_guard<std::mutex> hold(m_unpacking);
        delete m_pImage;
        m_pImage = nullptr;
        m_deferredBytes = std::vector<BYTE>();
        m_jpegPreview = CDib();
        m_deferred.store(false, std::memory_order_release);
    }
    return m_nRefCount;
}

CBaseImage* kvoImagePoolItem::GetImage() const
{
    if (!m_deferred.load(std::memory_order_acquire))
        return m_pImage;
    std::lock_guard<std::mutex> hold(m_unpacking);
    if (m_deferred.load(std::memory_order_relaxed)) {
        // Checked at open, so only a lack of memory fails here; the bytes
        // stay for another try, and a save fails rather than lose them.
        std::unique_ptr<CBaseImage> picture;
        if (m_deferredJpeg) {
            auto jpeg = std::make_unique<CJpegImage>();
            if (jpeg->ReadBytes(m_deferredBytes.data(), m_deferredBytes.size()))
                picture = std::move(jpeg);
        } else {
            picture = UnpackPicture(m_nDeferredKind, m_deferredBytes);
        }
        if (!picture)
            return nullptr;
        m_pImage = picture.release();
        m_deferredBytes = std::vector<BYTE>();
        m_jpegPreview = CDib();
        m_deferredJpeg = false;
        m_deferred.store(false, std::memory_order_release);
    }
    return m_pImage;
}

void kvoImagePoolItem::DeferUnpacking(int kind, std::vector<BYTE>&& packed)
{
    std::vector<BYTE> head;
    Gzip::DecompressHead(packed.data(), packed.size(), head, sizeof(BITMAPINFOHEADER));
    std::lock_guard<std::mutex> hold(m_unpacking);
    delete m_pImage;
    m_pImage = nullptr;
    m_deferredHeader = BITMAPINFOHEADER{};
    if (head.size() == sizeof(BITMAPINFOHEADER))
        std::memcpy(&m_deferredHeader, head.data(), head.size());
    m_nDeferredKind = kind;
    m_deferredBytes = std::move(packed);
    m_deferredJpeg = false;
    m_jpegPreview = CDib();
    m_deferred.store(true, std::memory_order_release);
}

void kvoImagePoolItem::DeferDecoding(ImageIO::JpegForShowing&& shown)
{
    std::lock_guard<std::mutex> hold(m_unpacking);
    delete m_pImage;
    m_pImage = nullptr;
    m_deferredHeader = shown.stated;
    m_nDeferredKind = 1;
    m_deferredBytes = std::move(shown.bytes);
    m_jpegPreview = std::move(shown.preview);
    m_deferredJpeg = true;
    m_deferred.store(true, std::memory_order_release);
}

BOOL kvoImagePoolItem::GetStatedHeader(BITMAPINFOHEADER& header) const
{
    std::lock_guard<std::mutex> hold(m_unpacking);
    if (m_deferred.load(std::memory_order_relaxed)) {
        header = m_deferredHeader;
        return TRUE;
    }
    const BITMAPINFOHEADER* bi = m_pImage ? static_cast<const CBaseImage*>(m_pImage)->GetBI() : nullptr;
    if (!bi)
        return FALSE;
    header = *bi;
    return TRUE;
}

BOOL kvoImagePoolItem::GetPixelSize(CSize& size) const
{
    std::lock_guard<std::mutex> hold(m_unpacking);
    if (m_deferred.load(std::memory_order_relaxed)) {
        size = CSize(m_deferredHeader.biWidth, std::abs(m_deferredHeader.biHeight));
        return size.cx > 0 && size.cy > 0;
    }
    const CDib* dib = m_pImage ? m_pImage->GetDib() : nullptr;
    if (!dib || dib->IsEmpty())
        return FALSE;
    size = dib->GetDimensions();
    return TRUE;
}

std::shared_ptr<CBaseImage> kvoImagePoolItem::SharedReducedCopy(int w, int h) const
{
    constexpr size_t kKeptSizes = 4;
    const bool packed = IsPacked();
    auto matches = [&](const Reduced& r) {
        return r.fromPacked == packed && r.copy->GetWidth() == w && r.copy->GetHeight() == h;
    };
    {
        std::lock_guard<std::mutex> hold(m_reducedLock);
        for (auto it = m_reduced.begin(); it != m_reduced.end(); ++it)
            if (matches(*it)) {
                std::rotate(m_reduced.begin(), it, it + 1);
                return m_reduced.front().copy;
            }
    }
    std::shared_ptr<CBaseImage> made = ReducedCopy(w, h);
    if (!made)
        return nullptr;
    std::lock_guard<std::mutex> hold(m_reducedLock);
    // Another thread may have made the same meanwhile: its copy is the one kept.
    for (const Reduced& r : m_reduced)
        if (matches(r))
            return r.copy;
    m_reduced.insert(m_reduced.begin(), Reduced{made, packed});
    if (m_reduced.size() > kKeptSizes)
        m_reduced.pop_back();
    return made;
}

std::unique_ptr<CBaseImage> kvoImagePoolItem::ReducedCopy(int w, int h) const
{
    std::lock_guard<std::mutex> hold(m_unpacking);
    if (!m_deferred.load(std::memory_order_relaxed)) {
        const CDib* dib = m_pImage ? m_pImage->GetDib() : nullptr;
        return dib ? DibReducer::Reduce(*dib, w, h) : nullptr;
    }
    if (m_deferredJpeg) {
        // The eighth when it is large enough, else the bytes decoded at about
        // the size asked.
        if (m_jpegPreview.GetWidth() >= w && m_jpegPreview.GetHeight() >= h)
            return DibReducer::Reduce(m_jpegPreview, w, h);
        CDib scaled;
        if (!ImageIO::DecodeJpegReduced(m_deferredBytes.data(), m_deferredBytes.size(), w, h, scaled))
            return nullptr;
        return DibReducer::Reduce(scaled, w, h);
    }
    // The rows pass through a small buffer and only the sampled ones are
    // read; the record was checked whole at the open.
    std::vector<BYTE> head;
    if (!Gzip::DecompressHead(m_deferredBytes.data(), m_deferredBytes.size(), head, kReducerHead))
        return nullptr;
    DibReducer reducer(head.data(), head.size(), w, h);
    const size_t stride = size_t(reducer.Stride());
    const size_t stated = StatedStreamSize(m_nDeferredKind, head);
    if (!reducer.HeadBytes() || !stated)
        return nullptr;
    const size_t rowsEnd = reducer.HeadBytes() + stride * size_t(reducer.Rows());
    size_t at = 0;              // stream bytes seen
    std::vector<BYTE> part;     // a row split between pieces
    part.reserve(stride);
    auto take = [&](const BYTE* data, size_t size) {
        while (size > 0 && at < rowsEnd) {
            if (at < reducer.HeadBytes()) {
                const size_t skip = std::min(size, reducer.HeadBytes() - at);
                at += skip, data += skip, size -= skip;
                continue;
            }
            const int row = int((at - reducer.HeadBytes()) / stride);
            const size_t within = (at - reducer.HeadBytes()) % stride;
            const size_t n = std::min(size, stride - within);
            if (reducer.Wants(row)) {
                if (within == 0 && n == stride) {
                    reducer.Take(row, data);
                } else {
                    part.insert(part.end(), data, data + n);
                    if (part.size() == stride) {
                        reducer.Take(row, part.data());
                        part.clear();
                    }
                }
            }
            at += n, data += n, size -= n;
        }
        return true;
    };
    if (!Gzip::Stream(m_deferredBytes.data(), m_deferredBytes.size(), stated, kReducerPiece, take) || at < rowsEnd)
        return nullptr;
    return reducer.Finish();
}

void kvoImagePoolItem::KeepUnreadable(int kind, std::vector<BYTE>&& packed)
{
    m_nUnreadableKind = kind;
    m_unreadable = std::move(packed);
}

int kvoImagePoolItem::GetStoredKind() const
{
    // A record left packed is a raster picture's.
    if (m_deferred.load(std::memory_order_acquire))
        return 1;
    return m_pImage ? PictureKind(m_pImage) : m_nUnreadableKind;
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
    if (!file || (!HasPicture() && !IsUnreadable()) || m_nId < 1)
        return FALSE;
    const int kind = GetStoredKind();
    try {
        if (HeaderVersion(header) < KVO_VERSION_POOL_GZIP) {
            CBaseImage* image = GetImage();
            if (!image)
                return FALSE;
            const long size = image->GetSize();
            if (size <= 0 || size > INT32_MAX)
                return FALSE;
            WriteInt32(file, m_nId);
            WriteInt32(file, int32_t(size));
            WriteInt32(file, kind);
            const ULONGLONG start = file->GetPosition();
            if (!WritePictureStream(image, file) || file->GetPosition() - start != ULONGLONG(size))
                return FALSE;
            file->Flush();
            return TRUE;
        }
        // Packed whole in memory first, so that a failure leaves no part of
        // the record behind.
        std::vector<BYTE> packed;
        if (IsUnreadable())
            packed = m_unreadable;
        else if (!Pack(packed))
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

BOOL kvoImagePoolItem::PackPicture(CBaseImage* image, std::vector<BYTE>& packed)
{
    return PackPicture(image, packed, nullptr);
}

BOOL kvoImagePoolItem::Pack(std::vector<BYTE>& packed) const
{
    return PackPicture(GetImage(), packed, &m_packed);
}

// gzip output depends on the input bytes alone (no time or name in the
// header), so bytes of the same size and checksums give the member made
// before. The bytes are checksummed first only when a member of their size
// is kept; a member made takes its CRC from its own trailer.
bool kvoImagePoolItem::PackBytes(const BYTE* data, size_t size, std::vector<BYTE>& packed, PackedCache* cache)
{
    if (!cache)
        return Gzip::Compress(data, size, packed);
    auto adlerOf = [&] { return adler32_z(adler32_z(0, nullptr, 0), data, size); };
    if (!cache->member.empty() && cache->size == size && cache->crc == crc32_z(crc32_z(0, nullptr, 0), data, size) &&
        cache->adler == adlerOf()) {
        packed = cache->member;
        return true;
    }
    cache->member.clear();
    cache->member.shrink_to_fit();
    if (!Gzip::Compress(data, size, packed))
        return false;
    if (packed.size() >= 8 && packed.size() <= kKeptMemberLimit) {
        const BYTE* trailer = packed.data() + packed.size() - 8;
        cache->size = size;
        cache->crc = (unsigned long)trailer[0] | (unsigned long)trailer[1] << 8 | (unsigned long)trailer[2] << 16 |
                     (unsigned long)trailer[3] << 24;
        cache->adler = adlerOf();
        cache->member = packed;
    }
    return true;
}

BOOL kvoImagePoolItem::PackPicture(CBaseImage* image, std::vector<BYTE>& packed, PackedCache* cache)
{
    if (!image)
        return FALSE;
    try {
        // A raster picture's byte form is its packed DIB: packed from where
        // it lies, not from a copy. A class of its own may write otherwise.
        const std::type_info& type = typeid(*image);
        const bool packedDib = type == typeid(CDibImage) || type == typeid(CJpegImage) || type == typeid(CPngImage) ||
                               type == typeid(CTiffImage);
        const CDib* dib = packedDib ? image->GetDib() : nullptr;
        if (dib && dib->GetPacked()) {
            if (!PackBytes(dib->GetPacked(), size_t(dib->GetSize()), packed, cache))
                return FALSE;
        } else {
            CMemFile stream(1 << 16);
            if (!WritePictureStream(image, &stream))
                return FALSE;
            if (!PackBytes(stream.GetData(), size_t(stream.GetLength()), packed, cache))
                return FALSE;
        }
    } catch (CFileException&) {
        return FALSE;
    } catch (CMemoryException&) {
        return FALSE;
    } catch (std::bad_alloc&) {
        return FALSE;
    }
    return packed.size() <= INT32_MAX;
}

std::unique_ptr<CBaseImage> kvoImagePoolItem::UnpackPicture(int kind, const std::vector<BYTE>& packed)
{
    // Unpacked only as far as the picture's own header says it reaches, so
    // that a small item cannot grow into gigabytes before it is refused.
    std::vector<BYTE> head, stream;
    if (!Gzip::DecompressHead(packed.data(), packed.size(), head, std::max(Emf::kHeaderSize, sizeof(BITMAPINFOHEADER))))
        return nullptr;
    const size_t stated = StatedStreamSize(kind, head);
    if (!stated || !Gzip::Decompress(packed.data(), packed.size(), stream, stated, stated))
        return nullptr;
    if (kind != 0) {
        // The unpacked bytes become the picture's own.
        auto dib = std::make_unique<CDibImage>();
        if (!dib->GetDib()->CreateFromPacked(std::move(stream)))
            return nullptr;
        return dib;
    }
    CMemFile memory(stream.data(), UINT(stream.size()));
    return ReadPicture(&memory, kind, int(stream.size()));
}

bool kvoImagePoolItem::CheckPacked(int kind, const std::vector<BYTE>& packed)
{
    if (kind == 0)
        return false;
    // The same steps as UnpackPicture, down to the DIB's own check of its
    // header against its size.
    std::vector<BYTE> head;
    if (!Gzip::DecompressHead(packed.data(), packed.size(), head, std::max(Emf::kHeaderSize, sizeof(BITMAPINFOHEADER))))
        return false;
    const size_t stated = StatedStreamSize(kind, head);
    size_t total = 0;
    return stated && Gzip::Measure(packed.data(), packed.size(), stated, head, sizeof(BITMAPINFOHEADER), total) &&
           CDib::PackedBytesNeeded(head.data(), total) != 0;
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
    std::unique_ptr<CBaseImage> picture = UnpackPicture(kind, packed);
    if (!picture)
        return FALSE;
    m_pImage = picture.release();
    return TRUE;
}

// --- packing in the background ----------------------------------------------------

// Packs the items on all cores while the save goes on, never more than a
// window of items ahead of the writer, so that packed pictures do not pile
// up in memory.
class kvoImagePoolPacking {
public:
    explicit kvoImagePoolPacking(std::vector<kvoImagePoolItem*> items)
        : m_items(std::move(items)), m_slots(m_items.size())
    {
        const size_t threads = std::min<size_t>(Workers(), m_items.size());
        m_window = 2 * threads;
        for (size_t t = 0; t < threads; ++t)
            m_threads.emplace_back([this] { Work(); });
    }
    kvoImagePoolPacking(const kvoImagePoolPacking&) = delete;
    kvoImagePoolPacking& operator=(const kvoImagePoolPacking&) = delete;
    ~kvoImagePoolPacking()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

    const std::vector<kvoImagePoolItem*>& Items() const { return m_items; }

    // Item i's gzip member, once packed; FALSE when it could not be.
    BOOL Take(size_t i, std::vector<BYTE>& packed)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [&] { return m_slots[i].done; });
        packed = std::move(m_slots[i].packed);
        m_taken = std::max(m_taken, i + 1);
        const bool ok = m_slots[i].ok;
        hold.unlock();
        m_changed.notify_all();
        return ok ? TRUE : FALSE;
    }

private:
    struct Slot {
        std::vector<BYTE> packed;
        bool ok = false;
        bool done = false;
    };

    void Work()
    {
        for (;;) {
            size_t i;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                m_changed.wait(hold, [&] { return m_stop || m_next >= m_slots.size() || m_next < m_taken + m_window; });
                if (m_stop || m_next >= m_slots.size())
                    return;
                i = m_next++;
            }
            std::vector<BYTE> packed;
            const kvoImagePoolItem* item = m_items[i];
            BOOL ok;
            if (item->IsUnreadable()) {
                packed = item->GetUnreadableBytes();
                ok = TRUE;
            } else {
                ok = item->Pack(packed);
            }
            {
                std::lock_guard<std::mutex> hold(m_lock);
                m_slots[i].packed = std::move(packed);
                m_slots[i].ok = ok;
                m_slots[i].done = true;
            }
            m_changed.notify_all();
        }
    }

    std::vector<kvoImagePoolItem*> m_items;
    std::vector<Slot> m_slots;
    std::vector<std::thread> m_threads;
    std::mutex m_lock;
    std::condition_variable m_changed;
    size_t m_next = 0;
    size_t m_taken = 0;
    size_t m_window = 1;
    bool m_stop = false;
};

// --- the pool -------------------------------------------------------------------

kvoImagePool::~kvoImagePool() = default;

int kvoImagePool::Add(CBaseImage* image)
{
    if (!image)
        return 0;
    const int id = FreeId();
    Insert(new kvoImagePoolItem(this, image, id));
    return id;
}

int kvoImagePool::FreeId() const
{
    int id = 1;
    while (FindItem(id))
        ++id;
    return id;
}

int kvoImagePool::AddDeferred(ImageIO::JpegForShowing&& shown)
{
    const int id = FreeId();
    auto* item = new kvoImagePoolItem(this, nullptr, id);
    item->DeferDecoding(std::move(shown));
    Insert(item);
    return id;
}

void kvoImagePool::Insert(kvoImagePoolItem* item)
{
    m_items.Add(item);
    m_byId.emplace(item->GetId(), item);
}

kvoImagePoolItem* kvoImagePool::FindItem(int id) const
{
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second;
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
        // A group taken back by an undo is not written, nor is what it holds:
        // a floor plan's picture must not go into the file after its plan.
        if (!child->HasFlags(KVO_LIVE))
            continue;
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
        if (const kvoImagePoolItem* item = FindItem(id); item && item->HasPicture())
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
    if (const auto found = m_byId.find(item->GetId()); found != m_byId.end() && found->second == item)
        m_byId.erase(found);
    delete item;
}

void kvoImagePool::RemoveAll()
{
    m_items.DeleteAll();
    m_byId.clear();
}

std::vector<kvoImagePoolItem*> kvoImagePool::ItemsToWrite(kvoFileHeader* header) const
{
    std::vector<int> used;
    kvoDocument* doc = header ? header->GetDocument() : nullptr;
    if (doc && doc->GetCanvas())
        CollectIds(doc->GetCanvas(), used);
    const std::unordered_set<int> shown(used.begin(), used.end());
    // Unread records go back only into the layout they came in.
    const bool packed = HeaderVersion(header) >= KVO_VERSION_POOL_GZIP;
    std::vector<kvoImagePoolItem*> chosen;
    for (kvoImagePoolItem* item : m_items)
        if (item && (item->HasPicture() || (packed && item->IsUnreadable())) && shown.count(item->GetId()))
            chosen.push_back(item);
    return chosen;
}

void kvoImagePoolPackingDelete::operator()(kvoImagePoolPacking* packing) const
{
    delete packing;
}

kvoImagePoolPackingPtr kvoImagePool::BeginPacking(kvoFileHeader* header)
{
    if (HeaderVersion(header) < KVO_VERSION_POOL_GZIP)
        return nullptr;
    return kvoImagePoolPackingPtr(new kvoImagePoolPacking(ItemsToWrite(header)));
}

BOOL kvoImagePool::Write(CFile* file, kvoFileHeader* header, kvoImagePoolPacking* packing)
{
    if (!file)
        return FALSE;
    // The pictures the saved document shows, in pool order.
    const std::vector<kvoImagePoolItem*> chosen = ItemsToWrite(header);
    std::unique_ptr<kvoImagePoolPacking> own;
    if (HeaderVersion(header) >= KVO_VERSION_POOL_GZIP && (!packing || packing->Items() != chosen)) {
        own = std::make_unique<kvoImagePoolPacking>(chosen);
        packing = own.get();
    }
    try {
        WriteInt32(file, HeaderVersion(header));
        WriteInt32(file, int32_t(chosen.size()));
        for (size_t i = 0; i < chosen.size(); ++i) {
            if (HeaderVersion(header) < KVO_VERSION_POOL_GZIP) {
                if (!chosen[i]->Write(file, header))
                    return FALSE;
                continue;
            }
            std::vector<BYTE> packed;
            if (!packing->Take(i, packed))
                return FALSE;
            WriteInt32(file, chosen[i]->GetId());
            WriteInt32(file, int32_t(packed.size()));
            WriteInt32(file, chosen[i]->GetStoredKind());
            file->Write(packed.data(), UINT(packed.size()));
        }
        file->Flush();
    } catch (CFileException&) {
        return FALSE;
    }
    return TRUE;
}

namespace {

// One record of a packed pool section, read but not yet unpacked.
struct PackedRecord {
    int32_t id = 0;
    int32_t kind = 0;
    std::vector<BYTE> packed;
    std::unique_ptr<CBaseImage> picture;
    bool sound = false; // a raster record that unpacks, left packed till used
};

// Records unpacked together: enough to keep every core busy, few enough
// that their packed bytes stay small beside the pictures.
constexpr size_t kRecordsAtOnce = 256;
constexpr size_t kPackedBytesAtOnce = size_t(64) << 20;
// Below this many packed bytes, or records, the other cores cost more than
// they save.
constexpr size_t kPackedBytesForCores = size_t(1) << 20;
constexpr size_t kRecordsForCores = 64;

} // namespace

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
        if (HeaderVersion(header) < KVO_VERSION_POOL_GZIP) {
            for (int32_t i = 0; i < count; ++i) {
                auto item = std::make_unique<kvoImagePoolItem>(this, nullptr, 0);
                if (item->Read(file, header) && !FindItem(item->GetId()))
                    Insert(item.release());
            }
            return TRUE;
        }
        for (int32_t done = 0; done < count;) {
            std::vector<PackedRecord> records;
            size_t bytes = 0;
            while (done < count && records.size() < kRecordsAtOnce && bytes < kPackedBytesAtOnce) {
                PackedRecord r;
                r.id = ReadInt32(file);
                // The rest of such a record cannot be told from what follows it.
                if (r.id < 1)
                    ThrowDamaged(file);
                const int32_t size = ReadInt32(file);
                r.kind = ReadInt32(file);
                if (size < 0 || ULONGLONG(size) > BytesLeft(file))
                    ThrowDamaged(file);
                r.packed.resize(size_t(size));
                if (size && file->Read(r.packed.data(), UINT(size)) != UINT(size))
                    ThrowDamaged(file);
                bytes += size_t(size);
                records.push_back(std::move(r));
                ++done;
            }
            // Raster pictures are only checked here and unpacked when first
            // shown: a fresh open need not fill memory with pictures of pages
            // nobody looks at. Metafiles are few and small, and read on this
            // thread.
            const bool onCores = bytes >= kPackedBytesForCores || records.size() >= kRecordsForCores;
            if (onCores)
                ParallelFor(records.size(), [&](size_t i) {
                    if (records[i].kind != 0)
                        records[i].sound = kvoImagePoolItem::CheckPacked(records[i].kind, records[i].packed);
                });
            for (PackedRecord& r : records) {
                if (r.kind == 0)
                    r.picture = kvoImagePoolItem::UnpackPicture(r.kind, r.packed);
                else if (!onCores)
                    r.sound = kvoImagePoolItem::CheckPacked(r.kind, r.packed);
                if (FindItem(r.id))
                    continue;
                if (r.picture) {
                    Insert(new kvoImagePoolItem(this, r.picture.release(), r.id));
                } else if (r.sound) {
                    auto* item = new kvoImagePoolItem(this, nullptr, r.id);
                    item->DeferUnpacking(r.kind, std::move(r.packed));
                    Insert(item);
                } else if (!r.packed.empty()) {
                    auto* item = new kvoImagePoolItem(this, nullptr, r.id);
                    item->KeepUnreadable(r.kind, std::move(r.packed));
                    Insert(item);
                }
            }
        }
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}
