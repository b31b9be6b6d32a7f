/*
 * Implements an object that keeps an ordered list of children and passes drawing, hits, moves,
 * rotation and mouse events on to them. Its own frame is derived data: after a change to the
 * children, Recalc measures them again and resets the points, handles and outline. A resize runs
 * from BeginTrack, which stores each child's centre as a fraction of the frame, through Track to
 * EndTrack, which scales and places the children by those fractions. Drawing goes from OnDraw or
 * OnDrawContent through DrawGroupBody to DrawChildren, where a per-thread counter limits the
 * nesting.
 */
#include "drawing/model/kvoGroup.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoFillDraw.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"

#include <algorithm>
#include <climits>
#include <typeinfo>
#include <unordered_set>
#include <vector>

namespace {

void Widen(RECT& acc, const RECT& r)
{
    acc.left = std::min(acc.left, r.left);
    acc.top = std::min(acc.top, r.top);
    acc.right = std::max(acc.right, r.right);
    acc.bottom = std::max(acc.bottom, r.bottom);
}

void WidenByPoint(RECT& acc, const POINT& p)
{
    Widen(acc, RECT{p.x, p.y, p.x, p.y});
}

// Inverted on purpose: the first rectangle widened into it replaces all four sides, since
// min(INT_MAX, 10) is 10. If nothing is added, left stays greater than right, which the callers
// test for.
constexpr RECT kEmptyAccumulation{INT_MAX, INT_MAX, INT_MIN, INT_MIN};

} // namespace

// --- construction ----------------------------------------------------------------

kvoGroup::kvoGroup()
{
    m_dwKind |= KVO_KIND_GROUP_BIT;
    m_nOption |= 0x3;
    m_lineDraw.CopyFrom(kvoNoLine);
    ResetPointTypes();
}

kvoGroup::kvoGroup(const RECT* rect, kvoViewport* owner, DWORD flags) : kvoRect(rect, owner, flags)
{
    m_dwKind |= KVO_KIND_GROUP_BIT;
    m_nOption |= 0x3;
    m_lineDraw.CopyFrom(kvoNoLine);
    ResetPointTypes();
    kvoGroup::SetDefaults();
}

kvoGroup::kvoGroup(const kvoGroup& other, CopyChildrenOnly) : kvoRect(other)
{
    m_nOption = other.m_nOption;
    m_bFreeResize = other.m_bFreeResize;
    m_frameOutline.Copy(other.m_frameOutline);
    // Null slots are not copied, so a child's index in the copy can be lower than in the source:
    // A, null, B becomes A, B. The list is filled directly rather than by AddChild, which would
    // recalculate the bounds for every child.
    for (kvoGraphicObject* child : other.m_children) {
        if (!child)
            continue;
        kvoGraphicObject* copy = child->Clone();
        copy->SetParent(this);
        m_children.Add(copy);
    }
    m_relCentreX = other.m_relCentreX;
    m_relCentreY = other.m_relCentreY;
    m_nStartWidth = other.m_nStartWidth;
    m_nStartHeight = other.m_nStartHeight;
    m_lineDraw.CopyFrom(other.m_lineDraw);
}

kvoGroup::kvoGroup(const kvoGroup& other) : kvoGroup(other, CopyChildrenOnly{})
{
    // Assigned, not merged: whatever kind bits the base copied from the source, the result is
    // marked as an ordinary group.
    m_dwKind = KVO_KIND_GROUP;
    kvoGroup::Recalc();
    kvoGroup::SetDefaults();
}

namespace {

// A plain group, not a page or a text line: only its children may be taken
// from it before it goes, as nothing of its own refers to them.
kvoGroup* PlainGroup(kvoGraphicObject* o)
{
    // The null test must come first, as typeid on a dereferenced null pointer throws. Comparing
    // the exact type leaves classes derived from kvoGroup out, which a dynamic_cast would let
    // through.
    return o && typeid(*o) == typeid(kvoGroup) ? static_cast<kvoGroup*>(o) : nullptr;
}

} // namespace

