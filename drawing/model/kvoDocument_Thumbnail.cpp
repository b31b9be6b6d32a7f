// The document's thumbnail: page 1 as it prints (every object; no grid,
// frame, selection, handles or picture placeholders), whatever page is
// current and whatever the display mode, fitted into the picture and
// centred on white.
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoDocument_ThumbnailDrawing.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPageBands.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CRgn.h"
#include "platform/image/CDib.h"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

namespace {

// The owner viewport measures at print scale while any thumbnail is drawn:
// the start screen draws several at once, and the zoom the first found is
// the one the last puts back.
struct PrintScale {
    std::mutex lock;
    int drawing = 0;
    kvoViewport* viewport = nullptr;
    double zoom = 100.0;
};

PrintScale& SharedPrintScale()
{
    static PrintScale* scale = new PrintScale();
    return *scale;
}

// Draws the page whatever the view shows: a page that is not current is
// hidden, and the objects measure in the owner viewport at print scale.
class PrintState {
public:
    explicit PrintState(kvoPaper* page)
        : m_page(page), m_flags(page->GetFlags()), m_border(page->GetBorder())
    {
        m_page->SetFlags(m_flags | KVO_VISIBLE);
        m_page->SetBorder(FALSE);
        PrintScale& scale = SharedPrintScale();
        const std::lock_guard<std::mutex> hold(scale.lock);
        if (scale.drawing++ == 0) {
            scale.viewport = kvoObjectFactory::GetInstance()->GetOwnerViewport();
            if (scale.viewport) {
                scale.zoom = scale.viewport->m_zoom;
                scale.viewport->m_zoom = 100.0;
            }
        }
    }
    ~PrintState()
    {
        m_page->SetFlags(m_flags);
        m_page->SetBorder(m_border);
        PrintScale& scale = SharedPrintScale();
        const std::lock_guard<std::mutex> hold(scale.lock);
        if (--scale.drawing == 0 && scale.viewport)
            scale.viewport->m_zoom = scale.zoom;
    }
    PrintState(const PrintState&) = delete;
    PrintState& operator=(const PrintState&) = delete;

private:
    kvoPaper* m_page;
    DWORD m_flags;
    BOOL m_border;
};

// Whether object may be left out where it would be painted over: shapes
// and pictures with a plain fill, and texts, whose paint keeps the frame the
// record holds (TakeDrawnState keeps it as well). Groups may hold anything.
bool MayLeaveOut(const kvoGraphicObject* object)
{
    const std::type_info& kind = typeid(*object);
    if (kind != typeid(kvoRect) && kind != typeid(kvoRoundRect) && kind != typeid(kvoEllipse) &&
        kind != typeid(kvoPolygon) && kind != typeid(kvoImage) && kind != typeid(kvoText))
        return false;
    const kvoFillDraw* fill = const_cast<kvoGraphicObject*>(object)->GetFillDraw();
    if (!fill)
        return true;
    const std::type_info& painter = typeid(*fill);
    return painter == typeid(kvoBrushDraw) || painter == typeid(kvoGradientDraw) || painter == typeid(kvoImageDraw);
}

// The page fitted into cx x cy pixels and centred, on dc.
void MapThumbnail(CDC& dc, kvoPaper* page, int cx, int cy)
{
    const CSize size = page->GetPaperSize();
    const int64_t pw = std::max<int64_t>(1, size.cx), ph = std::max<int64_t>(1, size.cy);
    const double scale = std::min(double(cx) / double(pw), double(cy) / double(ph));
    const int w = std::max(1, int(double(pw) * scale));
    const int h = std::max(1, int(double(ph) * scale));
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetWindowExt(int(pw), int(ph));
    dc.SetViewportOrg((cx - w) / 2, (cy - h) / 2);
    dc.SetViewportExt(w, h);
}

// Pixels a reach keeps beyond what an object's box and pen give: a hairline
// is a pixel wide at any scale, and edges are rounded to pixels.
constexpr int kReachPixels = 2;

// The thumbnail pixels child's drawing can set; empty where it may draw anywhere.
QRect ReachOf(CDC& dc, kvoGraphicObject* child, int margin)
{
    int64_t l, t, r, b;
    if (!child->GetContentReach(margin, &l, &t, &r, &b))
        return QRect();
    auto clamp = [](int64_t v) { return LONG(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2)); };
    RECT d{clamp(l), clamp(t), clamp(r), clamp(b)};
    dc.LPtoDP(&d);
    return QRect(QPoint(std::min(d.left, d.right), std::min(d.top, d.bottom)),
                 QPoint(std::max(d.left, d.right), std::max(d.top, d.bottom)))
        .adjusted(-1, -1, 1, 1);
}

