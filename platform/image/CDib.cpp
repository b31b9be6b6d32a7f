/*
 * Keeps a bitmap as one packed block: header, then colour table or masks, then rows padded to four
 * bytes. The creating functions check sizes first and replace the block only on success, so a
 * refused input leaves the old picture in place. Drawing goes through ToImage, which converts the
 * block to a QImage and shares the result through a process-wide cache keyed by the bitmap's
 * stamp. Stamp 0 means none given yet. Code that alters the block calls Changed, as do the
 * accessors that hand out writable pointers, so that the cache does not answer with old pixels.
 */
#include "platform/image/CDib.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/image/ImageIO.h"
#include "platform/io/CFile.h"
#include "platform/io/SafeSave.h"

#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>

int DibStride(int width, int bitCount)
{
    // Rounds the row up to whole 32-bit units, in 64 bits so the product cannot overflow. Five
    // pixels at 24 bits are 120 bits; 120 + 31 = 151 is cut to 128, which gives 16 bytes.
    return int(((int64_t(width) * bitCount + 31) & ~int64_t(31)) / 8);
}

namespace {

bool ValidBitCount(int b)
{
    return b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32;
}

// Entries of the colour table (or 3 masks) after the header.
size_t TableBytes(const BITMAPINFOHEADER& bi)
{
    // A biClrUsed of 0 at 8 bits or fewer means a full table: a 4-bit picture then has 16 entries,
    // 64 bytes. The bit count must be checked before the call, as it is used as a shift.
    size_t n = 0;
    if (bi.biBitCount <= 8)
        n = (bi.biClrUsed ? bi.biClrUsed : (1u << bi.biBitCount)) * 4;
    else
        n = size_t(bi.biClrUsed) * 4;
    if (bi.biCompression == BI_BITFIELDS)
        n += 12;
    return n;
}

// Value of a channel under a mask, scaled to 0..255.
int Channel(uint32_t v, uint32_t mask)
{
    if (!mask)
        return 0;
    // The mask is moved down to bit 0 so that its largest value maps to 255. With mask 0x7C00 and
    // v 0x4000 the shift is 10, m is 31 and c is 16, so the result is 16 * 255 / 31 = 131.
    int shift = std::countr_zero(mask);
    uint32_t m = mask >> shift;
    uint32_t c = (v & mask) >> shift;
    return int(c * 255 / m);
}

} // namespace

const BITMAPINFOHEADER* CDib::GetBI() const
{
    return m_data.empty() ? nullptr : reinterpret_cast<const BITMAPINFOHEADER*>(m_data.data());
}

BITMAPINFOHEADER* CDib::GetBI()
{
    // Asking for the writable header counts as a change whether or not anything is written, so
    // code that only reads should go through the const overload.
    Changed();
    return m_data.empty() ? nullptr : reinterpret_cast<BITMAPINFOHEADER*>(m_data.data());
}

int CDib::GetWidth() const { return GetBI() ? GetBI()->biWidth : 0; }
int CDib::GetHeight() const { return GetBI() ? std::abs(GetBI()->biHeight) : 0; }
int CDib::GetBitCount() const { return GetBI() ? GetBI()->biBitCount : 0; }
int CDib::GetStride() const { return GetBI() ? DibStride(GetWidth(), GetBitCount()) : 0; }

int CDib::GetColorCount() const
{
    const BITMAPINFOHEADER* bi = GetBI();
    if (!bi)
        return 0;
    if (bi->biBitCount <= 8)
        return int(bi->biClrUsed ? bi->biClrUsed : (1u << bi->biBitCount));
    return int(bi->biClrUsed);
}

size_t CDib::BitsOffset() const
{
    const BITMAPINFOHEADER* bi = GetBI();
    return bi ? HeadBytes(*bi) : 0;
}

size_t CDib::HeadBytes(const BITMAPINFOHEADER& bi)
{
    return bi.biSize + TableBytes(bi);
}

const RGBQUAD* CDib::GetColorTable() const
{
    return GetBI() ? reinterpret_cast<const RGBQUAD*>(m_data.data() + GetBI()->biSize) : nullptr;
}

