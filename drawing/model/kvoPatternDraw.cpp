/*
 * Fills a region by repeating a small bitmap whose two colours are replaced by the painter's own.
 * A painter stores an index and two colours, while the source pictures come from one list shared
 * through a file-level pointer. CreatePatternBitmap makes the recoloured tile, FillRegion builds
 * it on first use and sizes it for screen, paper or preview, and DrawPatternRect renders it into a
 * separate preview image. SetPattern and Read drop both images, so the next fill rebuilds the
 * tile.
 */
#include "drawing/model/kvoPatternDraw.h"

#include "drawing/model/kvoImageList.h"
#include "drawing/model/kvoLibrary.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/image/CBaseImage.h"
#include "platform/image/CDib.h"
#include "platform/image/CDibImage.h"
#include "platform/io/CFile.h"

#include <cmath>
#include <cstdlib>

namespace {

// A plain pointer that is not deleted here, so the list has to outlive the painters that may still
// build a tile from it.
kvoImageList* g_patternList = nullptr;

// A w x h screen bitmap filled with fill, with source drawn over it leaving
// its transparent pixels.
std::unique_ptr<CBitmap> Recolour(CDC* display, HBITMAP source, int w, int h, COLORREF fill, COLORREF transparent)
{
    CDC mem;
    auto bitmap = std::make_unique<CBitmap>();
    if (!mem.CreateCompatibleDC(display) || !bitmap->CreateCompatibleBitmap(display, w, h))
        return nullptr;
    CBitmap* old = mem.SelectObject(bitmap.get());
    mem.FillSolidRect(0, 0, w, h, fill);
    kvoLibrary::DrawTransparentBitmap(&mem, source, 0, 0, transparent);
    // GDI lets a bitmap be selected into only one DC at a time, so it is taken out before the
    // caller uses it as the source of a second pass.
    mem.SelectObject(old);
    return bitmap;
}

} // namespace

kvoPatternDraw::kvoPatternDraw() : kvoBrushDraw(BS_DIBPATTERN, 0, 0)
{
    m_dwKind = KVO_FILL_PATTERN;
}

kvoPatternDraw::kvoPatternDraw(kvoImageList* list, int index, COLORREF background, COLORREF foreground)
    : kvoPatternDraw()
{
    SetPattern(list, index, background, foreground);
}

kvoPatternDraw::kvoPatternDraw(const kvoPatternDraw& other)
    : kvoBrushDraw(other), m_crFore(other.m_crFore), m_crBack(other.m_crBack), m_nIndex(other.m_nIndex)
{
}

// Defined here because the header only forward-declares CDib and CDibImage, and unique_ptr needs
// the complete types to delete them.
kvoPatternDraw::~kvoPatternDraw() = default;

void kvoPatternDraw::SetPatternList(kvoImageList* list)
{
    g_patternList = list;
}

kvoImageList* kvoPatternDraw::GetPatternList()
{
    return g_patternList;
}

BOOL kvoPatternDraw::SetPattern(kvoImageList* list, int index, COLORREF background, COLORREF foreground)
{
    m_nIndex = index;
    m_crBack = background;
    m_crFore = foreground;
    // Without a list of its own the painter keeps using the global one; a
    // NULL here must not take the patterns from every other painter.
    if (list)
        SetPatternList(list);
    // A tile of the old colours or index must not be painted again.
    m_pPattern.reset();
    m_pPreview.reset();
    if (!list || index < 0)
        return FALSE;
    SetLogBrush(BS_DIBPATTERN, 0, 0);
    return TRUE;
}

void kvoPatternDraw::CreatePatternBitmap()
{
    CDC display;
    display.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    // Dropped before the checks, so a failed build leaves no tile and FillRegion paints nothing
    // instead of an outdated pattern.
    m_pPattern.reset();
    if (GetStyle() != BS_DIBPATTERN || m_nIndex < 0 || !g_patternList)
        return;
    _kvoImageListItem* item = g_patternList->GetAt(m_nIndex);
    CBaseImage* image = item ? item->GetImage() : nullptr;
    CDib* dib = image ? image->GetDib() : nullptr;
    if (!dib || dib->IsEmpty())
        return;
    const int w = dib->GetWidth(), h = dib->GetHeight();
    std::unique_ptr<CBitmap> pattern(dib->CreateBitmap());
    if (!pattern || w <= 0 || h <= 0)
        return;

    constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF;
    std::unique_ptr<CBitmap> result;
    // Each pass replaces one colour, and the order keeps the second pass from catching the result
    // of the first. With red on blue, black turns red, then white turns blue. A white foreground
    // would itself be replaced in that second pass, so the next branch goes the other way: white
    // turns blue, then black turns white.
    if (m_crFore != kWhite) {
        auto a = Recolour(&display, *pattern, w, h, m_crFore, kBlack);
        if (a)
            result = Recolour(&display, *a, w, h, m_crBack, kWhite);
    } else if (m_crBack != kBlack) {
        auto a = Recolour(&display, *pattern, w, h, m_crBack, kWhite);
        if (a)
            result = Recolour(&display, *a, w, h, kWhite, kBlack);
    } else {
        // White on black: the two colours cannot stand in for each other,
        // so red carries the black pixels through.
        auto a = Recolour(&display, *pattern, w, h, kRed, kBlack);
        auto b = a ? Recolour(&display, *a, w, h, kBlack, kWhite) : nullptr;
        if (b)
            result = Recolour(&display, *b, w, h, kWhite, kRed);
    }
    if (!result)
        return;
    auto made = std::make_unique<CDib>();
    if (made->CreateFromBitmap(*result))
        m_pPattern = std::move(made);
}

