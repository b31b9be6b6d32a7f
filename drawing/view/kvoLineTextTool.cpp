/*
 * Builds a leader, a line with a text, click by click on top of the polyline tool. The first click
 * creates a hidden one-point leader and gives its line to the base class as m_pFigure, so the
 * inherited point handling extends the leader's own line. Finishing either drops a leader that is
 * too small or records it for undo, asks for the text and selects it. Until it is recorded the
 * leader belongs to this tool, and m_pLineText and m_pFigure have to be set and cleared together.
 */
#include "drawing/view/kvoLineTextTool.h"

#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoOutputServices.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/model/kvoText.h"
#include "drawing/view/kvoTextTool.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/MessageBox.h"

#include <vector>

namespace {

// The smallest leader that stays, in x or in y.
constexpr int kSmallestLeader = 100;

// Touches the KVO_VISIBLE bit alone and ignores null, so a missing text or handle needs no test at
// the call.
void SetVisible(kvoGraphicObject* o, bool visible)
{
    if (o)
        o->SetFlags(visible ? o->GetFlags() | KVO_VISIBLE : o->GetFlags() & ~KVO_VISIBLE);
}

void HideVertexHandles(kvoGraphicObject* o)
{
    for (int i = 0; o && i < o->GetVertexHandleCount(); ++i)
        SetVisible(o->GetVertexHandle(i), false);
}

} // namespace

kvoLineTextTool::kvoLineTextTool(kvoView* view) : kvoPolyLineTool(nullptr)
{
    m_settings.toolId = KVO_TOOL_LINE_TEXT;
    m_settings.drawMode = KVO_DRAG_CREATE_LINE_TEXT;
    m_settings.caption = "引き出し線の作成";
    m_bFirstFeedback = TRUE;
    m_nToolId = KVO_TOOL_LINE_TEXT;
    m_pView = view;
    if (m_pView)
        m_pView->SetDragMode(KVO_DRAG_CREATE_LINE_TEXT);
    m_strCaption = CStringFromUtf8(m_settings.caption);
    m_nDrawState = 0;
    m_bOneShot = FALSE;
    m_bBarControlsOff = FALSE;
}

kvoLineTextTool::~kvoLineTextTool()
{
    // The figure is the leader's own line: the leader goes, and with it the line.
    if (m_pLineText)
        DropLineText();
}

// Takes the leader out of its group before deleting it, so the group keeps no pointer to freed
// memory. m_pFigure is the leader's own line, so it is cleared as well. The caller must have a
// leader: m_pLineText is used without a test.
void kvoLineTextTool::DropLineText()
{
    if (auto* parent = m_pLineText->GetParent(); parent && (parent->GetKind() & KVO_KIND_GROUP_BIT))
        static_cast<kvoGroup*>(parent)->RemoveChild(m_pLineText, 0);
    delete m_pLineText;
    m_pLineText = nullptr;
    m_pFigure = nullptr;
}

// Does nothing while a leader is in progress, since a second one would overwrite the pointer
// needed to drop the first.
void kvoLineTextTool::BeginLineText(UINT nFlags, int x, int y)
{
    kvoPaper* page = CurrentPage();
    if (!m_pView || !page || m_pLineText)
        return;
    m_pView->SetDragMode(KVO_DRAG_CREATE_LINE_TEXT);
    m_pView->DeselectAll();
    m_pView->Redraw();
    m_bBarControlsOff = TRUE;
    const POINT p{x, y};
    const POINT q = SnapPoint(nFlags, &p);
    m_ptPrev = m_ptCurrent = q;
    m_pLineText = new kvoLineText;
    m_pLineText->SetPoints(&q, 1, m_pView->GetViewport(), 0x311);
    kvoObjectFactory::GetInstance()->ApplyPrototype(m_pLineText);
    // A single point has nothing to show yet; AddPoint makes the leader visible with the next
    // click.
    SetVisible(m_pLineText, false);
    SetVisible(m_pLineText->GetText(), false);
    m_pFigure = m_pLineText->GetLine();
    StartDrawing(page, m_pLineText);
}

void kvoLineTextTool::AddPoint(UINT nFlags, int x, int y)
{
    if (!m_pLineText) {
        BeginLineText(nFlags, x, y);
        return;
    }
    SetVisible(m_pLineText, true);
    // The figure is the leader's line; the leader's own handle for the new
    // point comes with the recalculation.
    kvoPolyLineTool::AddPoint(nFlags, x, y);
    m_pLineText->Recalc();
    HideVertexHandles(m_pFigure);
}

void kvoLineTextTool::OnLButtonDblClk(UINT nFlags, int x, int y)
{
    kvoPolyLineTool::OnLButtonDblClk(nFlags, x, y);
    // The view gives the bar its look and the editor the focus at the next release.
    GetShellServices()->SetInPlaceEditorFlag(TRUE);
}