kvoGroup::~kvoGroup()
{
    m_relCentreX.clear();
    m_relCentreY.clear();
    // The plain groups below give their children up to one list before they
    // go, so a tree of any depth is freed without recursing; each object is
    // still deleted once, in the order the lists held it.
    std::vector<kvoGraphicObject*> doomed(m_children.begin(), m_children.end());
    // The list is emptied before anything is deleted, so it no longer refers to objects freed
    // below.
    m_children.Clear();
    // The vector grows while it is walked, so the loop uses an index and reads the size anew; an
    // insertion may invalidate iterators. For a group holding A and a group H that holds B, the
    // vector becomes A, H, B.
    for (size_t i = 0; i < doomed.size(); ++i)
        if (kvoGroup* g = PlainGroup(doomed[i])) {
            doomed.insert(doomed.end(), g->m_children.begin(), g->m_children.end());
            // Leaves the nested group's destructor nothing to free, and adds nothing twice if the
            // same group turns up again.
            g->m_children.Clear();
        }
    // One pointer can stand in the lists more than once, since SetAt and InsertChild do not look
    // for duplicates; the set makes sure it is deleted once.
    std::unordered_set<kvoGraphicObject*> gone;
    for (kvoGraphicObject* o : doomed)
        if (o && gone.insert(o).second)
            delete o;
}

// For a group that holds a group of plain objects, the first two levels contain groups and the
// third does not, so the result is 2. An empty group still counts as 1, and a null object gives 0.
int kvoGroup::NestingDepth(kvoGraphicObject* object)
{
    // Level by level, so that measuring a deep tree does not recurse either.
    int depth = 0;
    for (std::vector<kvoGraphicObject*> level{object};;) {
        std::vector<kvoGraphicObject*> next;
        bool groups = false;
        for (kvoGraphicObject* o : level)
            if (o && (o->GetKind() & KVO_KIND_GROUP_BIT)) {
                groups = true;
                // The cast rests on the kind bit alone: only classes derived from kvoGroup may
                // carry it.
                const auto* g = static_cast<const kvoGroup*>(o);
                next.insert(next.end(), g->m_children.begin(), g->m_children.end());
            }
        if (!groups)
            return depth;
        ++depth;
        level.swap(next);
    }
}

kvoGraphicObject* kvoGroup::Clone()
{
    return new kvoGroup(*this);
}

void kvoGroup::ResetPointTypes()
{
    m_pointTypes.assign(8, 2);
    m_pointTypes[0] = 1;
}

void kvoGroup::SetDefaults()
{
    // The odd handles sit on the edges. Hiding them leaves the corners 0, 2, 4 and 6 for resizing;
    // the count is tested because index 7 must exist.
    if (m_frameHandles.GetCount() > 7)
        for (int i : {1, 3, 5, 7})
            m_frameHandles.SetFlagBitsAt(i, KVO_VISIBLE, false);
    SetFillDraw(nullptr);
    if (m_pCenterHandle)
        m_pCenterHandle->SetFlags(m_pCenterHandle->GetFlags() & ~KVO_VISIBLE);
    ResetPointTypes();
}

// --- the child list ---------------------------------------------------------------

kvoGraphicObject* kvoGroup::GetChild(int i) const
{
    return i >= 0 && i < m_children.GetCount() ? m_children.GetAt(i) : nullptr;
}

void kvoGroup::SetAt(int index, kvoGraphicObject* child)
{
    if (index >= 0 && index < m_children.GetCount())
        m_children.SetAt(index, child);
}

int kvoGroup::IndexOfChild(kvoGraphicObject* child)
{
    return m_children.Find(child);
}

void kvoGroup::RemoveChild(kvoGraphicObject* child, int mode)
{
    // The outline is not measured again here, nor in RemoveAllChildren; a caller that needs
    // correct bounds calls Recalc afterwards.
    m_children.Remove(child, mode == 1);
}

void kvoGroup::RemoveAllChildren()
{
    m_children.DeleteAll();
}

void kvoGroup::SetChildFlags(UINT clearMask, UINT setMask)
{
    for (kvoGraphicObject* child : m_children) {
        if (!child || !child->HasFlags(KVO_VISIBLE | KVO_LIVE))
            continue;
        // Setting comes before clearing, so a bit in both masks ends up cleared: flags 5 with
        // setMask 2 and clearMask 3 give 7, then 4.
        child->SetFlags((child->GetFlags() | setMask) & ~clearMask);
    }
    for (kvoGraphicObject* child : m_children)
        if (child && (child->GetKind() & KVO_KIND_GROUP_BIT))
            static_cast<kvoGroup*>(child)->SetChildFlags(clearMask, setMask);
}

