#include "drawing/model/kvoImageDraw.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoImagePool.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoRecordWords.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/image/CDibImage.h"
#include "platform/image/CMetafileImage.h"
#include "platform/image/ImageIO.h"
#include "platform/io/CFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kRadiansPerDegree = 0.01745329251994;
// The rotated copy's longer side stays below about this many pixels.
constexpr int kRotatedSide = 400;

// A display copy's longer side stays at or below this many pixels.
constexpr int kDisplaySide = 4096;

// The display size for a box n pixels across: the next power of two, so that
// small zoom steps and resizes keep the copy.
int DisplayBucket(int64_t n)
{
    int side = 1;
    while (side < n && side < kDisplaySide)
        side *= 2;
    return side;
}

int NormalisedAngle(double angle)
{
    int a = TruncToInt(angle + 720) % 360;
    return a < 0 ? a + 360 : a;
}

} // namespace

kvoImageDraw::kvoImageDraw(const char* path, kvoImagePool* pool)
{
    m_dwKind = KVO_FILL_BASE | KVO_FILL_IMAGE;
    if (path)
        LoadFile(path, pool);
    m_nDrawMode = 1;
}

kvoImageDraw::kvoImageDraw(const kvoImageDraw& other)
    : kvoFillDraw(other), m_fAngle(other.m_fAngle), m_pPool(other.m_pPool), m_nImageId(other.m_nImageId),
      m_strPath(other.m_strPath), m_nDrawMode(other.m_nDrawMode), m_nZoom(other.m_nZoom)
{
    if (m_pPool && m_nImageId)
        m_pPool->AddRef(m_nImageId);
}

kvoImageDraw::~kvoImageDraw()
{
    ReleaseImage();
}

kvoFillDraw* kvoImageDraw::Clone()
{
    return new kvoImageDraw(*this);
}

