/*
 * Shrinks a DIB by sampling a fixed grid of source pixels and averaging them for each copy pixel.
 * The constructor works out which source columns and rows are sampled; Wants tells a caller
 * whether a stored row is among them, Take adds that row's samples to running sums, and Finish
 * divides the sums into a 24-bit copy. Rows may come in any order, but a wanted row has to be
 * taken exactly once, because Finish divides by a fixed sample count. Reduce runs the whole
 * sequence over a DIB already in memory.
 */
#include "platform/image/DibReducer.h"

#include "platform/image/CDibImage.h"

#include <algorithm>
#include <cstring>

DibReducer::DibReducer(const BYTE* head, size_t headSize, int w, int h)
{
    if (!head || headSize < sizeof(BITMAPINFOHEADER) || w < 1 || h < 1)
        return;
    BITMAPINFOHEADER bi;
    std::memcpy(&bi, head, sizeof bi);
    const size_t headBytes = CDib::HeadBytes(bi);
    if (headBytes > headSize || bi.biWidth <= 0 || bi.biHeight == 0)
        return;
    m_sourceW = bi.biWidth;
    m_sourceH = std::abs(bi.biHeight);
    m_bottomUp = bi.biHeight > 0;
    m_bits = bi.biBitCount;
    m_stride = DibStride(m_sourceW, m_bits);
    // Other depths read their pixels through a one-row DIB of the same header.
    if (m_bits != 24) {
        // The header and colour table are copied with the height set to 1, so that GetColor can
        // translate the pixels of one row at a time.
        std::vector<BYTE> line(headBytes + size_t(m_stride));
        std::memcpy(line.data(), head, headBytes);
        BITMAPINFOHEADER one = bi;
        one.biHeight = 1;
        one.biSizeImage = DWORD(m_stride);
        std::memcpy(line.data(), &one, sizeof one);
        if (!m_line.CreateFromPacked(std::move(line)))
            return;
    }
    m_w = w;
    m_h = h;
    const int64_t sw = m_sourceW, sh = m_sourceH;
    // Samples per copy pixel along each side, from 1 to kSamples: 1000 columns reduced to 300 give
    // 3, reduced to 100 give 4, and an enlargement gives 1.
    m_nx = int(std::min<int64_t>(kSamples, std::max<int64_t>(1, sw / w)));
    m_ny = int(std::min<int64_t>(kSamples, std::max<int64_t>(1, sh / h)));
    m_columns.resize(size_t(w) * size_t(m_nx));
    // Each sample sits in the middle of its share of the source. With 10 columns, w 2 and 4
    // samples, the columns are 0 1 3 4 for the first pixel and 5 6 8 9 for the second.
    for (int x = 0; x < w; ++x)
        for (int i = 0; i < m_nx; ++i)
            m_columns[size_t(x) * size_t(m_nx) + size_t(i)] =
                int(((int64_t(x) * m_nx + i) * 2 + 1) * sw / (int64_t(w) * m_nx * 2));
    m_rows.resize(size_t(h) * size_t(m_ny));
    for (size_t k = 0; k < m_rows.size(); ++k)
        m_rows[k] = int((int64_t(k) * 2 + 1) * sh / (int64_t(h) * m_ny * 2));
    // At most 16 samples of 255 add up to 4080, which fits the 16-bit sums.
    m_sums.assign(size_t(w) * size_t(h) * 3, 0);
    // Set last: a head size of 0 marks a refused head, and Wants, Take and Finish test for it.
    m_headBytes = headBytes;
}

bool DibReducer::Wants(int stored) const
{
    if (!m_headBytes || stored < 0 || stored >= m_sourceH)
        return false;
    const int top = m_bottomUp ? m_sourceH - 1 - stored : stored;
    return std::binary_search(m_rows.begin(), m_rows.end(), top);
}

void DibReducer::Take(int stored, const BYTE* row)
{
    if (!m_headBytes || stored < 0 || stored >= m_sourceH)
        return;
    const int top = m_bottomUp ? m_sourceH - 1 - stored : stored;
    // The sampled rows rise with k, so the samples of this row lie together.
    const auto [from, to] = std::equal_range(m_rows.begin(), m_rows.end(), top);
    if (from == to)
        return;
    if (m_bits != 24)
        std::memcpy(m_line.GetBits(), row, size_t(m_stride));
    for (auto k = from; k != to; ++k) {
        // Each copy row owns m_ny consecutive entries of m_rows: with 4 of them, entry 9 belongs
        // to copy row 2.
        const size_t y = size_t(k - m_rows.begin()) / size_t(m_ny);
        uint16_t* sums = m_sums.data() + y * size_t(m_w) * 3;
        for (int x = 0; x < m_w; ++x, sums += 3) {
            const int* columns = m_columns.data() + size_t(x) * size_t(m_nx);
            for (int i = 0; i < m_nx; ++i) {
                if (m_bits == 24) {
                    const BYTE* p = row + size_t(columns[i]) * 3;
                    sums[0] = uint16_t(sums[0] + p[0]);
                    sums[1] = uint16_t(sums[1] + p[1]);
                    sums[2] = uint16_t(sums[2] + p[2]);
                } else {
                    const COLORREF c = m_line.GetColor(columns[i], 0);
                    sums[0] = uint16_t(sums[0] + GetBValue(c));
                    sums[1] = uint16_t(sums[1] + GetGValue(c));
                    sums[2] = uint16_t(sums[2] + GetRValue(c));
                }
            }
        }
    }
}

std::unique_ptr<CDibImage> DibReducer::Finish()
{
    if (!m_headBytes)
        return nullptr;
    auto copy = std::make_unique<CDibImage>();
    CDib* out = copy->GetDib();
    if (!out->Create(m_w, m_h, 24))
        return nullptr;
    const unsigned n = unsigned(m_nx * m_ny);
    BYTE* bits = out->GetBits();
    const size_t stride = size_t(out->GetStride());
    for (int y = 0; y < m_h; ++y) {
        // The copy is bottom-up.
        BYTE* row = bits + size_t(m_h - 1 - y) * stride;
        const uint16_t* sums = m_sums.data() + size_t(y) * size_t(m_w) * 3;
        for (int x = 0; x < m_w * 3; ++x)
            row[x] = BYTE(sums[x] / n);
    }
    return copy;
}

std::unique_ptr<CDibImage> DibReducer::Reduce(const CDib& dib, int w, int h)
{
    if (dib.IsEmpty())
        return nullptr;
    DibReducer reducer(dib.GetPacked(), size_t(dib.GetSize()), w, h);
    if (!reducer.HeadBytes())
        return nullptr;
    const BYTE* bits = dib.GetBits();
    for (int stored = 0; stored < reducer.Rows(); ++stored)
        if (reducer.Wants(stored))
            reducer.Take(stored, bits + size_t(stored) * size_t(reducer.Stride()));
    return reducer.Finish();
}
