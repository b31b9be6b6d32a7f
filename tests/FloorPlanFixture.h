#pragma once

// Floor-plan object files (*.qvt) as the floor-plan program writes them:
// "qvt" and a zero byte, four bytes nobody reads, the plan's real width and
// height in millimetres (doubles), then the plan as an enhanced metafile.
// The plan here is two rooms drawn with thick black walls on white.

#include "EmfWriter.h"

#include <QFile>
#include <QString>

#include <cstring>
#include <string>

namespace floorplan {

// A 100 x 100 pixel picture: an outer wall 5..95 and an inner wall at x = 50
// down to y = 60, 4 pixels thick.
inline Bytes RoomsMetafile()
{
    EmfWriter w;
    w.Pen(1, PS_SOLID, 4, RGB(0, 0, 0)).Select(1).Brush(2, RGB(255, 255, 255)).Select(2);
    w.Rect(5, 5, 95, 95).Rect(5, 5, 50, 60);
    return w.Finish();
}

inline void PutDouble(Bytes& b, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        b.push_back(uint8_t(bits >> (8 * i)));
}

inline Bytes QvtBytes(double widthMM, double heightMM, const Bytes& metafile = RoomsMetafile())
{
    Bytes out{'q', 'v', 't', 0, 0x12, 0x34, 0x56, 0x78};
    PutDouble(out, widthMM);
    PutDouble(out, heightMM);
    out.insert(out.end(), metafile.begin(), metafile.end());
    return out;
}

inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
    QFile f(QString::fromStdString(path));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

} // namespace floorplan