CBaseImage* kvoImageDraw::CreateImageForFile(const char* path)
{
    std::string tail;
    if (path) {
        const size_t n = std::strlen(path);
        tail.assign(path + (n > 4 ? n - 4 : 0));
        for (char& c : tail)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    if (tail == ".JPG" || tail == "JPEG")
        return new CJpegImage;
    if (tail == ".TIF")
        return new CTiffImage;
    if (tail == ".PNG")
        return new CPngImage;
    if (tail == ".WMF" || tail == ".DXF" || tail == ".EMF")
        return new CMetafileImage;
    return new CDibImage;
}

void kvoImageDraw::ReleaseImage()
{
    m_pRotated.reset();
    m_pDisplay.reset();
    m_pDisplaySource = nullptr;
    if (m_pPool && m_nImageId)
        m_pPool->Release(m_nImageId);
    m_nImageId = 0;
    m_strPath.Empty();
}

CBaseImage* kvoImageDraw::GetImage() const
{
    return m_pPool && m_nImageId ? m_pPool->GetImage(m_nImageId) : nullptr;
}

BOOL kvoImageDraw::IsMetafile(CBaseImage* picture)
{
    // Read through the const header: the writable one would count as a
    // change to the pixels and drop their kept conversion at every paint.
    const CBaseImage* image = picture;
    return image && image->GetBI() == nullptr;
}

BOOL kvoImageDraw::SetImage(CBaseImage* picture, kvoImagePool* pool)
{
    ReleaseImage();
    if (!picture)
        return FALSE;
    if (!pool) {
        // Nothing would own it.
        delete picture;
        return FALSE;
    }
    m_pPool = pool;
    m_nImageId = pool->Add(picture);
    pool->AddRef(m_nImageId);
    return TRUE;
}

BOOL kvoImageDraw::LoadFile(const char* path, kvoImagePool* pool, ImageIO::JpegForShowing* shown)
{
    ReleaseImage();
    m_strPath = path ? path : "";
    if (m_strPath.IsEmpty())
        return FALSE;
    std::unique_ptr<CBaseImage> picture(CreateImageForFile(path));
    // A JPEG file is shown from its bytes, decoded at the size shown, until
    // its picture itself is needed (a save, a print, an edit).
    ImageIO::JpegForShowing read;
    if (pool && picture->IsKindOf(CJpegImage::GetThisClass()) && (shown || ImageIO::ReadJpegForShowing(path, read))) {
        m_pPool = pool;
        m_nImageId = pool->AddDeferred(std::move(shown ? *shown : read));
        pool->AddRef(m_nImageId);
        return TRUE;
    }
    if (!picture->Read(path)) {
        picture = std::make_unique<CMetafileImage>();
        if (!picture->Read(path))
            return FALSE;
    }
    if (picture->IsKindOf(CJpegImage::GetThisClass()) && !picture->HasBits())
        return FALSE;
    if (!pool)
        return FALSE;
    const CString kept = m_strPath;
    SetImage(picture.release(), pool);
    m_strPath = kept;
    return TRUE;
}

BOOL kvoImageDraw::PasteFromClipboard()
{
    std::unique_ptr<CBaseImage> picture;
    if (RasterImage::IsClipboardFormatAvailable())
        picture = std::make_unique<CDibImage>();
    else if (CMetafileImage::IsClipboardFormatAvailable())
        picture = std::make_unique<CMetafileImage>();
    if (!picture || !picture->CreateFromClipboard())
        return FALSE;
    kvoImagePool* pool = m_pPool;
    if (!pool)
        if (kvoDocument* doc = GetShellServices()->GetDocument())
            pool = doc->GetImagePool();
    return SetImage(picture.release(), pool);
}

BOOL kvoImageDraw::CopyToClipboard()
{
    CBaseImage* picture = GetImage();
    return picture ? picture->SetClipboard() : FALSE;
}

thread_local int kvoImageDraw::s_exact = 0;

kvoImagePoolItem* kvoImageDraw::GetPoolItem() const
{
    return m_pPool && m_nImageId ? m_pPool->FindItem(m_nImageId) : nullptr;
}

BOOL kvoImageDraw::ShowsMetafile() const
{
    // A picture still packed is a bitmap: it need not be unpacked to tell.
    const kvoImagePoolItem* item = GetPoolItem();
    return !(item && item->IsPacked()) && IsMetafile(GetImage());
}

CBaseImage* kvoImageDraw::GetDisplayImage(int w, int h)
{
    if (s_exact > 0)
        return GetImage();
    kvoImagePoolItem* item = GetPoolItem();
    CSize full;
    if (!item || !item->GetPixelSize(full)) {
        m_pDisplay.reset();
        return GetImage();
    }
    const int copyW = std::min(int(full.cx), DisplayBucket(std::max(w, 1)));
    const int copyH = std::min(int(full.cy), DisplayBucket(std::max(h, 1)));
    // Drawing the picture costs a conversion of all its pixels; a copy pays
    // off only when it is much smaller.
    if (int64_t(copyW) * 2 > full.cx && int64_t(copyH) * 2 > full.cy) {
        m_pDisplay.reset();
        return GetImage();
    }
    if (m_pDisplay && m_pDisplaySource == item && m_pDisplay->GetWidth() == copyW &&
        m_pDisplay->GetHeight() == copyH)
        return m_pDisplay.get();
    // Made from the packed picture when it is still packed, which it stays.
    m_pDisplay = item->SharedReducedCopy(copyW, copyH);
    m_pDisplaySource = item;
    return m_pDisplay ? m_pDisplay.get() : GetImage();
}

CBaseImage* kvoImageDraw::GetDrawImage() const
{
    return m_pRotated ? m_pRotated.get() : GetImage();
}

void kvoImageDraw::DeleteDrawImage()
{
    m_pRotated.reset();
}

// --- painting -------------------------------------------------------------------

void kvoImageDraw::Paint(CDC* dc, kvoGraphicObject* object)
{
    if (!dc || !object)
        return;
    CRgn logical;
    if (!object->GetRegion(dc, &logical) || !logical.Exists())
        return;
    kvoGeometryData deviceOutline;
    object->GetOutline()->ToDevice(dc, &deviceOutline);
    CRgn device;
    if (!object->GetDeviceRegion(dc, &device) || !device.Exists())
        return;

    const int angle = NormalisedAngle(object->GetRotationAngle());
    if (angle == 0) {
        m_pRotated.reset();
    } else {
        kvoViewport* viewport = object->GetViewport();
        const int zoom = viewport && viewport->m_pOwnerView ? viewport->GetZoom() : 0;
        RECT now, kept;
        deviceOutline.GetBoundRect(&now);
        m_deviceOutline.GetBoundRect(&kept);
        const bool reuse = m_pRotated && zoom == m_nZoom && float(angle) == m_fAngle &&
                           m_deviceOutline.GetCount() > 0 && now.right - now.left == kept.right - kept.left &&
                           now.bottom - now.top == kept.bottom - kept.top;
        if (!reuse) {
            m_pRotated.reset();
            m_nZoom = zoom;
            m_deviceOutline.Copy(deviceOutline);
            MakeRotatedImage(dc, object, angle);
        }
    }
    m_fAngle = float(angle);
    FillRegion(dc, &logical, &device);
}

void kvoImageDraw::MakeRotatedImage(CDC* dc, kvoGraphicObject* object, int angle)
{
    CBaseImage* picture = GetImage();
    if (!picture || IsMetafile(picture) || angle % 360 == 0)
        return;
    // The unturned size in device units: the outline turned back, in page
    // units (where the angle means what it says), then taken to the device.
    kvoGeometryData outline, back, device;
    outline.Copy(*object->GetOutline());
    if (outline.GetCount() == 0)
        return;
    POINT c;
    outline.GetCenter(&c);
    outline.GetRotated(c.x, c.y, -angle, &back);
    back.ToDevice(dc, &device);
    RECT b;
    device.GetBoundRect(&b);
    int w = std::abs(int(b.right - b.left)), h = std::abs(int(b.bottom - b.top));
    const int larger = std::max(w, h);
    if (larger >= kRotatedSide) {
        const int divisor = larger / kRotatedSide + 1;
        w /= divisor;
        h /= divisor;
    }
    if (w < 1 || h < 1)
        return;

    CDC display;
    display.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(&display) || !bitmap.CreateCompatibleBitmap(&display, w, h))
        return;
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, w, h, 0xFFFFFF);
    // The turned copy is kept and drawn everywhere, so it comes from the picture itself.
    picture->Draw(&memory, CPoint(0, 0), CSize(w, h));
    memory.SelectObject(old);

    CDibImage flat;
    if (!flat.CreateFromBitmap(bitmap) || !flat.GetDib())
        return;
    const CDib* dib = flat.GetDib();
    const std::vector<BYTE> turned = kvoLibrary::RotateDib(dib->GetBI(), size_t(dib->GetSize()),
                                                           float(-angle * kRadiansPerDegree), 0xFFFFFF);
    if (turned.empty())
        return;
    auto rotated = std::make_unique<CDibImage>();
    if (rotated->CreateFromHandle(turned.data(), turned.size()))
        m_pRotated = std::move(rotated);
}