void kvoPatternDraw::FillRegion(CDC* dc, CRgn* logical, CRgn* device)
{
    if (!dc || !logical)
        return;
    kvoFillClip clip(dc, device);

    RECT box;
    logical->GetRgnBox(&box);
    if (!m_pPattern)
        CreatePatternBitmap();
    if (m_pPattern) {
        if (box.left != m_box.left || box.top != m_box.top || box.right != m_box.right ||
            box.bottom != m_box.bottom) {
            m_box = box;
            m_pPreview.reset();
        }
        const int w = m_pPattern->GetWidth(), h = m_pPattern->GetHeight();
        RECT unit{0, 0, w, h};
        dc->DPtoLP(&unit);
        // A mapping with y up gives a negative height; tiles run down the box either way.
        const int tw = std::abs(unit.right - unit.left), th = std::abs(unit.bottom - unit.top);
        int tileW = tw, tileH = th;
        if (dc->IsPreviewDC()) {
            // One pattern pixel per screen pixel of the preview.
            const auto* pv = static_cast<const CPreviewDC*>(dc);
            // Measures how many screen pixels w printer pixels cover. If 8 printer pixels are 8
            // units and shrink to 2 screen pixels, the tile becomes 8 * 8 / 2 = 32 units, which
            // shows as 8 screen pixels. A span of 0 keeps the unscaled size and avoids dividing by
            // zero.
            POINT a{0, 0}, b{w, h};
            pv->PrinterDPtoScreenDP(&a);
            pv->PrinterDPtoScreenDP(&b);
            const int sw = std::abs(b.x - a.x), sh = std::abs(b.y - a.y);
            tileW = sw > 0 ? w * tw / sw : tw;
            tileH = sh > 0 ? h * th / sh : th;
        } else if (dc->IsPrinting()) {
            double sx, sy;
            GetScreenScale(dc, sx, sy);
            tileW = int(std::trunc(tw / sx));
            tileH = int(std::trunc(th / sy));
        }
        // At high zoom a pattern pixel can be less than a unit; a tile
        // still covers one, so that the count stays finite.
        tileW = std::max(tileW, 1);
        tileH = std::max(tileH, 1);
        TileImage(dc, m_pPattern.get(), box, tileW, tileH);
    }
}

void kvoPatternDraw::FillRect(CDC* dc, const RECT* rect)
{
    kvoFillDraw::FillRect(dc, rect);
}

// Does not build the tile itself, so CreatePatternBitmap or a fill must have run before. A failure
// on the way leaves the previous preview in place.
void kvoPatternDraw::DrawPatternRect(CDC* dc, const RECT* rect)
{
    if (!dc || !rect || !m_pPattern)
        return;
    double sx, sy;
    GetScreenScale(dc, sx, sy);
    SIZE size{rect->right - rect->left, rect->bottom - rect->top};
    dc->LPtoDP(&size);
    // A y-up mapping or a reversed rectangle gives negative extents, but the bitmap needs positive
    // ones.
    const int width = std::abs(int(size.cx)), height = std::abs(int(size.cy));
    if (width <= 0 || height <= 0)
        return;

    const int w = m_pPattern->GetWidth(), h = m_pPattern->GetHeight();
    const int tileW = std::max(int(std::trunc(w / sx)), 1);
    const int tileH = std::max(int(std::trunc(h / sy)), 1);
    CDC mem;
    CBitmap bitmap;
    if (!mem.CreateCompatibleDC(dc) || !bitmap.CreateCompatibleBitmap(dc, width, height))
        return;
    CBitmap* old = mem.SelectObject(&bitmap);
    TileImage(&mem, m_pPattern.get(), RECT{0, 0, width, height}, tileW, tileH);
    mem.SelectObject(old);
    auto preview = std::make_unique<CDibImage>();
    if (preview->CreateFromBitmap(bitmap))
        m_pPreview = std::move(preview);
}

kvoFillDraw* kvoPatternDraw::Clone()
{
    return new kvoPatternDraw(*this);
}

BOOL kvoPatternDraw::Write(CFile* file, kvoFileHeader*)
{
    if (!file)
        return FALSE;
    // The kind goes first, and Read starts at the word after it. That is why the colours sit at 5
    // and 6 here but at 4 and 5 there.
    uint32_t words[7] = {m_dwKind};
    GetBrushWords(words + 1, m_nIndex);
    words[5] = m_crFore;
    words[6] = m_crBack;
    try {
        WriteWords(file, words, 7);
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvoPatternDraw::Read(CFile* file, kvoFileHeader*)
{
    if (!file)
        return FALSE;
    // Filled locally first, so a short or failing read leaves the painter as it was.
    uint32_t words[6];
    try {
        if (!ReadWords(file, words, 6))
            return FALSE;
    } catch (CException&) {
        return FALSE;
    }
    SetBrushWords(words);
    // The cast brings back a negative index: -1 is stored as 0xFFFFFFFF and again means that no
    // tile is built.
    m_nIndex = int32_t(words[3]);
    m_crFore = words[4];
    m_crBack = words[5];
    // Images of what the painter held before would show the old pattern.
    m_pPattern.reset();
    m_pPreview.reset();
    m_box = RECT{0, 0, 0, 0};
    return TRUE;
}
