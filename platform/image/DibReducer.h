#pragma once

// A DIB reduced to a smaller size, each pixel the mean of up to kSamples x
// kSamples pixels spread over the area it covers. Only the rows it samples
// are read, in whatever order they come, so that a packed picture can be
// reduced as it unpacks, without ever being held whole.

#include "platform/image/CDib.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDibImage;

class DibReducer {
public:
    static constexpr int kSamples = 4;

    // head: the packed DIB's first bytes, at least its header and colour
    // table (or masks); w x h the size wanted.
    DibReducer(const BYTE* head, size_t headSize, int w, int h);

    // Bytes of the packed form before the rows, and of one row; 0 when the
    // head is no DIB the reducer takes.
    size_t HeadBytes() const { return m_headBytes; }
    int Stride() const { return m_stride; }
    int Rows() const { return m_sourceH; }
    // stored counts rows as the packed form stores them (bottom row first
    // when the DIB is bottom-up).
    bool Wants(int stored) const;
    void Take(int stored, const BYTE* row);
    // The copy, once every wanted row was taken; NULL for a head it did not take.
    std::unique_ptr<CDibImage> Finish();

    // The same for a DIB at hand.
    static std::unique_ptr<CDibImage> Reduce(const CDib& dib, int w, int h);

private:
    int m_w = 0, m_h = 0, m_nx = 1, m_ny = 1;
    int m_sourceW = 0, m_sourceH = 0, m_stride = 0, m_bits = 0;
    bool m_bottomUp = true;
    size_t m_headBytes = 0;
    std::vector<int> m_columns; // x * nx + i -> source column
    std::vector<int> m_rows;    // y * ny + j -> source row, top row 0
    std::vector<uint16_t> m_sums; // blue, green, red of each copy pixel
    CDib m_line;                  // one row with the picture's header, for depths read by CDib
};