void kvoImageDraw::FillRegion(CDC* dc, CRgn* logical, CRgn* device)
{
    if (!dc || !logical)
        return;
    RECT box;
    logical->GetRgnBox(&box);
    if (IsPreviewPrinting(dc)) {
        kvoFillClip clip(dc, device);
        DrawImage(dc, box);
        return;
    }
    if (ShowsMetafile()) {
        // A metafile draws its own clipping; ours would cut it at the edges.
        // The clip the drawing had comes back after it.
        kvoFillClip clip(dc, nullptr);
        dc->SelectClipRgn(nullptr);
        if (dc->IsPrinting()) {
            const int saved = dc->SaveDC();
            DrawImage(dc, box);
            dc->RestoreDC(saved);
        } else {
            DrawImage(dc, box);
        }
        return;
    }
    // A picture scaled in part comes out other than scaled whole: it keeps
    // the shape's own clip, whatever part is being repainted.
    kvoFillClip clip(dc, device, true);
    DrawImage(dc, box);
}

void kvoImageDraw::DrawImage(CDC* dc, const RECT& box)
{
    if (m_nDrawMode == 1) {
        // The reduced copy comes before the picture, which it may spare
        // unpacking.
        CBaseImage* image = m_pRotated.get();
        if (!image && !dc->IsPrinting()) {
            POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
            dc->LPtoDP(corners, 2);
            const auto side = [](LONG a, LONG b) { return int(std::min<int64_t>(std::abs(int64_t(b) - a), INT_MAX)); };
            image = GetDisplayImage(side(corners[0].x, corners[1].x), side(corners[0].y, corners[1].y));
        }
        if (!image)
            image = GetImage();
        if (image)
            image->Draw(dc, CPoint(box.left, box.top), CSize(box.right - box.left, box.bottom - box.top));
        return;
    }
    CBaseImage* image = GetDrawImage();
    if (!image)
        return;
    CBaseImage* picture = GetImage();
    SIZE tile = image->GetDimensions();
    dc->DPtoLP(&tile);
    // A mapping with y up gives a negative height; tiles still run down the box.
    const int w = std::max(1, std::abs(int(tile.cx))), h = std::max(1, std::abs(int(tile.cy)));
    for (int x = box.left; x < box.right; x += w)
        for (int y = box.top; y < box.bottom; y += h)
            picture->Draw(dc, CPoint(x, y), CSize(w, h));
}

