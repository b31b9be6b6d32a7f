/*
 * Implements pens, brushes, fonts, bitmaps and palettes as thin wrappers over shared data objects.
 * A creator checks its input, fills a new data object and passes it to Adopt last, so a failed
 * call leaves the wrapper's earlier object in place. The data notes one wrapper as its owner, but
 * lives as long as anything still shares it. Stock objects are built on first request in a table
 * behind a lock, and other wrappers may share their data without becoming the owner.
 */
#include "platform/gdi/GdiObjects.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/PixelMemory.h"

#include <QColor>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <map>
#include <mutex>

// The two formats order their channels differently: COLORREF keeps red in the low byte, QRgb in
// the third. RGB(255, 0, 0) is 0x0000FF and becomes 0xFFFF0000, with qRgb adding the opaque alpha.
QRgb ToQRgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The alpha of the QRgb is dropped, as a COLORREF has no place for it.
COLORREF FromQRgb(QRgb c)
{
    return RGB(BYTE(qRed(c)), BYTE(qGreen(c)), BYTE(qBlue(c)));
}

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

// Takes the data by value, so the parameter holds a reference of its own. Even when a wrapper is
// given the data it already holds, DeleteObject cannot destroy it before the assignment.
void CGdiObject::Adopt(std::shared_ptr<GdiObjectData> data)
{
    DeleteObject();
    m_data = std::move(data);
    // The first wrapper to adopt the data stays its owner; a later one only shares it.
    if (m_data && !m_data->owner)
        m_data->owner = this;
}

// Drops this wrapper's reference, not necessarily the data itself. Returns FALSE when there was
// nothing to drop.
BOOL CGdiObject::DeleteObject()
{
    if (!m_data)
        return FALSE;
    // Without this, data that outlives the wrapper through another reference would point back at a
    // destroyed owner.
    if (m_data->owner == this)
        m_data->owner = nullptr;
    m_data.reset();
    return TRUE;
}

BOOL CGdiObject::CreateStockObject(int index)
{
    // Fetched before the old object is let go, so an unknown index changes nothing.
    auto data = GetStockObjectData(index);
    if (!data)
        return FALSE;
    DeleteObject();
    m_data = std::move(data); // the stock wrapper stays the owner
    return TRUE;
}

int CGdiObject::GetObject(int size, void* buffer) const
{
    if (!m_data)
        return 0;
    // The kind of the data picks the cast, so the wrapper must be of the class that goes with its
    // data. For a null or too small buffer each case writes nothing and returns the size needed.
    switch (m_data->Kind()) {
    case OBJ_PEN:
        if (size < int(sizeof(LOGPEN)) || !buffer)
            return int(sizeof(LOGPEN));
        return static_cast<const CPen*>(this)->GetLogPen(static_cast<LOGPEN*>(buffer));
    case OBJ_BRUSH:
        if (size < int(sizeof(LOGBRUSH)) || !buffer)
            return int(sizeof(LOGBRUSH));
        return static_cast<const CBrush*>(this)->GetLogBrush(static_cast<LOGBRUSH*>(buffer));
    case OBJ_FONT:
        if (size < int(sizeof(LOGFONTA)) || !buffer)
            return int(sizeof(LOGFONTA));
        return static_cast<const CFont*>(this)->GetLogFont(static_cast<LOGFONTA*>(buffer));
    case OBJ_BITMAP:
        if (size < int(sizeof(BITMAP)) || !buffer)
            return int(sizeof(BITMAP));
        return static_cast<const CBitmap*>(this)->GetBitmap(static_cast<BITMAP*>(buffer));
    default:
        return 0;
    }
}

// --- pens ---

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    // The low bits hold the line style. PS_USERSTYLE lies above PS_INSIDEFRAME and is refused
    // here, because it needs a dash array that only the other overload takes.
    int kind = style & PS_STYLE_MASK;
    if (kind > PS_INSIDEFRAME)
        return FALSE;
    auto d = std::make_shared<PenData>();
    d->style = UINT(style);
    // A negative width counts by its size: -3 makes a pen 3 wide. Zero is kept as zero.
    d->width = std::abs(width);
    d->color = color;
    Adopt(d);
    return TRUE;
}

BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles)
{
    if (!brush)
        return FALSE;
    int kind = style & PS_STYLE_MASK;
    // A user style needs between 1 and 16 dash lengths and an array to read them from.
    if (kind > PS_USERSTYLE || (kind == PS_USERSTYLE && (styleCount <= 0 || !styles || styleCount > 16)))
        return FALSE;
    // A cosmetic pen is one pixel wide whatever is asked.
    bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    auto d = std::make_shared<PenData>();
    d->style = UINT(style);
    // The cosmetic case is stored as width 0, whatever the caller passed.
    d->width = geometric ? std::abs(width) : 0;
    d->color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor;
    // A null brush draws nothing, so the line style becomes PS_NULL while the type, cap and join
    // bits stay as given.
    if (brush->lbStyle == BS_NULL)
        d->style = (d->style & ~UINT(PS_STYLE_MASK)) | PS_NULL;
    // Copied, so the caller's array need not outlive the call.
    if (kind == PS_USERSTYLE)
        d->dashes.assign(styles, styles + styleCount);
    Adopt(d);
    return TRUE;
}

BOOL CPen::CreatePenIndirect(const LOGPEN* pen)
{
    // Only the x of the width counts; a LOGPEN's y is not used.
    return pen ? CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : FALSE;
}

int CPen::GetLogPen(LOGPEN* pen) const
{
    const PenData* d = Pen();
    if (!d || !pen)
        return 0;
    pen->lopnStyle = d->style;
    pen->lopnWidth = POINT{d->width, 0};
    pen->lopnColor = d->color;
    return int(sizeof(LOGPEN));
}

// --- brushes ---

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    LOGBRUSH lb{BS_SOLID, color, 0};
    return CreateBrushIndirect(&lb);
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color)
{
    LOGBRUSH lb{BS_HATCHED, color, hatch};
    return CreateBrushIndirect(&lb);
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    // The brush takes a deep copy of the pixels, so drawing into the bitmap or deleting it later
    // leaves the pattern as it was.
    BitmapData* b = bitmap ? bitmap->Bitmap() : nullptr;
    if (!b || b->image.isNull())
        return FALSE;
    auto d = std::make_shared<BrushData>();
    d->lb = LOGBRUSH{BS_PATTERN, 0, 0};
    d->pattern = b->image.copy();
    // The image is stored with 32 bits per pixel even for a monochrome bitmap, so the flag has to
    // carry that fact.
    d->monoPattern = b->bitsPixel == 1;
    Adopt(d);
    return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return FALSE;
    switch (brush->lbStyle) {
    case BS_SOLID:
    case BS_NULL:
        break;
    case BS_HATCHED:
        // The hatch constants run without gaps from HS_HORIZONTAL to HS_DIAGCROSS, so a range
        // check covers them.
        if (brush->lbHatch < HS_HORIZONTAL || brush->lbHatch > HS_DIAGCROSS)
            return FALSE;
        break;
    default:
        // Pattern brushes need their bitmap: CreatePatternBrush.
        return FALSE;
    }
    auto d = std::make_shared<BrushData>();
    d->lb = *brush;
    Adopt(d);
    return TRUE;
}

int CBrush::GetLogBrush(LOGBRUSH* brush) const
{
    // A pattern brush reports BS_PATTERN with colour and hatch 0; its bitmap cannot be had from
    // here.
    const BrushData* d = Brush();
    if (!d || !brush)
        return 0;
    *brush = d->lb;
    return int(sizeof(LOGBRUSH));
}

// --- fonts ---

