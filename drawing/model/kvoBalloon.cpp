/*
 * Builds, draws, hit-tests and drags a balloon whose outline is derived: the body and three tail
 * handles are the source, and Recalc works out the points, the text box and the frame handles from
 * them. Recalc does nothing until SetBody has supplied a body. SetBody, MoveBy and Flip change the
 * sources first and call Recalc last. A drag runs through BeginTrack, Track for each step and
 * EndTrack, which brings the derived parts up to date. The balloon owns body and text and deletes
 * both.
 */
#include "drawing/model/kvoBalloon.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoText.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"

#include <algorithm>
#include <cstdint>

namespace {

void SetShown(kvoHandle* h, bool shown)
{
    if (h)
        h->SetFlags(shown ? h->GetFlags() | KVO_VISIBLE : h->GetFlags() & ~KVO_VISIBLE);
}

// Brings an angle into 0 to 359. The remainder keeps the sign of a, so -10 stays -10 and becomes
// 350, while 365 becomes 5.
int NormalizedClock(int a)
{
    a %= 360;
    return a < 0 ? a + 360 : a;
}

POINT CentreOf(kvoHandle* h)
{
    POINT c{0, 0};
    if (h)
        h->GetCenter(&c);
    return c;
}

std::vector<POINT> PointsOf(kvoGraphicObject* o)
{
    std::vector<POINT> points(size_t(o->GetPointCount()));
    for (int i = 0; i < o->GetPointCount(); ++i)
        o->GetPoint(&points[size_t(i)], i);
    return points;
}

} // namespace

kvoBalloon::kvoBalloon(kvoViewport* owner) : kvoPolygon(nullptr)
{
    m_pViewport = owner;
    m_pParent = nullptr;
    m_dwKind = KIND;
    MakeText();
    m_lineDraw.CopyFrom(kvoSolidLine);
    m_nOption = 1;
}

kvoBalloon::kvoBalloon(const kvoBalloon& other) : kvoPolygon(nullptr)
{
    CopyFrom(other);
    m_dwKind = KIND;
    m_nTipIndex = other.m_nTipIndex;
    m_nBase1Index = other.m_nBase1Index;
    m_nBase2Index = other.m_nBase2Index;
    // Body and text are cloned because each balloon deletes its own in the destructor.
    m_pBody = other.m_pBody ? other.m_pBody->Clone() : nullptr;
    m_pText = other.m_pText ? static_cast<kvoText*>(other.m_pText->Clone()) : nullptr;
    Recalc();
}

kvoBalloon::~kvoBalloon()
{
    delete m_pBody;
    delete m_pText;
}

kvoGraphicObject* kvoBalloon::Clone()
{
    Recalc();
    return new kvoBalloon(*this);
}

// The text held before is deleted, so a pointer taken from GetText earlier is no longer valid. If
// the factory gives nothing, m_pText is null and the drawing and moving methods skip it.
void kvoBalloon::MakeText()
{
    delete m_pText;
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    kvoGraphicObject* text = factory->ClonePrototype(KVO_KIND_TEXT);
    // Without the defaults (early in start-up, in tools) the factory's
    // plain text stands in.
    if (!text) {
        const RECT empty{0, 0, 0, 0};
        text = factory->CreateObject(KVO_KIND_TEXT, &empty);
    }
    m_pText = static_cast<kvoText*>(text);
    if (m_pText) {
        m_pText->GetLineDraw()->CopyFrom(kvoNoLine);
        m_pText->SetFillDraw(nullptr);
    }
}

BOOL kvoBalloon::IsTailHandle(kvoGraphicObject* handle)
{
    // The null test is needed because a balloon without tail handles would otherwise match a null
    // handle.
    return handle && (handle == GetTipHandle() || handle == GetBaseHandle1() || handle == GetBaseHandle2());
}

void kvoBalloon::HideBodyHandles()
{
    m_pBody->SetVertexHandleFlags(KVO_VISIBLE, false);
    m_pBody->SetFrameHandleFlags(KVO_VISIBLE, false);
}

