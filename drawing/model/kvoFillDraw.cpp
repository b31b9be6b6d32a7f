/*
 * Carries a fill from an object or rectangle to the pixels. Paint and FillRect each make a logical
 * region and a device region to clip it, then call FillRegion, which is empty here and left to the
 * concrete painters. On a DC that keeps pixels, Paint first offers the job to PaintKept, which
 * works only for painters whose KeptKey returns true. The rest are helpers for painters: screen
 * scale, tiling, record words and a scoped clip.
 */
#include "drawing/model/kvoFillDraw.h"

#include "drawing/model/kvoKeptPixels.h"

#include "drawing/model/kvoGeometryData.h"
#include "drawing/model/kvoGraphicObject.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/image/CDib.h"
#include "platform/io/CFile.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QRectF>

#include <algorithm>
#include <vector>

kvoFillDraw::kvoFillDraw() = default;

kvoFillDraw::kvoFillDraw(const kvoFillDraw& other) : m_dwKind(other.m_dwKind) {}

kvoFillDraw::~kvoFillDraw() = default;

bool kvoFillDraw::IsPreviewPrinting(CDC* dc)
{
    return dc && dc->IsPreviewDC() && dc->IsPrinting();
}

void kvoFillDraw::GetScreenScale(CDC* dc, double& sx, double& sy)
{
    // Set first, so that the early returns below leave a scale of 1.0.
    sx = sy = 1.0;
    const int mode = dc->GetMapMode();
    if (mode != MM_LOMETRIC && mode != MM_ANISOTROPIC)
        return;
    CDC display;
    if (!display.CreateDC("DISPLAY", nullptr, nullptr, nullptr))
        return;
    // Both sizes are one metre: 100000 units of 0.01 mm and 10000 units of 0.1 mm. A 96 dpi screen
    // gives about 3780 pixels and a 600 dpi printer about 23622, so the scale is about 0.16.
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

void kvoFillDraw::TileImage(CDC* dc, CDib* image, const RECT& box, int tileW, int tileH)
{
    if (!image || tileW < 1 || tileH < 1)
        return;
    // Rounds up so that a partial tile is still drawn: a box 100 wide with tiles of 30 gives 129 /
    // 30 = 4 columns, which reach 20 past the box. The caller's clip has to cut that off.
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
    // A false result means the kept path did not paint, so the fill goes on directly below.
    if (dc->KeepsPixels() && PaintKept(dc, object, &logical))
        return;
    CRgn device;
    const BOOL haveDevice = GetDeviceRegion(dc, &device, object) && device.Exists();
    FillRegion(dc, &logical, haveDevice ? &device : nullptr);
}

bool kvoFillDraw::KeptKey(const RECT&, std::string*, kvoKeptDrawing*) const
{
    return false;
}

bool kvoFillDraw::PaintKept(CDC* dc, kvoGraphicObject* object, CRgn* logical)
{
    RECT box;
    logical->GetRgnBox(&box);
    std::string key;
    kvoKeptDrawing how;
    if (!KeptKey(box, &key, &how))
        return false;
    // The region filled: the logical one, and the device outline that
    // clips it, from the viewport origin.
    const QRegion rows = logical->Region();
    // The count goes in before the rectangles so that the key shows where this list of varying
    // length ends.
    kvoAppendKey(key, rows.rectCount());
    for (const QRect& r : rows)
        kvoAppendKey(key, r);
    kvoGeometryData device;
    object->GetOutline()->ToDevice(dc, &device);
    if (device.GetCount() < 3)
        return false;
    const CPoint origin = dc->GetViewportOrg();
    QRect bounds;
    for (int i = 0; i < device.GetCount(); ++i) {
        // Taking the origin off lets a scrolled view match its earlier key: 130 with origin 100
        // and 80 with origin 50 both give 30.
        const POINT p{device.GetData()[i].x - origin.x, device.GetData()[i].y - origin.y};
        kvoAppendKey(key, p);
        bounds |= QRect(QPoint(p.x, p.y), QSize(1, 1));
    }
    // The fill stays within its device outline, give or take the pixel a
    // region's edge rounds to.
    bounds = bounds.translated(origin.x, origin.y).adjusted(-2, -2, 2, 2);
    // The clip is worked out again for picture, because device coordinates belong to the DC being
    // drawn on and the region made for dc need not fit it.
    return kvoDrawKeptPixels(dc, key, bounds, how, [&](CDC* picture) {
        CRgn clip;
        const BOOL clipped = GetDeviceRegion(picture, &clip, object) && clip.Exists();
        FillRegion(picture, logical, clipped ? &clip : nullptr);
    });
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
    // A region costs every row its outline spans. It only clips the fill on
    // the device, so an outline reaching far past the DC's clip box (a
    // damaged object, a huge zoom) is cut to a box around it first: the same
    // pixels, at the cost of the box's rows.
    RECT clip{};
    if (device.GetCount() >= 3 && dc->GetClipBox(&clip) != ERROR) {
        // GetClipBox answers in logical units while the outline is in device units. The cast works
        // because a RECT is laid out as two POINTs.
        dc->LPtoDP(reinterpret_cast<POINT*>(&clip), 2);
        constexpr int kMargin = 1024;
        // A mapping may flip an axis, so the corners are sorted before they form a box. The margin
        // keeps the edges made by the cut outside the visible part.
        const QRectF box = QRectF(QPointF(std::min(clip.left, clip.right), std::min(clip.top, clip.bottom)),
                                  QPointF(std::max(clip.left, clip.right), std::max(clip.top, clip.bottom)))
                               .adjusted(-kMargin, -kMargin, kMargin, kMargin);
        QPolygonF outline;
        for (int i = 0; i < device.GetCount(); ++i)
            outline << QPointF(device.GetData()[i].x, device.GetData()[i].y);
        if (!box.contains(outline.boundingRect())) {
            QPainterPath shape, within;
            shape.addPolygon(outline);
            // Winding keeps overlapping parts of a self-crossing outline filled; odd-even, the
            // default of QPainterPath, would leave holes there.
            shape.setFillRule(Qt::WindingFill);
            within.addRect(box);
            const QPainterPath cut = shape.intersected(within);
            out->DeleteObject();
            if (cut.isEmpty())
                return FALSE;
            return out->CreateFromQRegion(QRegion(cut.toFillPolygon().toPolygon(), cut.fillRule()));
        }
    }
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

void kvoFillDraw::WriteWords(CFile* file, const uint32_t* words, int count)
{
    std::vector<BYTE> buf(size_t(count) * 4);
    // Shifting makes the byte order independent of the machine: 0x11003 is written as 03 10 01 00.
    for (int i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b)
            buf[size_t(i) * 4 + size_t(b)] = BYTE(words[i] >> (8 * b));
    file->Write(buf.data(), UINT(buf.size()));
}

BOOL kvoFillDraw::ReadWords(CFile* file, uint32_t* out, int count)
{
    std::vector<BYTE> buf(size_t(count) * 4);
    // The whole block is read into a buffer first, so a short read returns before out is written.
    if (file->Read(buf.data(), UINT(buf.size())) != UINT(buf.size()))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        const BYTE* p = &buf[size_t(i) * 4];
        // Widening each byte before the shift keeps a high top byte from landing in the sign bit
        // of an int.
        out[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    return TRUE;
}

kvoFillClip::kvoFillClip(CDC* dc, CRgn* device, bool exact) : m_dc(dc)
{
    if (!m_dc)
        return;
    // GetClipRgn returns 1 only when a clip is set. The old clip has to be saved before
    // SelectClipRgn replaces it.
    m_hadClip = m_dc->GetClipRgn(&m_saved) == 1;
    if (!device || !device->Exists())
        return;
    // An existing clip is narrowed, except for an exact fill outside a printing preview, which
    // replaces it. With no earlier clip, the device region is simply selected.
    const bool within = m_hadClip && (!exact || (m_dc->IsPreviewDC() && m_dc->IsPrinting()));
    m_dc->SelectClipRgn(device, within ? RGN_AND : RGN_COPY);
}

kvoFillClip::~kvoFillClip()
{
    if (!m_dc)
        return;
    // Selecting a null region removes the clip, which restores a DC that had none. The DC must
    // therefore outlive this object.
    m_dc->SelectClipRgn(m_hadClip ? &m_saved : nullptr);
}