// --- record ---------------------------------------------------------------------

BOOL kvoImageDraw::Write(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        if (HeaderVersion(header) >= KVO_VERSION_IMAGE_POOL) {
            const uint32_t words[2] = {m_dwKind, uint32_t(m_nImageId)};
            WriteWords(file, words, 2);
            return TRUE;
        }
        CBaseImage* picture = GetImage();
        if (!picture) {
            const uint32_t words[2] = {m_dwKind, 0};
            WriteWords(file, words, 2);
            return TRUE;
        }
        const long size = picture->GetSize();
        if (size <= 0 || size > INT32_MAX)
            return FALSE;
        const uint32_t words[3] = {m_dwKind, uint32_t(size), IsMetafile(picture) ? 0u : 1u};
        WriteWords(file, words, 3);
        const BOOL written = IsMetafile(picture) && picture->IsKindOf(CMetafileImage::GetThisClass())
                                 ? static_cast<CMetafileImage*>(picture)->WriteforSerialize(file)
                                 : picture->Write(file);
        if (!written)
            return FALSE;
        file->Flush();
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvoImageDraw::Read(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    ReleaseImage();
    kvoDocument* doc = header ? header->GetDocument() : nullptr;
    m_pPool = doc ? doc->GetImagePool() : nullptr;
    try {
        uint32_t word;
        if (HeaderVersion(header) >= KVO_VERSION_IMAGE_POOL) {
            // References are counted once the whole tree is read.
            if (!ReadWords(file, &word, 1))
                return FALSE;
            m_nImageId = int32_t(word);
            return TRUE;
        }
        if (!ReadWords(file, &word, 1))
            return FALSE;
        const int32_t size = int32_t(word);
        if (size == 0)
            return TRUE;
        if (size < 0 || ULONGLONG(size) > BytesLeft(file) || !ReadWords(file, &word, 1))
            return FALSE;
        std::unique_ptr<CBaseImage> picture;
        if (word != 0) {
            // A picture of another layout is lost alone; the record goes on.
            picture = ReadPackedPicture<CDibImage>(file, size);
            if (!picture)
                return TRUE;
        } else {
            auto metafile = std::make_unique<CMetafileImage>();
            if (!metafile->ReadforSerialize(file))
                return FALSE;
            picture = std::move(metafile);
        }
        // Without a document the record is walked over and the picture dropped.
        if (m_pPool)
            SetImage(picture.release(), m_pPool);
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}
