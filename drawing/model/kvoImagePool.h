#pragma once

// The pictures of one document, each held once with a numeric id and a
// count of the painters that use it. Painters keep only the id. The pool is
// written after the object tree, every picture packed as a gzip member (on
// all cores, each member the same bytes one core makes), and read back
// before the painters need it: raster pictures checked on all cores and
// left packed until first shown, then unpacked straight into their own
// buffers.

#include "platform/base/Types.h"
#include "platform/base/qelOwnedPtrArray.h"
#include "platform/image/CDib.h"
#include "platform/image/ImageIO.h"

#include "platform/text/CString.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class CBaseImage;
class CFile;
class kvoFileHeader;
class kvoGroup;
class kvoImagePool;
class kvoImagePoolPacking;

// Owns a packing under way; destroying it stops the packing.
struct kvoImagePoolPackingDelete {
    void operator()(kvoImagePoolPacking* packing) const;
};
using kvoImagePoolPackingPtr = std::unique_ptr<kvoImagePoolPacking, kvoImagePoolPackingDelete>;

class kvoImagePoolItem {
public:
    // Takes image (may be NULL); refCount 0.
    kvoImagePoolItem(kvoImagePool* pool, CBaseImage* image, int id);
    kvoImagePoolItem(const kvoImagePoolItem&) = delete;
    kvoImagePoolItem& operator=(const kvoImagePoolItem&) = delete;
    virtual ~kvoImagePoolItem();

    int GetId() const { return m_nId; }
    int GetRefCount() const { return m_nRefCount; }
    // A picture left packed at open is unpacked here, on first use.
    CBaseImage* GetImage() const;
    // Whether there is a picture to show, without unpacking it. Safe while
    // another thread unpacks: the flag is read first.
    bool HasPicture() const { return m_deferred.load(std::memory_order_acquire) || m_pImage; }
    kvoImagePool* GetPool() const { return m_pPool; }
    // Whether the picture still waits packed (a raster picture, then).
    bool IsPacked() const { return m_deferred.load(std::memory_order_acquire); }
    // The picture's pixels across and down, packed or not; FALSE for a
    // picture without a bitmap (a metafile) or none.
    BOOL GetPixelSize(CSize& size) const;
    // The picture reduced to w x h pixels, each the mean of up to 4 x 4 of
    // its own; a picture still packed is reduced as it unpacks and stays
    // packed, so that pictures shown small never fill memory whole. NULL
    // without a bitmap.
    std::unique_ptr<CBaseImage> ReducedCopy(int w, int h) const;
    // The same, shared by every object that shows the picture at that size:
    // a picture placed many times is reduced (and converted for drawing)
    // once. Copies of a few sizes are kept.
    std::shared_ptr<CBaseImage> SharedReducedCopy(int w, int h) const;

    // Keeps a raster record packed until its picture is first asked for. The
    // record must have passed CheckPacked: the open has already told the
    // user which pictures are unreadable.
    void DeferUnpacking(int kind, std::vector<BYTE>&& packed);

    // Keeps a JPEG file's bytes until its picture is first asked for: until
    // then its reduced copies come from the file's eighth (shown.preview) or
    // from the bytes decoded at the size asked, never from the whole picture.
    void DeferDecoding(ImageIO::JpegForShowing&& shown);
    // The header the picture has or will have when unpacked or decoded;
    // FALSE without a bitmap.
    BOOL GetStatedHeader(BITMAPINFOHEADER& header) const;

    // A record whose picture could not be made keeps its packed bytes and
    // kind word, so that a save writes it back as it was instead of losing
    // it; such an item has no picture to show.
    void KeepUnreadable(int kind, std::vector<BYTE>&& packed);
    bool IsUnreadable() const { return !m_pImage && !m_unreadable.empty(); }
    const std::vector<BYTE>& GetUnreadableBytes() const { return m_unreadable; }
    // The kind word the item is written with.
    int GetStoredKind() const;

    int AddRef() { return ++m_nRefCount; }
    // Below 1 the picture goes at once.
    int Release();

    // One record of the pool section. Write fails (nothing half-written is
    // reported as done) when the picture cannot be written or packed.
    BOOL Write(CFile* file, kvoFileHeader* header);
    // FALSE when the picture cannot be made from the record, whose bytes are
    // then consumed so that the next record can be read. A record that
    // cannot be walked over (id 0, a length beyond the stream) throws
    // CArchiveException: nothing after it can be trusted.
    BOOL Read(CFile* file, kvoFileHeader* header);