void kvoBalloon::TrimVertexHandles()
{
    while (m_vertexHandles.GetCount() > 3) {
        const int last = m_vertexHandles.GetCount() - 1;
        delete m_vertexHandles.GetAt(last);
        m_vertexHandles.RemoveAt(last);
    }
}

// --- building -------------------------------------------------------------------------------

BOOL kvoBalloon::SetBody(kvoGraphicObject* body, kvoViewport* owner, DWORD flags)
{
    // The body already held may be passed again and must not be deleted then.
    if (body != m_pBody)
        delete m_pBody;
    m_pBody = body;
    m_pViewport = owner;
    SetFlags(flags);
    DeleteHandles();
    // On failure the new body is still owned here, so the caller must not delete it.
    if (!m_pBody || !SetGeometry(m_pBody->GetOutline(), owner, flags))
        return FALSE;

    RECT b;
    m_pBody->GetOutline()->GetBoundRect(&b);
    // The tip starts a third of the body's width right of its centre and a third of its height
    // below its bottom. For a body from (0, 0) to (300, 150) w3 is 100 and h3 is 50, which puts
    // the tip at (250, 200). The differences are taken in 64 bits so that far-apart edges do not
    // overflow.
    const int w3 = int((int64_t(b.right) - b.left) / 3), h3 = int((int64_t(b.bottom) - b.top) / 3);
    POINT c, bottom;
    m_pBody->GetCenter(&c);
    m_pBody->GetBottomPoint(&bottom);
    const POINT tipAt{c.x + w3, bottom.y + h3};

    // The base points start where the directions 10 degrees either side of
    // the tip meet the body, so the tail leaves the body towards its tip.
    const int toTip = TruncToInt(kvoLibrary::GetLineAngle(c, tipAt));
    auto baseAt = [&](int angle) {
        POINT p;
        int edge;
        if (!GetOutlinePointAtAngle(m_pBody, NormalizedClock(angle), &p, &edge))
            p = bottom;
        return p;
    };
    // The larger angle goes to base 1, the order BuildOutline uses: with toTip at 141 the bases
    // lie at 151 and 131.
    const POINT starts[3] = {baseAt(toTip + 10), baseAt(toTip - 10), tipAt};
    kvoHandle* made[3];
    for (int i = 0; i < 3; ++i) {
        made[i] = new kvoHandle;
        made[i]->Create(&starts[i], owner, this, KVO_VERTEX_HANDLE);
        made[i]->MoveTo(&starts[i], 1);
        SetShown(made[i], false);
    }
    HideBodyHandles();
    // The list is emptied first so that tip, base 1 and base 2 land at indexes 0, 1 and 2, where
    // their getters look.
    m_vertexHandles.DeleteAll();
    m_vertexHandles.Add(made[2]);
    m_vertexHandles.Add(made[0]);
    m_vertexHandles.Add(made[1]);
    MakeText();
    // Comes last because Recalc needs the handles for the outline and the new text for its box.
    Recalc();
    return TRUE;
}