BOOL CFont::CreateFontIndirect(const LOGFONTA* lf)
{
    if (!lf)
        return FALSE;
    auto d = std::make_shared<FontData>();
    d->lf = *lf;
    // The caller's name may fill the array without a terminator. Ending it here keeps later reads
    // inside the array, at the cost of its last byte.
    d->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    Adopt(d);
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const char* faceName)
{
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // For a longer name strncpy writes no terminator; CreateFontIndirect puts one in the last
    // byte.
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize, const char* faceName, CDC* dc)
{
    LOGFONTA lf;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Still in tenths of a point here, so 90 means 9 points; CreatePointFontIndirect does the
    // conversion.
    lf.lfHeight = pointSize;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTA* lf, CDC* dc)
{
    if (!lf)
        return FALSE;
    LOGFONTA copy = *lf;
    // Tenths of a point to device pixels, then to the DC's logical units.
    int dpiY = dc ? dc->GetDeviceCaps(LOGPIXELSY) : GetScreenMetrics().logPixelsY;
    // 720 is 72 points to the inch times ten: a height of 90 at 96 dots per inch gives 96 * 90 /
    // 720 = 12 pixels.
    POINT p{0, MulDiv(dpiY, copy.lfHeight, 720)};
    POINT org{0, 0};
    if (dc) {
        dc->DPtoLP(&p);
        // The origin goes through the same mapping, so that the subtraction below cancels any
        // shift of the DC's origins and leaves only the scale.
        dc->DPtoLP(&org);
    }
    // A negative height asks GDI for the character height rather than the cell height. The
    // absolute value makes the sign independent of the caller's and of the direction of the y
    // axis.
    copy.lfHeight = -std::abs(p.y - org.y);
    return CreateFontIndirect(&copy);
}

int CFont::GetLogFont(LOGFONTA* lf) const
{
    const FontData* d = Font();
    if (!d || !lf)
        return 0;
    *lf = d->lf;
    return int(sizeof(LOGFONTA));
}

// --- bitmaps ---

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    // The upper limit also keeps the row arithmetic below within int: 32767 pixels of 32 bits are
    // about a million bits.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || planes != 1)
        return FALSE;
    if (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return FALSE;
    auto d = std::make_shared<BitmapData>();
    // A page-sized bitmap is filled right away; its memory comes in huge pages.
    const size_t bytesPerLine = size_t(width) * 4;
    if (bytesPerLine * size_t(height) >= pixelmemory::kLarge) {
        void* pixels = pixelmemory::Allocate(bytesPerLine * size_t(height));
        if (!pixels)
            return FALSE;
        // The image owns the block from here on and releases it with std::free when its last copy
        // goes, so the allocator must return memory that free accepts.
        d->image = QImage(
            static_cast<uchar*>(pixels), width, height, qsizetype(bytesPerLine), QImage::Format_RGB32,
            [](void* block) { std::free(block); }, pixels);
        // A null image has not taken the block, so it is freed by hand.
        if (d->image.isNull())
            std::free(pixels);
    } else {
        d->image = QImage(width, height, QImage::Format_RGB32);
    }
    if (d->image.isNull())
        return FALSE;
    // Without source bits the bitmap starts out black.
    d->image.fill(Qt::black);
    // The requested depth is only noted; the pixels themselves take 32 bits at any depth.
    d->bitsPixel = int(bitsPerPixel);
    if (bits) {
        // Word-aligned rows, top row first, as the device-dependent layout has it.
        const BYTE* src = static_cast<const BYTE*>(bits);
        // Rows are padded to 16 bits: 10 pixels of 1 bit take 2 bytes, and 3 pixels of 24 bits
        // take 10 bytes for 9 of colour.
        int stride = ((width * int(bitsPerPixel) + 15) / 16) * 2;
        for (int y = 0; y < height; ++y) {
            const BYTE* row = src + size_t(y) * size_t(stride);
            QRgb* out = reinterpret_cast<QRgb*>(d->image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit, so x = 10 tests 0x20 in the second byte.
                // A set bit is white. The deeper formats store blue, green, red, and the fourth
                // byte of a 32-bit pixel is ignored.
                if (bitsPerPixel == 1)
                    out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                else if (bitsPerPixel == 24)
                    out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                else
                    out[x] = qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
            }
        }
    }
    Adopt(d);
    return TRUE;
}

