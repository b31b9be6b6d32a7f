/*
 * Gives the view's tools their common state and default handlers, which mostly just remember the
 * last flags, and the snapping they share. SnapPoint reads the grid pitch and the guides from the
 * view and passes them to SnapToGridAndGuides, which works on plain values alone. There each axis
 * is tried on a coarse grid of twice the pitch and against the guides, and the fine grid is used
 * where no guide wins.
 */
#include "drawing/view/kvoMouseTool.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/view/kvoGuideSource.h"
#include "drawing/view/kvoView.h"

#include <cstdint>
#include <cstdlib>

kvoMouseTool::kvoMouseTool(kvoView* view) : m_pView(view) {}

kvoMouseTool::~kvoMouseTool()
{
    // Runs after the derived destructors, so a tool's own cleanup still finds the drag mode and
    // capture as they were.
    if (!m_pView)
        return;
    m_pView->SetDragMode(KVO_DRAG_NONE);
    m_pView->ReleaseMouseCapture();
    m_pView->SetLastToolCommandId(m_pView->ToolCommandId(this));
}

void kvoMouseTool::OnLButtonDblClk(UINT, int, int) {}

void kvoMouseTool::OnLButtonDown(UINT nFlags, int, int)
{
    m_nLastFlags = nFlags;
}

void kvoMouseTool::OnLButtonUp(UINT nFlags, int, int)
{
    m_nLastFlags = nFlags;
}

void kvoMouseTool::OnMouseMove(UINT nFlags, int, int)
{
    m_nLastFlags = nFlags;
}

void kvoMouseTool::OnRButtonDown(UINT nFlags, int, int)
{
    m_nLastFlags = nFlags;
}

void kvoMouseTool::OnRButtonUp(UINT nFlags, int, int)
{
    m_nLastFlags = nFlags;
}

void kvoMouseTool::OnRButtonDblClk(UINT nFlags, int, int)
{
    m_nLastFlags = nFlags;
}

void kvoMouseTool::OnKeyDown(UINT, UINT, UINT) {}

void kvoMouseTool::OnKeyUp(UINT, UINT, UINT) {}

void kvoMouseTool::MarkStarted()
{
    // TRUE means that no feedback is on screen yet, so the next move has none to take back.
    m_bFirstFeedback = TRUE;
}

void kvoMouseTool::BeginAt(int x, int y)
{
    m_ptStart = m_ptPrev = m_ptCurrent = POINT{x, y};
    m_bFirstFeedback = TRUE;
}

HCURSOR kvoMouseTool::GetCursor(const POINT*)
{
    return nullptr;
}

void kvoMouseTool::DrawFeedback(CDC*) {}

// --- snapping -----------------------------------------------------------------------

namespace {

// The multiple of step nearest c, a remainder of half a step or more going
// up; remainders keep the sign of c, so negative points never round away
// from zero.
int64_t SnapAxis(int64_t c, int64_t step)
{
    // With step 10, 17 leaves 7, which is at least 5, so 10 becomes 20; 14 leaves 4 and stays at
    // 10.
    const int64_t r = c % step;
    int64_t s = c - r;
    if (r >= step / 2)
        s += step;
    return s;
}

// Rounding up near the end of the int range can pass it, so the 64-bit result is cut to the range.
int ClampToInt(int64_t v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return int(v);
}

// The nearest guide strictly nearer than best; best and snapped follow it.
bool PullToGuide(const std::vector<kvoSnapGuide>& guides, int64_t c, int64_t& best, int64_t& snapped)
{
    bool won = false;
    for (const kvoSnapGuide& g : guides) {
        if (!g.onCurrentPage)
            continue;
        const int64_t d = std::llabs(int64_t(g.position) - c);
        // The strict test lets the grid point win a tie, and the first of two guides equally near.
        if (d < best) {
            best = d;
            snapped = g.position;
            won = true;
        }
    }
    return won;
}

std::vector<kvoSnapGuide> GuidesOf(kvoGuideSource* source, kvoGraphicObject* page)
{
    std::vector<kvoSnapGuide> out;
    if (!source)
        return out;
    const int n = source->GetGuideCount();
    // Without a page no guide counts as being on the current one, so only the grid is left to snap
    // to.
    for (int i = 0; i < n; ++i)
        out.push_back(kvoSnapGuide{source->GetGuidePosition(i), page && source->GetGuidePage(i) == page});
    return out;
}

} // namespace

POINT SnapToGridAndGuides(BOOL snapOn, int gridPitch, const std::vector<kvoSnapGuide>& xGuides,
                          const std::vector<kvoSnapGuide>& yGuides, POINT p)
{
    const int64_t g = gridPitch, g2 = 2 * g;
    if (!snapOn || g2 == 0)
        return p;
    const int64_t x = p.x, y = p.y;
    int64_t c2x = SnapAxis(x, g2), c2y = SnapAxis(y, g2);
    int64_t bx = std::llabs(c2x - x), by = std::llabs(c2y - y);
    const bool xWon = PullToGuide(xGuides, x, bx, c2x);
    const bool yWon = PullToGuide(yGuides, y, by, c2y);
    if (xWon && yWon)
        return POINT{ClampToInt(c2x), ClampToInt(c2y)};
    const int64_t c1x = SnapAxis(x, g), c1y = SnapAxis(y, g);
    if (!xWon && !yWon)
        return POINT{ClampToInt(c1x), ClampToInt(c1y)};
    // Only one axis met a guide, so the squared distances decide. With pitch 50, an x guide at 130
    // and the point (128,104), the fine point (150,100) gives 500 and the guide point (130,100)
    // gives 20, so the guide point wins. On a tie the fine grid wins.
    const int64_t fine = (c1x - x) * (c1x - x) + (c1y - y) * (c1y - y);
    const int64_t mixed = (c2x - x) * (c2x - x) + (c2y - y) * (c2y - y);
    if (fine > mixed)
        return POINT{ClampToInt(c2x), ClampToInt(c2y)};
    return POINT{ClampToInt(c1x), ClampToInt(c1y)};
}

POINT kvoMouseTool::SnapPoint(UINT, const POINT* p)
{
    if (!p)
        return POINT{0, 0};
    if (!m_pView)
        return *p;
    kvoCanvas* canvas = m_pView->GetCanvas();
    const int pitch = canvas ? canvas->GetGridPitch() : 0;
    const BOOL snapOn = (m_pView->GetViewFlags() & KVO_VIEW_SNAP_TO_GRID) != 0;
    // With snapping off or no grid pitch the point comes back unchanged, and the guides do not
    // pull either.
    if (!snapOn || pitch == 0)
        return *p;
    kvoGraphicObject* page = m_pView->GetCurrentPage();
    return SnapToGridAndGuides(snapOn, pitch, GuidesOf(m_pView->GetTopGuides(), page),
                               GuidesOf(m_pView->GetLeftGuides(), page), *p);
}
