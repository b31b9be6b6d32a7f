#include "drawing/model/kvoFillDraw.h"

#include "drawing/model/kvoGeometryData.h"
#include "drawing/model/kvoGraphicObject.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/image/CDib.h"
#include "platform/io/CFile.h"

#include <vector>

namespace {

// Painting never nests on one thread, so one saved state per thread serves
// every painter (pages are drawn in bands on several threads).
thread_local int g_savedState = 0;

} // namespace

kvoFillDraw::kvoFillDraw() = default;

kvoFillDraw::kvoFillDraw(const kvoFillDraw& other) : m_dwKind(other.m_dwKind) {}

kvoFillDraw::~kvoFillDraw() = default;

bool kvoFillDraw::IsPreviewPrinting(CDC* dc)
{
    return dc && dc->IsPreviewDC() && dc->IsPrinting();
}

void kvoFillDraw::GetScreenScale(CDC* dc, double& sx, double& sy)
{
    sx = sy = 1.0;
    const int mode = dc->GetMapMode();
    if (mode != MM_LOMETRIC && mode != MM_ANISOTROPIC)
        return;
    CDC display;
    if (!display.CreateDC("DISPLAY", nullptr, nullptr, nullptr))
        return;
    SIZE d{100000, 100000};
    display.HIMETRICtoDP(&d);
    SIZE p{10000, 10000};
    dc->LPtoDP(&p);
    // A mapping that squeezes a metre into no pixel has no scale to keep.
    if (p.cx != 0 && d.cx != 0)
        sx = double(d.cx) / p.cx;
    if (p.cy != 0 && d.cy != 0)
        sy = double(d.cy) / p.cy;
}

bool kvoFillDraw::BeginRegionClip(CDC* dc, CRgn* device)
{
    const bool preview = IsPreviewPrinting(dc);
    if (preview) {
        SaveClip(dc);
        if (device)
            dc->SelectClipRgn(device, RGN_AND);
    } else if (device) {
        dc->SelectClipRgn(device, RGN_COPY);
    }
    return preview;
}

void kvoFillDraw::EndRegionClip(CDC* dc, bool preview)
{
    if (preview)
        RestoreClip(dc);
    else
        dc->SelectClipRgn(nullptr);
}

void kvoFillDraw::TileImage(CDC* dc, CDib* image, const RECT& box, int tileW, int tileH)
{
    if (!image || tileW < 1 || tileH < 1)
        return;
    const int columns = (box.right - box.left + tileW - 1) / tileW;
    const int rows = (box.bottom - box.top + tileH - 1) / tileH;
    CRect source(0, 0, image->GetWidth(), image->GetHeight());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int x = box.left + c * tileW, y = box.top + r * tileH;
            CRect dest(x, y, x + tileW, y + tileH);
            image->Draw(dc, dest, source, nullptr, 1);
        }
    }
}

void kvoFillDraw::Paint(CDC* dc, kvoGraphicObject* object)
{
    if (!dc || !object)
        return;
    CRgn logical;
    if (!object->GetRegion(dc, &logical) || !logical.Exists())
        return;
    CRgn device;
    const BOOL haveDevice = GetDeviceRegion(dc, &device, object) && device.Exists();
    FillRegion(dc, &logical, haveDevice ? &device : nullptr);
}

void kvoFillDraw::FillRegion(CDC*, CRgn*, CRgn*) {}

void kvoFillDraw::FillRect(CDC* dc, const RECT* rect)
{
    if (!dc || !rect)
        return;
    CRgn logical;
    logical.CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
    CRgn device;
    const BOOL haveDevice = GetDeviceRectRegion(dc, &device, rect) && device.Exists();
    FillRegion(dc, &logical, haveDevice ? &device : nullptr);
}

kvoFillDraw* kvoFillDraw::Clone()
{
    return nullptr;
}

BOOL kvoFillDraw::Read(CFile*, kvoFileHeader*)
{
    return FALSE;
}

BOOL kvoFillDraw::Write(CFile*, kvoFileHeader*)
{
    return FALSE;
}

BOOL kvoFillDraw::GetDeviceRegion(CDC* dc, CRgn* out, kvoGraphicObject* object)
{
    if (!dc || !out || !object)
        return FALSE;
    kvoGeometryData device;
    object->GetOutline()->ToDevice(dc, &device);
    return device.CreateRegion(out);
}

BOOL kvoFillDraw::GetDeviceRectRegion(CDC* dc, CRgn* out, const RECT* rect)
{
    if (!dc || !out || !rect)
        return FALSE;
    // The corners take the same way to the output as an outline's points.
    const POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    kvoGeometryData logical(corners, 2), device;
    logical.ToDevice(dc, &device);
    out->DeleteObject();
    const POINT& a = device.GetAt(0);
    const POINT& b = device.GetAt(1);
    return out->CreateRectRgn(a.x, a.y, b.x, b.y);
}

void kvoFillDraw::SaveClip(CDC* dc)
{
    if (!dc)
        return;
    if (dc->IsPreviewDC()) {
        m_savedClip.reset();
        auto kept = std::make_unique<CRgn>();
        kept->CreateRectRgn(0, 0, 1, 1);
        if (dc->GetClipRgn(kept.get()) == 1)
            m_savedClip = std::move(kept);
    } else {
        g_savedState = dc->SaveDC();
    }
}

void kvoFillDraw::RestoreClip(CDC* dc)
{
    if (!dc)
        return;
    if (dc->IsPreviewDC()) {
        dc->SelectClipRgn(nullptr);
        if (m_savedClip) {
            dc->SelectClipRgn(m_savedClip.get());
            m_savedClip.reset();
        }
    } else {
        dc->RestoreDC(g_savedState);
    }
}

void kvoFillDraw::WriteWords(CFile* file, const uint32_t* words, int count)
{
    std::vector<BYTE> buf(size_t(count) * 4);
    for (int i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b)
            buf[size_t(i) * 4 + size_t(b)] = BYTE(words[i] >> (8 * b));
    file->Write(buf.data(), UINT(buf.size()));
}

BOOL kvoFillDraw::ReadWords(CFile* file, uint32_t* out, int count)
{
    std::vector<BYTE> buf(size_t(count) * 4);
    if (file->Read(buf.data(), UINT(buf.size())) != UINT(buf.size()))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        const BYTE* p = &buf[size_t(i) * 4];
        out[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    return TRUE;
}
