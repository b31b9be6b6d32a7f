#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoPreviewClip.h"
#include "drawing/model/kvoViewport.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoImageDraw.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/image/CBaseImage.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <typeinfo>

#include <QRegion>

namespace {

constexpr COLORREF kPlaceholderGrey = RGB(240, 240, 240);
constexpr COLORREF kSelectionGrey = 0xA6A6A6;
// The clip box a page's drawing started with, while it draws its children.
thread_local const RECT* t_pageClip = nullptr;
thread_local kvoPaper::Layers t_layers = kvoPaper::Layers::All;
// The children of the band this thread draws, picked before it started.
thread_local const std::vector<kvoGraphicObject*>* t_band = nullptr;

// One thread at a time draws an object; objects share a lock by the stripe
// their address falls in. Many stripes: threads that wait for an object
// another one draws stall the whole band.
std::mutex& DrawLockOf(const void* object)
{
    static std::mutex stripes[1024];
    return stripes[(reinterpret_cast<uintptr_t>(object) >> 6) % 1024];
}

// The part of the page a paint covers, as DrawChildren culls against it:
// the clip box (logical, normalised) and a margin of 16 pixels. Unlike a
// group, the page culls on paper too.
struct Cull {
    bool on = false;
    RECT clip{0, 0, 0, 0};
    int margin = 0;

    Cull(CDC* dc, const RECT* pageClip)
    {
        on = pageClip ? (clip = *pageClip, true) : dc->GetClipBox(&clip) != ERROR;
        kvoGraphicObject::ToCullArea(dc, &clip, &margin);
    }
    bool Skips(kvoGraphicObject* child) const { return !child || (on && child->IsCulled(clip, margin)); }
};

// Device pixels, normalised, of a logical box clamped to the int range.
QRect DeviceBox(CDC* dc, int64_t l, int64_t t, int64_t r, int64_t b)
{
    auto clamp = [](int64_t v) { return LONG(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2)); };
    RECT d{clamp(l), clamp(t), clamp(r), clamp(b)};
    dc->LPtoDP(&d);
    return QRect(QPoint(std::min(d.left, d.right), std::min(d.top, d.bottom)),
                 QPoint(std::max(d.left, d.right), std::max(d.top, d.bottom)));
}

// Whether the fill sets every pixel of its region to an opaque colour of
// its own: one solid colour or a gradient between two.
bool FillsOpaque(kvoFillDraw* fill)
{
    if (!fill)
        return false;
    if (typeid(*fill) == typeid(kvoBrushDraw)) {
        const auto* brush = static_cast<kvoBrushDraw*>(fill);
        return brush->GetStyle() == BS_SOLID && (brush->GetColor() >> 24) == 0;
    }
    if (typeid(*fill) == typeid(kvoGradientDraw)) {
        const auto* gradient = static_cast<kvoGradientDraw*>(fill);
        return (gradient->GetColor1() >> 24) == 0 && (gradient->GetColor2() >> 24) == 0;
    }
    return false;
}

// Within an unturned ellipse or rounded rectangle filled opaque, boxes its
// fill surely covers, in logical units. The fill's region is the curve
// through its outline's points taken as Bezier control points, all on the
// shape: it lies within the shape, inside it by far less than a thousandth
// of a radius besides the units the points were cut to. The boxes keep a
// few units more from it.
std::vector<RECT> CurvedInside(kvoGraphicObject* child)
{
    RECT b;
    child->GetBoundRect(&b);
    const int64_t l = b.left, t = b.top, r = b.right, u = b.bottom;
    const int64_t w = r - l, h = u - t;
    if (typeid(*child) == typeid(kvoEllipse)) {
        // The box whose corners lie at 0.68 of the way out along the
        // diagonals, within the ellipse by some 4 % of its radii, and 2
        // units further in.
        const int64_t cx = (l + r) / 2, cy = (t + u) / 2;
        const int64_t hx = w * 34 / 100 - 2, hy = h * 34 / 100 - 2;
        if (hx <= 0 || hy <= 0)
            return {};
        return {RECT{LONG(cx - hx), LONG(cy - hy), LONG(cx + hx), LONG(cy + hy)}};
    }
    // A rounded rectangle: the two bands between the quarter ellipses of
    // its corners, across and down, kept in from its straight sides.
    const auto* rounded = static_cast<const kvoRoundRect*>(child);
    const int64_t cw = rounded->GetCornerWidth(), ch = rounded->GetCornerHeight();
    if (cw < 0 || ch < 0 || cw > w || ch > h)
        return {};
    const int64_t m = 4 + std::max(cw, ch) / 256;
    std::vector<RECT> boxes;
    for (const auto& [bl, bt, br, bb] : {std::array<int64_t, 4>{l + m, t + ch / 2 + m, r - m, u - ch / 2 - m},
                                         std::array<int64_t, 4>{l + cw / 2 + m, t + m, r - cw / 2 - m, u - m}})
        if (bl < br && bt < bb)
            boxes.push_back(RECT{LONG(bl), LONG(bt), LONG(br), LONG(bb)});
    return boxes;
}

