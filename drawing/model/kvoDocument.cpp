#include "drawing/model/kvoDocument.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument_ThumbnailDrawing.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoReadTrace.h"
#include "drawing/model/kvoRecordWords.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/model/kvoTextDraw.h"
#include "platform/image/CDib.h"
#include "platform/io/CArchive.h"
#include "platform/io/CMemFile.h"
#include "platform/io/CompoundFile.h"
#include "platform/io/FreshPages.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>

uint64_t kvoDigestOf(const unsigned char* bytes, size_t size)
{
    const std::string_view view(reinterpret_cast<const char*>(bytes), size);
    const uint64_t h = std::hash<std::string_view>{}(view) ^ (uint64_t(size) * 0x9E3779B97F4A7C15ull);
    return h ? h : 1;
}

const std::vector<unsigned char>& kvoZeroedRecord(const std::vector<unsigned char>& record,
                                                  const kvoRecordRanges& skip)
{
    thread_local std::vector<unsigned char> kept;
    kept.assign(record.begin(), record.end());
    for (const auto& [from, to] : skip)
        if (from < to && to <= kept.size())
            std::fill(kept.begin() + ptrdiff_t(from), kept.begin() + ptrdiff_t(to), 0);
    return kept;
}

namespace {

constexpr const char* kContents = "Contents";
// The heap readied for the tree read from a stream of n bytes: n times this,
// up to the most.
constexpr ULONGLONG kHeapPerByte = 12;
constexpr ULONGLONG kMostHeapRoom = ULONGLONG(24) << 20;
constexpr const char* kOpenFailed = "Failed to open document.";
constexpr const char* kPicturesUnreadable = "These pictures could not be read and are not shown:";
constexpr const char* kSaveFailed = "Failed to save document.";

CString Describe(const char* headline, const CException& e)
{
    CString text(headline);
    const CString detail = e.GetErrorMessage();
    if (!detail.IsEmpty()) {
        text += "\n";
        text += detail;
    }
    return text;
}

// The user sees the short message; the log keeps where reading stopped.
void LogRefusal(const char* path, CFile* stream)
{
    CString line;
    unsigned long long at = 0;
    try {
        at = stream ? stream->GetPosition() : 0;
    } catch (CException&) {
    }
    line.Format("document refused: [%s] stopped at offset %llu; last read: %s", path ? path : "", at,
                kvoReadTrace::Describe().GetString());
    GetShellServices()->WriteLog(line);
}

uint64_t Digest(const std::vector<BYTE>& record)
{
    return kvoDigestOf(record.data(), record.size());
}

// A memory file whose bytes are a vector's, made in room for the size
// expected: the record of a page is had without a copy.
class RecordFile : public CMemFile {
public:
    explicit RecordFile(size_t expected) : CMemFile(UINT(1) << 20) { m_bytes.reserve(expected); }
    ~RecordFile() override { Detach(); }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    std::vector<BYTE> Take()
    {
        const size_t size = size_t(GetLength());
        Detach();
        m_bytes.resize(size);
        return std::move(m_bytes);
    }

protected:
    BYTE* Alloc(size_t bytes) override { return Realloc(nullptr, bytes); }
    BYTE* Realloc(BYTE*, size_t bytes) override
    {
        m_bytes.resize(std::max<size_t>(bytes, 1));
        return m_bytes.data();
    }
    void Free(BYTE*) override {}

private:
    std::vector<BYTE> m_bytes;
};

} // namespace


kvoDocument::kvoDocument() = default;

kvoDocument::~kvoDocument()
{
    ClearContents();
    if (kvoObjectFactory::GetInstance()->GetDocument() == this)
        kvoObjectFactory::GetInstance()->SetDocument(nullptr);
}