void kvoBalloon::Recalc()
{
    if (!GetTipHandle() || !m_pBody)
        return;
    TrimVertexHandles();
    // The body goes first, since BuildOutline reads the body's outline.
    m_pBody->Recalc();
    if (GetBaseHandle1() && GetBaseHandle2())
        BuildOutline(0);
    kvoGeometryData* outline = m_pBody->GetOutline();
    if (!outline || outline->GetCount() == 0)
        return;
    RECT b;
    // Bounds and frame come from the body alone, so a long tail neither stretches the text box nor
    // moves the frame handles.
    outline->GetBoundRect(&b);
    kvoGeometryData frame;
    outline->GetFrame(&frame);
    if (m_frameHandles.GetCount() == 0)
        return;
    if (m_pText) {
        RECT box = b;
        const LONG cx = LONG((int64_t(b.left) + b.right) / 2), cy = LONG((int64_t(b.top) + b.bottom) / 2);
        const LONG w3 = LONG((int64_t(b.right) - b.left) / 3), h3 = LONG((int64_t(b.bottom) - b.top) / 3);
        if (m_pBody->GetKind() == kvoRoundRect::KIND) {
            // The inset is a quarter of the corner width on all four sides: a width of 40 turns
            // (0, 0)-(300, 150) into (10, 10)-(290, 140).
            const LONG q = static_cast<kvoRoundRect*>(m_pBody)->GetCornerWidth() / 4;
            box = RECT{b.left + q, b.top + q, b.right - q, b.bottom - q};
        } else if (m_pBody->GetKind() == kvoEllipse::KIND) {
            // Reaches a third of the size from the centre each way: (0, 0)-(300, 150) gives (50,
            // 25)-(250, 125). The corners stay inside the ellipse, as the squares of 2/3 and 2/3
            // add up to 8/9.
            box = RECT{cx - w3, cy - h3, cx + w3, cy + h3};
        }
        const POINT corners[4] = {{box.left, box.top}, {box.left, box.bottom}, {box.right, box.bottom}, {box.right, box.top}};
        if (m_pText->GetPointCount() == 4) {
            for (int i = 0; i < 4; ++i)
                m_pText->SetPoint(i, &corners[i]);
        } else {
            m_pText->SetRect(&box, m_pText->GetOwnerViewport(), m_pText->GetFlags());
        }
        m_pText->Recalc();
    }
    for (int i = 0; i < std::min(frame.GetCount(), m_frameHandles.GetCount()); ++i)
        m_frameHandles.MoveHandleTo(i, &frame.GetAt(i));
}

// Does nothing here; Track calls it in each step of a body drag, before the body is recalculated.
void kvoBalloon::OnBodyPointsMoved(const std::vector<POINT>&) {}

void kvoBalloon::InsertVertex(int, const POINT*, int)
{
    Recalc();
}

// --- drawing --------------------------------------------------------------------------------

void kvoBalloon::DrawBody(CDC* dc)
{
    // The order matters: the text lies over the fill, and the line is drawn over both.
    if (m_pFillDraw)
        DrawFill(dc, m_pFillDraw);
    if (m_pText)
        m_pText->OnDraw(dc);
    DrawLine(dc, &m_lineDraw);
}

void kvoBalloon::OnDraw(CDC* dc)
{
    if (!dc || !IsShown())
        return;
    DrawBody(dc);
    if ((m_dwFlags & KVO_SELECTED) && !dc->IsPrinting())
        DrawHandle(dc);
}

void kvoBalloon::OnDrawContent(CDC* dc)
{
    if (dc && IsShown())
        DrawBody(dc);
}

void kvoBalloon::DrawHandle(CDC* dc)
{
    for (kvoHandle* h : {GetBaseHandle1(), GetBaseHandle2(), GetTipHandle()})
        if (h)
            h->OnDraw(dc);
    for (kvoHandle* h : m_frameHandles)
        if (h)
            h->OnDraw(dc);
}

void kvoBalloon::DrawFrame(CDC* dc, kvoLineDraw* line)
{
    if (!line || !m_pBody || !(m_dwFlags & KVO_SELECTED) || !FrameHandlesShown())
        return;
    kvoGeometryData* outline = m_pBody->GetOutline();
    if (!outline || outline->GetCount() == 0)
        return;
    kvoGeometryData frame;
    outline->GetFrame(&frame);
    line->DrawPolyline(dc, &frame, FALSE);
}

void kvoBalloon::DrawLine(CDC* dc, kvoLineDraw* line)
{
    if (line)
        line->DrawObject(dc, this);
}

kvoGraphicObject* kvoBalloon::HitTest(const POINT* pt)
{
    if (!pt || !IsShown())
        return nullptr;
    if (kvoGraphicObject* hit = kvoGraphicObject::HitTest(pt))
        return hit;
    for (kvoHandle* h : {GetTipHandle(), GetBaseHandle1(), GetBaseHandle2()})
        if (h)
            if (kvoHandle* hit = h->HitTestPoint(pt->x, pt->y))
                return hit;
    // The inside counts with or without a fill.
    CRgn rgn;
    // The region is made from the balloon's own points, so the tail counts as inside too.
    if (m_points.CreateRegion(&rgn) && rgn.PtInRegion(pt->x, pt->y))
        return this;
    return nullptr;
}