void kvoGroup::AddChild(kvoGraphicObject* child)
{
    // An object already in the list is left where it is, so adding it again changes neither order
    // nor bounds.
    if (!child || m_children.Find(child) >= 0)
        return;
    child->SetParent(this);
    m_children.Add(child);
    Recalc();
}

BOOL kvoGroup::InsertIntoList(int after, kvoGraphicObject* child)
{
    // With three children, after = -1 inserts at the bottom, 0 inserts above the first child, and
    // 2 gives position 3, which appends.
    const int at = after + 1;
    if (at < 0)
        return FALSE;
    if (at >= m_children.GetCount())
        m_children.Add(child);
    else
        m_children.InsertAt(at, child);
    return TRUE;
}

void kvoGroup::InsertChild(int after, kvoGraphicObject* child)
{
    // The list is not searched for the child as in AddChild, so the caller must pass one that is
    // not in it yet.
    if (!child || !InsertIntoList(after, child))
        return;
    child->SetParent(this);
    Recalc();
}

// --- bounds -----------------------------------------------------------------------

void kvoGroup::Recalc()
{
    // Only this group is measured again. A group that contains it keeps its old bounds until its
    // own Recalc runs.
    RecalcBounds();
}

void kvoGroup::RecalcBounds()
{
    RECT acc = kEmptyAccumulation;
    for (kvoGraphicObject* child : m_children) {
        if (!child)
            continue;
        RECT r;
        // Children of these kinds are measured by the extreme points of their outline, the others
        // by their bounding rectangle.
        if (child->GetKind() & 0x2) {
            kvoGeometryData* outline = child->GetOutline();
            // An outline without points has no extremes and must not pull the bounds towards some
            // arbitrary position.
            if (outline->GetCount() == 0)
                continue;
            POINT l, t, rt, b;
            outline->GetLeftPoint(&l);
            outline->GetTopPoint(&t);
            outline->GetRightPoint(&rt);
            outline->GetBottomPoint(&b);
            r = RECT{l.x, t.y, rt.x, b.y};
        } else {
            child->GetBoundRect(&r);
        }
        Widen(acc, r);
    }
    // No child contributed, so the inverted start value is replaced by an empty rectangle at the
    // origin before it reaches the points and handles.
    if (acc.left > acc.right || acc.top > acc.bottom)
        acc = RECT{0, 0, 0, 0};

    RECT copy = acc;
    const kvoGeometryData frame(&copy);
    // Handle i belongs to frame point i. If the counts differ, the handles are left where they
    // are.
    if (m_frameHandles.GetCount() == frame.GetCount())
        for (int i = 0; i < frame.GetCount(); ++i)
            m_frameHandles.MoveHandleTo(i, &frame.GetAt(i));
    const POINT corners[4] = {{acc.left, acc.top}, {acc.left, acc.bottom}, {acc.right, acc.bottom}, {acc.right, acc.top}};
    m_points.SetPoints(corners, 4);
    GetRotatedFrame(&m_frameOutline);
    // The four corners set above do not change the type list; with a viewport, a list of four
    // entries or fewer is restored to the full eight.
    if (m_pViewport && m_pointTypes.size() <= 4)
        ResetPointTypes();
}

// Gathers everything that may need repainting: the frame handles, the children's own update areas
// and the group's points. This can be larger than the outline, as handles and children may reach
// beyond it.
void kvoGroup::GetUpdateRect(RECT* out)
{
    RECT acc = kEmptyAccumulation;
    RECT r;
    for (int i = m_frameHandles.GetCount() - 1; i >= 0; --i)
        if (kvoHandle* h = m_frameHandles.GetAt(i)) {
            h->GetUpdateRect(&r);
            Widen(acc, r);
        }
    for (int i = m_children.GetCount() - 1; i >= 0; --i)
        if (kvoGraphicObject* child = m_children.GetAt(i)) {
            child->GetUpdateRect(&r);
            Widen(acc, r);
        }
    const int n = GetPointCount();
    for (int i = 0; i < n; ++i) {
        POINT p;
        WidenByPoint(acc, *GetPoint(&p, i));
    }
    // With nothing gathered the result is a small rectangle around the origin, from -1 to 1,
    // because the margin of one unit is added afterwards. Points from 10 to 20 give 9 to 21.
    if (acc.left > acc.right || acc.top > acc.bottom)
        acc = RECT{0, 0, 0, 0};
    *out = RECT{acc.left - 1, acc.top - 1, acc.right + 1, acc.bottom + 1};
}

