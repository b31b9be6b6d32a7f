/*
 * Supplies what the picture classes share: the drawing mode switches, the run-time class test,
 * default answers for optional operations, and the factory that opens a file. CreateFromPath reads
 * the head of the file, picks a class from those bytes and lets that class read the file again by
 * path. The mode switches are plain process-wide integers without locking.
 */
#include "platform/image/CBaseImage.h"

#include "platform/image/CDibImage.h"
#include "platform/image/CMetafileImage.h"
#include "platform/image/ImageIO.h"

#include <memory>
#include <vector>

namespace {

int g_printMode = 0;
int g_oldMode = 0;
int g_epsMode = 0;

} // namespace

void FENNICK_SetDrawImagePrintMode(int mode) { g_printMode = mode; }
void FENNICK_SetDrawImageOLDMode(int mode) { g_oldMode = mode; }
void FENNICK_SetDrawImageEPSMode(int mode) { g_epsMode = mode; }
int FENNICK_GetDrawImagePrintMode() { return g_printMode; }
int FENNICK_GetDrawImageOLDMode() { return g_oldMode; }
int FENNICK_GetDrawImageEPSMode() { return g_epsMode; }

CBaseImage::~CBaseImage() = default;

const ImageClass* CBaseImage::GetThisClass()
{
    // One static object per class: IsKindOf compares addresses, never names.
    static const ImageClass c{"CBaseImage", nullptr};
    return &c;
}

const ImageClass* CBaseImage::GetRuntimeClass() const
{
    return GetThisClass();
}

BOOL CBaseImage::IsKindOf(const ImageClass* cls) const
{
    // Walks from the object's own class up to the root, whose base is null, so a derived picture
    // also counts as each of its bases.
    for (const ImageClass* c = GetRuntimeClass(); c; c = c->base)
        if (c == cls)
            return TRUE;
    return FALSE;
}

BOOL CBaseImage::Draw(CDC* dc, const CRect& rect, int)
{
    return Draw(dc, rect.TopLeft(), rect.Size());
}

BOOL CBaseImage::ReadForBox(const char* path, CSize, CSize& full)
{
    // This default ignores the box and reads the picture whole; full is left alone on failure.
    if (!Read(path))
        return FALSE;
    full = GetDimensions();
    return TRUE;
}

BOOL CBaseImage::CreateFromHandle(const void*, size_t)
{
    return FALSE;
}

BOOL CBaseImage::CreateFromBitmap(HBITMAP)
{
    return FALSE;
}

CBaseImage* CBaseImage::CreateFromPath(const char* path)
{
    // The class goes by the content: files are often named for another format.
    // A drawing-exchange file may open with comments, so the head is long.
    BYTE head[4096];
    size_t n = 0;
    if (!ImageIO::ReadHead(path, head, sizeof(head), n))
        return nullptr;
    std::unique_ptr<CBaseImage> image;
    switch (ImageIO::Sniff(head, n)) {
    case ImageIO::Format::Jpeg: image = std::make_unique<CJpegImage>(); break;
    case ImageIO::Format::Png: image = std::make_unique<CPngImage>(); break;
    case ImageIO::Format::Tiff: image = std::make_unique<CTiffImage>(); break;
    case ImageIO::Format::Emf:
    case ImageIO::Format::Wmf:
    case ImageIO::Format::Dxf: image = std::make_unique<CMetafileImage>(); break;
    // Content of no listed format goes to the DIB class too, and its Read decides.
    default: image = std::make_unique<CDibImage>(); break;
    }
    if (!image->Read(path))
        return nullptr;
    return image.release();
}
