// The box an object's drawing and hits stay within: what lets a paint skip
// objects outside the part being repainted and a hit test skip objects far
// from the point, and the near-zone tolerance worked out once per hit test.
#include "drawing/model/kvoGraphicObject.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoGraphicObjectEx.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoViewInterface.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kRoundRect = KVO_KIND_RECT | KVO_KIND_ROUND_RECT_BIT;
constexpr DWORD kEllipse = KVO_KIND_RECT | KVO_KIND_ELLIPSE_BIT;
// The same shapes as frame shapes, which draw and hit by their shape outline.
constexpr DWORD kShapeRoundRect = KVO_KIND_FRAME_SHAPE_BIT | kRoundRect;
constexpr DWORD kShapeEllipse = KVO_KIND_FRAME_SHAPE_BIT | kEllipse;

thread_local kvoHitScope* t_hitScope = nullptr;

void Widen(RECT& box, const kvoGeometryData& g)
{
    if (g.GetCount() == 0)
        return;
    RECT r;
    g.GetBoundRect(&r);
    box = RECT{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
}

} // namespace

kvoHitScope::kvoHitScope()
{
    if (!t_hitScope)
        t_hitScope = this;
}

kvoHitScope::~kvoHitScope()
{
    if (t_hitScope == this)
        t_hitScope = nullptr;
}

// What a box of this kind follows from: the kinds whose drawing keeps to
// their outline and frame. An open polyline may carry line ends past its
// points, and a picture's drawing (a metafile) may stray past its frame,
// so their boxes serve hit tests only: a picture is hit as a rectangle.
kvoGraphicObject::BoxUse kvoGraphicObject::GetBoxUse() const
{
    switch (m_dwKind) {
    case KVO_KIND_POLYGON:
        return (m_dwFlags & KVO_OPEN) ? BoxUse::HitsOnly : BoxUse::All;
    case KVO_KIND_RECT | KVO_KIND_PICTURE_BIT:
        return BoxUse::HitsOnly;
    case KVO_KIND_RECT:
    case kRoundRect:
    case kEllipse:
    case kShapeRoundRect:
    case kShapeEllipse:
    case KVO_KIND_TEXT:
        return BoxUse::All;
    default:
        return BoxUse::None;
    }
}

const RECT* kvoGraphicObject::CachedBox(BoxUse use)
{
    // The box follows from the point lists, the turn and the kind; each
    // list's stamp tells whether it changed since the box was worked out.
    const bool frame = (m_dwKind & KVO_KIND_RECT_BIT) != 0;
    auto stampAll = [&](ExtentCache& k) {
        k.points = m_points.GetStamp(this);
        k.outline = GetOutline()->GetStamp(this);
        k.shape = GetShapeOutline()->GetStamp(this);
        k.frame = frame ? static_cast<kvoRect*>(this)->GetFrameOutline().GetStamp(this) : 0;
    };
    ExtentCache key;
    stampAll(key);
    key.rotation = m_dRotation;
    key.kind = m_dwKind;
    key.use = use;
    const ExtentCache& c = m_extent;
    if (!(c.known && c.points == key.points && c.outline == key.outline && c.shape == key.shape &&
          c.frame == key.frame && c.kind == key.kind && c.use == key.use &&
          std::memcmp(&c.rotation, &key.rotation, sizeof(double)) == 0)) {
        key.known = ComputeBox(use, &key.box);
        // Reading the lists may have counted as writing them.
        stampAll(key);
        m_extent = key;
    }
    return m_extent.known ? &m_extent.box : nullptr;
}

BOOL kvoGraphicObject::GetExtentBox(RECT* out)
{
    if (GetBoxUse() != BoxUse::All)
        return FALSE;
    const RECT* box = CachedBox(BoxUse::All);
    if (box)
        *out = *box;
    return box != nullptr;
}

BOOL kvoGraphicObject::GetHitBox(RECT* out)
{
    const BoxUse use = GetBoxUse();
    if (use == BoxUse::None)
        return FALSE;
    const RECT* box = CachedBox(use);
    if (box)
        *out = *box;
    return box != nullptr;
}

