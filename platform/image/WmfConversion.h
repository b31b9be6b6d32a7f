#pragma once

// The inside of the WMF reader, shared by its two source files. The 16-bit
// records are read with the metafile's own mapping applied here, so that the
// enhanced metafile we write draws in one fixed space: the picture at 96 dots
// an inch, each dot cut in kGrid units. Objects, saved states and clipping
// become the enhanced records our player knows; palettes and regions are
// kept here and turned into colours, rectangles and clip regions.

#include "platform/image/EmfBuilder.h"

#include <QPointF>
#include <QRectF>
#include <QRegion>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace Wmf {

// Units of the enhanced metafile to one pixel of the picture at 96 dpi.
constexpr int kGrid = 16;

// Record functions of the format.
enum : uint16_t {
    META_EOF = 0x0000,
    META_REALIZEPALETTE = 0x0035,
    META_SETPALENTRIES = 0x0037,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETRELABS = 0x0105,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETSTRETCHBLTMODE = 0x0107,
    META_SETTEXTCHAREXTRA = 0x0108,
    META_RESTOREDC = 0x0127,
    META_INVERTREGION = 0x012A,
    META_PAINTREGION = 0x012B,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_RESIZEPALETTE = 0x0139,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_SETLAYOUT = 0x0149,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETTEXTJUSTIFICATION = 0x020A,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_OFFSETCLIPRGN = 0x0220,
    META_FILLREGION = 0x0228,
    META_SETMAPPERFLAGS = 0x0231,
    META_SELECTPALETTE = 0x0234,
    META_CREATEPALETTE = 0x00F7,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_SCALEWINDOWEXT = 0x0410,
    META_SCALEVIEWPORTEXT = 0x0412,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_FLOODFILL = 0x0419,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_FRAMEREGION = 0x0429,
    META_ANIMATEPALETTE = 0x0436,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_EXTFLOODFILL = 0x0548,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_ESCAPE = 0x0626,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_BITBLT = 0x0922,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_STRETCHBLT = 0x0B23,
    META_DIBSTRETCHBLT = 0x0B41,
    META_SETDIBTODEV = 0x0D33,
    META_STRETCHDIB = 0x0F43,
    META_SAVEDC = 0x001E,
};

// The one enhanced object our own region fills use, set aside from the
// file's objects, which take the handles from 2 on.
constexpr uint32_t kScratchHandle = 1;

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kHeaderSize = 18;

// One record: its parameters are 16-bit words after the six bytes of size
// and function; every read is checked against the record first.
struct Record {
    const uint8_t* p = nullptr;
    size_t bytes = 0; // the whole record
    uint16_t function = 0;

    size_t Words() const { return (bytes - 6) / 2; }
    bool Has(size_t words) const { return words <= Words(); }
    int16_t S(size_t word) const
    {
        int16_t v;
        std::memcpy(&v, p + 6 + word * 2, 2);
        return v;
    }
    uint16_t U(size_t word) const { return uint16_t(S(word)); }
    uint32_t L(size_t word) const { return uint32_t(U(word)) | uint32_t(U(word + 1)) << 16; }
    const uint8_t* At(size_t word) const { return p + 6 + word * 2; }
    size_t BytesFrom(size_t word) const { return word * 2 <= bytes - 6 ? bytes - 6 - word * 2 : 0; }
};

struct Mapping {
    int mode = 1; // MM_TEXT
    double winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
    double vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;
};

struct PenObject {
    uint16_t style = 0;
    int16_t width = 0;
    uint32_t color = 0;
};

struct BrushObject {
    uint16_t style = 0;
    uint32_t color = 0;
    uint16_t hatch = 0;
    std::vector<uint8_t> dib; // packed, colours resolved, for pattern brushes
};

struct FontObject {
    int16_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::u16string face;
};

struct PaletteObject {
    std::vector<uint32_t> entries; // COLORREF order: red, green, blue
};

struct RegionObject {
    std::vector<QRect> rects; // logical units, right and bottom excluded
};

struct Object {
    enum Kind { None, Pen, Brush, Font, Palette, Region } kind = None;
    PenObject pen;
    BrushObject brush;
    FontObject font;
    PaletteObject palette;
    RegionObject region;
    // The scale the enhanced object was last written with; unset until then.
    std::optional<double> writtenScale;
    // A region in picture pixels, kept for the mapping it was made with.
    std::optional<QRegion> device;
    std::vector<double> deviceMapping;
};

