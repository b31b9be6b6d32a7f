// Bit-block transfers with ternary raster operations.
#include "platform/gdi/CDC.h"
#include "platform/gdi/PixelRuns.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <list>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

BYTE Rop3(DWORD rop)
{
    return BYTE((rop >> 16) & 0xFF);
}

bool UsesSource(DWORD rop)
{
    BYTE r = Rop3(rop);
    return ((r >> 2) ^ r) & 0x33;
}

bool UsesPattern(DWORD rop)
{
    BYTE r = Rop3(rop);
    return ((r >> 4) ^ r) & 0x0F;
}

// The truth table of the operation applied bit by bit: bit (P<<2 | S<<1 | D)
// of the operation code is the result for those three input bits.
uint32_t ApplyRop3(BYTE rop, uint32_t p, uint32_t s, uint32_t d)
{
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (rop & (1u << i))
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

QRgb Mono(QRgb c)
{
    return qGray(c) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
}

// Source onto destination row by row, for the operations that use no
// pattern: what every picture and mask drawing comes down to.
template <typename Op>
void CombineRows(QImage* dst, const QImage* source, const QRect& d, const QRegion& area, Op op)
{
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(dst->scanLine(y)) + r.left();
            const QRgb* from =
                reinterpret_cast<const QRgb*>(source->constScanLine(y - d.top())) + (r.left() - d.left());
            for (int n = r.width(); n > 0; --n, ++row, ++from)
                *row = op(*from, *row) | 0xFF000000u;
        }
    }
}

// The operation's rows written straight; false for one that needs the truth table.
bool CombineDirect(BYTE r3, QImage* dst, const QImage* source, const QRect& d, const QRegion& area)
{
    switch (r3) {
    case 0xCC: CombineRows(dst, source, d, area, [](uint32_t s, uint32_t) { return s; }); return true;
    case 0x33: CombineRows(dst, source, d, area, [](uint32_t s, uint32_t) { return ~s; }); return true;
    case 0x88: CombineRows(dst, source, d, area, [](uint32_t s, uint32_t t) { return s & t; }); return true;
    case 0xEE: CombineRows(dst, source, d, area, [](uint32_t s, uint32_t t) { return s | t; }); return true;
    case 0x66: CombineRows(dst, source, d, area, [](uint32_t s, uint32_t t) { return s ^ t; }); return true;
    case 0x44: CombineRows(dst, source, d, area, [](uint32_t s, uint32_t t) { return s & ~t; }); return true;
    case 0x11: CombineRows(dst, source, d, area, [](uint32_t s, uint32_t t) { return ~(s | t); }); return true;
    case 0xBB: CombineRows(dst, source, d, area, [](uint32_t s, uint32_t t) { return ~s | t; }); return true;
    default: return false;
    }
}

// Pictures drawn again at the same size (a copy of a picture placed twice,
// a page drawn again) reuse their scaled copy. An entry is matched on the
// source's pixels themselves, so a picture changed in place is scaled anew;
// an unchanging picture it was made from finds it by its cache key alone.
class ScaledCopies {
public:
    QImage Scaled(const QImage& source, QSize size, Qt::TransformationMode mode, bool unchanging)
    {
        const qint64 sourceBytes = qint64(source.width()) * source.height() * 4;
        const qint64 scaledBytes = qint64(size.width()) * size.height() * 4;
        if (source.format() != QImage::Format_RGB32 || sourceBytes > kSourceLimit || scaledBytes > kScaledLimit)
            return source.scaled(size, Qt::IgnoreAspectRatio, mode);
        // A picture drawn into keeps its cache key while a painter writes.
        const qint64 key = unchanging ? source.cacheKey() : 0;
        if (key) {
            std::lock_guard<std::mutex> hold(m_lock);
            const auto [from, to] = m_byKey.equal_range(key);
            for (auto at = from; at != to; ++at) {
                const auto it = at->second;
                if (it->size == size && it->mode == mode) {
                    m_entries.splice(m_entries.begin(), m_entries, it);
                    return it->scaled;
                }
            }
        }
        const size_t hash = Hash(source);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            const auto [from, to] = m_index.equal_range(hash);
            for (auto at = from; at != to; ++at) {
                const auto it = at->second;
                if (it->size == size && it->mode == mode && SamePixels(it->source, source)) {
                    m_entries.splice(m_entries.begin(), m_entries, it);
                    if (key && it->sourceKey != key) {
                        if (it->sourceKey)
                            Unindex(m_byKey, it->sourceKey, it);
                        it->sourceKey = key;
                        m_byKey.emplace(key, it);
                    }
                    return it->scaled;
                }
            }
        }
        // An unchanging picture is kept as it is, sharing its pixels.
        Entry entry{key ? source : source.copy(), key, size, mode, hash,
                    source.scaled(size, Qt::IgnoreAspectRatio, mode)};
        QImage scaled = entry.scaled;
        if (entry.source.isNull() || scaled.size() != size)
            return scaled; // out of memory: nothing to keep
        std::lock_guard<std::mutex> hold(m_lock);
        m_bytes += sourceBytes + scaledBytes;
        m_entries.push_front(std::move(entry));
        m_index.emplace(hash, m_entries.begin());
        if (key)
            m_byKey.emplace(key, m_entries.begin());
        while (m_bytes > kCapacity && !m_entries.empty()) {
            const auto last = std::prev(m_entries.end());
            m_bytes -= qint64(last->source.width()) * last->source.height() * 4 +
                       qint64(last->scaled.width()) * last->scaled.height() * 4;
            Unindex(m_index, last->hash, last);
            if (last->sourceKey)
                Unindex(m_byKey, last->sourceKey, last);
            m_entries.pop_back();
        }
        return scaled;
    }

