#pragma once

// Pens, brushes, fonts, bitmaps and palettes. A wrapper owns shared data that
// a device context keeps alive while the object is selected, so deleting a
// wrapper that is still selected cannot leave the DC drawing with freed data.

#include "platform/base/Geometry.h"
#include "platform/gdi/GdiTypes.h"

#include <QImage>

#include <memory>
#include <vector>

class CGdiObject;
class CDC;

struct GdiObjectData : std::enable_shared_from_this<GdiObjectData> {
    virtual ~GdiObjectData() = default;
    virtual UINT Kind() const = 0;
    // The wrapper that made the data; cleared when that wrapper lets go, so a
    // DC never hands back a pointer to a destroyed wrapper.
    CGdiObject* owner = nullptr;
};

struct PenData : GdiObjectData {
    UINT Kind() const override { return OBJ_PEN; }
    UINT style = PS_SOLID;     // whole style word, type and cap/join bits included
    int width = 0;             // logical units; 0 is one device pixel
    COLORREF color = 0;
    std::vector<DWORD> dashes; // PS_USERSTYLE entries, logical units
    bool IsNull() const { return (style & PS_STYLE_MASK) == PS_NULL; }
    bool IsGeometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
};

struct BrushData : GdiObjectData {
    UINT Kind() const override { return OBJ_BRUSH; }
    LOGBRUSH lb;
    QImage pattern;         // BS_PATTERN / BS_DIBPATTERN tile
    bool monoPattern = false; // 0 bits take the text colour, 1 bits the background
};

struct FontData : GdiObjectData {
    UINT Kind() const override { return OBJ_FONT; }
    LOGFONTA lf;
};

struct BitmapData : GdiObjectData {
    UINT Kind() const override { return OBJ_BITMAP; }
    QImage image;      // always Format_RGB32, so raster operations work on it
    int bitsPixel = 32; // 1 for monochrome bitmaps (pixels then only black or white)
};

struct PaletteData : GdiObjectData {
    UINT Kind() const override { return OBJ_PAL; }
    std::vector<PALETTEENTRY> entries;
};

struct LOGPALETTE {
    WORD palVersion = 0x300;
    WORD palNumEntries = 0;
    PALETTEENTRY palPalEntry[1];
};

class CGdiObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject();

    HGDIOBJ GetSafeHandle() const { return m_data.get(); }
    operator HGDIOBJ() const { return m_data.get(); }
    BOOL DeleteObject();
    // Makes this wrapper share a stock object; deleting it later is harmless.
    BOOL CreateStockObject(int index);
    int GetObject(int size, void* buffer) const;
    UINT GetObjectType() const { return m_data ? m_data->Kind() : 0; }

    // Shared data for the device context and the picture classes.
    std::shared_ptr<GdiObjectData> Data() const { return m_data; }

protected:
    friend class CDC;
    void Adopt(std::shared_ptr<GdiObjectData> data);
    std::shared_ptr<GdiObjectData> m_data;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    // The extended form: geometric pens with caps, joins and user dashes.
    BOOL CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr);
    BOOL CreatePenIndirect(const LOGPEN* pen);
    int GetLogPen(LOGPEN* pen) const;
    operator HPEN() const { return static_cast<HPEN>(m_data.get()); }
    const PenData* Pen() const { return static_cast<const PenData*>(m_data.get()); }
};

class CBitmap;

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    BOOL CreatePatternBrush(CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* brush);
    int GetLogBrush(LOGBRUSH* brush) const;
    operator HBRUSH() const { return static_cast<HBRUSH>(m_data.get()); }
    const BrushData* Brush() const { return static_cast<const BrushData*>(m_data.get()); }
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONTA* lf);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, const char* faceName);
    // Size in tenths of a point, converted with the DC's (or the screen's)
    // vertical resolution and mapping, as the class library does.
    BOOL CreatePointFont(int pointSize, const char* faceName, CDC* dc = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONTA* lf, CDC* dc = nullptr);
    int GetLogFont(LOGFONTA* lf) const;
    operator HFONT() const { return static_cast<HFONT>(m_data.get()); }
    const FontData* Font() const { return static_cast<const FontData*>(m_data.get()); }
};

class CBitmap : public CGdiObject {
public:
    // bits: rows of the platform's device-dependent layout (word-aligned, top
    // row first); may be NULL for a black bitmap.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // Our own: a 32-bit bitmap whose pixels are left unset, for a picture
    // read only where it was drawn. In 4 KB pages: a thread drawing a band
    // of a window-sized picture takes the memory of that band's rows alone;
    // with `whole`, a picture drawn all over takes huge pages, fewer faults.
    BOOL CreateUnset(int width, int height, bool whole = false);
    // Our own: a colour bitmap holding a copy of the picture.
    BOOL CreateFromImage(const QImage& image);
    int GetBitmap(BITMAP* bm) const;
    CSize GetSize() const;
    operator HBITMAP() const { return static_cast<HBITMAP>(m_data.get()); }
    BitmapData* Bitmap() const { return static_cast<BitmapData*>(m_data.get()); }
};

class CPalette : public CGdiObject {
public:
    BOOL CreatePalette(const LOGPALETTE* lp);
    UINT GetEntryCount() const;
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const;
    operator HPALETTE() const { return static_cast<HPALETTE>(m_data.get()); }
};

// The shared data of a stock object (never NULL for a known index).
std::shared_ptr<GdiObjectData> GetStockObjectData(int index);
HGDIOBJ GetStockObject(int index);
// The permanent wrapper of a stock object, handed out by SelectStockObject.
CGdiObject* GetStockWrapper(int index);
// Frees the stock objects, for a shared library about to be unloaded; no DC
// may hold one then. They are made again when asked for.
void ReleaseStockObjects();

// Helpers shared by the device context and the pictures.
QRgb ToQRgb(COLORREF c);
COLORREF FromQRgb(QRgb c);
