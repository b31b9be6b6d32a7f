#pragma once

// Base of every fill painter. Its kind word names the concrete painter and
// opens the painter's record inside an object record; readers turn a stored
// kind word back into a painter through kvoLibrary::CreateFillDraw.
//
// Painters paint in logical units and clip with a region in device units of
// the output, inside whatever clip the drawing already has, and put that
// clip back after painting.

#include "platform/base/Types.h"
#include "platform/gdi/CRgn.h"

#include <cstdint>
#include <memory>
#include <string>

class CDC;
class CDib;
class CFile;
class kvoFileHeader;
class kvoGraphicObject;
struct kvoKeptDrawing;

// Kind words the painters carry, and the bits the fill factory tests.
constexpr DWORD KVO_FILL_BASE = 0x10000;
constexpr DWORD KVO_FILL_BRUSH = 0x20000;
constexpr DWORD KVO_FILL_GRADIENT = 0x40000;
constexpr DWORD KVO_FILL_IMAGE = 0x80000;
constexpr DWORD KVO_FILL_TEXT = 0x100000;
constexpr DWORD KVO_FILL_TEXTURE = 0x200000;
constexpr DWORD KVO_FILL_PATTERN = 0x400000;
constexpr DWORD KVO_FILL_BANNER = 0x800000;
constexpr DWORD KVO_FILL_SYMBOL = 0x1000000;

class kvoFillDraw {
public:
    kvoFillDraw();
    // A copy has the kind word only.
    kvoFillDraw(const kvoFillDraw& other);
    kvoFillDraw& operator=(const kvoFillDraw&) = delete;

    DWORD GetKind() const { return m_dwKind; }

    virtual ~kvoFillDraw();
    // Fills the object's region.
    virtual void Paint(CDC* dc, kvoGraphicObject* object);
    // Paints the logical region, clipped to the device region when there is
    // one; the base paints nothing.
    virtual void FillRegion(CDC* dc, CRgn* logical, CRgn* device);
    // Fills a logical rectangle.
    virtual void FillRect(CDC* dc, const RECT* rect);
    // A new copy of the concrete painter; NULL in the base.
    virtual kvoFillDraw* Clone();
    // The record after the kind word; 0 in the base.
    virtual BOOL Read(CFile* file, kvoFileHeader* header);
    // The whole record, kind word first; 0 in the base.
    virtual BOOL Write(CFile* file, kvoFileHeader* header);
    // The object's outline as a polygon region in device units of the output.
    virtual BOOL GetDeviceRegion(CDC* dc, CRgn* out, kvoGraphicObject* object);
    // The logical rectangle as a region in device units of the output.
    virtual BOOL GetDeviceRectRegion(CDC* dc, CRgn* out, const RECT* rect);

protected:
    // What decides the pixels the fill sets, besides the region it fills and
    // the mapping, where a view may keep them between paints: fills of many
    // primitives, or of one colour whose region is costly to clip. False
    // where they are drawn anew each time.
    // how: whether the pixels come out alike wherever the target's edge
    // cuts the fill (not where it draws one-pixel lines), and whether the
    // bands of a paint share them.
    virtual bool KeptKey(const RECT& box, std::string* key, kvoKeptDrawing* how) const;

    // The preview path of the painters: a print preview that prints.
    static bool IsPreviewPrinting(CDC* dc);
    // Pixels of the screen per device pixel of dc, when dc maps 0.1 mm
    // units; 1.0 otherwise. Tiled fills keep their screen size on paper by it.
    static void GetScreenScale(CDC* dc, double& sx, double& sy);
    // Covers box with copies of the whole picture, each tileW x tileH,
    // from the box's top-left corner.
    static void TileImage(CDC* dc, CDib* image, const RECT& box, int tileW, int tileH);

    // Little-endian 32-bit words of a record. Write lets the file's
    // exception through; Read is FALSE, with out untouched, when the file
    // ends early.
    static void WriteWords(CFile* file, const uint32_t* words, int count);
    static BOOL ReadWords(CFile* file, uint32_t* out, int count);

    DWORD m_dwKind = KVO_FILL_BASE;

private:
    // Paints through the pixels kept for a view; false where it did not.
    bool PaintKept(CDC* dc, kvoGraphicObject* object, CRgn* logical);
};

// Clips dc to a fill's device region for as long as it lives: within the
// clip already there (a repaint's part, a preview's printable area), which
// it puts back; without one, the fill's region alone, then no clip. A
// repaint of a small part thus stays within that part after each fill.
class kvoFillClip {
public:
    // device may be NULL: the clip stays as it is. exact: on screen, the
    // fill's region alone even within a repaint's part, for fills whose
    // pixels depend on where a rectangular clip cuts them (Qt starts the
    // steps of a one-pixel line where the clip's rectangle cuts it).
    kvoFillClip(CDC* dc, CRgn* device, bool exact = false);
    ~kvoFillClip();
    kvoFillClip(const kvoFillClip&) = delete;
    kvoFillClip& operator=(const kvoFillClip&) = delete;

private:
    CDC* m_dc;
    CRgn m_saved;
    bool m_hadClip = false;
};