// Of pairs (index in one list, index in the other), sorted by the first,
// which to keep for the longest run whose second indices rise.
std::vector<char> LongestRising(const std::vector<std::pair<size_t, size_t>>& pairs)
{
    std::vector<size_t> tails;      // index into pairs of the last of the best run of each length
    std::vector<size_t> before(pairs.size(), SIZE_MAX);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), pairs[i].second,
                                         [&](size_t t, size_t v) { return pairs[t].second < v; });
        if (at != tails.begin())
            before[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<char> kept(pairs.size(), 0);
    for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = before[i])
        kept[i] = 1;
    return kept;
}

} // namespace

kvoThumbnailMap kvoThumbnailMap::Of(kvoPaper* page, int cx, int cy, const std::vector<BYTE>& record,
                                    const kvoRecordLayout& layout, const kvoThumbnailMap* known)
{
    kvoThumbnailMap map;
    if (!page || cx < 1 || cy < 1)
        return map;
    std::vector<kvoGraphicObject*> live;
    live.reserve(size_t(page->GetChildCount()));
    for (int i = 0; i < page->GetChildCount(); ++i)
        if (kvoGraphicObject* child = page->GetChild(i); child && child->HasFlags(KVO_LIVE))
            live.push_back(child);
    const kvoRecordRanges& ranges = layout.children;
    if (live.size() != ranges.size())
        return map;
    // The record with what painting sets in texts left zero.
    const std::vector<BYTE>& zeroed = kvoZeroedRecord(record, layout.drawn);
    // What lies between the children's records but their count: the
    // canvas's and the pages' own words and the other pages.
    kvoRecordRanges skipped;
    skipped.reserve(ranges.size() + 1);
    skipped.emplace_back(layout.countAt, layout.countAt + 4);
    skipped.insert(skipped.end(), ranges.begin(), ranges.end());
    std::inplace_merge(skipped.begin(), skipped.begin() + 1, skipped.end());
    std::vector<BYTE> rest;
    uint64_t at = 0;
    for (const auto& [from, to] : skipped) {
        if (from < at || to < from || to > record.size())
            return map;
        rest.insert(rest.end(), zeroed.begin() + ptrdiff_t(at), zeroed.begin() + ptrdiff_t(from));
        at = to;
    }
    rest.insert(rest.end(), zeroed.begin() + ptrdiff_t(at), zeroed.end());

    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return map;
    MapThumbnail(dc, page, cx, cy);
    SIZE slack{kReachPixels, kReachPixels};
    dc.DPtoLP(&slack);
    const int margin = std::max(std::abs(int(slack.cx)), std::abs(int(slack.cy)));
    map.paper = page->GetPaperSize();
    // A record draws alike wherever the page is mapped alike: its reach is
    // taken from the known map, at the same place or, only if asked for,
    // by its digest.
    if (known && !(known->page == page && known->cx == cx && known->cy == cy && known->paper == map.paper))
        known = nullptr;
    std::unordered_map<uint64_t, QRect> reaches;
    auto knownReach = [&](size_t i, uint64_t digest) -> const QRect* {
        if (!known)
            return nullptr;
        if (i < known->children.size() && known->children[i].digest == digest)
            return &known->children[i].reach;
        if (reaches.empty()) {
            reaches.reserve(known->children.size());
            for (const Child& child : known->children)
                reaches.emplace(child.digest, child.reach);
        }
        const auto found = reaches.find(digest);
        return found != reaches.end() ? &found->second : nullptr;
    };
    map.children.resize(live.size());
    for (size_t i = 0; i < live.size(); ++i) {
        Child& child = map.children[i];
        child.digest = kvoDigestOf(zeroed.data() + ranges[i].first, size_t(ranges[i].second - ranges[i].first));
        const QRect* reach = knownReach(i, child.digest);
        child.reach = reach ? *reach : ReachOf(dc, live[i], margin);
    }
    map.page = page;
    map.cx = cx;
    map.cy = cy;
    map.rest = kvoDigestOf(rest.data(), rest.size());
    return map;
}