// --- drawing ----------------------------------------------------------------------

BOOL kvoGroup::DrawGroupBody(CDC* dc)
{
    // Skipped only where none of its children reaches: a child's pen lies
    // half outside the group's outline, and a repaint or a band of the page
    // that holds just that half must still draw it. Where a child's reach is
    // not known, the group is drawn.
    int64_t left, top, right, bottom;
    if (GetCullReach(0, &left, &top, &right, &bottom)) {
        // A stored outline or pen width can reach the ends of the int range.
        const RECT r{SaturateToInt(left), SaturateToInt(top), SaturateToInt(right), SaturateToInt(bottom)};
        if (!dc->RectVisible(&r))
            return FALSE;
    }
    // The group's own line goes first, so the children are painted over it.
    DrawLine(dc, nullptr);
    DrawChildren(dc);
    return TRUE;
}

void kvoGroup::OnDraw(CDC* dc)
{
    if (!dc || !IsShown() || !DrawGroupBody(dc))
        return;
    // Handles are drawn last, on top of the children, and never in printed output. OnDrawContent
    // draws the same body without them.
    if ((m_dwFlags & KVO_SELECTED) && !dc->IsPrinting())
        DrawHandle(dc);
}

void kvoGroup::OnDrawContent(CDC* dc)
{
    if (!dc || !IsShown())
        return;
    DrawGroupBody(dc);
}

namespace {
// One counter per thread, so drawing on one thread does not use up the depth allowed on another.
thread_local int groupDepth = 0;
}

kvoGroupDepth::kvoGroupDepth(bool counted) : m_counted(counted)
{
    // The matching decrement is in the destructor, so the count stays balanced on every way out of
    // the scope, early returns included.
    if (m_counted)
        ++groupDepth;
}

kvoGroupDepth::~kvoGroupDepth()
{
    if (m_counted)
        --groupDepth;
}

bool kvoGroupDepth::TooDeep() const
{
    // The group being entered is already counted, so level 1000 is still drawn and level 1001 is
    // refused.
    return groupDepth > kMaxGroupDepth;
}

void kvoGroup::DrawChildren(CDC* dc)
{
    // Must stay a named local: it counts this level until the function returns, while nested
    // groups add theirs through OnDraw.
    const kvoGroupDepth depth;
    if (depth.TooDeep())
        return;
    // Children wholly outside the part being drawn are skipped, as on the page.
    RECT area;
    int margin = 0;
    // The area and margin are used only when this succeeds; otherwise no child is skipped.
    const bool cull = GetCullArea(dc, &area, &margin);
    // Children of a group never show their own handles or selection.
    for (kvoGraphicObject* child : m_children) {
        if (!child || (cull && child->IsCulled(area, margin)))
            continue;
        const DWORD flags = child->GetFlags();
        // The selection bit is taken away just for the call. Afterwards it is added to the flags
        // as they are then, so other changes made while drawing are kept.
        child->SetFlags(flags & ~KVO_SELECTED);
        child->OnDraw(dc);
        if (flags & KVO_SELECTED)
            child->SetFlags(child->GetFlags() | KVO_SELECTED);
    }
}

void kvoGroup::DrawLine(CDC* dc, kvoLineDraw* line)
{
    (line ? line : &m_lineDraw)->DrawObject(dc, this);
}

// --- hits -------------------------------------------------------------------------

BOOL kvoGroup::HitTestInside(int x, int y)
{
    if (!IsShown())
        return FALSE;
    // The space between the children is not inside the group: a point counts only if some child
    // claims it.
    for (kvoGraphicObject* child : m_children)
        if (child && child->HitTestInside(x, y))
            return TRUE;
    return FALSE;
}

BOOL kvoGroup::HitTestOutline(int x, int y)
{
    if (!IsShown())
        return FALSE;
    // Calls the kvoGraphicObject test directly, passing over kvoRect; the children are not asked.
    return kvoGraphicObject::HitTestOutline(x, y);
}