    // The picture's own byte form, as the pool stores it.
    static BOOL WritePictureStream(CBaseImage* image, CFile* file);
    // That byte form as one gzip member; FALSE when it cannot be made.
    static BOOL PackPicture(CBaseImage* image, std::vector<BYTE>& packed);
    // The same for this item's picture; a picture whose byte form is what
    // the last call packed gets that member again without packing.
    BOOL Pack(std::vector<BYTE>& packed) const;
    // The picture a packed record holds, or NULL when it cannot be made.
    static std::unique_ptr<CBaseImage> UnpackPicture(int kind, const std::vector<BYTE>& packed);
    // Whether UnpackPicture would make a raster picture of the record, found
    // without keeping what it unpacks to.
    static bool CheckPacked(int kind, const std::vector<BYTE>& packed);
    // The kind word: 0 for a metafile, 1 for any other picture.
    static int PictureKind(CBaseImage* image);

private:
    // The last member Pack made and the size and checksums of what it was
    // made from. Kept for small members only: big pictures are rarely many
    // and would double the memory they take.
    struct PackedCache {
        size_t size = 0;
        unsigned long crc = 0, adler = 0;
        std::vector<BYTE> member;
    };
    static constexpr size_t kKeptMemberLimit = size_t(1) << 20;
    static BOOL PackPicture(CBaseImage* image, std::vector<BYTE>& packed, PackedCache* cache);
    static bool PackBytes(const BYTE* data, size_t size, std::vector<BYTE>& packed, PackedCache* cache);

    mutable PackedCache m_packed;
    mutable CBaseImage* m_pImage = nullptr;
    // A record left packed (DeferUnpacking); unpacked once, under the lock,
    // by whichever thread asks first.
    mutable std::atomic<bool> m_deferred{false};
    mutable std::mutex m_unpacking;
    // SharedReducedCopy's copies, the latest first, each with whether the
    // picture was still packed when it was made: a copy made from the
    // packed form is not handed out once the picture has been unpacked.
    struct Reduced {
        std::shared_ptr<CBaseImage> copy;
        bool fromPacked;
    };
    mutable std::mutex m_reducedLock;
    mutable std::vector<Reduced> m_reduced;
    mutable std::vector<BYTE> m_deferredBytes;
    // The deferred bytes are a JPEG file's (DeferDecoding), not a packed record.
    mutable bool m_deferredJpeg = false;
    mutable CDib m_jpegPreview;
    BITMAPINFOHEADER m_deferredHeader;
    int m_nDeferredKind = 1;
    int m_nId = 0;
    int m_nRefCount = 0;
    kvoImagePool* m_pPool = nullptr;
    std::vector<BYTE> m_unreadable;
    int m_nUnreadableKind = 1;
};

class kvoImagePool {
public:
    kvoImagePool() = default;
    kvoImagePool(const kvoImagePool&) = delete;
    kvoImagePool& operator=(const kvoImagePool&) = delete;
    virtual ~kvoImagePool();

    // A new item holding image (the pool takes it) with refCount 0 and the
    // smallest free id from 1; returns the id, 0 for a NULL image.
    int Add(CBaseImage* image);
    // The same for a JPEG file decoded only when its picture is asked for.
    int AddDeferred(ImageIO::JpegForShowing&& shown);
    kvoImagePoolItem* FindItem(int id) const;
    CBaseImage* GetImage(int id) const;
    // The new count; -1 when no item has the id.
    int AddRef(int id);
    // The count left; an item whose count falls below 1 is removed. Id 0 or
    // an unknown id gives 0.
    int Release(int id);
    // One reference for every live object below group whose fill is a
    // picture fill; groups are searched whatever their flags.
    void AddRefFromTree(kvoGroup* group);
    // The pictures the tree shows that the pool does not hold or could not
    // read: each by its file name, or by its number when it has none, once,
    // in tree order.
    std::vector<CString> MissingPictures(kvoGroup* group) const;
    // Every item whose count is 0 leaves the pool.
    void RemoveUnused();

    int GetCount() const { return m_items.GetCount(); }
    // NULL outside 0 .. count - 1.
    kvoImagePoolItem* GetAt(int i) const;
    void Remove(kvoImagePoolItem* item);
    void RemoveAll();

    // The pool section of the document the header belongs to: every item a
    // live object of that document shows, by a picture object or a picture
    // fill, once. FALSE when an item cannot be written; the save must fail.
    // With packing from BeginPacking, the items come packed from there.
    BOOL Write(CFile* file, kvoFileHeader* header, kvoImagePoolPacking* packing = nullptr);
    // Starts packing, in the background, what Write (file, header) is about
    // to write, so that a save packs the pictures while it writes the object
    // tree. NULL when the header's format keeps the pictures unpacked. The
    // pool and its pictures must stay as they are until Write or until the
    // packing is destroyed (which stops it).
    kvoImagePoolPackingPtr BeginPacking(kvoFileHeader* header);
    // FALSE for a damaged section. Of several records with one id the first
    // is kept; a packed record whose picture cannot be made is kept unread
    // (see KeepUnreadable), and counts as missing.
    BOOL Read(CFile* file, kvoFileHeader* header);

    // The ids the live objects below group use, each once, in tree order.
    static void CollectIds(kvoGroup* group, std::vector<int>& ids);

private:
    // The items the document shows, in pool order.
    std::vector<kvoImagePoolItem*> ItemsToWrite(kvoFileHeader* header) const;
    void Insert(kvoImagePoolItem* item);
    // The smallest id from 1 that no item has.
    int FreeId() const;

    qelOwnedPtrArray<kvoImagePoolItem> m_items{TRUE};
    // The items by id: a document of thousands of picture fills looks ids up
    // for every painter.
    std::unordered_map<int, kvoImagePoolItem*> m_byId;
};