// The device pixels the child surely sets, whatever lies below it: the
// inside of a plain unturned rectangle filled opaque, or boxes within an
// ellipse or rounded rectangle, two pixels in. Empty for every other object.
QRegion OpaqueInside(CDC* dc, kvoGraphicObject* child)
{
    if (!child->HasFlags(KVO_VISIBLE | KVO_LIVE | KVO_DRAW_FILL) || (child->GetFlags() & (KVO_SELECTED | KVO_OPEN)) ||
        child->GetRotationAngle() != 0.0 || !FillsOpaque(child->GetFillDraw()))
        return QRegion();
    if ((child->GetKind() == kvoEllipse::KIND && typeid(*child) == typeid(kvoEllipse)) ||
        (child->GetKind() == kvoRoundRect::KIND && typeid(*child) == typeid(kvoRoundRect))) {
        QRegion inside;
        for (const RECT& box : CurvedInside(child))
            inside += DeviceBox(dc, box.left, box.top, box.right, box.bottom).adjusted(2, 2, -2, -2);
        return inside;
    }
    if (child->GetKind() != KVO_KIND_RECT || typeid(*child) != typeid(kvoRect))
        return QRegion();
    // The fill's region is the outline's polygon: it is the rectangle of its
    // box where every side runs along the box and they go round it once.
    const kvoGeometryData* outline = child->GetOutline();
    const int n = outline->GetCount();
    if (n < 4)
        return QRegion();
    RECT box;
    outline->GetBoundRect(&box);
    // Wide enough for corners anywhere in the int range.
    __int128 twiceArea = 0;
    for (int i = 0; i < n; ++i) {
        const POINT& a = outline->GetAt(i);
        const POINT& b = outline->GetAt((i + 1) % n);
        const bool alongSide = (a.x == b.x && (a.x == box.left || a.x == box.right)) ||
                               (a.y == b.y && (a.y == box.top || a.y == box.bottom));
        if (!alongSide)
            return QRegion();
        twiceArea += __int128(int64_t(a.x) * b.y) - __int128(int64_t(b.x) * a.y);
    }
    if (twiceArea < 0)
        twiceArea = -twiceArea;
    if (twiceArea != 2 * __int128(int64_t(box.right) - box.left) * (int64_t(box.bottom) - box.top))
        return QRegion();
    return DeviceBox(dc, box.left, box.top, box.right, box.bottom).adjusted(2, 2, -2, -2);
}

// Of `drawn` (in page order), those whose pixels in the part being drawn
// are not all covered by opaque shapes drawn after them: what they
// would draw there is painted over. On a view only: paper keeps every call.
// Worked through from the last child back, a part at a time where asked.
class HiddenScan {
public:
    HiddenScan(CDC* dc, std::vector<kvoGraphicObject*> drawn, const Cull& cull)
        : m_dc(dc), m_drawn(std::move(drawn)), m_cull(cull), m_next(m_drawn.size())
    {
        if (!cull.on || m_drawn.size() < 2 || dc->IsPrinting() || !dc->RasterTarget() || dc->GetROP2() != R2_COPYPEN) {
            m_next = 0;
            return;
        }
        m_part = DeviceBox(dc, cull.clip.left, cull.clip.top, cull.clip.right, cull.clip.bottom).adjusted(-1, -1, 1, 1);
        m_hidden.assign(m_drawn.size(), 0);
    }

    // Goes on until every child is seen or, with a deadline, until it has
    // passed; true once every child is seen.
    template <typename Clock = std::chrono::steady_clock>
    bool Run(const typename Clock::time_point* deadline = nullptr)
    {
        for (size_t seen = 0; m_next > 0; ++seen) {
            if (deadline && seen % 32 == 31 && Clock::now() >= *deadline)
                return false;
            const size_t i = --m_next;
            kvoGraphicObject* child = m_drawn[i];
            if (!m_covered.isEmpty()) {
                int64_t l, t, r, b;
                if (child->GetCullReach(m_cull.margin, &l, &t, &r, &b) &&
                    (QRegion(DeviceBox(m_dc, l, t, r, b) & m_part) - m_covered).isEmpty()) {
                    m_hidden[i] = 1;
                    m_any = true;
                    continue;
                }
            }
            const QRegion inside = OpaqueInside(m_dc, child) & m_part;
            if (!inside.isEmpty())
                m_covered += inside;
        }
        return true;
    }