void kvoDocument::ClearContents()
{
    delete m_pCanvas;
    m_pCanvas = nullptr;
    m_imagePool.RemoveAll();
    delete m_pHeader;
    m_pHeader = nullptr;
    delete m_pThumbnail;
    m_pThumbnail = nullptr;
    m_thumbnailStamp = 0;
    m_thumbnailDrawing.reset();
    m_thumbnailMap.reset();
    m_oleItems.clear();
    m_oleStore.reset();
}

void kvoDocument::Initialize()
{
    ClearContents();
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    if (!m_aside)
        factory->SetDocument(this);
    m_pCanvas = new kvoCanvas(factory->GetOwnerViewport());
    m_pHeader = new kvoFileHeader;
    m_pHeader->SetPageCount(1);
    m_pHeader->SetDocument(this);
    // The history's steps point into the objects just deleted. A document
    // aside was never edited: the history is the edited document's.
    if (!m_aside)
        GetCareTaker().Initialize(nullptr, &kvoLibrary::OnPageHidden, &kvoLibrary::OnPageRevived);
    SetModifiedFlag(FALSE);
}

BOOL kvoDocument::OnNewDocument()
{
    Initialize();
    return TRUE;
}

void kvoDocument::InsertPage(UINT kind)
{
    if (kind > 2 || !m_pCanvas)
        return;
    const RECT empty{0, 0, 0, 0};
    auto* page = new kvoPaper(&empty, kvoObjectFactory::GetInstance()->GetOwnerViewport());
    kvoObjectFactory::GetInstance()->ApplyPrototype(page);
    m_pCanvas->InsertPage(m_pCanvas->GetCurrentPageIndex(), page);
    m_pCanvas->NextPage();
    SetModifiedFlag();
}