private:
    static constexpr qint64 kSourceLimit = 1 << 20;  // bytes of a source worth comparing
    static constexpr qint64 kScaledLimit = 8 << 20;  // bytes of one scaled copy
    static constexpr qint64 kCapacity = 16 << 20;

    struct Entry {
        QImage source; // a copy of its own unless unchanging: the caller's may be changed in place
        qint64 sourceKey; // the cache key of the unchanging picture it was last found for; 0, none
        QSize size;
        Qt::TransformationMode mode;
        size_t hash;
        QImage scaled;
    };

    static size_t Hash(const QImage& image)
    {
        size_t h = std::hash<qint64>()(qint64(image.width()) << 32 | image.height());
        const size_t rowBytes = size_t(image.width()) * 4;
        for (int y = 0; y < image.height(); ++y) {
            auto row = std::string_view(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes);
            h = h * 31 + std::hash<std::string_view>()(row);
        }
        return h;
    }

    static bool SamePixels(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return false;
        const size_t rowBytes = size_t(a.width()) * 4;
        for (int y = 0; y < a.height(); ++y)
            if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0)
                return false;
        return true;
    }

    template <typename Index, typename Key>
    static void Unindex(Index& index, const Key& key, std::list<Entry>::iterator entry)
    {
        const auto [from, to] = index.equal_range(key);
        for (auto at = from; at != to; ++at)
            if (at->second == entry) {
                index.erase(at);
                return;
            }
    }

    std::mutex m_lock;
    std::list<Entry> m_entries; // the most recently used first
    // The entries by their source's hash: small pictures fill the capacity
    // with thousands of them, too many to walk at every draw.
    std::unordered_multimap<size_t, std::list<Entry>::iterator> m_index;
    std::unordered_multimap<qint64, std::list<Entry>::iterator> m_byKey;
    qint64 m_bytes = 0;
};

ScaledCopies& Scaler()
{
    static ScaledCopies copies;
    return copies;
}