    // The children not hidden, in their order, once Run is done.
    std::vector<kvoGraphicObject*> Shown()
    {
        if (!m_any)
            return std::move(m_drawn);
        std::vector<kvoGraphicObject*> shown;
        shown.reserve(m_drawn.size());
        for (size_t i = 0; i < m_drawn.size(); ++i)
            if (!m_hidden[i])
                shown.push_back(m_drawn[i]);
        return shown;
    }

private:
    CDC* m_dc;
    std::vector<kvoGraphicObject*> m_drawn;
    Cull m_cull;
    // The child below the last one seen.
    size_t m_next;
    QRect m_part;
    QRegion m_covered;
    std::vector<char> m_hidden;
    bool m_any = false;
};

std::vector<kvoGraphicObject*> Unhidden(CDC* dc, std::vector<kvoGraphicObject*> drawn, const Cull& cull)
{
    HiddenScan scan(dc, std::move(drawn), cull);
    scan.Run();
    return scan.Shown();
}

// The objects of `list` that dc's clip (or pageClip) does not cull nor
// others hide, in their order.
template <typename List>
std::vector<kvoGraphicObject*> Unculled(CDC* dc, const List& list, const RECT* pageClip = nullptr)
{
    std::vector<kvoGraphicObject*> drawn;
    if (!dc)
        return drawn;
    const Cull cull(dc, pageClip);
    for (kvoGraphicObject* child : list)
        if (!cull.Skips(child))
            drawn.push_back(child);
    return Unhidden(dc, std::move(drawn), cull);
}

// Pictures at most this many pixels wide or high are drawn as they are.
constexpr int kPlaceholderMinPixels = 30;

BOOL IsPicture(kvoGraphicObject* o)
{
    return (o->GetKind() & KVO_KIND_PICTURE_BIT) != 0;
}

BOOL IsReducibleGroup(kvoGraphicObject* o)
{
    return (o->GetKind() & KVO_KIND_GROUP_BIT) && !(o->GetKind() & KVO_KIND_LINE_TEXT_BIT);
}

// Switches dc to plain device pixels with both origins at 0 for as long as
// it lives.
class DevicePixels {
public:
    explicit DevicePixels(CDC* dc)
        : m_dc(dc), m_mode(dc->GetMapMode()), m_winOrg(dc->GetWindowOrg()), m_winExt(dc->GetWindowExt()),
          m_vpOrg(dc->GetViewportOrg()), m_vpExt(dc->GetViewportExt())
    {
        m_dc->SetMapMode(MM_TEXT);
        m_dc->SetWindowOrg(0, 0);
        m_dc->SetViewportOrg(0, 0);
    }
    ~DevicePixels()
    {
        m_dc->SetMapMode(m_mode);
        m_dc->SetWindowExt(m_winExt);
        m_dc->SetViewportExt(m_vpExt);
        m_dc->SetWindowOrg(m_winOrg);
        m_dc->SetViewportOrg(m_vpOrg);
    }
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

private:
    CDC* m_dc;
    int m_mode;
    CPoint m_winOrg;
    CSize m_winExt;
    CPoint m_vpOrg;
    CSize m_vpExt;
};

// The thumbnail mode's icon: the picture, its shorter side 30 pixels and
// the longer one in the picture's proportion, centred in the grey box.
void DrawPlaceholderIcon(CDC* dc, kvoGraphicObject* picture, const RECT& r)
{
    kvoFillDraw* fill = picture->GetFillDraw();
    if (!fill || !(fill->GetKind() & KVO_FILL_IMAGE))
        return;
    CBaseImage* image = static_cast<kvoImageDraw*>(fill)->GetImage();
    if (!image)
        return;
    RECT d = r;
    dc->LPtoDP(&d);
    const long long w = std::llabs((long long)d.right - d.left), h = std::llabs((long long)d.bottom - d.top);
    if (w <= 0 || h <= 0)
        return;
    const long long shorter = std::min(w, h), longer = std::max(w, h);
    const int iconLong = int(std::min<long long>(30 * longer / shorter, INT_MAX));
    const int iw = w >= h ? iconLong : kPlaceholderMinPixels;
    const int ih = w >= h ? kPlaceholderMinPixels : iconLong;
    const long long cx = ((long long)d.left + d.right) / 2, cy = ((long long)d.top + d.bottom) / 2;
    RECT icon{int(cx - iw / 2), int(cy - ih / 2), int(cx - iw / 2 + iw), int(cy - ih / 2 + ih)};
    dc->DPtoLP(&icon);
    image->Draw(dc, CPoint(icon.left, icon.top), CSize(icon.right - icon.left, icon.bottom - icon.top));
}

} // namespace