BOOL kvoGroup::IntersectsRect(const RECT* r)
{
    if (!m_pViewport || !r)
        return FALSE;
    // An unselected group is touched only through one of its children. A selected one also answers
    // for the empty space within its region, for its vertex handles and for its points.
    if (!(m_dwFlags & KVO_SELECTED)) {
        for (kvoGraphicObject* child : m_children)
            if (child && child->HitTestRect(r, TRUE))
                return TRUE;
        return FALSE;
    }
    // Regions are made in logical units, so no window DC is needed here.
    CRgn rgn;
    if (!GetRegion(nullptr, &rgn))
        return FALSE;
    if (rgn.RectInRegion(r))
        return TRUE;
    for (int i = m_vertexHandles.GetCount() - 1; i >= 0; --i)
        if (kvoHandle* h = m_vertexHandles.GetAt(i); h && h->HitTestRect(r, TRUE))
            return TRUE;
    const int n = GetPointCount();
    for (int i = 0; i < n; ++i) {
        POINT p;
        GetPoint(&p, i);
        // The right and bottom edges do not belong to the rectangle: with r from 0 to 10, a point
        // at 10 is outside.
        if (p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom)
            return TRUE;
    }
    return FALSE;
}

BOOL kvoGroup::CanEditMode(int viewMode)
{
    return viewMode != 8 && viewMode != 9;
}

// --- moving and shaping -----------------------------------------------------------

void kvoGroup::MoveBy(const SIZE* size)
{
    kvoRect::MoveBy(size);
    for (int i = m_children.GetCount() - 1; i >= 0; --i)
        if (kvoGraphicObject* child = m_children.GetAt(i))
            child->MoveBy(size);
    // The frame is taken from the moved children once more, so it ends up matching them whatever
    // the base class did to it.
    Recalc();
}

void kvoGroup::Rotate(int degrees)
{
    kvoRect::Rotate(degrees);
    POINT c;
    // All children turn about this common centre rather than their own. With the centre at (50,50)
    // and a quarter turn, a child centred at (70,50) ends up 20 units directly above or below it.
    GetCenter(&c);
    for (kvoGraphicObject* child : m_children)
        if (child)
            child->RotateAbout(degrees, &c);
    Recalc();
}

void kvoGroup::RotateAbout(int degrees, const POINT* centre)
{
    kvoRect::RotateAbout(degrees, centre);
    for (kvoGraphicObject* child : m_children)
        if (child)
            child->RotateAbout(degrees, centre);
    Recalc();
}

void kvoGroup::Scale(double sx, double sy)
{
    m_dScaleX = sx;
    m_dScaleY = sy;
    for (kvoGraphicObject* child : m_children)
        if (child)
            child->Scale(sx, sy);
    m_points.Scale(sx, sy);
    m_frameOutline.Scale(sx, sy);
}

BOOL kvoGroup::Flip(int mode)
{
    POINT c;
    GetCenter(&c);
    for (kvoGraphicObject* child : m_children) {
        if (!child || !child->HasFlags(KVO_VISIBLE | KVO_LIVE))
            continue;
        POINT p;
        // The centre is read before the child is flipped and then mirrored about the group's: with
        // the group at x 100, a child at 130 goes to 70. Mode 1 mirrors x and mode 2 mirrors y.
        child->GetCenter(&p);
        child->Flip(mode);
        if (mode == 1)
            p.x = 2 * c.x - p.x;
        else if (mode == 2)
            p.y = 2 * c.y - p.y;
        child->MoveTo(&p, 1);
    }
    // Puts the group back on the centre it had at the start, even where skipped children or
    // rounding would have shifted it.
    MoveTo(&c, 1);
    Recalc();
    return TRUE;
}

void kvoGroup::SetToolMode(int toolId)
{
    // A handle has no handles of its own: on one not yet made this is nothing.
    if (m_frameHandles.IsBuilt())
        for (int i = m_frameHandles.GetCount() - 1; i >= 0; --i)
            if (kvoHandle* h = m_frameHandles.GetAt(i))
                h->SetToolMode(toolId);
    // A group is resized by its corners only.
    if (m_frameHandles.GetCount() > 7)
        for (int i : {1, 3, 5, 7})
            m_frameHandles.SetFlagBitsAt(i, KVO_VISIBLE, false);
    for (int i = m_children.GetCount() - 1; i >= 0; --i)
        if (kvoGraphicObject* child = m_children.GetAt(i))
            child->SetToolMode(toolId);
    const bool disable = toolId == KVO_TOOL_ROTATE || toolId == KVO_TOOL_VERTEX;
    // The flag is written both ways: choosing another tool after rotating or vertex editing
    // enables the frame handles again.
    m_frameHandles.SetFlagBits(KVO_HANDLE_DISABLED, disable);
    if (m_pCenterHandle)
        m_pCenterHandle->SetFlags(m_pCenterHandle->GetFlags() & ~KVO_VISIBLE);
}

