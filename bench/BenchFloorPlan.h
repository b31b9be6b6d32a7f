#pragma once

// The floor plans of the floor-plan benchmarks: a metafile of walls drawn as
// short polylines over a grid of rooms, wrapped as a .qvt file.

#include "BenchSupport.h"
#include "tests/EmfWriter.h"

#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/qelQVTObject.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>

// A metafile of about target bytes.
inline Bytes PlanMetafile(size_t target)
{
    EmfWriter w;
    w.Pen(1, PS_SOLID, 1, RGB(0, 0, 0)).Select(1).Brush(2, RGB(255, 255, 255)).Select(2);
    size_t bytes = 0;
    for (int i = 0; bytes < target; ++i) {
        const int x = (i * 7) % 97, y = (i * 13) % 97;
        w.Poly16(Emf::POLYLINE16, {{x, y}, {x + 3, y}, {x + 3, y + 2}, {x, y + 2}, {x, y}});
        bytes += 8 + 16 + 4 + 5 * 4;
    }
    return w.Finish();
}

inline void WriteFile(const QString& path, const Bytes& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// The .qvt file of a plan 15 m by 11.25 m whose picture is the metafile.
inline Bytes Qvt(const Bytes& metafile)
{
    Bytes out{'q', 'v', 't', 0, 0, 0, 0, 0};
    for (double mm : {15000.0, 11250.0}) {
        uint64_t bits;
        std::memcpy(&bits, &mm, 8);
        for (int i = 0; i < 8; ++i)
            out.push_back(uint8_t(bits >> (8 * i)));
    }
    out.insert(out.end(), metafile.begin(), metafile.end());
    return out;
}

// The floor-plan palette's services and the viewport of an A4 page at zoom
// 100 that new objects take, for as long as the object lives.
struct FloorPlanBench {
    qelFloorPlanServices services;
    kvoViewport vp;

    FloorPlanBench()
    {
        SetPaletteServices(&services);
        FitPageAtZoom100(vp, 2100, 2970);
        kvoObjectFactory::GetInstance()->SetOwnerViewport(&vp);
    }
    FloorPlanBench(const FloorPlanBench&) = delete;
    FloorPlanBench& operator=(const FloorPlanBench&) = delete;
};
