#pragma once

// The pictures of the drawing model: one base with the operations every
// caller uses, and a class per kind of file. Raster pictures keep a packed
// DIB; metafiles keep the bytes of an enhanced metafile and play them.
//
// Byte forms: Write (CFile*) writes GetSize () bytes that Read (CFile*, size)
// of the same class takes back; every raster picture writes the packed DIB,
// so `CDibImage` reads back what a JPEG, PNG or TIFF picture wrote. File
// exceptions from CFile calls reach the caller, who catches them.

#include "platform/base/Geometry.h"
#include "platform/gdi/GdiTypes.h"

#include <cstddef>

class CDC;
class CDib;
class CFile;
struct BITMAPINFOHEADER;

// Run-time class of a picture, for IsKindOf.
struct ImageClass {
    const char* name;
    const ImageClass* base;
};

// Declares a picture class's run-time class, chained to its base's.
#define DECLARE_IMAGE_CLASS(cls, base)                                                                          \
public:                                                                                                       \
    static const ImageClass* GetThisClass()                                                                   \
    {                                                                                                         \
        static const ImageClass c{#cls, base::GetThisClass()};                                                \
        return &c;                                                                                            \
    }                                                                                                         \
    const ImageClass* GetRuntimeClass() const override { return GetThisClass(); }

class CBaseImage {
public:
    CBaseImage() = default;
    CBaseImage(const CBaseImage&) = delete;
    CBaseImage& operator=(const CBaseImage&) = delete;
    virtual ~CBaseImage();

    static const ImageClass* GetThisClass();
    virtual const ImageClass* GetRuntimeClass() const;
    BOOL IsKindOf(const ImageClass* cls) const;

    // A picture of the class that suits the file's content, read; NULL when
    // no class can read it. The caller owns it.
    static CBaseImage* CreateFromPath(const char* path);

    virtual BOOL Read(const char* path) = 0;
    // Reads the file to be drawn no larger than box: full gets the picture's
    // own size, while a reader that can scale keeps only the pixels the box
    // needs. Pictures too large to read whole for a box are refused.
    virtual BOOL ReadForBox(const char* path, CSize box, CSize& full);
    virtual BOOL Read(CFile* file, int size) = 0;
    virtual BOOL Write(CFile* file) = 0;
    // Bytes that Write writes; 0 for an empty picture.
    virtual long GetSize() = 0;
    // NULL exactly for metafiles (and empty raster pictures). The header
    // handed out for writing counts as a change to a raster picture's
    // pixels; the const one, to read, does not.
    virtual BITMAPINFOHEADER* GetBI() { return nullptr; }
    virtual const BITMAPINFOHEADER* GetBI() const { return nullptr; }
    // The pixels of a raster picture; NULL for a metafile.
    virtual CDib* GetDib() { return nullptr; }
    virtual CSize GetDimensions() = 0;
    int GetWidth() { return GetDimensions().cx; }
    int GetHeight() { return GetDimensions().cy; }
    // Whether there is anything to draw (a raster picture: pixel data).
    virtual BOOL HasBits() const = 0;
    // Stretched into the logical rectangle (point, point + size).
    virtual BOOL Draw(CDC* dc, CPoint point, CSize size) = 0;
    // The same with a rectangle; flags are accepted as callers pass them (0).
    BOOL Draw(CDC* dc, const CRect& rect, int flags = 0);

    virtual BOOL CreateFromClipboard() = 0;
    virtual BOOL SetClipboard() = 0;
    // A copy of a packed DIB of size bytes.
    virtual BOOL CreateFromHandle(const void* packedDib, size_t size);
    virtual BOOL CreateFromBitmap(HBITMAP bitmap);
    // A new picture of the same class and content; the caller owns it.
    virtual CBaseImage* Clone() const = 0;
};

// Process-wide switches of picture drawing, 0 for the screen. The old mode
// stretches raster pictures pixel by pixel as earlier versions did; the
// print mode sends printers and PDF no more pixels than the printed size
// needs; the EPS mode always sends the picture's own pixels, since the EPS
// is scaled again later.
void FENNICK_SetDrawImagePrintMode(int mode);
void FENNICK_SetDrawImageOLDMode(int mode);
void FENNICK_SetDrawImageEPSMode(int mode);
int FENNICK_GetDrawImagePrintMode();
int FENNICK_GetDrawImageOLDMode();
int FENNICK_GetDrawImageEPSMode();