kvoPaper::Layers kvoPaper::SetDrawnLayers(Layers layers)
{
    const Layers old = t_layers;
    t_layers = layers;
    return old;
}

const std::vector<kvoGraphicObject*>* kvoPaper::SetBandChildren(const std::vector<kvoGraphicObject*>* children)
{
    const std::vector<kvoGraphicObject*>* old = t_band;
    t_band = children;
    return old;
}

std::vector<kvoGraphicObject*> kvoPaper::ChildrenToDraw(CDC* dc)
{
    return Unculled(dc, m_children);
}

std::vector<kvoGraphicObject*> kvoPaper::ChildrenToDraw(CDC* dc, const std::vector<kvoGraphicObject*>& among)
{
    return Unculled(dc, among);
}

struct kvoPaper::ChildrenToDrawSearch::State {
    kvoPaper* page;
    CDC* dc;
    Cull cull;
    // The children not culled, gathered up to `culled`; then sorted out.
    std::vector<kvoGraphicObject*> drawn;
    int culled = 0;
    std::optional<HiddenScan> scan;
    std::vector<kvoGraphicObject*> shown;
    bool done = false;
};

kvoPaper::ChildrenToDrawSearch::ChildrenToDrawSearch(kvoPaper* page, CDC* dc)
    : m(std::make_unique<State>(State{page, dc, Cull(dc, nullptr), {}, 0, std::nullopt, {}, false}))
{
}

kvoPaper::ChildrenToDrawSearch::~ChildrenToDrawSearch() = default;

bool kvoPaper::ChildrenToDrawSearch::Step(double seconds)
{
    using Clock = std::chrono::steady_clock;
    if (m->done)
        return true;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const qelOwnedPtrArray<kvoGraphicObject>& children = m->page->m_children;
    const int n = children.GetCount();
    while (m->culled < n) {
        kvoGraphicObject* child = children.GetAt(m->culled++);
        if (!m->cull.Skips(child))
            m->drawn.push_back(child);
        if (m->culled % 256 == 0 && Clock::now() >= deadline)
            return false;
    }
    if (!m->scan)
        m->scan.emplace(m->dc, std::move(m->drawn), m->cull);
    if (!m->scan->Run(&deadline))
        return false;
    m->shown = m->scan->Shown();
    m->scan.reset();
    m->done = true;
    return true;
}

const std::vector<kvoGraphicObject*>& kvoPaper::ChildrenToDrawSearch::Shown() const
{
    return m->shown;
}

void kvoPaper::OnDraw(CDC* dc)
{
    if (!dc || !IsShown())
        return;
    kvoCanvas* canvas = GetCanvas();
    if (t_layers == Layers::Above) {
        DrawSelection(dc);
        if (canvas)
            canvas->DrawPrintableArea(dc);
        return;
    }
    // The part being repainted, against which the children are culled.
    RECT clip;
    const bool haveClip = dc->GetClipBox(&clip) != ERROR;
    {
        std::unique_lock<std::mutex> hold;
        if (t_band)
            hold = std::unique_lock<std::mutex>(DrawLockOf(this));
        const CSize size = GetPaperSize();
        if (m_pFillDraw) {
            const RECT r{0, 0, size.cx, size.cy};
            m_pFillDraw->FillRect(dc, &r);
        }
        if (canvas && (canvas->GetFlags() & KVO_CANVAS_GRID))
            canvas->DrawGrid(dc);
        DrawLine(dc, nullptr);
    }
    t_pageClip = haveClip ? &clip : nullptr;
    DrawChildren(dc);
    t_pageClip = nullptr;
    if (canvas && t_layers == Layers::All)
        canvas->DrawPrintableArea(dc);
}