RGBQUAD* CDib::GetColorTable()
{
    Changed();
    return GetBI() ? reinterpret_cast<RGBQUAD*>(m_data.data() + GetBI()->biSize) : nullptr;
}

const BYTE* CDib::GetBits() const { return m_data.empty() ? nullptr : m_data.data() + BitsOffset(); }
BYTE* CDib::GetBits()
{
    Changed();
    return m_data.empty() ? nullptr : m_data.data() + BitsOffset();
}

BOOL CDib::Create(int width, int height, int bitCount, const RGBQUAD* palette, int paletteCount)
{
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || !ValidBitCount(bitCount))
        return FALSE;
    // Above 8 bits there is no colour table, so any palette count other than 0 is refused there.
    int maxColors = bitCount <= 8 ? (1 << bitCount) : 0;
    if (paletteCount < 0 || paletteCount > maxColors)
        return FALSE;
    BITMAPINFOHEADER bi;
    bi.biWidth = width;
    bi.biHeight = height;
    bi.biBitCount = WORD(bitCount);
    // With no palette count the field stays 0, which TableBytes reads as a full table.
    bi.biClrUsed = DWORD(bitCount <= 8 && paletteCount > 0 ? paletteCount : 0);
    size_t image = size_t(DibStride(width, bitCount)) * size_t(height);
    if (image > kMaxPackedSize)
        return FALSE;
    bi.biSizeImage = DWORD(image);
    std::vector<BYTE> data(sizeof(bi) + TableBytes(bi) + image, 0);
    std::memcpy(data.data(), &bi, sizeof(bi));
    auto* table = reinterpret_cast<RGBQUAD*>(data.data() + sizeof(bi));
    int n = int(TableBytes(bi) / 4);
    for (int i = 0; i < n; ++i) {
        if (palette && i < paletteCount) {
            table[i] = palette[i];
        } else {
            // Without a palette the entries form an even grey ramp from black to white: with 16
            // entries, number 5 becomes 5 * 255 / 15 = 85. A single entry is black, which also
            // avoids dividing by zero.
            BYTE g = BYTE(n > 1 ? i * 255 / (n - 1) : 0);
            table[i] = RGBQUAD{g, g, g, 0};
        }
    }
    m_data = std::move(data);
    Changed();
    return TRUE;
}

// The bytes a packed DIB of the given bytes takes, after checking every size
// against what is there; 0 for anything damaged or compressed.
size_t CDib::PackedBytesNeeded(const void* data, size_t size)
{
    if (!data || size < sizeof(BITMAPINFOHEADER) || size > CDib::kMaxPackedSize)
        return 0;
    // Copied out because the caller's bytes need not be aligned for the structure.
    BITMAPINFOHEADER bi;
    std::memcpy(&bi, data, sizeof(bi));
    // These limits come before any size is computed: with a known bit count and a width of at most
    // 65535, the shifts and the stride below stay in range. A negative height is allowed and marks
    // rows stored top first.
    if (bi.biSize < sizeof(BITMAPINFOHEADER) || bi.biSize > size || bi.biPlanes != 1 ||
        !ValidBitCount(bi.biBitCount) || bi.biWidth <= 0 || bi.biHeight == 0 || bi.biWidth > 65535 ||
        bi.biHeight > 65535 || bi.biHeight < -65535)
        return 0;
    if (bi.biCompression != BI_RGB &&
        !(bi.biCompression == BI_BITFIELDS && (bi.biBitCount == 16 || bi.biBitCount == 32)))
        return 0;
    if (bi.biBitCount <= 8 && bi.biClrUsed > (1u << bi.biBitCount))
        return 0;
    if (bi.biBitCount > 8 && bi.biClrUsed > 256)
        return 0;
    // Summed in 64 bits, since 65535 rows of 262140 bytes exceed 32 bits. A block longer than
    // needed is accepted, and the callers keep just the needed part.
    uint64_t need = uint64_t(bi.biSize) + TableBytes(bi) +
                    uint64_t(DibStride(bi.biWidth, bi.biBitCount)) * uint64_t(std::abs(bi.biHeight));
    return need <= size ? size_t(need) : 0;
}