std::optional<QRect> kvoThumbnailMap::Damage(const kvoThumbnailMap& before, const kvoThumbnailMap& after)
{
    if (!before.page || before.page != after.page || before.cx != after.cx || before.cy != after.cy ||
        before.paper != after.paper || before.rest != after.rest)
        return std::nullopt;
    const std::vector<Child>& a = before.children;
    const std::vector<Child>& b = after.children;
    // The children alike at both ends, then of those between, the ones
    // whose record is there once on each side, kept as far as their order is.
    size_t first = 0;
    while (first < a.size() && first < b.size() && a[first].digest == b[first].digest)
        ++first;
    size_t last = 0;
    while (last < a.size() - first && last < b.size() - first &&
           a[a.size() - 1 - last].digest == b[b.size() - 1 - last].digest)
        ++last;
    const size_t aEnd = a.size() - last, bEnd = b.size() - last;
    struct Seen {
        size_t inA = 0, inB = 0;
        int countA = 0, countB = 0;
    };
    std::unordered_map<uint64_t, Seen> seen;
    seen.reserve((aEnd - first) + (bEnd - first));
    for (size_t i = first; i < aEnd; ++i) {
        Seen& s = seen[a[i].digest];
        s.inA = i;
        ++s.countA;
    }
    for (size_t i = first; i < bEnd; ++i) {
        Seen& s = seen[b[i].digest];
        s.inB = i;
        ++s.countB;
    }
    std::vector<std::pair<size_t, size_t>> pairs; // (in b, in a)
    for (size_t i = first; i < bEnd; ++i)
        if (const Seen& s = seen[b[i].digest]; s.countA == 1 && s.countB == 1)
            pairs.emplace_back(i, s.inA);
    const std::vector<char> kept = LongestRising(pairs);
    std::vector<char> keptA(a.size(), 0), keptB(b.size(), 0);
    for (size_t k = 0; k < pairs.size(); ++k)
        if (kept[k]) {
            keptB[pairs[k].first] = 1;
            keptA[pairs[k].second] = 1;
        }
    QRect damage;
    for (const auto& [side, keptHere] : {std::pair{&a, &keptA}, std::pair{&b, &keptB}})
        for (size_t i = first; i < side->size() - last; ++i) {
            if ((*keptHere)[i])
                continue;
            const QRect& reach = (*side)[i].reach;
            if (reach.isNull())
                return std::nullopt;
            damage |= reach;
        }
    return damage & QRect(0, 0, after.cx, after.cy);
}

kvoThumbnailDrawing::kvoThumbnailDrawing(kvoPaper* page, int cx, int cy) : m_page(page)
{
    if (!page || cx < 1 || cy < 1)
        return;
    QImage white(cx, cy, QImage::Format_RGB32);
    white.fill(Qt::white);
    if (!m_bitmap.CreateFromImage(white) || !m_dc.CreateCompatibleDC(nullptr))
        return;
    m_old = m_dc.SelectObject(&m_bitmap);
    MapThumbnail(m_dc, page, cx, cy);
}