// --- resizing by a frame handle ------------------------------------------------------

void kvoGroup::BeginTrack(int dragMode, kvoGraphicObject* handle)
{
    kvoRect::BeginTrack(dragMode, handle);
    kvoGeometryData frame;
    GetRotatedFrame(&frame);
    RECT b;
    frame.GetBoundRect(&b);
    m_nStartWidth = b.right - b.left;
    m_nStartHeight = b.bottom - b.top;
    // Fractions of an earlier drag must go, as the new ones are appended and EndTrack reads them
    // by position. Null children are left out in both places, so the child list must not change
    // between the two calls.
    m_relCentreX.clear();
    m_relCentreY.clear();
    for (kvoGraphicObject* child : m_children) {
        if (!child)
            continue;
        POINT c;
        child->GetCenter(&c);
        // A group of zero width or height keeps its children at that edge.
        m_relCentreX.push_back(m_nStartWidth ? double(c.x - b.left) / double(m_nStartWidth) : 0.0);
        m_relCentreY.push_back(m_nStartHeight ? double(c.y - b.top) / double(m_nStartHeight) : 0.0);
    }
    Recalc();
}

void kvoGroup::Track(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc)
{
    // Only the free-resize setting decides how a group is resized.
    kvoRect::Track(prev, cur, keyFlags & ~UINT(4), handle, dc);
}

void kvoGroup::EndTrack(int, kvoGraphicObject*)
{
    kvoGeometryData frame;
    GetRotatedFrame(&frame);
    RECT b;
    frame.GetBoundRect(&b);
    const int width = b.right - b.left;
    const int height = b.bottom - b.top;
    // A side that was zero at the start has no ratio, so the children keep their size in that
    // direction.
    const double sx = m_nStartWidth ? double(width) / double(m_nStartWidth) : 1.0;
    const double sy = m_nStartHeight ? double(height) / double(m_nStartHeight) : 1.0;
    int i = 0;
    for (kvoGraphicObject* child : m_children) {
        if (!child)
            continue;
        // Without stored fractions, as when BeginTrack did not run, the child's centre goes to the
        // top left corner of the frame.
        POINT target{b.left, b.top};
        if (size_t(i) < m_relCentreX.size())
            target.x = b.left + TruncToInt(m_relCentreX[size_t(i)] * width);
        if (size_t(i) < m_relCentreY.size())
            target.y = b.top + TruncToInt(m_relCentreY[size_t(i)] * height);
        // Scaling comes before placing, so the stored fraction decides where the centre ends up
        // even if scaling moved it.
        child->Scale(sx, sy);
        child->MoveTo(&target, 1);
        ++i;
    }
    m_bFirstTrack = FALSE;
    Recalc();
}

// --- mouse ------------------------------------------------------------------------

#define KVO_GROUP_PASS_MOUSE(name)                                                                           \
    void kvoGroup::name(UINT keyFlags, int x, int y)                                                         \
    {                                                                                                        \
        for (kvoGraphicObject* child : m_children)                                                           \
            if (child)                                                                                       \
                child->name(keyFlags, x, y);                                                                 \
    }

// Each of these lines defines one override. The event goes to every child with unchanged
// coordinates and no hit test, from the bottom child to the top one, so a child has to decide for
// itself whether it is concerned.
KVO_GROUP_PASS_MOUSE(OnLButtonDblClk)
KVO_GROUP_PASS_MOUSE(OnLButtonDown)
KVO_GROUP_PASS_MOUSE(OnLButtonUp)
KVO_GROUP_PASS_MOUSE(OnMouseMove)
KVO_GROUP_PASS_MOUSE(OnRButtonDown)
KVO_GROUP_PASS_MOUSE(OnRButtonUp)
KVO_GROUP_PASS_MOUSE(OnRButtonDblClk)

#undef KVO_GROUP_PASS_MOUSE

void kvoGroup::Deactivate()
{
    // Only the children are told, and nested groups pass the call further down; the base class
    // version is not called.
    for (kvoGraphicObject* child : m_children)
        if (child)
            child->Deactivate();
}