BOOL CDib::CreateFromPacked(const void* data, size_t size)
{
    const size_t need = PackedBytesNeeded(data, size);
    if (!need)
        return FALSE;
    const BYTE* p = static_cast<const BYTE*>(data);
    m_data.assign(p, p + need);
    Changed();
    return TRUE;
}

BOOL CDib::CreateFromPacked(std::vector<BYTE>&& packed)
{
    const size_t need = PackedBytesNeeded(packed.data(), packed.size());
    if (!need)
        return FALSE;
    // Cuts off trailing bytes, so the block ends with the last row. A refused vector is left as
    // the caller passed it.
    packed.resize(need);
    m_data = std::move(packed);
    Changed();
    return TRUE;
}

namespace {

// Conversions of bitmaps, by their stamp: a picture on a page is drawn from
// its bitmap at every paint, and converting all its pixels each time was a
// tenth of a scroll. At most kCapacity bytes, the least recently used out first.
class KeptConversions {
public:
    static constexpr qint64 kCapacity = qint64(64) << 20;
    // Larger conversions are not kept, and such pictures are converted at each call. At four bytes
    // a pixel, 2048 by 2048 is exactly 16 MiB and still fits.
    static constexpr qint64 kLargest = qint64(16) << 20;

    QImage Find(uint64_t stamp)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto it = m_index.find(stamp);
        if (it == m_index.end())
            return QImage();
        // Splicing moves the node without copying it, so the iterator stored in the index stays
        // valid.
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        return it->second->image;
    }

    void Keep(uint64_t stamp, const QImage& image)
    {
        const qint64 bytes = image.sizeInBytes();
        if (bytes > kLargest)
            return;
        std::lock_guard<std::mutex> hold(m_lock);
        // Two threads may convert the same bitmap at once; the first result stays, and its bytes
        // are counted once.
        if (m_index.count(stamp))
            return;
        m_entries.push_front(Entry{stamp, image});
        m_index.emplace(stamp, m_entries.begin());
        m_bytes += bytes;
        // Drops entries from the least recently used end. The new entry sits at the front and is
        // at most a quarter of the capacity, so the loop stops before reaching it. The index entry
        // goes first, while the stamp can still be read from the node.
        while (m_bytes > kCapacity) {
            const Entry& last = m_entries.back();
            m_bytes -= last.image.sizeInBytes();
            m_index.erase(last.stamp);
            m_entries.pop_back();
        }
    }

private:
    struct Entry {
        uint64_t stamp;
        QImage image;
    };
    std::mutex m_lock;
    std::list<Entry> m_entries; // the most recently used first
    std::unordered_map<uint64_t, std::list<Entry>::iterator> m_index;
    qint64 m_bytes = 0;
};

KeptConversions& Conversions()
{
    // Allocated once and never destroyed, so a bitmap drawn while static objects are being torn
    // down still finds a working cache.
    static KeptConversions* kept = new KeptConversions();
    return *kept;
}

// Starts at 1 because 0 marks a bitmap without a stamp.
std::atomic<uint64_t> g_nextStamp{1};

} // namespace

// The copy has the same pixels, so it takes the stamp along and shares the kept conversion until
// either of the two is changed.
CDib::CDib(const CDib& other) : m_data(other.m_data), m_stamp(other.m_stamp.load(std::memory_order_relaxed)) {}

CDib::CDib(CDib&& other) noexcept
    : m_data(std::move(other.m_data)), m_stamp(other.m_stamp.load(std::memory_order_relaxed))
{
    // The stamp now stands for pixels held by the new object, so the source is emptied and counted
    // as changed.
    other.m_data.clear();
    other.Changed();
}