// What a saved state brings back besides the DC's own state.
struct State {
    Mapping map;
    int font = -1;    // slot of the selected font, -1 for the system font
    int palette = -1; // slot of the selected palette, -1 for the default
    PaletteObject paletteCopy;
    FontObject fontCopy;
    uint32_t textColor = 0, bkColor = 0xFFFFFF;
    int textAlign = 0;
    bool hasCurrent = false;
};

class Converter {
public:
    Converter(const uint8_t* data, size_t size);
    // The enhanced metafile, or empty when the file cannot be read.
    std::vector<uint8_t> Run();

private:
    bool ReadHeaders();
    bool WalkRecords(bool convert);
    void PreScan();
    void Dispatch(const Record& r);

    // mapping
    void Recompute();
    QPointF Device(double x, double y) const; // picture pixels at 96 dpi
    POINT Grid(double x, double y);           // enhanced metafile units
    double ScaleX() const { return std::abs(m_sx); }
    double ScaleY() const { return std::abs(m_sy); }
    void Touch(const QPointF& device);

    // objects
    int FreeSlot();
    void Create(Object&& object);
    void SelectObject(uint16_t index);
    void DeleteObject(uint16_t index);
    void WriteObject(size_t slot);
    void EmitBrush(uint32_t handle, const BrushObject& brush);
    uint32_t Color(uint32_t colorRef) const;
    const PaletteObject& CurrentPalette() const;

    // records written
    void Emit(uint32_t type, const Emf::RecordBody& body);
    void Emit(uint32_t type, std::initializer_list<int32_t> fields);
    void EmitPolyline(uint32_t type, const std::vector<POINT>& points);
    void SaveDC();
    void RestoreDC(int16_t which);

    // drawing (WmfConversion_Draw.cpp)
    void Poly(const Record& r);
    void PolyPolygon(const Record& r);
    void Box(const Record& r);
    void ArcShape(const Record& r);
    void TextOut(const Record& r);
    void ExtTextOut(const Record& r);
    void WriteText(double x, double y, const uint8_t* bytes, size_t count, const int16_t* dx, size_t dxCount,
                   uint16_t options, const QRectF* rect);
    void PatBlt(const Record& r);
    void Blit(const Record& r);
    void SetDibToDev(const Record& r);
    void WriteBitmap(double x, double y, double cx, double cy, int xSrc, int ySrc, int cxSrc, int cySrc,
                     const std::vector<uint8_t>& dib, uint32_t rop, bool fromBottom);
    bool ReadDib(const uint8_t* data, size_t size, uint16_t usage, std::vector<uint8_t>& out) const;
    bool ReadBitmap16(const uint8_t* data, size_t size, size_t bitsAt, std::vector<uint8_t>& out) const;
    void CreateRegion(const Record& r);
    QRegion DeviceRegion(size_t slot);
    void SelectClipRegion(int slot);
    void FillRegion(int regionSlot, int brushSlot, bool invert, int frameW, int frameH);

    void Fail() { m_failed = true; }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_recordsAt = 0;
    bool m_failed = false;

    // the header
    bool m_placeable = false;
    int16_t m_bbox[4] = {0, 0, 0, 0};
    uint16_t m_inch = 0;
    uint16_t m_declaredObjects = 0;

    // the picture at 96 dpi, and what was drawn, in its pixels
    double m_width = 0, m_height = 0, m_left = 0, m_top = 0;
    bool m_haveWindow = false;
    QRectF m_drawn;
    bool m_drewAnything = false;

    State m_state;
    std::vector<State> m_saved;
    double m_sx = 1, m_sy = 1;
    std::vector<Object> m_objects;
    size_t m_firstFree = 0;
    int m_pen = -1, m_brush = -1; // slots selected, -1 for the stock ones

    Emf::Builder m_out;
    size_t m_budget = 0;
    // Rectangles of regions mapped so far, bounded like the output.
    size_t m_regionWork = 0;
};

// Bytes of a packed bitmap of ours before its rows: header and colours.
size_t DibFront(const std::vector<uint8_t>& packed);

// Code page of a font character set; 932 for the default one, as a Japanese
// system has it.
int CodePageOf(uint8_t charSet);
// Text of a code page as UTF-16, each character with the number of bytes it
// took, so that advances given per byte can be summed per character.
std::u16string Decode(int codePage, const uint8_t* bytes, size_t count, std::vector<uint8_t>* widths);

} // namespace Wmf