BOOL kvoDocument::OnOpenDocument(const char* path)
{
    Initialize();
    if (!OpenFile(path))
        return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL kvoDocument::OpenAside(const char* path)
{
    m_aside = true;
    return kvoDocument::OnOpenDocument(path);
}

BOOL kvoDocument::OpenFile(const char* path)
{
    // Objects read belong to this document, whichever the factory serves.
    const kvoObjectFactory::ReadingScope reading(this);
    m_error.Empty();
    m_errorReport.Empty();
    m_warning.Empty();
    SetModifiedFlag();
    kvoReadTrace::Reset();
    std::unique_ptr<CFile> stream;
    try {
        // Opened read-only whatever the file is: a flat file shows its bytes
        // as "Contents" and is never converted in place, and a compound file
        // is rewritten only by a save.
        std::unique_ptr<CRootStorage> root;
        HRESULT hr;
        if (StgIsStorageFile(path) == S_FALSE)
            hr = StgCreateDocfile(path, STGM_CONVERT | STGM_TRANSACTED | STGM_SHARE_DENY_NONE | STGM_READ, root);
        else
            hr = StgOpenStorage(path, STGM_TRANSACTED | STGM_SHARE_DENY_NONE | STGM_READ, root);
        if (FAILED(hr) || !root)
            throw CFileException(hr == STG_E_FILENOTFOUND ? CFileException::fileNotFound : CFileException::genericException,
                                 -1, CString(path));
        stream = root->OpenStream(kContents);
        if (!stream)
            throw CArchiveException(CArchiveException::badSchema, CString(path));
        // The tree takes some twelve times the bytes it is read from, in small
        // blocks; pictures take large blocks of their own.
        const HeapRoom room(size_t(std::min<ULONGLONG>(stream->GetLength() * kHeapPerByte, kMostHeapRoom)));
        CArchive ar(stream.get(), CArchive::load);
        Serialize(ar);
        ar.Close();
        KeepOleStorages(*root);
    } catch (CException& e) {
        m_error = Describe(kOpenFailed, e);
        m_errorReport = e.GetErrorMessage();
        LogRefusal(path, stream.get());
        // Nothing half-read stays behind.
        Initialize();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL kvoDocument::OnSaveDocument(const char* path)
{
    m_error.Empty();
    m_errorReport.Empty();
    try {
        std::unique_ptr<CRootStorage> root;
        HRESULT hr = StgCreateDocfile(path, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, root);
        if (FAILED(hr) || !root)
            throw CFileException(CFileException::genericException, -1, CString(path));
        std::unique_ptr<CFile> stream = root->CreateStream(kContents);
        {
            CArchive ar(stream.get(), CArchive::store);
            Serialize(ar);
            ar.Close();
        }
        WriteOleStorages(*root);
        if (const HRESULT committed = root->Commit(); FAILED(committed))
            throw CFileException(committed == STG_E_MEDIUMFULL ? CFileException::diskFull
                                                               : CFileException::genericException,
                                 -1, CString(path));
    } catch (CException& e) {
        m_error = Describe(kSaveFailed, e);
        m_errorReport = e.GetErrorMessage();
        SetModifiedFlag();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void kvoDocument::Serialize(CArchive& ar)
{
    if (!m_pCanvas || !m_pHeader)
        Initialize();
    ar.Flush();
    ar.GetFile()->SeekToBegin();
    if (ar.IsStoring()) {
        kvoScopedHeaderVersion remembered(m_pHeader, m_pHeader->GetVersion());
        WriteContents(ar);
    } else {
        ReadContents(ar);
    }
}

void kvoDocument::WriteContents(CArchive& ar)
{
    CFile* file = ar.GetFile();
    m_pHeader->SetPageCount(m_pCanvas->GetPageCount());
    m_pHeader->SetDocument(this);
    m_pHeader->Serialize(ar);
    ar.Flush();
    const int version = m_pHeader->GetVersion();
    // The pictures are packed on the other cores while this one draws the
    // thumbnail and writes the object tree.
    kvoImagePoolPackingPtr packing;
    if (version >= KVO_VERSION_IMAGE_POOL)
        packing = m_imagePool.BeginPacking(m_pHeader);
    if (version >= KVO_VERSION_THUMBNAIL) {
        // The thumbnail comes before the canvas in the file, but whether the
        // one held still shows the canvas is known from the canvas's record.
        uint64_t drawnAlike = 0;
        std::vector<BYTE> record = RecordCanvas(&drawnAlike);
        if (!BringThumbnailUpToDate(record, drawnAlike, -1))
            throw CArchiveException(CArchiveException::genericException, file->GetFilePath());
        WriteInt32(file, int32_t(m_pThumbnail->GetSize()));
        m_pThumbnail->Write(file);
        file->Write(record.data(), UINT(record.size()));
    } else {
        m_pCanvas->Serialize(ar, this);
        ar.Flush();
    }
    // A picture that cannot be written fails the save: the count before the
    // records has promised it.
    if (version >= KVO_VERSION_IMAGE_POOL && !m_imagePool.Write(file, m_pHeader, packing.get()))
        throw CArchiveException(CArchiveException::genericException, file->GetFilePath());
    WriteOleItems(ar);
    SetModifiedFlag(FALSE);
}

void kvoDocument::ReadContents(CArchive& ar)
{
    CFile* file = ar.GetFile();
    Initialize();
    // Older formats are read through their gates; the next save writes the
    // current one.
    kvoScopedHeaderVersion restore(m_pHeader, m_pHeader->GetVersion());
    kvoReadTrace trace("kvoDocument", file, "file header");
    m_pHeader->Serialize(ar);
    // Without the signature this is not a document: reading on would take
    // whatever follows for one.
    if (!m_pHeader->IsValidSignature())
        ThrowDamaged(file);
    ar.Flush();
    const int version = m_pHeader->GetVersion();
    if (version >= KVO_VERSION_THUMBNAIL) {
        trace.Field("thumbnail");
        const int32_t size = ReadInt32(file);
        // A thumbnail of another layout is only a picture: the document
        // opens without it, and the next save makes a fresh one.
        m_pThumbnail = ReadPackedPicture<CDib>(file, size).release();
        if (!m_pThumbnail)
            GetShellServices()->WriteLog("document thumbnail not readable: left out");
    }
    trace.Field("canvas");
    const ULONGLONG recordStart = file->GetPosition();
    const int32_t kind = ReadInt32(file);
    if (!(DWORD(kind) & KVO_KIND_CANVAS_BIT))
        ThrowDamaged(file);
    m_pCanvas->RemovePages(TRUE);
    kvoRecordLayout layout;
    const kvoGroup* notedPage = nullptr;
    {
        const kvoPageChildrenNote note(layout.children);
        const kvoDrawnWordsNote words(layout.drawn);
        m_pCanvas->Serialize(ar, this);
        notedPage = note.Page();
        layout.countAt = note.CountAt();
    }
    ar.Flush();
    // The thumbnail read shows the canvas read: a save of the page unchanged
    // writes it again rather than draw it, and one of a page changed draws
    // only what changed.
    if (m_pThumbnail) {
        const ULONGLONG recordEnd = file->GetPosition();
        std::vector<BYTE> record(size_t(recordEnd - recordStart));
        file->Seek(LONGLONG(recordStart), CFile::begin);
        if (file->Read(record.data(), UINT(record.size())) == record.size()) {
            m_thumbnailStamp = Digest(record);
            kvoPaper* page = m_pCanvas->GetPage(0);
            if (page && notedPage == page) {
                for (kvoRecordRanges* ranges : {&layout.children, &layout.drawn})
                    for (auto& [from, to] : *ranges) {
                        from -= recordStart;
                        to -= recordStart;
                    }
                layout.countAt -= recordStart;
                auto map = std::make_unique<kvoThumbnailMap>(
                    kvoThumbnailMap::Of(page, kThumbnailSize, kThumbnailSize, record, layout));
                if (map->page)
                    m_thumbnailMap = std::move(map);
            }
        }
        file->Seek(LONGLONG(recordEnd), CFile::begin);
    }
    if (version >= KVO_VERSION_IMAGE_POOL) {
        trace.Field("image pool");
        if (!m_imagePool.Read(file, m_pHeader))
            ThrowDamaged(file);
        m_imagePool.AddRefFromTree(m_pCanvas);
        m_imagePool.RemoveUnused();
        const std::vector<CString> missing = m_imagePool.MissingPictures(m_pCanvas);
        if (!missing.empty()) {
            m_warning = kPicturesUnreadable;
            for (const CString& name : missing)
                m_warning += "\n" + name;
        }
    }
    trace.Field("OLE items");
    ReadOleItems(ar);
    SetModifiedFlag(FALSE);
}

std::vector<BYTE> kvoDocument::RecordCanvas(uint64_t* drawnAlike)
{
    m_pHeader->SetDocument(this);
    const auto started = std::chrono::steady_clock::now();
    // In room for the last record and a little more.
    RecordFile memory(m_recordSize + m_recordSize / 8 + 4096);
    kvoRecordRanges& drawn = m_recordLayout.drawn;
    drawn.clear();
    {
        const kvoDrawnWordsNote note(drawn);
        const kvoPageChildrenNote children(m_recordLayout.children);
        CArchive ar(&memory, CArchive::store);
        m_pCanvas->Serialize(ar, this);
        ar.Flush();
        m_recordPage = children.Page();
        m_recordLayout.countAt = children.CountAt();
    }
    std::vector<BYTE> record = memory.Take();
    m_recordBytes = record.data();
    m_recordSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    m_recordSize = record.size();
    if (drawnAlike)
        *drawnAlike = Digest(kvoZeroedRecord(record, drawn));
    return record;
}

bool kvoDocument::PrepareThumbnail(double seconds)
{
    if (!m_pCanvas || !m_pHeader || m_pHeader->GetVersion() < KVO_VERSION_THUMBNAIL)
        return true;
    m_sliceStart = std::chrono::steady_clock::now();
    try {
        // A drawing under way goes on without a record of the canvas while
        // nothing was marked changed and the page holds as many objects as
        // at its last slice (a drag's copies are on it unmarked): the record
        // of a page of 10,000 objects costs about as much as a slice. The
        // drawing's end still compares the record with the one it began on.
        const kvoPaper* page = m_pCanvas->GetPage(0);
        if (seconds >= 0 && m_thumbnailDrawing && page && m_thumbnailDrawing->GetPage() == page &&
            m_marks == m_drawingMarks && page->GetChildCount() == m_drawingChildren)
            return ContinueThumbnail(seconds);
        uint64_t drawnAlike = 0;
        std::vector<BYTE> record = RecordCanvas(&drawnAlike);
        return BringThumbnailUpToDate(record, drawnAlike, seconds);
    } catch (CException&) {
        // A record that cannot be made now fails the save too, and says so there.
        m_thumbnailStamp = 0;
        m_thumbnailDrawing.reset();
        return false;
    }
}

double kvoDocument::SliceSpent() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_sliceStart).count();
}

bool kvoDocument::BringThumbnailUpToDate(std::vector<BYTE>& record, uint64_t drawnAlike, double seconds)
{
    if (m_pThumbnail && Digest(record) == m_thumbnailStamp) {
        m_thumbnailDrawing.reset();
        return true;
    }
    kvoPaper* page = m_pCanvas->GetPage(0);
    // A drawing begun on a canvas changed since would mix two pages; what
    // its own paints set in texts is no change.
    if (m_thumbnailDrawing && (drawnAlike != m_drawingStamp || m_thumbnailDrawing->GetPage() != page))
        m_thumbnailDrawing.reset();
    if (!m_thumbnailDrawing) {
        if (seconds >= 0 && SliceSpent() >= seconds / 2) {
            // The record of a full page may have taken the slice: what to
            // draw is planned in the next one.
            BeginThumbnail(drawnAlike);
            m_unplannedRecord = std::move(record);
            return false;
        }
        const bool patch = BeginThumbnail(drawnAlike, &record);
        if (seconds < 0 && !patch) {
            // All of it at once: drawn below, in bands.
            m_thumbnailDrawing.reset();
        } else if (seconds >= 0 && SliceSpent() >= seconds / 2) {
            return false;
        }
    }
    if (m_thumbnailDrawing)
        return ContinueThumbnail(seconds, &record, drawnAlike);
    CDib* made = MakeThumbnail(page, kThumbnailSize, kThumbnailSize);
    if (!made)
        return false;
    // Recorded again after drawing, as saves always recorded it.
    KeepThumbnail(made, RecordCanvas(), &record);
    return true;
}

bool kvoDocument::ContinueThumbnail(double seconds, std::vector<BYTE>* record, uint64_t recordAlike)
{
    kvoPaper* page = m_thumbnailDrawing->GetPage();
    if (!m_unplannedRecord.empty()) {
        const std::vector<BYTE> unplanned = std::move(m_unplannedRecord);
        m_unplannedRecord.clear();
        // A record made since is the one to go by.
        PlanPatch(record ? *record : unplanned);
        if (seconds >= 0 && SliceSpent() >= seconds / 2)
            return false;
    }
    const bool drawing = m_thumbnailDrawing->IsValid() && !m_thumbnailDrawing->IsFinished();
    if (drawing) {
        bool finished;
        {
            const kvoImageDraw::ExactPictures exact;
            finished = m_thumbnailDrawing->Continue(seconds < 0 ? seconds : std::max(0.0, seconds - SliceSpent()));
        }
        // In slices, what is left (the record of the page after it) takes
        // a slice of its own unless this one has time to spare for it.
        if (!finished || (seconds >= 0 && SliceSpent() + m_recordSeconds > seconds)) {
            m_drawingMarks = m_marks;
            m_drawingChildren = page->GetChildCount();
            return false;
        }
    }
    std::unique_ptr<CDib> made(m_thumbnailDrawing->Take());
    std::unique_ptr<kvoThumbnailMap> planned = m_thumbnailDrawing->TakeMap();
    m_thumbnailDrawing.reset();
    // The record made for this call still stands where nothing was drawn since.
    uint64_t drawnAlike = recordAlike;
    std::vector<BYTE> after = !drawing && record ? std::move(*record) : RecordCanvas(&drawnAlike);
    // A page changed unmarked between slices (and not put back) would be
    // shown half as it was: drawn again as it stands. A save draws with no
    // event between its record and its drawing.
    if (seconds >= 0 && drawnAlike != m_drawingStamp) {
        BeginThumbnail(drawnAlike, &after);
        return false;
    }
    if (!made && seconds < 0)
        made.reset(MakeThumbnail(page, kThumbnailSize, kThumbnailSize));
    if (!made)
        return false;
    KeepThumbnail(made.release(), std::move(after), record, std::move(planned));
    return true;
}

bool kvoDocument::BeginThumbnail(uint64_t stamp, const std::vector<BYTE>* record)
{
    kvoPaper* page = m_pCanvas->GetPage(0);
    m_thumbnailDrawing = std::make_unique<kvoThumbnailDrawing>(page, kThumbnailSize, kThumbnailSize);
    m_drawingStamp = stamp;
    m_drawingMarks = m_marks;
    m_drawingChildren = page ? page->GetChildCount() : 0;
    m_unplannedRecord.clear();
    return record && PlanPatch(*record);
}

bool kvoDocument::PlanPatch(const std::vector<BYTE>& record)
{
    kvoPaper* page = m_thumbnailDrawing ? m_thumbnailDrawing->GetPage() : nullptr;
    if (!page || record.data() != m_recordBytes || m_recordPage != page)
        return false;
    // The map of what is drawn now, which the thumbnail made will have.
    auto now = std::make_unique<kvoThumbnailMap>(
        kvoThumbnailMap::Of(page, kThumbnailSize, kThumbnailSize, record, m_recordLayout, m_thumbnailMap.get()));
    if (!now->page)
        return false;
    std::optional<QRect> damage;
    if (m_pThumbnail && m_thumbnailMap)
        damage = kvoThumbnailMap::Damage(*m_thumbnailMap, *now);
    m_thumbnailDrawing->SetMap(std::move(now));
    // Over a quarter of the picture, the whole of it drawn in bands is as quick.
    if (!damage || int64_t(damage->width()) * damage->height() * 4 > int64_t(kThumbnailSize) * kThumbnailSize)
        return false;
    return m_thumbnailDrawing->Patch(*m_pThumbnail, *damage);
}

void kvoDocument::KeepThumbnail(CDib* made, std::vector<BYTE>&& record, std::vector<BYTE>* kept,
                                std::unique_ptr<kvoThumbnailMap> planned)
{
    delete m_pThumbnail;
    m_pThumbnail = made;
    m_thumbnailStamp = Digest(record);
    kvoPaper* page = m_pCanvas ? m_pCanvas->GetPage(0) : nullptr;
    std::unique_ptr<kvoThumbnailMap> map = std::move(planned);
    if (map && map->page != page)
        map.reset();
    if (!map && page && record.data() == m_recordBytes && m_recordPage == page) {
        map = std::make_unique<kvoThumbnailMap>(
            kvoThumbnailMap::Of(page, kThumbnailSize, kThumbnailSize, record, m_recordLayout, m_thumbnailMap.get()));
        if (!map->page)
            map.reset();
    }
    m_thumbnailMap = std::move(map);
    if (kept)
        *kept = std::move(record);
}

CDib* kvoDocument::MakeThumbnail(kvoPaper* page, int cx, int cy)
{
    if (!page || cx <= 0 || cy <= 0)
        return nullptr;
    const kvoImageDraw::ExactPictures exact;
    if (CDib* made = GetShellServices()->CreatePageThumbnail(nullptr, page, cx, cy))
        return made;
    return MakePrintedThumbnail(page, cx, cy);
}
