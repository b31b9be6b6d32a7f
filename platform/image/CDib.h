#pragma once

// A device-independent bitmap kept in its packed form: BITMAPINFOHEADER, the
// colour table (or the three masks of BI_BITFIELDS), then the rows, bottom
// row first, each padded to 4 bytes. The packed bytes are also what Write
// stores and Read takes back, and what a BMP file holds after its file header.

#include "platform/base/Geometry.h"
#include "platform/gdi/GdiTypes.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class CDC;
class CBitmap;
class CFile;
class CPalette;

constexpr DWORD BI_RGB = 0;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr DWORD BI_BITFIELDS = 3;

struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = BI_RGB;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the header is stored as it is");

// Bytes of one row: ((width x bits + 31) & ~31) / 8.
int DibStride(int width, int bitCount);

class CDib {
public:
    CDib() = default;
    CDib(const CDib& other);
    CDib(CDib&& other) noexcept;
    CDib& operator=(const CDib& other);
    CDib& operator=(CDib&& other) noexcept;

    // A zeroed bottom-up bitmap; 1, 4, 8, 16, 24 or 32 bits. For 8 bits or
    // fewer the palette (count entries, at most 2^bits) defaults to greys.
    BOOL Create(int width, int height, int bitCount, const RGBQUAD* palette = nullptr, int paletteCount = 0);
    // Takes a copy of packed bytes after checking every size against what is
    // there; FALSE (and this bitmap unchanged) for anything damaged or compressed.
    BOOL CreateFromPacked(const void* data, size_t size);
    // The same checks, keeping the bytes themselves instead of a copy; packed
    // is left as it was when FALSE.
    BOOL CreateFromPacked(std::vector<BYTE>&& packed);
    BOOL CreateFromImage(const QImage& image, int bitCount = 24);
    // A BMP file's bytes: file header, then a header of 40 bytes or more and
    // the rows, wherever the file header places them. Formats the packed form
    // cannot hold as they are (run-length, extended headers) are decoded to
    // 24 bits. FALSE, and this bitmap unchanged, for anything damaged.
    BOOL CreateFromBmp(const void* data, size_t size);
    BOOL CreateFromBitmap(HBITMAP bitmap);
    // A new colour bitmap of the pixels; the caller owns it. NULL when empty.
    CBitmap* CreateBitmap() const;
    // The pixels as an opaque RGB32 picture. The conversion is kept for a
    // while and handed out again until the bitmap changes through any of
    // its non-const members: pixels written through a pointer that GetBits
    // gave before the last ToImage are not seen; ask GetBits again.
    QImage ToImage() const;

    BOOL IsEmpty() const { return m_data.empty(); }
    // Bytes of the packed form, which Write writes.
    long GetSize() const { return long(m_data.size()); }
    const BYTE* GetPacked() const { return m_data.empty() ? nullptr : m_data.data(); }
    const BITMAPINFOHEADER* GetBI() const;
    BITMAPINFOHEADER* GetBI();
    int GetWidth() const;
    int GetHeight() const; // rows, whatever their order
    CSize GetDimensions() const { return CSize(GetWidth(), GetHeight()); }
    int GetBitCount() const;
    int GetStride() const;
    int GetColorCount() const;
    const RGBQUAD* GetColorTable() const;
    RGBQUAD* GetColorTable();
    const BYTE* GetBits() const;
    BYTE* GetBits();
    // One pixel, top row 0; CLR_INVALID outside the bitmap. SetColor picks
    // the nearest palette entry at 8 bits or fewer.
    COLORREF GetColor(int x, int y) const;
    BOOL SetColor(int x, int y, COLORREF color);

    // Stretched into the logical rectangle dest; source in pixels, top row 0.
    // The palette and the mode are accepted as the callers pass them; every
    // target has true colour.
    BOOL Draw(CDC* dc, CRect& dest, CRect& source, CPalette* palette = nullptr, int mode = 1);

    // The packed form through any file with Write (const void*, UINT) and
    // Read (void*, UINT) -> UINT; the file's exceptions reach the caller.
    template <class File>
    BOOL Write(File* file) const
    {
        if (!file || m_data.empty())
            return FALSE;
        file->Write(m_data.data(), UINT(m_data.size()));
        return TRUE;
    }
    template <class File>
    BOOL Read(File* file, int size)
    {
        if (!file || size < int(sizeof(BITMAPINFOHEADER)) || size_t(size) > kMaxPackedSize)
            return FALSE;
        std::vector<BYTE> buf(static_cast<size_t>(size));
        if (file->Read(buf.data(), UINT(size)) != UINT(size))
            return FALSE;
        return CreateFromPacked(buf.data(), buf.size());
    }

    BOOL Write(CFile* file) const;
    BOOL Read(CFile* file, int size);

    // A BMP file (file header and packed bytes), replaced only when complete.
    BOOL SaveBMP(const QString& path) const;
    BOOL Write(const char* path) const;
    BOOL Read(const char* path);

    static constexpr size_t kMaxPackedSize = size_t(1) << 30;
    // How many of size packed bytes starting with header make the picture
    // CreateFromPacked would keep; 0 when they make none. Reads only the
    // header itself, so the rest need not be at hand.
    static size_t PackedBytesNeeded(const void* header, size_t size);
    // Bytes of the packed form before its rows: the header and the colour
    // table or masks it states.
    static size_t HeadBytes(const BITMAPINFOHEADER& bi);

private:
    size_t BitsOffset() const;
    QImage Convert() const;
    // Anything that may change the pixels forgets their kept conversion.
    void Changed() { m_stamp.store(0, std::memory_order_relaxed); }

    std::vector<BYTE> m_data;
    // Names these pixels among the kept conversions; 0 until ToImage keeps
    // one, and again once they may have changed. Copies share it.
    mutable std::atomic<uint64_t> m_stamp{0};
};