void kvoPaper::DrawLine(CDC* dc, kvoLineDraw*)
{
    if (!dc)
        return;
    RECT r;
    GetBoundRect(&r);
    dc->LPtoDP(&r);
    DevicePixels pixels(dc);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    HGDIOBJ oldBrush = dc->SelectObject(GetStockObject(NULL_BRUSH));
    dc->Rectangle(&r);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void kvoPaper::DrawChildren(CDC* dc)
{
    if (!dc)
        return;
    const int mode = GetImageDisplayMode();
    if (t_band) {
        for (kvoGraphicObject* child : *t_band) {
            std::lock_guard<std::mutex> hold(DrawLockOf(child));
            DrawChild(dc, child, mode);
        }
    } else {
        for (kvoGraphicObject* child : Unculled(dc, m_children, t_pageClip))
            DrawChild(dc, child, mode);
    }
    if (t_layers == Layers::All)
        DrawSelection(dc);
}

void kvoPaper::DrawChild(CDC* dc, kvoGraphicObject* child, int mode)
{
    if (mode == 1 || mode == 2) {
        if (IsPicture(child)) {
            DrawImagePlaceholder(dc, child);
            return;
        }
        if (IsReducibleGroup(child)) {
            DrawGroupReduced(dc, static_cast<kvoGroup*>(child));
            return;
        }
    }
    child->OnDraw(dc);
}

void kvoPaper::DrawSelection(CDC* dc)
{
    kvoDotLine.SetColor(kSelectionGrey);
    for (kvoGraphicObject* child : m_children) {
        if (!child || !child->HasFlags(KVO_SELECTED | KVO_LIVE | KVO_VISIBLE))
            continue;
        kvoLineDraw* line = (child->GetFlags() & KVO_XOR_SELECTION) ? &kvoFeedbackLine : &kvoDotLine;
        child->DrawFrame(dc, line);
        child->DrawLine(dc, line);
        child->DrawHandle(dc);
    }
    kvoDotLine.SetColor(0);
}

void kvoPaper::DrawImagePlaceholder(CDC* dc, kvoGraphicObject* picture)
{
    if (!dc || !picture || !picture->HasFlags(KVO_VISIBLE | KVO_LIVE))
        return;
    RECT r;
    picture->GetOutline()->GetBoundRect(&r);
    const int mode = GetImageDisplayMode();
    if (mode == 1) {
        RECT d = r;
        dc->LPtoDP(&d);
        if (std::abs(d.right - d.left) <= kPlaceholderMinPixels ||
            std::abs(d.bottom - d.top) <= kPlaceholderMinPixels) {
            picture->OnDraw(dc);
            return;
        }
    } else if (mode != 2) {
        picture->OnDraw(dc);
        return;
    }
    dc->FillSolidRect(&r, kPlaceholderGrey);
    picture->DrawLine(dc, picture->GetLineDraw());
    if (mode == 1)
        DrawPlaceholderIcon(dc, picture, r);
}

void kvoPaper::DrawGroupReduced(CDC* dc, kvoGroup* group)
{
    if (!dc || !group || !group->HasFlags(KVO_VISIBLE | KVO_LIVE))
        return;
    for (int i = 0; i < group->GetChildCount(); ++i) {
        kvoGraphicObject* child = group->GetChild(i);
        if (!child)
            continue;
        if (IsReducibleGroup(child)) {
            DrawGroupReduced(dc, static_cast<kvoGroup*>(child));
            continue;
        }
        const DWORD flags = child->GetFlags();
        child->SetFlags(flags & ~KVO_SELECTED);
        if (IsPicture(child))
            DrawImagePlaceholder(dc, child);
        else
            child->OnDraw(dc);
        child->SetFlags(child->GetFlags() | (flags & KVO_SELECTED));
    }
}

void kvoPaper::OnDrawContent(CDC* dc)
{
    if (!dc || !IsShown())
        return;
    if (!dc->IsPrinting())
        dc->SelectClipRgn(nullptr);
    // The preview shows only what the printer can print.
    const bool previewClip = dc->IsPreviewDC() && GetOwnerViewport() && GetOwnerViewport()->m_pOwner;
    if (previewClip) {
        CRgn printable;
        if (MakePreviewPrintableRgn(static_cast<CPreviewDC*>(dc), &printable))
            dc->SelectClipRgn(&printable);
    }
    if ((m_dwFlags & KVO_DRAW_FILL) && m_pFillDraw) {
        const CSize size = GetPaperSize();
        const RECT r{0, 0, size.cx, size.cy};
        m_pFillDraw->FillRect(dc, &r);
    }
    if (!dc->IsPrinting() && m_bBorder)
        DrawLine(dc, nullptr);
    for (kvoGraphicObject* child : m_children)
        if (child)
            child->OnDrawContent(dc);
    if (previewClip)
        dc->SelectClipRgn(nullptr);
}
