// The point list against a device context: regions, paths and device points.
#include "drawing/model/kvoGeometryData.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"

#include <algorithm>

BOOL kvoGeometryData::CreateRegion(CRgn* rgn) const
{
    if (!rgn)
        return FALSE;
    // The old region goes first, so a failed call leaves rgn empty rather than holding an earlier
    // shape.
    rgn->DeleteObject();
    if (GetCount() < 3)
        return FALSE;
    return rgn->CreatePolygonRgn(m_points.data(), GetCount(), WINDING);
}

BOOL kvoGeometryData::DrawPath(CDC* dc, CRgn* rgn, const std::vector<int>* types)
{
    if (!rgn)
        return FALSE;
    rgn->DeleteObject();
    if (GetCount() < 3)
        return FALSE;
    if (!dc)
        return CreateRegion(rgn);

    CPen pen(PS_INSIDEFRAME, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    dc->BeginPath();
    std::vector<POINT> pts = m_points;
    // A region made from a path is in device units. Treating the points as device units and
    // converting them to logical ones cancels the mapping, so the region comes out in the list's
    // own numbers, as from CreateRegion.
    dc->DPtoLP(pts.data(), int(pts.size()));
    const int n = int(pts.size());
    for (int i = 0; i < n; ++i) {
        // A point without a type draws nothing, like an unknown type.
        const int type = types && i < int(types->size()) ? (*types)[size_t(i)] : 0;
        switch (type) {
        case 1:
            dc->MoveTo(pts[size_t(i)]);
            break;
        case 2:
        case 10:
            dc->LineTo(pts[size_t(i)]);
            break;
        case 4:
        case 12:
            // A Bezier run cut short by the end of the list is left out.
            if (i + 2 < n)
                dc->PolyBezierTo(&pts[size_t(i)], 3);
            // Together with the loop's own ++i this passes all three points of the run, whether or
            // not it was drawn.
            i += 2;
            break;
        default:
            break;
        }
    }
    dc->LineTo(pts.front());
    dc->CloseFigure();
    BOOL ok = dc->EndPath();
    // The path has to be ended before it can become a region.
    if (ok)
        ok = rgn->CreateFromPath(dc);
    dc->AbortPath();
    // The pen is a local, so it must be out of dc before it is destroyed on return.
    dc->SelectObject(oldPen);
    return ok;
}

BOOL kvoGeometryData::ToDevice(CDC* dc, kvoGeometryData* out)
{
    // Without a dc, out keeps this plain copy in logical units and the call still succeeds.
    out->Copy(*this);
    if (!dc)
        return TRUE;
    std::vector<POINT>& pts = out->m_points;
    out->Changed();
    dc->LPtoDP(pts.data(), int(pts.size()));
    if (dc->IsPreviewDC()) {
        const auto* preview = static_cast<const CPreviewDC*>(dc);
        const CPoint origin = preview->GetOutputViewportOrg();
        for (POINT& p : pts) {
            preview->PrinterDPtoScreenDP(&p);
            p.x += origin.x;
            p.y += origin.y;
        }
    } else if (dc->IsPrinting()) {
        // Shift counts outside 0..31 would be meaningless; a printer reports 0.
        const int sx = std::clamp(dc->GetDeviceCaps(SCALINGFACTORX), 0, 31);
        const int sy = std::clamp(dc->GetDeviceCaps(SCALINGFACTORY), 0, 31);
        // The scaling factor is an exponent of two: with a factor of 1, 1000 becomes 500.
        for (POINT& p : pts) {
            p.x >>= sx;
            p.y >>= sy;
        }
    }
    return TRUE;
}