// Each channel of a and b mixed as weight/256 of b, rounded down.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight)
{
    const uint32_t rest = 256 - weight;
    const uint32_t rb = (((a & 0xFF00FFu) * rest + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
    const uint32_t ag = (((a >> 8) & 0xFF00FFu) * rest + ((b >> 8) & 0xFF00FFu) * weight) & 0xFF00FF00u;
    return rb | ag;
}

// Where destination pixels from .. to-1 of a side scaled up from source to
// size pixels take their first source pixel and the weight of the next, as
// Qt's smooth scaling places them (the centres of both aligned, in 1/65536).
void UpScalePoints(int source, int size, int from, int to, std::vector<int>& first, std::vector<int>& weight)
{
    const int64_t start = int64_t(0x8000 * source / size) - 0x8000;
    const int64_t step = (int64_t(source) << 16) / size;
    first.resize(size_t(to - from));
    weight.resize(size_t(to - from));
    for (int i = from; i < to; ++i) {
        const int64_t at = start + i * step;
        const int64_t pixel = at >> 16;
        first[size_t(i - from)] = int(std::max<int64_t>(0, pixel));
        weight[size_t(i - from)] = pixel < 0 || pixel >= source - 1 ? 0 : int((at >> 8) & 0xFF);
    }
}

// Whether ScaledUpRows scales source to size.
bool ScalesUpByRows(const QImage& source, QSize size)
{
    return source.format() == QImage::Format_RGB32 && size.width() >= source.width() &&
           size.height() >= source.height() && source.width() < 0x10000 && source.height() < 0x10000;
}

// Rows from .. from+count-1 of source (32 bits) smooth-scaled up to size, the
// pixels QImage::scaled gives them, without scaling the rest; null where
// ScalesUpByRows does not hold.
QImage ScaledUpRows(const QImage& source, QSize size, int from, int count)
{
    const int sw = source.width(), sh = source.height(), dw = size.width(), dh = size.height();
    if (!ScalesUpByRows(source, size) || from < 0 || count <= 0 || from + count > dh)
        return QImage();
    QImage rows(dw, count, QImage::Format_RGB32);
    if (rows.isNull())
        return rows;
    std::vector<int> xFirst, xWeight, yFirst, yWeight;
    UpScalePoints(sw, dw, 0, dw, xFirst, xWeight);
    UpScalePoints(sh, dh, from, from + count, yFirst, yWeight);
    // Each row mixes two source rows first, then neighbours along the row:
    // the source row mixed once serves the many pixels scaled from it.
    std::vector<uint32_t> mixed(static_cast<size_t>(sw));
    for (int y = 0; y < count; ++y) {
        const auto* top = reinterpret_cast<const uint32_t*>(source.constScanLine(yFirst[size_t(y)]));
        const uint32_t down = uint32_t(yWeight[size_t(y)]);
        const uint32_t* line = top;
        if (down) {
            const auto* bottom = reinterpret_cast<const uint32_t*>(source.constScanLine(yFirst[size_t(y)] + 1));
            for (int x = 0; x < sw; ++x)
                mixed[size_t(x)] = Mix(top[x], bottom[x], down);
            line = mixed.data();
        }
        auto* out = reinterpret_cast<uint32_t*>(rows.scanLine(y));
        for (int x = 0; x < dw; ++x) {
            const int at = xFirst[size_t(x)];
            const uint32_t right = uint32_t(xWeight[size_t(x)]);
            out[x] = right ? Mix(line[at], line[at + 1], right) : line[at];
        }
    }
    return rows;
}

} // namespace

bool CDC::IsMonochrome() const
{
    return m_kind == Kind::Memory && m_state.bitmap &&
           static_cast<const BitmapData*>(m_state.bitmap.get())->bitsPixel == 1;
}

BOOL CDC::Blit(const QRect& d, const QImage* source, DWORD rop)
{
    if (d.isEmpty())
        return TRUE;
    BYTE r3 = Rop3(rop);
    QImage* dst = RasterTarget();
    if (!dst) {
        // Printers and PDF have no pixels to combine with: the mask idioms
        // come out right when AND leaves white out and OR and XOR leave black out.
        QPainter* p = Setup(false, false, false);
        if (!p)
            return FALSE;
        if (!UsesSource(rop)) {
            QBrush brush = r3 == 0x00 ? QBrush(Qt::black) : r3 == 0xFF ? QBrush(Qt::white) : MakeQBrush(CurBrush());
            p->fillRect(d, brush);
            return TRUE;
        }
        if (!source)
            return FALSE;
        QImage img = source->convertToFormat(QImage::Format_ARGB32);
        if (r3 == 0x33)
            img.invertPixels(QImage::InvertRgb);
        QRgb neutral = 0;
        bool keyed = false;
        if (r3 == 0x88) {
            neutral = qRgb(255, 255, 255);
            keyed = true;
        } else if (r3 == 0xEE || r3 == 0x66) {
            neutral = qRgb(0, 0, 0);
            keyed = true;
        }
        if (keyed) {
            for (int y = 0; y < img.height(); ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x)
                    if ((row[x] | 0xFF000000u) == (neutral | 0xFF000000u))
                        row[x] = 0;
            }
        }
        p->setRenderHint(QPainter::SmoothPixmapTransform, m_state.stretchMode == HALFTONE);
        p->drawImage(d, img);
        return TRUE;
    }

    QRegion area = QRegion(d).intersected(m_keptArea.isEmpty() ? dst->rect() : dst->rect() & m_keptArea);
    if (m_state.clip)
        area = area.intersected(*m_state.clip);
    if (area.isEmpty())
        return TRUE;
    // Pixels are written directly: the painter must not hold the image.
    EndPainter();
    QImage pattern;
    QRgb patColor = 0;
    if (UsesPattern(rop)) {
        const BrushData* bd = CurBrush();
        QBrush b = MakeQBrush(bd);
        if (b.style() == Qt::TexturePattern)
            pattern = b.textureImage().convertToFormat(QImage::Format_RGB32);
        else if (b.style() == Qt::SolidPattern)
            patColor = b.color().rgb();
        else
            patColor = qRgb(255, 255, 255); // a null brush paints nothing, which as a pattern is white
    }
    const bool mono = IsMonochrome();
    const bool argb = dst->format() == QImage::Format_ARGB32_Premultiplied;
    // A plain copy, as every repaint ends with, and the mask operations need
    // no truth table.
    if (source && !mono && !UsesPattern(rop) && CombineDirect(r3, dst, source, d, area)) {
        Touched();
        return TRUE;
    }
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(dst->scanLine(y));
            const QRgb* srow = source ? reinterpret_cast<const QRgb*>(source->constScanLine(y - d.top())) : nullptr;
            for (int x = r.left(); x <= r.right(); ++x) {
                uint32_t P = patColor;
                if (!pattern.isNull()) {
                    int px = ((x - m_state.brushOrg.x) % pattern.width() + pattern.width()) % pattern.width();
                    int py = ((y - m_state.brushOrg.y) % pattern.height() + pattern.height()) % pattern.height();
                    P = pattern.pixel(px, py);
                }
                uint32_t S = srow ? srow[x - d.left()] : 0;
                uint32_t v = ApplyRop3(r3, P, S, row[x]) | 0xFF000000u;
                if (mono)
                    v = Mono(v);
                row[x] = argb ? (v | 0xFF000000u) : v;
            }
        }
    }
    Touched();
    return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop)
{
    QPoint d0 = ToOutput(POINT{x, y}), d1 = ToOutput(POINT{x + width, y + height});
    QRect d = QRect(QPoint(std::min(d0.x(), d1.x()), std::min(d0.y(), d1.y())),
                    QSize(std::abs(d1.x() - d0.x()), std::abs(d1.y() - d0.y())));
    if (!UsesSource(rop))
        return Blit(d, nullptr, rop);
    if (!src)
        return FALSE;
    QImage* simg = src->RasterTarget();
    if (!simg)
        return FALSE;
    QPoint s0 = src->ToOutput(POINT{xSrc, ySrc}), s1 = src->ToOutput(POINT{xSrc + srcWidth, ySrc + srcHeight});
    QRect s = QRect(QPoint(std::min(s0.x(), s1.x()), std::min(s0.y(), s1.y())),
                    QSize(std::abs(s1.x() - s0.x()), std::abs(s1.y() - s0.y())));
    if (d.isEmpty() || s.isEmpty())
        return TRUE;
    QImage piece = simg->copy(s).convertToFormat(QImage::Format_RGB32);
    // Colour and monochrome meet through the two DCs' colours.
    bool srcMono = src->IsMonochrome();
    bool dstMono = IsMonochrome();
    if (srcMono && !dstMono) {
        QRgb fg = ToQRgb(m_state.textColor), bg = ToQRgb(m_state.bkColor);
        for (int yy = 0; yy < piece.height(); ++yy) {
            QRgb* row = reinterpret_cast<QRgb*>(piece.scanLine(yy));
            for (int xx = 0; xx < piece.width(); ++xx)
                row[xx] = qGray(row[xx]) >= 128 ? bg : fg;
        }
    } else if (!srcMono && dstMono) {
        QRgb key = ToQRgb(src->m_state.bkColor) & 0xFFFFFF;
        for (int yy = 0; yy < piece.height(); ++yy) {
            QRgb* row = reinterpret_cast<QRgb*>(piece.scanLine(yy));
            for (int xx = 0; xx < piece.width(); ++xx)
                row[xx] = (row[xx] & 0xFFFFFF) == key ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
    }
    bool flipX = (d1.x() < d0.x()) != (s1.x() < s0.x());
    bool flipY = (d1.y() < d0.y()) != (s1.y() < s0.y());
    // A printer or PDF takes the picture at its own size and scales it as it
    // draws: scaled here first, a page-sized picture at printer resolution
    // would be gigabytes.
    if (piece.size() != d.size() && RasterTarget())
        piece = piece.scaled(d.size(), Qt::IgnoreAspectRatio,
                             m_state.stretchMode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation);
    if (flipX || flipY)
        piece = piece.mirrored(flipX, flipY);
    return Blit(d, &piece, rop);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop)
{
    return StretchBlt(x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    if (UsesSource(rop))
        return FALSE;
    return StretchBlt(x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

BOOL CDC::StretchImage(int x, int y, int width, int height, const QImage& image, const QRect& srcRect, DWORD rop,
                       bool unchanging)
{
    if (image.isNull())
        return FALSE;
    QPoint d0 = ToOutput(POINT{x, y}), d1 = ToOutput(POINT{x + width, y + height});
    QRect d = QRect(QPoint(std::min(d0.x(), d1.x()), std::min(d0.y(), d1.y())),
                    QSize(std::abs(d1.x() - d0.x()), std::abs(d1.y() - d0.y())));
    QRect s = srcRect.normalized();
    if (d.isEmpty() || s.isEmpty())
        return TRUE;
    if (!RasterTarget() && (rop == SRCCOPY)) {
        // Vector targets keep the picture's own resolution.
        QPainter* p = Setup(false, false, false);
        if (!p)
            return FALSE;
        p->setRenderHint(QPainter::SmoothPixmapTransform, m_state.stretchMode == HALFTONE);
        QImage piece = image.copy(s);
        if (d1.x() < d0.x() || d1.y() < d0.y())
            piece = piece.mirrored(d1.x() < d0.x(), d1.y() < d0.y());
        p->drawImage(d, piece);
        return TRUE;
    }
    // The whole picture is read where it is; only a part is copied out.
    QImage piece = (s == image.rect() ? image : image.copy(s)).convertToFormat(QImage::Format_RGB32);
    const bool mirrorX = d1.x() < d0.x(), mirrorY = d1.y() < d0.y();
    if (piece.size() != d.size()) {
        const bool smooth = m_state.stretchMode == HALFTONE;
        // Where only a band's rows are kept, a picture scaled up is scaled
        // in those rows alone, a few at a time: a band of a 600-dpi page
        // would otherwise scale it whole for each band it reaches, and hold
        // it whole (or keep it among the copies) while it copies a part.
        if (!m_keptArea.isEmpty() && smooth && ScalesUpByRows(piece, d.size())) {
            QRect rows = d & RasterTarget()->rect() & m_keptArea;
            if (m_state.clip)
                rows &= m_state.clip->boundingRect();
            constexpr int kRowsAtOnce = 32;
            for (int y = rows.top(); y <= rows.bottom(); y += kRowsAtOnce) {
                const int count = std::min(kRowsAtOnce, rows.bottom() + 1 - y);
                QImage part = ScaledUpRows(piece, d.size(), mirrorY ? d.bottom() - (y + count - 1) : y - d.top(), count);
                if (part.isNull())
                    return FALSE;
                if (mirrorX || mirrorY)
                    part = std::move(part).mirrored(mirrorX, mirrorY);
                if (!Blit(QRect(d.left(), y, d.width(), count), &part, rop))
                    return FALSE;
            }
            return TRUE;
        }
        piece = Scaler().Scaled(piece, d.size(), smooth ? Qt::SmoothTransformation : Qt::FastTransformation,
                                unchanging && piece.cacheKey() == image.cacheKey());
    }
    if (mirrorX || mirrorY)
        piece = piece.mirrored(mirrorX, mirrorY);
    return Blit(d, &piece, rop);
}

bool CDC::DrawPixelRuns(int x, int y, const PixelRuns& runs)
{
    QImage* target = m_kind == Kind::Window ? nullptr : RasterTarget();
    // A shared picture would be copied on writing, and the painter would go
    // on drawing into the other.
    if (!target || !target->isDetached() ||
        (target->format() != QImage::Format_RGB32 && target->format() != QImage::Format_ARGB32 &&
         target->format() != QImage::Format_ARGB32_Premultiplied))
        return false;
    runs.DrawOnto(*target, QPoint(x, y), m_state.clip ? *m_state.clip : QRegion(target->rect()));
    Touched();
    return true;
}