bool kvoThumbnailDrawing::Patch(const CDib& base, const QRect& damage)
{
    if (!m_old || m_next >= 0 || !m_bitmap.Bitmap())
        return false;
    const QImage& drawn = m_bitmap.Bitmap()->image;
    QImage kept = base.ToImage().convertToFormat(drawn.format());
    if (kept.size() != drawn.size())
        return false;
    m_base = std::move(kept);
    m_damage = damage & drawn.rect();
    // The clip is what the search for the objects to draw culls against.
    CRgn part;
    if (!part.CreateRectRgn(m_damage.left(), m_damage.top(), m_damage.right() + 1, m_damage.bottom() + 1) ||
        m_dc.SelectClipRgn(&part) == ERROR) {
        m_base = QImage();
        return false;
    }
    if (m_damage.isEmpty()) {
        // Nothing that shows changed: the kept pixels are the picture.
        m_dc.SelectClipRgn(nullptr);
        m_hiddenFound = true;
        m_hidden.assign(size_t(m_page->GetChildCount()), 2);
        for (int c = 0; c < m_page->GetChildCount(); ++c)
            if (kvoGraphicObject* child = m_page->GetChild(c); child && MayLeaveOut(child))
                m_hidden[size_t(c)] = 1;
    }
    return true;
}

kvoThumbnailDrawing::~kvoThumbnailDrawing()
{
    if (m_old)
        m_dc.SelectObject(m_old);
}

bool kvoThumbnailDrawing::Continue(double seconds)
{
    if (!m_old)
        return false;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    PrintState printing(m_page);
    const int count = m_page->GetChildCount();
    if (seconds < 0 && m_next < 0 && m_base.isNull()) {
        // The whole page at once. Small, but its cost lies in the objects
        // (a full page of them takes half a second on one thread), so thin
        // bands pay. On four threads at most: each thread loads the fonts
        // of its texts at this size, under a lock all threads share, and
        // with more a first thumbnail waits on that lock longer than the
        // bands save.
        const kvoBandLimits thin{.minPixels = 0, .minBandRows = 16, .clipToBand = false, .maxThreads = 4};
        if (!DrawPageContentInBands(&m_dc, m_page, m_next, count, thin)) {
            FindHidden(-1);
            DrawRun(m_next, count);
        }
        m_next = count;
    }
    if (!m_hiddenFound && m_next < count) {
        // On a full page that takes slices of its own: drawing waits for the next.
        if (!FindHidden(seconds < 0 ? seconds : seconds * 3 / 4) ||
            (seconds >= 0 && std::chrono::duration<double>(Clock::now() - start).count() >= seconds / 2))
            return false;
    }
    // In slices, and to finish what slices began, on this thread alone: runs
    // of a few dozen objects would pay the bands' set-up (a copy of the
    // picture per band) more than they save, and every band thread would
    // load the fonts this one has loaded again, under that lock.
    if (seconds < 0) {
        DrawRun(m_next, count);
        m_next = count;
    } else if (m_next < count) {
        // An object at a time until the time asked for is spent: objects
        // differ a hundredfold, a text at a new size from a plain box.
        const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        if (m_next < 0) {
            DrawRun(-1, 0);
            m_next = 0;
        }
        while (m_next < count) {
            DrawRun(m_next, m_next + 1);
            if (++m_next < count && Clock::now() >= deadline)
                break;
        }
    }
    m_dc.Flush();
    return m_next >= count;
}

bool kvoThumbnailDrawing::IsFinished() const
{
    return m_old && m_next >= m_page->GetChildCount();
}

