#pragma once

// The opaque pixels of a picture drawn on a clear ground, in runs along its
// rows; the clear ones are left out. Drawn over another picture they set
// what the drawing set and leave the rest, at the cost of the pixels set.

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstddef>
#include <cstdint>
#include <vector>

class PixelRuns {
public:
    // The runs of picture (ARGB32_Premultiplied); false, and nothing kept,
    // where a pixel is partly clear (an edge smoothed over its ground).
    bool Take(const QImage& picture);

    QSize Size() const { return m_size; }
    bool IsEmpty() const { return m_runs.empty(); }
    size_t Bytes() const;
    // Whether a pixel lies within `border` pixels of the picture's edge.
    bool ReachesEdge(int border) const;

    // Draws the runs into target (RGB32 or ARGB32 of either kind) with
    // their picture's top-left corner at `at`, only within clip.
    void DrawOnto(QImage& target, QPoint at, const QRegion& clip) const;

private:
    struct Run {
        int x; // first pixel of the run in its row
        int length;
        size_t from; // its first pixel in m_pixels; kOneColour: all of colour
        QRgb colour;
    };
    static constexpr size_t kOneColour = ~size_t(0);
    void AddRuns(const QRgb* row, int from, int to);
    QSize m_size;
    std::vector<uint32_t> m_rows; // each row's first run; one more at the end
    std::vector<Run> m_runs;
    std::vector<QRgb> m_pixels;
};
