// The pie, chord and arc tools: their identities, line styles and shapes.
#include "drawing/model/kvoArc.h"
#include "drawing/model/kvoChord.h"
#include "drawing/view/kvoStepTool.h"
#include "drawing/view/kvoView.h"

namespace {

// The chord and arc tools show the ellipse dotted and the radius as a band.
void UseDottedStyles(kvoLineDraw& ellipse, kvoLineDraw& radius)
{
    ellipse.CopyFrom(kvoDotLine);
    radius.CopyFrom(kvoFeedbackLine);
}

// Chords and arcs are set up once more from their own flags and angles.
template <class Shape>
void ReshapeOwn(kvoClockArcShape* shape, const RECT* frame, kvoViewport* viewport)
{
    auto* own = static_cast<Shape*>(shape);
    own->Reshape(frame, viewport, own->GetFlags(), own->GetStartAngle(), own->GetEndAngle());
}

} // namespace

kvoPieTool::kvoPieTool(kvoView* view) : kvoStepTool(view)
{
    SetIdentity(KVO_TOOL_STEP, "扇形の作成");
}

// --- chord ---------------------------------------------------------------------------------

kvoChordTool::kvoChordTool(kvoView* view) : kvoStepTool(view)
{
    SetIdentity(KVO_TOOL_CHORD, "弓形の作成");
    UseDottedStyles(m_ellipseStyle, m_radiusStyle);
}

void kvoChordTool::CreateShape(UINT nFlags, int x, int y)
{
    CreateArcShape(nFlags, x, y, kvoChord::KIND, 0x311);
}

void kvoChordTool::TrackEndAngle(UINT nFlags, int x, int y)
{
    TrackEndAngleWith(nFlags, x, y, TRUE);
}

void kvoChordTool::ReshapeForFinish(kvoClockArcShape* shape)
{
    ReshapeOwn<kvoChord>(shape, &m_frame, m_pView->GetViewport());
}

// --- arc -----------------------------------------------------------------------------------

kvoArcTool::kvoArcTool(kvoView* view) : kvoStepTool(view)
{
    SetIdentity(KVO_TOOL_ARC, "円弧の作成");
    UseDottedStyles(m_ellipseStyle, m_radiusStyle);
}

void kvoArcTool::CreateShape(UINT nFlags, int x, int y)
{
    CreateArcShape(nFlags, x, y, kvoArc::KIND, 0x151);
}

void kvoArcTool::TrackEndAngle(UINT nFlags, int x, int y)
{
    TrackEndAngleWith(nFlags, x, y, TRUE);
}

void kvoArcTool::ReshapeForFinish(kvoClockArcShape* shape)
{
    ReshapeOwn<kvoArc>(shape, &m_frame, m_pView->GetViewport());
}
