/*
 * Shows a picture as a rectangle whose fill is the image. SetImageFile and SetImage install a new
 * kvoImageDraw as the fill, work out a size in logical units and pass it to Place, which keeps the
 * left and top position. Bitmaps from a file are sized by their resolution, handed-over pictures
 * by their pixels through the viewport; both ways need m_pViewport set beforehand. The metafile
 * option bit is derived from the current fill, and Rotate leaves metafiles unturned.
 */
#include "drawing/model/kvoImage.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoImagePool.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoViewport.h"
#include "platform/image/CDib.h"
#include "platform/image/CMetafileImage.h"

#include <cmath>

namespace {

// 200 dpi in pixels per 0.1 mm.
constexpr double kDefaultPixelsPerUnit = 0.7874015748031497;
// Pictures that state their resolution are fitted into 200 mm.
constexpr int kLargestSide = 2000;

} // namespace

kvoImage::kvoImage(kvoImagePool* pool, const char* path, kvoViewport* owner)
{
    m_dwKind |= KVO_KIND_PICTURE_BIT;
    m_nOption = KVO_IMAGE_OPTION;
    m_pViewport = owner;
    // The viewport has to be set by now, as SetImageFile refuses to work without one.
    SetImageFile(pool, path, TRUE);
    m_lineDraw.SetStyle(PS_NULL);
}

kvoImage::kvoImage(const kvoImage& other) : kvoRect(other), m_strPath(other.m_strPath)
{
    m_dwKind |= KVO_KIND_PICTURE_BIT;
    m_pViewport = other.m_pViewport;
    // The options start afresh, so the metafile bit is not inherited; the next UpdateMetafileBit
    // works it out for the copy.
    m_nOption = KVO_IMAGE_OPTION;
}

kvoImage::~kvoImage() = default;

kvoGraphicObject* kvoImage::Clone()
{
    return new kvoImage(*this);
}

kvoImageDraw* kvoImage::GetImageDraw() const
{
    // Null when there is no fill or one of another kind, so callers must test the result; the kind
    // bit is what makes the cast valid.
    return m_pFillDraw && (m_pFillDraw->GetKind() & KVO_FILL_IMAGE) ? static_cast<kvoImageDraw*>(m_pFillDraw)
                                                                     : nullptr;
}

CSize kvoImage::GetPictureSize(CBaseImage* image, kvoViewport* owner)
{
    if (!image)
        return CSize(0, 0);
    const CSize pixels = image->GetDimensions();
    const BITMAPINFOHEADER* bi = image->GetBI();
    if (!bi) {
        SIZE s = pixels;
        CSize out(0, 0);
        if (owner)
            owner->DeviceToLogicalSize(&out, &s);
        // A mapping with a reversed axis can give a negative extent, and a size must not be
        // negative.
        return CSize(std::abs(int(out.cx)), std::abs(int(out.cy)));
    }
    return GetBitmapSize(*bi, pixels);
}

CSize kvoImage::GetBitmapSize(const BITMAPINFOHEADER& header, CSize pixels)
{
    const BITMAPINFOHEADER* bi = &header;
    // Without a stated resolution, 250 pixels become 250 / 0.7874 = 317 units, or 31.7 mm. The
    // size limit below is not applied to such pictures.
    if (bi->biXPelsPerMeter < 1)
        return CSize(TruncToInt(pixels.cx / kDefaultPixelsPerUnit), TruncToInt(pixels.cy / kDefaultPixelsPerUnit));
    // A picture that states only the horizontal resolution is as fine
    // vertically.
    const double x = bi->biXPelsPerMeter / 10000.0;
    const double y = bi->biYPelsPerMeter >= 1 ? bi->biYPelsPerMeter / 10000.0 : x;
    CSize size(TruncToInt(pixels.cx / x), TruncToInt(pixels.cy / y));
    if (size.cx > kLargestSide || size.cy > kLargestSide) {
        RECT r{0, 0, size.cx, size.cy};
        const RECT frame{0, 0, kLargestSide, kLargestSide};
        kvoLibrary::FitRectKeepAspect(r, frame);
        size = CSize(r.right - r.left, r.bottom - r.top);
    }
    return size;
}

void kvoImage::UpdateMetafileBit()
{
    kvoImageDraw* draw = GetImageDraw();
    // A picture still packed is a bitmap, and is not unpacked to tell.
    const kvoImagePoolItem* item = draw ? draw->GetPoolItem() : nullptr;
    CBaseImage* image = draw && !(item && item->IsPacked()) ? draw->GetImage() : nullptr;
    if (image && m_pViewport && image->IsKindOf(CMetafileImage::GetThisClass()))
        m_nOption |= KVO_IMAGE_OPTION_METAFILE;
    else
        m_nOption &= ~KVO_IMAGE_OPTION_METAFILE;
}