BOOL kvoGraphicObject::ComputeBox(BoxUse use, RECT* out)
{
    if (m_points.GetCount() == 0)
        return FALSE;
    RECT box;
    m_points.GetBoundRect(&box);
    Widen(box, *GetOutline());
    Widen(box, *GetShapeOutline());
    if (m_dwKind & KVO_KIND_RECT_BIT) {
        Widen(box, static_cast<kvoRect*>(this)->GetFrameOutline());
        // A frame's outline is hit where its corners lie turned about the centre.
        if (const int a = TruncToInt(m_dRotation); a != 0 && m_points.GetCount() >= 4) {
            POINT c;
            GetCenter(&c);
            kvoGeometryData turned;
            const kvoGeometryData& corners = m_points;
            for (int i = 0; i < 4; ++i) {
                POINT p = corners.GetAt(i);
                RotatePoint(&c, &p, a);
                turned.Add(&p);
            }
            Widen(box, turned);
        }
    }
    *out = box;
    return TRUE;
}

namespace {

// A plain group draws its own outline with its pen, then its children: it
// reaches as far as they all do, and is never culled where one of them is
// not (a kind without a known extent, a selected child unless only the
// content counts).
BOOL GroupCullReach(kvoGroup* group, bool content, int margin, int64_t* left, int64_t* top, int64_t* right,
                    int64_t* bottom)
{
    const kvoGroupDepth depth;
    if (depth.TooDeep())
        return FALSE;
    RECT own;
    group->GetOutline()->GetBoundRect(&own);
    const int64_t grow = 6 * int64_t(std::abs(group->GetLineDraw()->GetWidth())) + std::abs(margin);
    *left = int64_t(own.left) - grow;
    *top = int64_t(own.top) - grow;
    *right = int64_t(own.right) + grow;
    *bottom = int64_t(own.bottom) + grow;
    for (int i = 0; i < group->GetChildCount(); ++i) {
        kvoGraphicObject* child = group->GetChild(i);
        if (!child)
            continue;
        int64_t l, t, r, b;
        if (!(content ? child->GetContentReach(margin, &l, &t, &r, &b) : child->GetCullReach(margin, &l, &t, &r, &b)))
            return FALSE;
        *left = std::min(*left, l);
        *top = std::min(*top, t);
        *right = std::max(*right, r);
        *bottom = std::max(*bottom, b);
    }
    return TRUE;
}

} // namespace

BOOL kvoGraphicObject::IsCulled(const RECT& clip, int margin)
{
    int64_t left, top, right, bottom;
    if (!GetCullReach(margin, &left, &top, &right, &bottom))
        return FALSE;
    return right < clip.left || left > clip.right || bottom < clip.top || top > clip.bottom;
}

BOOL kvoGraphicObject::GetCullReach(int margin, int64_t* left, int64_t* top, int64_t* right, int64_t* bottom)
{
    // A selected object draws its frame and handles beyond its box.
    if (m_dwFlags & KVO_SELECTED)
        return FALSE;
    if (m_dwKind == KVO_KIND_GROUP)
        return GroupCullReach(static_cast<kvoGroup*>(this), false, margin, left, top, right, bottom);
    return GetContentReach(margin, left, top, right, bottom);
}

BOOL kvoGraphicObject::GetContentReach(int margin, int64_t* left, int64_t* top, int64_t* right, int64_t* bottom)
{
    if (m_dwKind == KVO_KIND_GROUP)
        return GroupCullReach(static_cast<kvoGroup*>(this), true, margin, left, top, right, bottom);
    RECT box;
    int64_t ends = 0;
    if (!GetExtentBox(&box) && !GetOpenLineBox(&box, &ends))
        return FALSE;
    // Wide pens reach out at joins and dash ends; six widths cover a miter.
    const int64_t grow = 6 * int64_t(std::abs(m_lineDraw.GetWidth())) + std::abs(margin) + ends;
    *left = int64_t(box.left) - grow;
    *top = int64_t(box.top) - grow;
    *right = int64_t(box.right) + grow;
    *bottom = int64_t(box.bottom) + grow;
    return TRUE;
}

