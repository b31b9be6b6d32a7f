/*
 * Fills regions by tiling a bitmap, taken either from the painter's own image or by index from a
 * list shared by all texture painters. GetTileBitmap makes that choice, with the own image taking
 * precedence. FillRect turns its rectangle into regions and passes them to FillRegion, which does
 * the tiling. The record starts with the kind word and a mode word that tells Read whether an
 * index, a picture or nothing follows.
 */
#include "drawing/model/kvoTextureDraw.h"

#include "drawing/model/kvoGeometryData.h"
#include "drawing/model/kvoImageList.h"
#include "drawing/model/kvoRecordWords.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/image/CDib.h"
#include "platform/image/CDibImage.h"
#include "platform/io/CFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Shared by all painters and set through SetTextureList; nothing here deletes it, and while it is
// null an index yields no bitmap.
kvoImageList* g_textureList = nullptr;

// What the mode word of a record says follows it.
constexpr uint32_t kModeList = 0;
// A byte count and the picture itself follow.
constexpr uint32_t kModeOwn = 1;
// Nothing follows.
constexpr uint32_t kModeNone = 2;

} // namespace

kvoTextureDraw::kvoTextureDraw(const char* path)
{
    m_dwKind = KVO_FILL_TEXTURE;
    if (path)
        SetImageFile(path);
}

kvoTextureDraw::kvoTextureDraw(const kvoTextureDraw& other)
    : kvoFillDraw(other), m_nIndex(other.m_nIndex), m_strPath(other.m_strPath)
{
    // Each painter owns its image, so the copy gets a clone; a list texture needs only the index.
    if (other.m_pImage)
        m_pImage.reset(other.m_pImage->Clone());
}

kvoTextureDraw::~kvoTextureDraw() = default;

kvoFillDraw* kvoTextureDraw::Clone()
{
    return new kvoTextureDraw(*this);
}

void kvoTextureDraw::SetTextureList(kvoImageList* list)
{
    g_textureList = list;
}

kvoImageList* kvoTextureDraw::GetTextureList()
{
    return g_textureList;
}

CBaseImage* kvoTextureDraw::SetImageFile(const char* path)
{
    // The index is not touched. A null path or a failed load leaves no own image, so a valid index
    // takes effect again.
    m_pImage.reset(path ? CBaseImage::CreateFromPath(path) : nullptr);
    m_strPath = path ? path : "";
    return m_pImage.get();
}

CDib* kvoTextureDraw::GetTileBitmap() const
{
    if (g_textureList && m_nIndex >= 0 && !m_pImage) {
        _kvoImageListItem* item = g_textureList->GetAt(m_nIndex);
        // An index without an item or an item without an image gives null, and FillRegion then
        // paints nothing.
        return item && item->GetImage() ? item->GetImage()->GetDib() : nullptr;
    }
    return m_pImage ? m_pImage->GetDib() : nullptr;
}

void kvoTextureDraw::FillRegion(CDC* dc, CRgn* logical, CRgn* device)
{
    if (!dc || !logical)
        return;
    CDib* tile = GetTileBitmap();
    if (!tile || tile->IsEmpty())
        return;
    // Clipping follows the device region, while the tiles are laid over the bounding box of the
    // logical one.
    kvoFillClip clip(dc, device);

    RECT box;
    logical->GetRgnBox(&box);
    const int w = tile->GetWidth(), h = tile->GetHeight();
    // The tile size in pixels is converted to logical units. The absolute values below are needed
    // because an axis of the mapping may run the other way.
    RECT unit{0, 0, w, h};
    dc->DPtoLP(&unit);
    const int tw = std::abs(int(unit.right - unit.left)), th = std::abs(int(unit.bottom - unit.top));
    // Dividing by the screen scale takes the zoom out of the tile size: 640 units at a scale of 2
    // give 320, and 3 units at a scale of 8 give 0, which is raised to 1.
    double sx, sy;
    GetScreenScale(dc, sx, sy);
    // At any zoom a tile covers at least one unit, so that the count stays finite.
    const int tileW = std::max(1, int(std::trunc(tw / std::abs(sx))));
    const int tileH = std::max(1, int(std::trunc(th / std::abs(sy))));
    TileImage(dc, tile, box, tileW, tileH);
}

void kvoTextureDraw::FillRect(CDC* dc, const RECT* rect)
{
    if (!dc || !rect)
        return;
    const POINT corners[4] = {
        {rect->left, rect->top}, {rect->right, rect->top}, {rect->right, rect->bottom}, {rect->left, rect->bottom}};
    const kvoGeometryData points(corners, 4);
    CRgn device;
    // A missing device region is no failure; it is passed on as null. Without the logical region
    // there is nothing to tile and the fill ends.
    const BOOL haveDevice = GetDeviceRectRegion(dc, &device, rect) && device.Exists();
    CRgn logical;
    if (!points.CreateRegion(&logical))
        return;
    FillRegion(dc, &logical, haveDevice ? &device : nullptr);
}

BOOL kvoTextureDraw::Write(CFile* file, kvoFileHeader*)
{
    if (!file)
        return FALSE;
    try {
        // A list texture is written by its index even when the list could not
        // be loaded this time: leaving it out would lose it on the next save.
        if (m_nIndex >= 0 && !m_pImage) {
            const uint32_t words[3] = {m_dwKind, kModeList, uint32_t(m_nIndex)};
            WriteWords(file, words, 3);
            return TRUE;
        }
        // Stored own textures come back as bitmaps; a metafile, which never
        // paints as a texture, is not stored.
        CDib* own = m_pImage ? m_pImage->GetDib() : nullptr;
        if (own && !own->IsEmpty()) {
            // Read takes the size as a signed 32-bit number, so a larger one could not be read
            // back. It is checked before the first word is written.
            const long size = m_pImage->GetSize();
            if (size <= 0 || size > INT32_MAX)
                return FALSE;
            const uint32_t words[3] = {m_dwKind, kModeOwn, uint32_t(size)};
            WriteWords(file, words, 3);
            if (!m_pImage->Write(file))
                return FALSE;
            return TRUE;
        }
        const uint32_t words[2] = {m_dwKind, kModeNone};
        WriteWords(file, words, 2);
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvoTextureDraw::Read(CFile* file, kvoFileHeader*)
{
    if (!file)
        return FALSE;
    // The old texture goes first, so a read that fails does not leave it behind. The kind word
    // must already have been read, as the first word taken here is the mode.
    m_pImage.reset();
    m_nIndex = -1;
    try {
        uint32_t mode;
        if (!ReadWords(file, &mode, 1))
            return FALSE;
        // Any mode other than list or own reads nothing more and succeeds with no texture.
        if (mode == kModeList) {
            uint32_t index;
            if (!ReadWords(file, &index, 1))
                return FALSE;
            // An index with the top bit set turns negative here and counts as no list texture.
            m_nIndex = int32_t(index);
        } else if (mode == kModeOwn) {
            uint32_t word;
            if (!ReadWords(file, &word, 1))
                return FALSE;
            const int32_t size = int32_t(word);
            // A size beyond the end of the file is refused before the picture is read.
            if (size < 0 || ULONGLONG(size) > BytesLeft(file))
                return FALSE;
            // A picture of another layout is lost alone; the record goes on.
            if (size != 0)
                m_pImage = ReadPackedPicture<CDibImage>(file, size);
        }
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}