BOOL kvoImage::Place(const CSize& size, BOOL resize)
{
    POINT left{0, 0}, top{0, 0};
    GetLeftPoint(&left);
    GetTopPoint(&top);
    UpdateMetafileBit();
    if (!resize)
        return TRUE;
    const RECT r{left.x, top.y, left.x + size.cx, top.y + size.cy};
    // The line settings are kept across SetRect, so placing a picture does not change its outline.
    const kvoLineDraw line(m_lineDraw);
    const BOOL placed = SetRect(&r, m_pViewport, 0x311);
    m_lineDraw.CopyFrom(line);
    return placed;
}

BOOL kvoImage::SetImageFile(kvoImagePool* pool, const char* path, BOOL resize, ImageIO::JpegForShowing* shown)
{
    if (!path || !m_pViewport)
        return FALSE;
    auto* draw = new kvoImageDraw;
    draw->LoadFile(path, pool, shown);
    // The fill and the path are replaced before the load is known to have worked, so after a FALSE
    // from a missing image both are already the new ones.
    SetFillDraw(draw);
    m_strPath = path;
    // A picture still waiting to be decoded is placed by its header.
    const kvoImagePoolItem* item = draw->GetPoolItem();
    BITMAPINFOHEADER stated;
    // A bitmap stored top-down states a negative height, hence the absolute value. Without a
    // stated header the code goes on to GetImage.
    if (item && item->IsPacked() && item->GetStatedHeader(stated))
        return Place(GetBitmapSize(stated, CSize(stated.biWidth, std::abs(stated.biHeight))), resize);
    CBaseImage* image = draw->GetImage();
    if (!image)
        return FALSE;
    return Place(GetPictureSize(image, m_pViewport), resize);
}

BOOL kvoImage::SetImage(kvoImagePool* pool, CBaseImage* image, BOOL resize)
{
    if (!image || !m_pViewport) {
        // The image is taken over even when the call refuses it, so the caller must not use or
        // delete the pointer afterwards.
        delete image;
        return FALSE;
    }
    auto* draw = new kvoImageDraw;
    SetFillDraw(draw);
    if (!draw->SetImage(image, pool))
        return FALSE;
    // Handed-over pictures keep their pixel size, whatever they state.
    SIZE pixels = image->GetDimensions();
    CSize size(0, 0);
    m_pViewport->DeviceToLogicalSize(&size, &pixels);
    return Place(CSize(std::abs(int(size.cx)), std::abs(int(size.cy))), resize);
}

BOOL kvoImage::CopyToClipboard()
{
    kvoImageDraw* draw = GetImageDraw();
    return draw ? draw->CopyToClipboard() : FALSE;
}

BOOL kvoImage::Flip(int)
{
    return TRUE;
}

void kvoImage::Rotate(int degrees)
{
    kvoImageDraw* draw = GetImageDraw();
    CBaseImage* image = draw ? draw->GetImage() : nullptr;
    // With a metafile or no image the angle goes back to 0 and degrees is ignored.
    if (!image || kvoImageDraw::IsMetafile(image) || (m_nOption & KVO_IMAGE_OPTION_METAFILE)) {
        m_dRotation = 0;
        return;
    }
    draw->DeleteDrawImage();
    // Drops the fraction and brings the stored angle into 0 to 359 before the base class turns it:
    // -90 gives 630 % 360 = 270, and -800 gives -80, then 280.
    const int stored = TruncToInt(m_dRotation + 720) % 360;
    m_dRotation = stored < 0 ? stored + 360 : stored;
    kvoRect::Rotate(degrees);
}

void kvoImage::OnDraw(CDC* dc)
{
    UpdateMetafileBit();
    // A hidden picture gives up its draw image, yet the base class is still called.
    if (!IsShown())
        if (kvoImageDraw* draw = GetImageDraw())
            draw->DeleteDrawImage();
    kvoRect::OnDraw(dc);
}

void kvoImage::BeginTrack(int dragMode, kvoGraphicObject* handle)
{
    kvoRect::BeginTrack(dragMode, handle);
    if (kvoImageDraw* draw = GetImageDraw())
        draw->DeleteDrawImage();
}

void kvoImage::Track(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc)
{
    kvoRect::Track(prev, cur, keyFlags, handle, dc);
}

void kvoImage::EndTrack(int dragMode, kvoGraphicObject* handle)
{
    kvoRect::EndTrack(dragMode, handle);
}

void kvoImage::SetToolMode(int toolId)
{
    kvoRect::SetToolMode(toolId);
}
