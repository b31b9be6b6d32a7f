// The pie, chord and arc tools: their identities, line styles and shapes.
#include "drawing/model/kvoArc.h"
#include "drawing/model/kvoChord.h"
#include "drawing/view/kvoStepTool.h"
#include "drawing/view/kvoView.h"

kvoPieTool::kvoPieTool(kvoView* view) : kvoStepTool(view)
{
    SetIdentity(KVO_TOOL_STEP, "扇形の作成");
}

// --- chord ---------------------------------------------------------------------------------

kvoChordTool::kvoChordTool(kvoView* view) : kvoStepTool(view)
{
    SetIdentity(KVO_TOOL_CHORD, "弓形の作成");
    m_ellipseStyle.CopyFrom(kvoDotLine);
    m_radiusStyle.CopyFrom(kvoFeedbackLine);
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
    auto* chord = static_cast<kvoChord*>(shape);
    chord->Reshape(&m_frame, m_pView->GetViewport(), chord->GetFlags(), chord->GetStartAngle(), chord->GetEndAngle());
}

// --- arc -----------------------------------------------------------------------------------

kvoArcTool::kvoArcTool(kvoView* view) : kvoStepTool(view)
{
    SetIdentity(KVO_TOOL_ARC, "円弧の作成");
    m_ellipseStyle.CopyFrom(kvoDotLine);
    m_radiusStyle.CopyFrom(kvoFeedbackLine);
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
    auto* arc = static_cast<kvoArc*>(shape);
    arc->Reshape(&m_frame, m_pView->GetViewport(), arc->GetFlags(), arc->GetStartAngle(), arc->GetEndAngle());
}