// Makes a 32-bit bitmap without filling it, unlike CreateBitmap. The caller must draw every pixel
// it means to read, and chooses with `whole` which allocator supplies the memory.
BOOL CBitmap::CreateUnset(int width, int height, bool whole)
{
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return FALSE;
    const size_t bytesPerLine = size_t(width) * 4;
    const size_t bytes = bytesPerLine * size_t(height);
    void* pixels = whole ? pixelmemory::Allocate(bytes) : pixelmemory::AllocateInSmallPages(bytes);
    if (!pixels)
        return FALSE;
    auto d = std::make_shared<BitmapData>();
    d->image = QImage(
        static_cast<uchar*>(pixels), width, height, qsizetype(bytesPerLine), QImage::Format_RGB32,
        [](void* block) { std::free(block); }, pixels);
    // As in CreateBitmap, an image that could not be made has not taken the block.
    if (d->image.isNull()) {
        std::free(pixels);
        return FALSE;
    }
    d->bitsPixel = 32;
    Adopt(d);
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    // A memory DC that still holds its first bitmap is monochrome, as on the platform.
    int bpp = 32;
    if (dc) {
        CBitmap* cur = dc->GetCurrentBitmap();
        // Each pointer is tested because the DC may have no bitmap selected, or a wrapper that
        // holds no data.
        if (cur && cur->Bitmap() && cur->Bitmap()->bitsPixel == 1)
            bpp = 1;
    }
    // A zero or negative side becomes 1, so a request for 0 x 50 yields a 1 x 50 bitmap instead of
    // failing. Sides over 32767 still fail.
    return CreateBitmap(std::max(width, 1), std::max(height, 1), 1, UINT(bpp), nullptr);
}

BOOL CBitmap::CreateFromImage(const QImage& image)
{
    if (image.isNull())
        return FALSE;
    auto d = std::make_shared<BitmapData>();
    // The conversion gives up any alpha channel. An image already in this format is shared by Qt
    // until one side writes to it.
    d->image = image.convertToFormat(QImage::Format_RGB32);
    d->bitsPixel = 32;
    Adopt(d);
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* bm) const
{
    const BitmapData* d = Bitmap();
    if (!d || !bm)
        return 0;
    bm->bmType = 0;
    bm->bmWidth = d->image.width();
    bm->bmHeight = d->image.height();
    bm->bmBitsPixel = WORD(d->bitsPixel);
    bm->bmPlanes = 1;
    // Describes the word-aligned layout of the noted depth, not the image's own rows: a 1-bit
    // bitmap 10 pixels wide reports 2 bytes, though its image uses 40.
    bm->bmWidthBytes = ((d->image.width() * d->bitsPixel + 15) / 16) * 2;
    // The pixels are not exposed, since their layout differs from the one reported here.
    bm->bmBits = nullptr;
    return int(sizeof(BITMAP));
}

CSize CBitmap::GetSize() const
{
    const BitmapData* d = Bitmap();
    return d ? CSize(d->image.width(), d->image.height()) : CSize();
}

// --- palettes ---

BOOL CPalette::CreatePalette(const LOGPALETTE* lp)
{
    if (!lp || lp->palNumEntries == 0)
        return FALSE;
    auto d = std::make_shared<PaletteData>();
    // LOGPALETTE declares a single entry, and the caller allocates room for the rest, so the block
    // must really hold palNumEntries of them.
    d->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    Adopt(d);
    return TRUE;
}