// --- drags ----------------------------------------------------------------------------------

void kvoBalloon::BeginTrack(int dragMode, kvoGraphicObject* handle)
{
    if (!IsTailHandle(handle)) {
        if (m_pBody) {
            // A frame handle of the balloon is exchanged for the body's own handle at the same
            // index; any other handle is passed on as it is.
            const int j = IndexOfFrameHandle(handle);
            kvoHandle* own = j >= 0 ? m_pBody->GetFrameHandle(j) : nullptr;
            m_pBody->BeginTrack(dragMode, own ? own : handle);
        }
        return;
    }
    kvoPolygon::BeginTrack(dragMode, handle);
}

void kvoBalloon::Track(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc)
{
    if (!prev || !cur)
        return;
    kvoHandle* tip = GetTipHandle();
    if (handle && handle == tip) {
        const int dx = cur->x - prev->x, dy = cur->y - prev->y;
        if (dx == 0 && dy == 0)
            return;
        tip->MoveTo(cur, 1);
        // Only the tip's point is shifted during the drag; the full rebuild waits for EndTrack.
        if (m_nTipIndex >= 0 && m_nTipIndex < m_points.GetCount()) {
            POINT& p = m_points.GetAt(m_nTipIndex);
            p.x += dx;
            p.y += dy;
        }
        if (dc) {
            const POINT b1 = CentreOf(GetBaseHandle1()), b2 = CentreOf(GetBaseHandle2());
            // Feedback is removed by drawing the same lines a second time, and in the first step
            // there are none to remove.
            if (!m_bFirstTrack) {
                kvoFeedbackLine.DrawLine(dc, &b1, prev);
                kvoFeedbackLine.DrawLine(dc, &b2, prev);
            }
            kvoFeedbackLine.DrawLine(dc, &b1, cur);
            kvoFeedbackLine.DrawLine(dc, &b2, cur);
        }
        m_bFirstTrack = FALSE;
        return;
    }
    if (handle && (handle == GetBaseHandle1() || handle == GetBaseHandle2())) {
        POINT c;
        POINT at = *cur;
        if (m_pBody) {
            m_pBody->GetCenter(&c);
            int edge;
            POINT onOutline;
            // Only the direction from the centre counts, so the base slides along the outline
            // however far away the pointer is. If no edge answers, it goes to the pointer itself.
            if (GetOutlinePointAtAngle(m_pBody, TruncToInt(kvoLibrary::GetLineAngle(c, *cur)), &onOutline, &edge))
                at = onOutline;
        }
        handle->MoveTo(&at, 1);
        Recalc();
        if (dc) {
            const POINT t = CentreOf(tip);
            // The last step drew to the landing point, so prev has to be where the handle landed,
            // not where the pointer was.
            if (!m_bFirstTrack)
                kvoFeedbackLine.DrawLine(dc, &t, prev);
            kvoFeedbackLine.DrawLine(dc, &t, &at);
        }
        m_bFirstTrack = FALSE;
        return;
    }
    if (!m_pBody)
        return;
    const int j = IndexOfFrameHandle(handle);
    const std::vector<POINT> before = PointsOf(m_pBody);
    m_pBody->Track(prev, cur, keyFlags, m_pBody->GetFrameHandle(j), dc);
    const std::vector<POINT> after = PointsOf(m_pBody);
    std::vector<POINT> offsets;
    for (size_t i = 0; i < std::min(before.size(), after.size()); ++i)
        offsets.push_back(POINT{after[i].x - before[i].x, after[i].y - before[i].y});
    OnBodyPointsMoved(offsets);
    // Only the body is recalculated here; the balloon's points and text follow in EndTrack.
    m_pBody->Recalc();
}