CDib& CDib::operator=(const CDib& other)
{
    if (this != &other) {
        m_data = other.m_data;
        m_stamp.store(other.m_stamp.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    return *this;
}

CDib& CDib::operator=(CDib&& other) noexcept
{
    // Without this test, moving a bitmap onto itself would clear its own data.
    if (this != &other) {
        m_data = std::move(other.m_data);
        m_stamp.store(other.m_stamp.load(std::memory_order_relaxed), std::memory_order_relaxed);
        other.m_data.clear();
        other.Changed();
    }
    return *this;
}

QImage CDib::ToImage() const
{
    // A stamp is given at the first conversion, not at creation, so bitmaps that are never drawn
    // use none. If the cache has dropped the entry, the picture is converted again and kept under
    // the same stamp.
    uint64_t stamp = m_stamp.load(std::memory_order_acquire);
    if (stamp)
        if (QImage kept = Conversions().Find(stamp); !kept.isNull())
            return kept;
    QImage image = Convert();
    if (image.isNull())
        return image;
    if (!stamp) {
        const uint64_t fresh = g_nextStamp.fetch_add(1, std::memory_order_relaxed);
        // When another thread has stamped this bitmap in the meantime, the exchange fails and
        // loads that thread's value into stamp. Both then use one stamp, and the unused fresh
        // number is simply skipped.
        stamp = m_stamp.compare_exchange_strong(stamp, fresh, std::memory_order_acq_rel) ? fresh : stamp;
    }
    Conversions().Keep(stamp, image);
    return image;
}

QImage CDib::Convert() const
{
    const BITMAPINFOHEADER* bi = GetBI();
    if (!bi)
        return QImage();
    int w = GetWidth(), h = GetHeight(), bpp = bi->biBitCount, stride = GetStride();
    bool bottomUp = bi->biHeight > 0;
    QImage img(w, h, QImage::Format_RGB32);
    const RGBQUAD* table = GetColorTable();
    int colors = GetColorCount();
    // Without explicit masks a 16-bit pixel has five bits for each channel, red highest; the
    // 32-bit defaults follow below.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (bi->biCompression == BI_BITFIELDS)
        std::memcpy(masks, m_data.data() + bi->biSize, sizeof(masks)); // the masks come first
    const BYTE* bits = GetBits();
    for (int y = 0; y < h; ++y) {
        // A positive height means the last row is stored first: with h = 10, output row 0 comes
        // from stored row 9.
        const BYTE* row = bits + size_t(bottomUp ? h - 1 - y : y) * size_t(stride);
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Photos are 24-bit and large: their rows go without the general case.
        if (bpp == 24) {
            for (int x = 0; x < w; ++x, row += 3)
                out[x] = qRgb(row[2], row[1], row[0]);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            int index = -1;
            switch (bpp) {
            // The leftmost pixel is in the highest bit: x = 10 is in byte 1, shifted down by 7 - 2
            // = 5.
            case 1: index = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
            // Two pixels a byte, the even one in the high half: x = 5 is the low half of byte 2.
            case 4: index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF; break;
            case 8: index = row[x]; break;
            case 16: {
                uint32_t v = uint32_t(row[x * 2]) | uint32_t(row[x * 2 + 1]) << 8;
                out[x] = qRgb(Channel(v, masks[0]), Channel(v, masks[1]), Channel(v, masks[2]));
                break;
            }
            case 24: out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
            case 32: {
                uint32_t v;
                std::memcpy(&v, row + x * 4, 4);
                out[x] = qRgb(Channel(v, masks[0]), Channel(v, masks[1]), Channel(v, masks[2]));
                break;
            }
            }
            // A pixel may name an entry beyond a shortened table. It is drawn black, because
            // reading that entry would run into the pixel data.
            if (index >= 0)
                out[x] = index < colors ? qRgb(table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue)
                                        : qRgb(0, 0, 0);
        }
    }
    // Zero means the resolution is not known, and the image then keeps Qt's default.
    if (bi->biXPelsPerMeter > 0)
        img.setDotsPerMeterX(bi->biXPelsPerMeter);
    if (bi->biYPelsPerMeter > 0)
        img.setDotsPerMeterY(bi->biYPelsPerMeter);
    return img;
}

namespace {

constexpr int kBandRows = 256;

// Rows [top, top + count) of a picture as opaque RGB32: transparent parts
// show the paper, not black.
QImage OpaqueRows(const QImage& image, int top, int count)
{
    const QRect rows(0, top, image.width(), count);
    if (image.hasAlphaChannel()) {
        QImage band(image.width(), count, QImage::Format_RGB32);
        band.fill(Qt::white);
        QPainter p(&band);
        p.drawImage(QPoint(0, 0), image, rows);
        return band;
    }
    // A whole picture is converted directly, without first copying its rows.
    if (top == 0 && count == image.height())
        return image.convertToFormat(QImage::Format_RGB32);
    return image.copy(rows).convertToFormat(QImage::Format_RGB32);
}

} // namespace

BOOL CDib::CreateFromImage(const QImage& image, int bitCount)
{
    if (image.isNull() || !ValidBitCount(bitCount))
        return FALSE;
    // Colour tables need the whole picture; direct colours go a band of rows
    // at a time, so a large picture is never held twice at full size.
    const QImage src = bitCount <= 8 ? OpaqueRows(image, 0, image.height()) : QImage();
    QImage indexed;
    std::vector<RGBQUAD> palette;
    if (bitCount <= 8) {
        if (bitCount == 1) {
            indexed = src.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::AvoidDither);
        } else {
            // Converted with a table of Qt's choosing first, to see how many colours it needs. A
            // 4-bit picture whose table has at most 16 entries keeps that table.
            indexed = src.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
            if (indexed.colorCount() > (1 << bitCount)) {
                // Too many colours for the depth: the sixteen standard colours.
                static const QList<QRgb> vga{0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080,
                                             0xff008080, 0xffc0c0c0, 0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00,
                                             0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};
                QList<QRgb> table = vga;
                if (bitCount == 8)
                    for (int i = 0; i < 216; ++i)
                        table << qRgb(i / 36 * 51, i / 6 % 6 * 51, i % 6 * 51);
                indexed = src.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
            }
        }
        // The order must stay as Qt gave it, since the pixel bytes of indexed are positions in
        // this table.
        for (QRgb c : indexed.colorTable())
            palette.push_back(RGBQUAD{BYTE(qBlue(c)), BYTE(qGreen(c)), BYTE(qRed(c)), 0});
    }
    // Built in a separate object, so a failure leaves this bitmap as it was.
    CDib out;
    if (!out.Create(image.width(), image.height(), bitCount, palette.empty() ? nullptr : palette.data(),
                    int(palette.size())))
        return FALSE;
    BITMAPINFOHEADER* bi = out.GetBI();
    bi->biXPelsPerMeter = image.dotsPerMeterX();
    bi->biYPelsPerMeter = image.dotsPerMeterY();
    const int h = image.height(), w = image.width(), stride = out.GetStride();
    BYTE* bits = out.GetBits();
    QImage band;
    int bandTop = 0;
    // One switch per row: pictures of many megapixels come through here.
    for (int y = 0; y < h; ++y) {
        // Create sets a positive height, so the picture's top row goes to the end of the block.
        BYTE* row = bits + size_t(h - 1 - y) * size_t(stride);
        // Fetches the next band once y has passed the current one. A picture of 600 rows takes
        // three bands, starting at 0, 256 and 512, the last with 88 rows.
        if (bitCount > 8 && (band.isNull() || y >= bandTop + band.height())) {
            bandTop = y;
            band = OpaqueRows(image, y, std::min(kBandRows, h - y));
        }
        const QRgb* in = bitCount > 8 ? reinterpret_cast<const QRgb*>(band.constScanLine(y - bandTop)) : nullptr;
        switch (bitCount) {
        case 1: {
            // Both keep the leftmost pixel in the high bit; bits past the
            // width stay clear.
            const uchar* mono = indexed.constScanLine(y);
            // For w = 10 one byte is copied whole, and of the next only the two highest bits are
            // kept, by the mask 0xC0.
            const int full = w / 8;
            std::memcpy(row, mono, size_t(full));
            if (w % 8)
                row[full] = BYTE(mono[full] & BYTE(0xFF << (8 - w % 8)));
            break;
        }
        case 4: {
            const uchar* index = indexed.constScanLine(y);
            // Both halves are merged with OR, which relies on Create having filled the rows with
            // zeros.
            for (int x = 0; x < w; ++x)
                row[x >> 1] |= BYTE(index[x] << ((x & 1) ? 0 : 4));
            break;
        }
        case 8:
            std::memcpy(row, indexed.constScanLine(y), size_t(w));
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                const QRgb c = in[x];
                // Keeps the upper five bits of each channel in the layout that Convert assumes
                // without masks, so white becomes 0x7FFF.
                const uint16_t v = uint16_t((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3));
                row[x * 2] = BYTE(v & 0xFF);
                row[x * 2 + 1] = BYTE(v >> 8);
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x) {
                const QRgb c = in[x];
                row[x * 3] = BYTE(qBlue(c)), row[x * 3 + 1] = BYTE(qGreen(c)), row[x * 3 + 2] = BYTE(qRed(c));
            }
            break;
        case 32:
            for (int x = 0; x < w; ++x) {
                const QRgb c = in[x];
                row[x * 4] = BYTE(qBlue(c)), row[x * 4 + 1] = BYTE(qGreen(c)), row[x * 4 + 2] = BYTE(qRed(c));
                row[x * 4 + 3] = 0;
            }
            break;
        }
    }
    // Only the bytes are taken over, not a stamp; this object then counts as changed.
    m_data = std::move(out.m_data);
    Changed();
    return TRUE;
}