BOOL kvoGraphicObject::GetOpenLineBox(RECT* out, int64_t* ends)
{
    if (m_dwKind != KVO_KIND_POLYGON || !(m_dwFlags & KVO_OPEN))
        return FALSE;
    auto* line = dynamic_cast<kvoPolygon*>(this);
    const RECT* box = line ? CachedBox(BoxUse::HitsOnly) : nullptr;
    if (!box)
        return FALSE;
    // A line end is centred on or ends at the tip, at most twice its width
    // one way and its height the other.
    const double w = std::abs(double(m_lineDraw.GetWidth()));
    int64_t reach = 0;
    for (const kvoDrawLineEnd* end : {line->GetFirstLineEnd(), line->GetLastLineEnd()}) {
        if (end->nId == 0)
            continue;
        const double W = w * std::max(std::abs(end->dScaleX), std::abs(end->dScaleY)) + std::abs(end->nWidth);
        const double H = w * std::abs(end->dScaleY) + std::abs(end->nHeight);
        reach = std::max(reach, int64_t(std::min(2 * W + H + 2, 1e15)));
    }
    *out = *box;
    *ends = reach;
    return TRUE;
}

BOOL kvoGraphicObject::GetCullArea(CDC* dc, RECT* clip, int* margin)
{
    if (!dc || dc->IsPrinting() || dc->GetClipBox(clip) == ERROR)
        return FALSE;
    ToCullArea(dc, clip, margin);
    return TRUE;
}

void kvoGraphicObject::ToCullArea(CDC* dc, RECT* clip, int* margin)
{
    *clip = RECT{std::min(clip->left, clip->right), std::min(clip->top, clip->bottom),
                 std::max(clip->left, clip->right), std::max(clip->top, clip->bottom)};
    SIZE slack{16, 16};
    dc->DPtoLP(&slack);
    *margin = std::max(std::abs(int(slack.cx)), std::abs(int(slack.cy)));
}

BOOL kvoGraphicObject::MissesHitBox(const POINT& p)
{
    int64_t left, top, right, bottom;
    if (!GetHitReach(&left, &top, &right, &bottom))
        return FALSE;
    return p.x < left || p.x > right || p.y < top || p.y > bottom;
}

BOOL kvoGraphicObject::GetHitReach(int64_t* left, int64_t* top, int64_t* right, int64_t* bottom)
{
    RECT box;
    if (!GetHitBox(&box))
        return FALSE;
    kvoViewInterface* view = m_pViewport ? m_pViewport->m_pOwnerView : nullptr;
    const int64_t grow = (view ? std::abs(int64_t(GetOutlineTolerance(view))) : 0) + 1;
    *left = int64_t(box.left) - grow;
    *top = int64_t(box.top) - grow;
    *right = int64_t(box.right) + grow;
    *bottom = int64_t(box.bottom) + grow;
    return TRUE;
}

int kvoGraphicObject::GetOutlineTolerance(kvoViewInterface* view)
{
    const int w = m_lineDraw.GetWidth();
    kvoHitScope* scope = t_hitScope;
    if (scope)
        for (const kvoHitScope::Entry& e : scope->m_entries)
            if (e.view == view && e.width == w)
                return e.tolerance;
    int tolerance = w;
    SIZE s{0, w};
    CSize px;
    view->LogicalToDeviceSize(&px, &s);
    if (px.cy <= 16) {
        // The near zone never shrinks below 16 pixels at the current zoom.
        SIZE z{0, 16};
        CSize logical;
        view->DeviceToLogicalSize(&logical, &z);
        tolerance = logical.cy;
    }
    if (scope)
        scope->m_entries.push_back({view, w, tolerance});
    return tolerance;
}