void kvoBalloon::EndTrack(int dragMode, kvoGraphicObject* handle)
{
    if (!IsTailHandle(handle) && m_pBody)
        m_pBody->EndTrack(dragMode, handle);
    Recalc();
    // The outline put the base point of the larger clock angle first, so
    // the two handles change places when a drag reversed their order.
    if (kvoHandle* b1 = GetBaseHandle1(); b1 && m_nBase1Index < m_points.GetCount())
        b1->MoveTo(&m_points.GetAt(m_nBase1Index), 1);
    if (kvoHandle* b2 = GetBaseHandle2(); b2 && m_nBase2Index < m_points.GetCount())
        b2->MoveTo(&m_points.GetAt(m_nBase2Index), 1);
    m_bFirstTrack = FALSE;
}

// --- moving and shaping ---------------------------------------------------------------------

void kvoBalloon::MoveBy(const SIZE* size)
{
    for (kvoHandle* h : {GetBaseHandle1(), GetBaseHandle2(), GetTipHandle()})
        if (h)
            h->MoveBy(size);
    if (m_pBody)
        m_pBody->MoveBy(size);
    if (m_pText)
        m_pText->MoveBy(size);
    // The balloon's own points were not moved; they are derived here from the moved body and
    // handles.
    Recalc();
}

void kvoBalloon::RotateAbout(int degrees, const POINT* centre)
{
    kvoGraphicObject::RotateAbout(degrees, centre);
}

void kvoBalloon::Scale(double sx, double sy)
{
    m_dScaleX = sx;
    m_dScaleY = sy;
    if (m_pBody)
        m_pBody->Scale(sx, sy);
    if (m_pText)
        m_pText->Scale(sx, sy);
    for (kvoHandle* h : {GetTipHandle(), GetBaseHandle1(), GetBaseHandle2()})
        if (h) {
            const POINT c = CentreOf(h);
            // Scales about the origin, not the body's centre: (250, 200) with factors 2 and 0.5
            // goes to (500, 100).
            const POINT to{TruncToInt(c.x * sx), TruncToInt(c.y * sy)};
            h->MoveTo(&to, 1);
        }
    kvoGraphicObject::Scale(sx, sy);
}

BOOL kvoBalloon::Flip(int mode)
{
    if (!m_pBody)
        return TRUE;
    POINT c;
    m_pBody->GetCenter(&c);
    for (kvoHandle* h : {GetTipHandle(), GetBaseHandle1(), GetBaseHandle2()}) {
        if (!h)
            continue;
        POINT p = CentreOf(h);
        // Mirrors about the body's centre: with c.x at 150 a point at 250 goes to 50. The doubling
        // is done in 64 bits to avoid overflow.
        if (mode == 1)
            p.x = LONG(2 * int64_t(c.x) - p.x);
        else if (mode == 2)
            p.y = LONG(2 * int64_t(c.y) - p.y);
        h->MoveTo(&p, 1);
    }
    // A mirror reverses the angular order; exchanging the two keeps base 1
    // the one of the larger clock angle.
    kvoHandle* b1 = GetBaseHandle1();
    kvoHandle* b2 = GetBaseHandle2();
    if (b1 && b2) {
        // Both centres are read before either handle moves; otherwise one position would be lost.
        const POINT p1 = CentreOf(b1), p2 = CentreOf(b2);
        b1->MoveTo(&p2, 1);
        b2->MoveTo(&p1, 1);
    }
    Recalc();
    return TRUE;
}

void kvoBalloon::SetToolMode(int toolId)
{
    const bool vertexTool = toolId == KVO_TOOL_VERTEX;
    m_vertexHandles.SetFlagBits(KVO_VISIBLE, vertexTool);
    m_frameHandles.SetFlagBits(KVO_VISIBLE, !vertexTool);
    // Rotating disables both sets of handles, yet the frame handles stay visible.
    const bool disabled = toolId == KVO_TOOL_ROTATE;
    m_frameHandles.SetFlagBits(KVO_HANDLE_DISABLED, disabled);
    m_vertexHandles.SetFlagBits(KVO_HANDLE_DISABLED, disabled);
}
