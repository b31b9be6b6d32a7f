#pragma once

// The raster pictures. They share one body: a packed DIB, its byte form,
// drawing, clipboard and bitmap conversions; they differ in the files their
// Read (path) takes.

#include "platform/image/CBaseImage.h"
#include "platform/image/CDib.h"

class RasterImage : public CBaseImage {
    DECLARE_IMAGE_CLASS(RasterImage, CBaseImage)
public:
    BOOL Read(CFile* file, int size) override;
    BOOL ReadForBox(const char* path, CSize box, CSize& full) override;
    BOOL Write(CFile* file) override;
    long GetSize() override { return m_dib.GetSize(); }
    BITMAPINFOHEADER* GetBI() override { return m_dib.GetBI(); }
    const BITMAPINFOHEADER* GetBI() const override { return m_dib.GetBI(); }
    CDib* GetDib() override { return &m_dib; }
    CSize GetDimensions() override { return m_dib.GetDimensions(); }
    BOOL HasBits() const override { return !m_dib.IsEmpty(); }
    BOOL Draw(CDC* dc, CPoint point, CSize size) override;
    using CBaseImage::Draw;
    BOOL CreateFromClipboard() override;
    BOOL SetClipboard() override;
    BOOL CreateFromHandle(const void* packedDib, size_t size) override;
    BOOL CreateFromBitmap(HBITMAP bitmap) override;

    // Whether the clipboard holds a bitmap.
    static BOOL IsClipboardFormatAvailable();

protected:
    // The file's bytes, decoded by the subclass; the picture is replaced only
    // when the whole file decodes.
    BOOL ReadFile(const char* path, bool (*decode)(const BYTE*, size_t, CDib&));
    template <class T>
    CBaseImage* CloneAs() const
    {
        auto* copy = new T;
        static_cast<RasterImage*>(copy)->m_dib = m_dib;
        return copy;
    }

    CDib m_dib;
};

// BMP files, and every other format Qt reads (GIF and the like).
class CDibImage : public RasterImage {
    DECLARE_IMAGE_CLASS(CDibImage, RasterImage)
public:
    BOOL Read(const char* path) override;
    using RasterImage::Read;
    CBaseImage* Clone() const override { return CloneAs<CDibImage>(); }
};

class CJpegImage : public RasterImage {
    DECLARE_IMAGE_CLASS(CJpegImage, RasterImage)
public:
    BOOL Read(const char* path) override;
    BOOL ReadForBox(const char* path, CSize box, CSize& full) override;
    // The whole picture of a JPEG file's bytes, as Read (path) makes it.
    BOOL ReadBytes(const BYTE* data, size_t size);
    using RasterImage::Read;
    CBaseImage* Clone() const override { return CloneAs<CJpegImage>(); }
};

class CPngImage : public RasterImage {
    DECLARE_IMAGE_CLASS(CPngImage, RasterImage)
public:
    BOOL Read(const char* path) override;
    using RasterImage::Read;
    CBaseImage* Clone() const override { return CloneAs<CPngImage>(); }
};

// The first page of a TIFF file.
class CTiffImage : public RasterImage {
    DECLARE_IMAGE_CLASS(CTiffImage, RasterImage)
public:
    BOOL Read(const char* path) override;
    using RasterImage::Read;
    CBaseImage* Clone() const override { return CloneAs<CTiffImage>(); }
};