bool kvoThumbnailDrawing::FindHidden(double seconds)
{
    // As the view leaves them out: under opaque rectangles drawn after them,
    // or off the picture.
    if (!m_search)
        m_search = std::make_unique<kvoPaper::ChildrenToDrawSearch>(m_page, &m_dc);
    if (!m_search->Step(seconds < 0 ? 1e9 : seconds))
        return false;
    const std::vector<kvoGraphicObject*> shown = m_search->Shown();
    m_search.reset();
    m_hiddenFound = true;
    const int count = m_page->GetChildCount();
    m_hidden.assign(size_t(count), 0);
    // A patch also leaves out what does not reach it; the rest of the
    // thumbnail is drawn, so nothing is off the page's.
    RECT clip{};
    int margin = 0;
    const bool patch = !m_base.isNull();
    if (patch) {
        m_dc.GetClipBox(&clip);
        kvoGraphicObject::ToCullArea(&m_dc, &clip, &margin);
    }
    size_t next = 0;
    for (int c = 0; c < count; ++c) {
        kvoGraphicObject* child = m_page->GetChild(c);
        if (next < shown.size() && shown[next] == child)
            ++next;
        else if (child && MayLeaveOut(child))
            m_hidden[size_t(c)] = 1;
        else if (child && patch && child->IsCulled(clip, margin))
            m_hidden[size_t(c)] = 2;
    }
    // The search culls with a view's margin of 16 pixels, a large part of
    // a thumbnail: what the patch was found from also tells which objects
    // reach it.
    if (patch && m_map) {
        size_t live = 0;
        for (int c = 0; c < count; ++c)
            if (kvoGraphicObject* child = m_page->GetChild(c); child && child->HasFlags(KVO_LIVE))
                ++live;
        if (live == m_map->children.size()) {
            live = 0;
            for (int c = 0; c < count; ++c) {
                kvoGraphicObject* child = m_page->GetChild(c);
                if (!child || !child->HasFlags(KVO_LIVE))
                    continue;
                const QRect& reach = m_map->children[live++].reach;
                if (m_hidden[size_t(c)] == 0 && !reach.isNull() && !reach.intersects(m_damage))
                    m_hidden[size_t(c)] = typeid(*child) == typeid(kvoText) ? 1 : 2;
            }
        }
    }
    // The clip only told what reaches the patch: the objects are drawn
    // whole, as one drawing of the page draws them (a dashed line cut at a
    // clip counts its dashes from the cut).
    if (patch)
        m_dc.SelectClipRgn(nullptr);
    return true;
}

void kvoThumbnailDrawing::DrawRun(int first, int end)
{
    if (first < 0)
        DrawPageContentPart(&m_dc, m_page, -1, 0);
    if (!m_page->HasFlags(KVO_VISIBLE | KVO_LIVE))
        return;
    for (int c = std::max(first, 0); c < end; ++c) {
        kvoGraphicObject* child = m_page->GetChild(c);
        if (!child)
            continue;
        if (size_t(c) >= m_hidden.size() || !m_hidden[size_t(c)])
            child->OnDrawContent(&m_dc);
        else if (m_hidden[size_t(c)] == 1 && typeid(*child) == typeid(kvoText))
            static_cast<kvoText*>(child)->TakeDrawnState(&m_dc);
    }
}

CDib* kvoThumbnailDrawing::Take()
{
    if (!m_old || m_next < m_page->GetChildCount())
        return nullptr;
    m_dc.SelectObject(m_old);
    m_old = nullptr;
    auto dib = std::make_unique<CDib>();
    if (!m_bitmap.Bitmap())
        return nullptr;
    const QImage& drawn = m_bitmap.Bitmap()->image;
    if (!m_base.isNull()) {
        // The patch's pixels over those kept.
        const size_t depth = size_t(drawn.depth() / 8);
        for (int y = m_damage.top(); y <= m_damage.bottom(); ++y)
            std::memcpy(m_base.scanLine(y) + size_t(m_damage.left()) * depth,
                        drawn.constScanLine(y) + size_t(m_damage.left()) * depth, size_t(m_damage.width()) * depth);
        if (!dib->CreateFromImage(m_base, 24))
            return nullptr;
        return dib.release();
    }
    if (!dib->CreateFromImage(drawn, 24))
        return nullptr;
    return dib.release();
}

CDib* kvoDocument::MakePrintedThumbnail(kvoGraphicObject* object, int cx, int cy)
{
    auto* page = dynamic_cast<kvoPaper*>(object);
    if (!page || cx < 1 || cy < 1)
        return nullptr;
    kvoThumbnailDrawing drawing(page, cx, cy);
    if (!drawing.IsValid() || !drawing.Continue(-1))
        return nullptr;
    return drawing.Take();
}
