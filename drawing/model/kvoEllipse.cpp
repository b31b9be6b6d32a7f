/*
 * Keeps an ellipse as points generated inside a frame rectangle. Create sets the frame through the
 * base class and then builds the points, which DrawLine strokes. Regions come from elsewhere: the
 * logical one from the frame outline, the device one from the bounds of m_points and the rotation.
 */
#include "drawing/model/kvoEllipse.h"

#include "drawing/model/FloatToInt.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"

#include <utility>

kvoEllipse::kvoEllipse()
{
    m_dwKind = KIND;
}

kvoEllipse::kvoEllipse(const RECT* rect, kvoViewport* owner, DWORD flags) : kvoEllipse()
{
    Create(rect, owner, flags);
}

kvoEllipse::kvoEllipse(const kvoEllipse& other) : kvoGraphicObjectEx(other) {}

BOOL kvoEllipse::Create(const RECT* rect, kvoViewport* owner, DWORD flags)
{
    // A rectangle that SetRect refuses ends the call before any ellipse points are built.
    if (!SetRect(rect, owner, flags))
        return FALSE;
    RECT r = *rect;
    m_shape.BuildEllipseArc(&r, 0, 360, 120);
    m_dwKind = KIND;
    return TRUE;
}

void kvoEllipse::DrawLine(CDC* dc, kvoLineDraw* line)
{
    if (!line || m_shape.GetCount() == 0)
        return;
    if (dc)
        dc->MoveTo(std::as_const(m_shape).GetAt(0));
    line->DrawPolyline(dc, &m_shape, FALSE);
}

kvoGraphicObject* kvoEllipse::Clone()
{
    return new kvoEllipse(*this);
}

BOOL kvoEllipse::GetRegion(CDC*, CRgn* rgn)
{
    return rgn ? m_frameOutline.CreateRegion(rgn) : FALSE;
}

BOOL kvoEllipse::GetDeviceRegion(CDC* dc, CRgn* rgn)
{
    // Fills are clipped to a true curve rather than to the generated points.
    kvoLineDraw pen(1, 0, PS_SOLID, FALSE, 0, nullptr);
    RECT b;
    m_points.GetBoundRect(&b);
    return pen.GetEllipseRegion(dc, rgn, &b, TruncToInt(m_dRotation));
}

// The frame alone determines an ellipse, so the parameter word is a constant 0.
bool kvoEllipse::ShapeParameters(int64_t* parameters) const
{
    *parameters = 0;
    return true;
}

void kvoEllipse::BuildShape(const kvoGeometryData* corners, kvoGeometryData* out)
{
    if (!corners || !out)
        return;
    // out is emptied before corners is measured, so the two must not be the same object.
    out->RemoveAll();
    RECT b;
    corners->GetBoundRect(&b);
    kvoGeometryData generated;
    generated.BuildEllipseArc(&b, 0, 360, 120);
    // Points are added from last to first, so this outline runs the opposite way round from the
    // one Create builds.
    for (int i = generated.GetCount() - 1; i >= 0; --i)
        out->Add(&generated.GetAt(i));
}