void kvoLineTextTool::FinishLineText(UINT, int, int)
{
    if (!m_pView)
        return;
    m_pView->ReleaseMouseCapture();
    RestoreSavedCursor();
    m_pView->SetModifiedFlag(TRUE);
    if (!m_pLineText)
        return;
    kvoPolygon* line = m_pLineText->GetLine();
    const int n = line ? line->GetPointCount() : 0;
    RECT b{0, 0, 0, 0};
    if (line)
        line->GetOutline()->GetBoundRect(&b);
    // The 64-bit differences cannot overflow for edges far apart. Only a leader short on both
    // sides goes: 80 by 90 is dropped, 80 by 150 stays. A missing line counts as no points and is
    // dropped too.
    const int64_t w = int64_t(b.right) - b.left, h = int64_t(b.bottom) - b.top;
    if ((w < kSmallestLeader && h < kSmallestLeader) || n <= 1) {
        DropLineText();
        m_nDrawState = 2;
        m_bBarControlsOff = FALSE;
        m_pView->Redraw();
        return;
    }
    // The tool lets go of the leader before it is recorded and before the dialog runs, so neither
    // CancelLineText nor the destructor can delete an object the undo history knows.
    kvoLineText* leader = m_pLineText;
    m_pLineText = nullptr;
    m_pFigure = nullptr;
    m_nDrawState = 2;

    m_pView->DeselectAll();
    for (int i = 0; i < leader->GetVertexHandleCount(); ++i)
        SetVisible(leader->GetVertexHandle(i), true);
    leader->Recalc();
    kvoObjectFactory::GetInstance()->ApplyPrototype(leader);
    kvoText* text = leader->GetText();
    if (text) {
        text->SetFillDraw(nullptr);
        text->AutoSize(TRUE);
        SetVisible(text, true);
    }
    // Recorded ahead of the dialog: on any answer but IDOK the leader stays, with an empty text.
    GetCareTaker().RecordAdded(leader);
    if (text) {
        text->SetText("");
        CString typed;
        if (GetOutputServices()->RunEditTextDialog(nullptr, &typed) == IDOK) {
            text->SetText(typed);
            // The box was fitted to no text at all.
            text->AutoSize(TRUE);
        }
    }
    leader->Recalc();
    m_pView->SelectObject(leader, FALSE);
    if (text)
        kvoAdoptTextStyle(text, "");
    m_bOneShot = TRUE;
    m_bBarControlsOff = FALSE;
    m_pView->OnSelectObject(leader);
    m_pView->Redraw();
}

void kvoLineTextTool::RemoveLastPoint()
{
    if (!m_pLineText || !m_pView)
        return;
    kvoPolygon* line = m_pLineText->GetLine();
    const int n = line ? line->GetPointCount() : 0;
    if (n <= 1) {
        DropLineText();
        m_bFirstFeedback = TRUE;
        m_bBarControlsOff = FALSE;
        m_pView->ReleaseMouseCapture();
        RestoreSavedCursor();
        m_pView->Redraw();
        return;
    }
    // Done while the line still has the points that the band on screen was drawn with.
    if (!m_bFirstFeedback)
        DrawBand(m_ptPrev);
    m_bFirstFeedback = TRUE;
    // Built again from the remaining points, so that the leader keeps a
    // handle for each of them and none for the point that went.
    std::vector<POINT> points;
    // Copies all points but the last: of 3 points, 0 and 1 stay; of 2, only the first stays and
    // the leader is hidden again below.
    for (int i = 0; i + 1 < n; ++i) {
        POINT p;
        line->GetPoint(&p, i);
        points.push_back(p);
    }
    m_pLineText->SetPoints(points.data(), int(points.size()), m_pView->GetViewport(), 0x311);
    kvoObjectFactory::GetInstance()->ApplyPrototype(m_pLineText);
    // Asked for again after SetPoints, so that the base class does not go on with a line the
    // leader may have replaced.
    m_pFigure = m_pLineText->GetLine();
    const bool shown = points.size() > 1;
    SetVisible(m_pLineText, shown);
    SetVisible(m_pFigure, shown);
    SetVisible(m_pLineText->GetText(), false);
    HideVertexHandles(m_pFigure);
    m_pView->Redraw();
}

void kvoLineTextTool::CancelLineText()
{
    m_bBarControlsOff = FALSE;
    if (m_pLineText && m_pView) {
        m_pView->ReleaseMouseCapture();
        RestoreSavedCursor();
        DropLineText();
    }
    m_bFirstFeedback = TRUE;
    if (m_pView)
        m_pView->Redraw();
}

HCURSOR kvoLineTextTool::GetCursor(const POINT* logical)
{
    if (!m_pView || !CurrentPage() || !logical)
        return kvoResource::CursorPolyline;
    if (HCURSOR drag = InheritedDragCursor(m_pView->GetDragMode()))
        return drag;
    kvoGraphicObject* hit = ObjectAt(logical->x, logical->y);
    if (!hit || IsPage(hit) || IsLocked(hit))
        return kvoResource::CursorPolyline;
    if (IsHandle(hit)) {
        kvoGraphicObject* owner = hit->GetParent();
        // Opposite frame handles are four indices apart and share a cursor, as 1 and 5 do. A
        // handle without an owner gives -1 and falls to the default.
        switch (owner ? owner->IndexOfFrameHandle(hit) : -1) {
        case 0:
        case 4: return kvoResource::CursorSizeNWSE;
        case 1:
        case 5: return kvoResource::CursorSizeWE;
        case 2:
        case 6: return kvoResource::CursorSizeNESW;
        case 3:
        case 7: return kvoResource::CursorSizeNS;
        default: return kvoResource::CursorPolyline;
        }
    }
    return (hit->GetFlags() & KVO_SELECTED) ? kvoResource::CursorMove : kvoResource::CursorPolyline;
}
