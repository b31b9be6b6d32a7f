#pragma once

// Base of every fill painter. Its kind word names the concrete painter and
// opens the painter's record inside an object record; readers turn a stored
// kind word back into a painter through kvoLibrary::CreateFillDraw.
//
// Painters paint in logical units and clip with a region in device units of
// the output; on a print preview they put the preview's own clip back after
// painting.

#include "platform/base/Types.h"

#include <cstdint>
#include <memory>

class CDC;
class CDib;
class CFile;
class CRgn;
class kvoFileHeader;
class kvoGraphicObject;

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
    // A copy has the kind word, never a saved clip region.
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

    // On a print preview the preview's clip region is kept and put back;
    // on other DCs the whole DC state is saved and restored.
    void SaveClip(CDC* dc);
    void RestoreClip(CDC* dc);
    // Clips to the device region for a region fill: inside the preview's own
    // clip on a print preview, instead of any clip elsewhere. Returns whether
    // EndRegionClip must put the preview's clip back.
    bool BeginRegionClip(CDC* dc, CRgn* device);
    void EndRegionClip(CDC* dc, bool preview);

protected:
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
    std::unique_ptr<CRgn> m_savedClip;
};