UINT CPalette::GetEntryCount() const
{
    auto* d = static_cast<const PaletteData*>(m_data.get());
    return d ? UINT(d->entries.size()) : 0;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const
{
    auto* d = static_cast<const PaletteData*>(m_data.get());
    // A start at or past the end is refused first, because the unsigned subtraction below would
    // otherwise wrap round to a huge count.
    if (!d || !out || start >= d->entries.size())
        return 0;
    // With 10 entries, a start of 8 and a count of 5, only 2 are copied and returned.
    UINT n = std::min<UINT>(count, UINT(d->entries.size()) - start);
    std::copy_n(d->entries.begin() + start, n, out);
    return n;
}

// --- stock objects ---

namespace {

// Builds a new wrapper, which Adopt makes the owner of its data. An index not listed gives null.
std::unique_ptr<CGdiObject> MakeStock(int index)
{
    auto solid = [](COLORREF c) {
        auto b = std::make_unique<CBrush>();
        b->CreateSolidBrush(c);
        return std::unique_ptr<CGdiObject>(std::move(b));
    };
    switch (index) {
    case WHITE_BRUSH: return solid(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return solid(RGB(192, 192, 192));
    case GRAY_BRUSH: return solid(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return solid(RGB(64, 64, 64));
    case BLACK_BRUSH: return solid(RGB(0, 0, 0));
    case NULL_BRUSH: {
        auto b = std::make_unique<CBrush>();
        LOGBRUSH lb{BS_NULL, 0, 0};
        b->CreateBrushIndirect(&lb);
        return b;
    }
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: {
        auto p = std::make_unique<CPen>();
        p->CreatePen(index == NULL_PEN ? PS_NULL : PS_SOLID, 0,
                     index == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0));
        return p;
    }
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: {
        auto f = std::make_unique<CFont>();
        LOGFONTA lf;
        // A positive height is that of the cell, a negative one that of the characters alone.
        lf.lfHeight = index == SYSTEM_FONT ? 16 : -12;
        lf.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        // "ＭＳ Ｐゴシック" in code page 932.
        static const char face[] = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        f->CreateFontIndirect(&lf);
        return f;
    }
    case DEFAULT_PALETTE: {
        auto p = std::make_unique<CPalette>();
        LOGPALETTE lp;
        // One entry fits the array built into LOGPALETTE, so no larger block is needed.
        lp.palNumEntries = 1;
        lp.palPalEntry[0] = PALETTEENTRY{0, 0, 0, 0};
        p->CreatePalette(&lp);
        return p;
    }
    default:
        return nullptr;
    }
}

using StockMap = std::map<int, std::unique_ptr<CGdiObject>>;

// Never destroyed at exit: device contexts in static objects may still point
// at stock data then.
StockMap*& StockTablePointer()
{
    static StockMap* table = nullptr;
    return table;
}

std::mutex& StockLock()
{
    static std::mutex lock;
    return lock;
}

// Call it with StockLock held: both the creation of the table and the use of the returned
// reference rely on it.
StockMap& StockTable()
{
    StockMap*& table = StockTablePointer();
    if (!table)
        table = new StockMap;
    return *table;
}

} // namespace

CGdiObject* GetStockWrapper(int index)
{
    // Device contexts are made on drawing threads too.
    std::lock_guard<std::mutex> hold(StockLock());
    auto& table = StockTable();
    auto it = table.find(index);
    if (it == table.end()) {
        // Built while the lock is held, so two threads cannot make the same object twice. The
        // mutex is not recursive: MakeStock must not ask for another stock object.
        auto obj = MakeStock(index);
        // An unknown index leaves no empty entry in the table.
        if (!obj)
            return nullptr;
        it = table.emplace(index, std::move(obj)).first;
    }
    // The table keeps ownership. The pointer stays good while other entries are added, until
    // ReleaseStockObjects.
    return it->second.get();
}

// Destroys the stock wrappers, so pointers from GetStockWrapper must no longer be used. Data
// shared elsewhere lives on without an owner.
void ReleaseStockObjects()
{
    std::lock_guard<std::mutex> hold(StockLock());
    delete StockTablePointer();
    // Cleared so that the next request starts a new table instead of using the deleted one.
    StockTablePointer() = nullptr;
}

// The shared pointer keeps the data alive past ReleaseStockObjects, which the plain wrapper
// pointer cannot do.
std::shared_ptr<GdiObjectData> GetStockObjectData(int index)
{
    CGdiObject* w = GetStockWrapper(index);
    return w ? w->Data() : nullptr;
}

HGDIOBJ GetStockObject(int index)
{
    CGdiObject* w = GetStockWrapper(index);
    return w ? w->GetSafeHandle() : nullptr;
}