BOOL CDib::CreateFromBitmap(HBITMAP bitmap)
{
    if (!bitmap || bitmap->image.isNull())
        return FALSE;
    // Monochrome bitmaps stay at one bit, and every other depth is stored as 24-bit.
    return CreateFromImage(bitmap->image, bitmap->bitsPixel == 1 ? 1 : 24);
}

CBitmap* CDib::CreateBitmap() const
{
    if (IsEmpty())
        return nullptr;
    // The caller owns the returned bitmap.
    auto* bm = new CBitmap;
    if (!bm->CreateFromImage(ToImage())) {
        delete bm;
        return nullptr;
    }
    return bm;
}

BOOL CDib::Draw(CDC* dc, CRect& dest, CRect& source, CPalette*, int)
{
    if (!dc || IsEmpty())
        return FALSE;
    // The source rectangle counts rows from the top, because ToImage has already turned bottom-up
    // pictures over. The palette and the last argument are not used.
    return dc->StretchImage(dest.left, dest.top, dest.Width(), dest.Height(), ToImage(),
                            QRect(source.left, source.top, source.Width(), source.Height()), SRCCOPY);
}

BOOL CDib::SaveBMP(const QString& path) const
{
    if (IsEmpty())
        return FALSE;
    // BITMAPFILEHEADER: "BM", file size, two reserved words, offset of the bits.
    BYTE header[14] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        // Written byte by byte, lowest first, so the file is the same whatever the machine's byte
        // order.
        for (int i = 0; i < 4; ++i)
            header[at + i] = BYTE(v >> (8 * i));
    };
    // A BMP file is this 14-byte header followed by the packed block as it stands. For a 24-bit
    // picture with a 40-byte header and no table, the rows begin at 14 + 40 = 54.
    put32(2, uint32_t(sizeof(header) + m_data.size()));
    put32(10, uint32_t(sizeof(header) + BitsOffset()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FALSE;
    if (file.write(reinterpret_cast<const char*>(header), sizeof(header)) != qint64(sizeof(header)) ||
        file.write(reinterpret_cast<const char*>(m_data.data()), qint64(m_data.size())) != qint64(m_data.size())) {
        file.cancelWriting();
        return FALSE;
    }
    // QSaveFile writes to a temporary file, and the old file at path is replaced only here.
    return file.commit() ? TRUE : FALSE;
}

namespace {

void Masks(const BITMAPINFOHEADER* bi, const BYTE* packed, uint32_t masks[3])
{
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (bi->biBitCount == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (bi->biCompression == BI_BITFIELDS)
        std::memcpy(masks, packed + bi->biSize, 3 * sizeof(uint32_t));
}

uint32_t Encode(int value, uint32_t mask)
{
    if (!mask)
        return 0;
    // The reverse of Channel, rounding down: 128 under mask 0x03E0 gives 128 * 31 / 255 = 15,
    // shifted by 5 to 0x1E0. The full value 255 sets every bit of the mask.
    int shift = std::countr_zero(mask);
    uint32_t m = mask >> shift;
    return (uint32_t(value) * m / 255) << shift & mask;
}

uint32_t Get32(const BYTE* p)
{
    // Assembled from single bytes, so p may have any alignment.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

COLORREF CDib::GetColor(int x, int y) const
{
    const BITMAPINFOHEADER* bi = GetBI();
    // Coordinates count from the top left corner whichever way the rows are stored; a point
    // outside gives CLR_INVALID.
    if (!bi || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return CLR_INVALID;
    const BYTE* row = GetBits() + size_t(bi->biHeight > 0 ? GetHeight() - 1 - y : y) * size_t(GetStride());
    int index = -1;
    switch (bi->biBitCount) {
    case 1: index = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
    case 4: index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF; break;
    case 8: index = row[x]; break;
    case 24: return RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    default: {
        uint32_t masks[3];
        Masks(bi, m_data.data(), masks);
        uint32_t v = bi->biBitCount == 16 ? uint32_t(row[x * 2]) | uint32_t(row[x * 2 + 1]) << 8 : Get32(row + x * 4);
        return RGB(Channel(v, masks[0]), Channel(v, masks[1]), Channel(v, masks[2]));
    }
    }
    // An index past the table reads as black, the same as in Convert.
    if (index >= GetColorCount())
        return RGB(0, 0, 0);
    const RGBQUAD& q = GetColorTable()[index];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

BOOL CDib::SetColor(int x, int y, COLORREF color)
{
    // This is the writable header, so even a call refused for its coordinates counts as a change.
    BITMAPINFOHEADER* bi = GetBI();
    if (!bi || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return FALSE;
    BYTE* row = GetBits() + size_t(bi->biHeight > 0 ? GetHeight() - 1 - y : y) * size_t(GetStride());
    int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    int bits = bi->biBitCount;
    if (bits <= 8) {
        const RGBQUAD* table = GetColorTable();
        // The table is never extended: the pixel gets the nearest entry by squared distance, the
        // lowest index on a tie. In the 16-step grey ramp, grey 90 takes entry 5 (grey 85), at
        // distance 3 * 25 = 75.
        int best = 0, bestDistance = INT32_MAX;
        for (int i = 0; i < GetColorCount(); ++i) {
            int dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
            int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance)
                best = i, bestDistance = d;
        }
        // Pixels share a byte at these depths, so just this pixel's bits are cleared and set, and
        // its neighbours stay.
        if (bits == 1)
            row[x >> 3] = BYTE((row[x >> 3] & ~(1 << (7 - (x & 7)))) | best << (7 - (x & 7)));
        else if (bits == 4)
            row[x >> 1] = BYTE((x & 1) ? (row[x >> 1] & 0xF0) | best : (row[x >> 1] & 0x0F) | best << 4);
        else
            row[x] = BYTE(best);
        return TRUE;
    }
    if (bits == 24) {
        row[x * 3] = BYTE(b), row[x * 3 + 1] = BYTE(g), row[x * 3 + 2] = BYTE(r);
        return TRUE;
    }
    uint32_t masks[3];
    Masks(bi, m_data.data(), masks);
    // Bits outside the three masks become 0, so whatever a 32-bit pixel held there is lost.
    uint32_t v = Encode(r, masks[0]) | Encode(g, masks[1]) | Encode(b, masks[2]);
    if (bits == 16) {
        row[x * 2] = BYTE(v), row[x * 2 + 1] = BYTE(v >> 8);
    } else {
        for (int i = 0; i < 4; ++i)
            row[x * 4 + i] = BYTE(v >> (8 * i));
    }
    return TRUE;
}

BOOL CDib::Write(CFile* file) const
{
    // The explicit template argument picks the template overload; a plain Write(file) would choose
    // this function again and never end.
    return Write<CFile>(file);
}

BOOL CDib::Read(CFile* file, int size)
{
    return Read<CFile>(file, size);
}

BOOL CDib::CreateFromBmp(const void* data, size_t size)
{
    const BYTE* d = static_cast<const BYTE*>(data);
    constexpr size_t kFileHeader = 14;
    // The 12 bytes past the file header are enough for the header size read below, and admit the
    // short old header too.
    if (!d || size < kFileHeader + 12 || d[0] != 'B' || d[1] != 'M' || size > ImageIO::kMaxFileSize)
        return FALSE;
    uint32_t offBits = Get32(d + 10);
    uint32_t headerSize = Get32(d + kFileHeader);
    if (headerSize == sizeof(BITMAPINFOHEADER) && size >= kFileHeader + headerSize) {
        BITMAPINFOHEADER bi;
        std::memcpy(&bi, d + kFileHeader, sizeof(bi));
        if (bi.biCompression == BI_RGB || bi.biCompression == BI_BITFIELDS) {
            // The rows start where the file header says, which need not be
            // right after the colour table.
            uint64_t table = ValidBitCount(bi.biBitCount) && bi.biClrUsed <= 256 ? TableBytes(bi) : 0;
            uint64_t front = kFileHeader + headerSize + table;
            if (offBits >= front && offBits < size) {
                // A packed block has no room for a gap, so header and table are joined directly to
                // the rows. With a full 8-bit table front is 14 + 40 + 1024 = 1078; if the rows
                // start at 1100, the 22 bytes between are left out.
                std::vector<BYTE> packed(d + kFileHeader, d + front);
                packed.insert(packed.end(), d + offBits, d + size);
                CDib out;
                if (out.CreateFromPacked(packed.data(), packed.size())) {
                    ImageIO::CompleteResolution(out);
                    *this = std::move(out);
                    return TRUE;
                }
            }
            // A file of this plain kind that does not hold together is refused here, without
            // trying Qt's reader.
            return FALSE;
        }
    }
    // Run-length rows, old and extended headers: Qt's reader, our header's
    // resolution.
    CDib out;
    if (!ImageIO::DecodeWithQt(d, size, out))
        return FALSE;
    if (headerSize >= sizeof(BITMAPINFOHEADER) && size >= kFileHeader + 32) {
        // Bytes 24 and 28 of the header hold the two resolutions, hence the test for 32 bytes
        // above. A negative value becomes 0, meaning unknown.
        out.GetBI()->biXPelsPerMeter = std::max<LONG>(0, LONG(Get32(d + kFileHeader + 24)));
        out.GetBI()->biYPelsPerMeter = std::max<LONG>(0, LONG(Get32(d + kFileHeader + 28)));
        ImageIO::CompleteResolution(out);
    }
    *this = std::move(out);
    return TRUE;
}

BOOL CDib::Read(const char* path)
{
    std::vector<BYTE> bytes;
    if (!ImageIO::ReadWholeFile(path, bytes))
        return FALSE;
    return CreateFromBmp(bytes.data(), bytes.size());
}

BOOL CDib::Write(const char* path) const
{
    if (IsEmpty() || !path || !*path)
        return FALSE;
    BYTE header[14] = {'B', 'M'};
    // The same file layout as in SaveBMP, written through CSafeSaveFile.
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = BYTE(v >> (8 * i));
    };
    put32(2, uint32_t(sizeof(header) + m_data.size()));
    put32(10, uint32_t(sizeof(header) + BitsOffset()));
    CSafeSaveFile file{CString(path)};
    if (!file.IsOpen() || !file.Write(header, sizeof(header)) || !file.Write(m_data.data(), m_data.size()))
        return FALSE;
    // Reached only when both writes succeeded; an early return above leaves the file uncommitted.
    return file.Commit() ? TRUE : FALSE;
}
