#pragma once

// The inside of the metafile player, shared by its two source files.

#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/image/EmfPlayer.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace Emf {

// Pen widths and font sizes in device pixels stay below this: no page needs
// more, and larger ones overflow the arithmetic of text and pen drawing.
constexpr int kMaxSize = 4096;

// Saved DC states a metafile may stack up; a picture needs a handful.
constexpr size_t kMaxSavedStates = 1024;

// Keeps mapped coordinates where the device's integer arithmetic is safe.
inline int Clamp(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::lround(std::clamp(v, -double(1 << 26), double(1 << 26))));
}

// One record; every field read is checked against its length first.
struct Record {
    const uint8_t* p = nullptr;
    uint32_t type = 0;
    uint32_t size = 0;

    bool Has(size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
    uint32_t U32(size_t o) const
    {
        uint32_t v;
        std::memcpy(&v, p + o, 4);
        return v;
    }
    int32_t I32(size_t o) const { return int32_t(U32(o)); }
    int16_t I16(size_t o) const
    {
        int16_t v;
        std::memcpy(&v, p + o, 2);
        return v;
    }
    float F32(size_t o) const
    {
        float v;
        std::memcpy(&v, p + o, 4);
        return v;
    }
};

class Player {
public:
    Player(const uint8_t* data, const EmfHeader& header, CDC* dc, const QRectF& destDevice);
    void Run();

private:
    struct Mapping {
        int mapMode = MM_TEXT;
        QPointF winOrg{0, 0}, vpOrg{0, 0};
        QSizeF winExt{1, 1}, vpExt{1, 1};
        QTransform world;
        int arcDirection = AD_COUNTERCLOCKWISE;
    };

    void Dispatch(const Record& r);

    // mapping
    void Recompute();
    void SetMapMode(int mode);
    POINT Map(double x, double y) const;
    POINT MapRef(double x, double y) const; // reference-device pixels
    double ScaleX() const;
    double ScaleY() const;
    bool Rotates() const { return m_total.m12() != 0 || m_total.m21() != 0; }
    RECT MapRect(int32_t l, int32_t t, int32_t r, int32_t b) const;

    // objects and state
    void CreatePen(const Record& r);
    void ExtCreatePen(const Record& r);
    void CreateBrush(const Record& r);
    void CreatePatternBrush(const Record& r);
    void CreateFont(const Record& r);
    void SelectObject(uint32_t handle);
    void DeleteObject(uint32_t handle);
    std::unique_ptr<CGdiObject>* Slot(uint32_t handle);
    void SaveDC();
    void RestoreDC(int32_t relative);
    bool IsSelected(const CGdiObject* object) const;
    void DropRetired();

    // clipping
    void ConstrainClip();
    void ResetClip();
    void ExtSelectClipRgn(const Record& r);

    // drawing
    void Poly(const Record& r, bool shortPoints);
    void PolyPoly(const Record& r, bool shortPoints);
    void Shape(const Record& r);
    void ArcShape(const Record& r);
    void Text(const Record& r, bool wide);
    void Bitmap(const Record& r);
    bool MakeDib(const Record& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits, QImage& out) const;
    void OutlineAsPolygon(const std::vector<QPointF>& logical, bool closed, bool fill);

    const uint8_t* m_data;
    EmfHeader m_header;
    CDC* m_dc;
    QTransform m_refToDest;
    QTransform m_page;
    QTransform m_total;
    double m_pixelsPerMmX = 96 / 25.4, m_pixelsPerMmY = 96 / 25.4;
    Mapping m_map;
    std::vector<Mapping> m_saved;
    std::vector<std::unique_ptr<CGdiObject>> m_objects;
    // Deleted while selected, freed once the DC lets go of them.
    std::vector<std::unique_ptr<CGdiObject>> m_retired;
    int64_t m_unsavedDepth = 0;
    CRgn m_initialClip;
    bool m_hasInitialClip = false;
    bool m_flipsArcs = false;
};

} // namespace Emf
