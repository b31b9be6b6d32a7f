#include "platform/gdi/PixelRuns.h"

#include <algorithm>
#include <cstring>

namespace {

// The scans below take four pixels a step where they can: pictures of
// large fills are hundreds of thousands of pixels, each looked at a branch
// at a time otherwise.

// The first pixel from x on that is not `colour`.
int PastColour(const QRgb* row, int x, int to, QRgb colour)
{
    while (x + 4 <= to && ((row[x] ^ colour) | (row[x + 1] ^ colour) | (row[x + 2] ^ colour) | (row[x + 3] ^ colour)) == 0)
        x += 4;
    while (x < to && row[x] == colour)
        ++x;
    return x;
}

// The first pixel from x on that is not wholly clear.
int PastClear(const QRgb* row, int x, int to)
{
    // A clear pixel of a premultiplied picture is 0 whole.
    while (x + 4 <= to && (row[x] | row[x + 1] | row[x + 2] | row[x + 3]) == 0)
        x += 4;
    while (x < to && qAlpha(row[x]) == 0)
        ++x;
    return x;
}

// The first pixel from x on that is not opaque.
int PastOpaque(const QRgb* row, int x, int to)
{
    while (x + 4 <= to && qAlpha(row[x] & row[x + 1] & row[x + 2] & row[x + 3]) == 255)
        x += 4;
    while (x < to && qAlpha(row[x]) == 255)
        ++x;
    return x;
}

} // namespace

// Long stretches of one colour (plain fills, bands of a gradient) keep it
// once; the rest of the pixels are kept as they are.
void PixelRuns::AddRuns(const QRgb* row, int from, int to)
{
    constexpr int kLongRun = 16;
    int pending = from; // pixels from here on not yet kept
    for (int i = from; i < to;) {
        const int j = PastColour(row, i + 1, to, row[i]);
        if (j - i >= kLongRun) {
            if (i > pending) {
                m_runs.push_back(Run{pending, i - pending, m_pixels.size(), 0});
                m_pixels.insert(m_pixels.end(), row + pending, row + i);
            }
            m_runs.push_back(Run{i, j - i, kOneColour, row[i]});
            pending = j;
        }
        i = j;
    }
    if (to > pending) {
        m_runs.push_back(Run{pending, to - pending, m_pixels.size(), 0});
        m_pixels.insert(m_pixels.end(), row + pending, row + to);
    }
}

bool PixelRuns::Take(const QImage& picture)
{
    m_size = QSize();
    m_rows.clear();
    m_runs.clear();
    m_pixels.clear();
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const int w = picture.width(), h = picture.height();
    m_rows.reserve(size_t(h) + 1);
    for (int y = 0; y < h; ++y) {
        m_rows.push_back(uint32_t(m_runs.size()));
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        int x = 0;
        while (x < w) {
            x = PastClear(row, x, w);
            const int start = x;
            x = PastOpaque(row, x, w);
            if (x > start)
                AddRuns(row, start, x);
            if (x < w && qAlpha(row[x]) != 0 && qAlpha(row[x]) != 255) {
                m_rows.clear();
                m_runs.clear();
                m_pixels.clear();
                return false;
            }
        }
    }
    m_rows.push_back(uint32_t(m_runs.size()));
    m_size = picture.size();
    m_runs.shrink_to_fit();
    m_pixels.shrink_to_fit();
    return true;
}

size_t PixelRuns::Bytes() const
{
    return sizeof(*this) + m_rows.size() * sizeof(uint32_t) + m_runs.size() * sizeof(Run) +
           m_pixels.size() * sizeof(QRgb);
}

bool PixelRuns::ReachesEdge(int border) const
{
    const int h = m_size.height(), w = m_size.width();
    for (int y = 0; y < h; ++y) {
        const bool edgeRow = y < border || y >= h - border;
        for (uint32_t i = m_rows[size_t(y)]; i < m_rows[size_t(y) + 1]; ++i) {
            const Run& r = m_runs[i];
            if (edgeRow || r.x < border || r.x + r.length > w - border)
                return true;
        }
    }
    return false;
}

void PixelRuns::DrawOnto(QImage& target, QPoint at, const QRegion& clip) const
{
    if (m_runs.empty())
        return;
    const QRect placed(at, m_size);
    // Taken once: the image detaches at most here, never per row.
    uchar* const bits = target.bits();
    const qsizetype line = target.bytesPerLine();
    for (const QRect& c : clip) {
        const QRect area = c & placed & target.rect();
        if (area.isEmpty())
            continue;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const size_t row = size_t(y - at.y());
            QRgb* out = reinterpret_cast<QRgb*>(bits + y * line);
            for (uint32_t i = m_rows[row]; i < m_rows[row + 1]; ++i) {
                const Run& r = m_runs[i];
                const int from = std::max(r.x + at.x(), area.left());
                const int to = std::min(r.x + r.length + at.x(), area.right() + 1);
                if (from >= to)
                    continue;
                if (r.from == kOneColour)
                    std::fill(out + from, out + to, r.colour);
                else
                    std::memcpy(out + from, &m_pixels[r.from + size_t(from - at.x() - r.x)],
                                size_t(to - from) * sizeof(QRgb));
            }
        }
    }
}
