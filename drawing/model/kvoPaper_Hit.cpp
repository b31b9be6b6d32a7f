// Hit tests on a page. A page of thousands of objects is asked on every
// pointer move; a grid of the children's hit reaches, kept while nothing
// that moves a hit changes, lets a test ask the few children near the point.
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoHitEpoch.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoViewInterface.h"
#include "drawing/model/kvoViewport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// A child reaching over more fine cells than this goes into the coarse grid.
constexpr int64_t kMaxFineCells = 256;
// Cells a side of the coarse grid.
constexpr int kCoarseSide = 16;

struct Reach {
    int64_t l, t, r, b;
};

// Children by the cells of a grid over the reaches: cell c holds
// entries[starts[c]] to entries[starts[c + 1]], child indexes ascending.
struct Grid {
    int64_t left = 0, top = 0, width = 1, height = 1;
    int side = 0;
    std::vector<int> starts;
    std::vector<int> entries;

    int Col(int64_t x) const { return int(std::clamp<int64_t>((x - left) * side / width, 0, side - 1)); }
    int Row(int64_t y) const { return int(std::clamp<int64_t>((y - top) * side / height, 0, side - 1)); }
    int64_t Cells(const Reach& r) const { return int64_t(Col(r.r) - Col(r.l) + 1) * (Row(r.b) - Row(r.t) + 1); }

    void Frame(const Reach& all, int cells)
    {
        side = 0;
        starts.assign(1, 0);
        entries.clear();
        if (cells <= 0)
            return;
        left = all.l;
        top = all.t;
        width = std::max<int64_t>(1, all.r - all.l + 1);
        height = std::max<int64_t>(1, all.b - all.t + 1);
        side = cells;
        starts.assign(size_t(side) * size_t(side) + 1, 0);
        entries.clear();
    }

    template <typename F>
    void Cover(const Reach& r, F&& each) const
    {
        const int c0 = Col(r.l), c1 = Col(r.r), r0 = Row(r.t), r1 = Row(r.b);
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col)
                each(size_t(row) * size_t(side) + size_t(col));
    }

    // The children of `members` (ascending) placed: counted first, then
    // filled, every cell's run in one array.
    void Place(const std::vector<Reach>& reaches, const std::vector<int>& members)
    {
        if (side == 0)
            return;
        for (int i : members)
            Cover(reaches[size_t(i)], [&](size_t cell) { ++starts[cell + 1]; });
        for (size_t c = 1; c < starts.size(); ++c)
            starts[c] += starts[c - 1];
        entries.resize(size_t(starts.back()));
        std::vector<int> fill(starts.begin(), starts.end() - 1);
        for (int i : members)
            Cover(reaches[size_t(i)], [&](size_t cell) { entries[size_t(fill[cell]++)] = i; });
    }

    // The run of the cell holding p, empty outside the grid.
    std::pair<const int*, const int*> At(const POINT& p) const
    {
        if (side == 0 || p.x < left || p.x >= left + width || p.y < top || p.y >= top + height)
            return {nullptr, nullptr};
        const size_t cell = size_t(Row(p.y)) * size_t(side) + size_t(Col(p.x));
        return {entries.data() + starts[cell], entries.data() + starts[cell + 1]};
    }
};

} // namespace

struct kvoPaper::HitIndex {
    // What the grids were built from.
    uint64_t epoch = 0;
    uint64_t version = 0;
    int count = -1;
    kvoViewInterface* view = nullptr;
    LONG sixteenPixels = 0; // logical
    LONG pixelsPerMillion = 0;

    // Most children in the fine grid, the large ones in the coarse one; a
    // cell's children whose reach misses the point are passed over.
    Grid fine, coarse;
    std::vector<Reach> reaches;
    // Asked at every point, ascending: selected children (their handles
    // answer beyond the box) and kinds without a box.
    std::vector<int> always;
};

bool kvoPaper::HitCandidates(const POINT& p, std::vector<int>* order, std::vector<int>* handles)
{
    kvoViewInterface* view = m_pViewport ? m_pViewport->m_pOwnerView : nullptr;
    if (!view)
        return false;
    // The near zone is sixteen pixels at the view's zoom, or the line's width.
    SIZE sixteen{0, 16};
    CSize logical;
    view->DeviceToLogicalSize(&logical, &sixteen);
    SIZE million{0, 1000000};
    CSize pixels;
    view->LogicalToDeviceSize(&pixels, &million);

    const std::lock_guard<std::mutex> lock(m_hitIndexLock);
    const int n = m_children.GetCount();
    const uint64_t epoch = kvoHitEpoch::Current();
    HitIndex* index = m_hitIndex.get();
    if (!index || index->epoch != epoch || index->version != m_children.GetVersion() || index->count != n ||
        index->view != view || index->sixteenPixels != logical.cy || index->pixelsPerMillion != pixels.cy) {
        if (!index) {
            m_hitIndex = std::make_shared<HitIndex>();
            index = m_hitIndex.get();
        }
        HitIndex& x = *index;
        x.epoch = epoch;
        x.version = m_children.GetVersion();
        x.count = n;
        x.view = view;
        x.sixteenPixels = logical.cy;
        x.pixelsPerMillion = pixels.cy;
        x.always.clear();

        // The near zone worked out once per line width, not per child.
        const kvoHitScope scope;
        std::vector<Reach>& reaches = x.reaches;
        reaches.assign(n > 0 ? size_t(n) : 0, Reach{});
        std::vector<int> boxed;
        Reach all{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
        for (int i = 0; i < n; ++i) {
            kvoGraphicObject* child = m_children.GetAt(i);
            if (!child)
                continue;
            Reach& r = reaches[size_t(i)];
            if ((child->GetFlags() & KVO_SELECTED) || !child->GetHitReach(&r.l, &r.t, &r.r, &r.b)) {
                x.always.push_back(i);
                continue;
            }
            boxed.push_back(i);
            all = Reach{std::min(all.l, r.l), std::min(all.t, r.t), std::max(all.r, r.r), std::max(all.b, r.b)};
        }
        // Fine cells about the size of the middle child: each child lies in a
        // few, and a cell's run is short next to the page's.
        int side = 0;
        if (!boxed.empty()) {
            std::vector<int64_t> sizes;
            sizes.reserve(boxed.size());
            for (int i : boxed)
                sizes.push_back(std::max(reaches[size_t(i)].r - reaches[size_t(i)].l, reaches[size_t(i)].b - reaches[size_t(i)].t) + 1);
            std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
            const double across = double(std::max(all.r - all.l, all.b - all.t) + 1);
            side = int(std::clamp<double>(std::ceil(across / double(sizes[sizes.size() / 2])), 1,
                                          std::min(256.0, std::ceil(std::sqrt(double(n))))));
        }
        x.fine.Frame(all, side);
        x.coarse.Frame(all, std::min(side, kCoarseSide));
        std::vector<int> small, large;
        for (int i : boxed)
            (x.fine.Cells(reaches[size_t(i)]) > kMaxFineCells ? large : small).push_back(i);
        x.fine.Place(reaches, small);
        x.coarse.Place(reaches, large);
    }

    // The runs of the point's cells and the children asked everywhere,
    // merged front first.
    const HitIndex& x = *index;
    std::pair<const int*, const int*> runs[3] = {{x.always.data(), x.always.data() + x.always.size()},
                                                 x.fine.At(p), x.coarse.At(p)};
    size_t total = 0;
    for (const auto& [from, to] : runs)
        total += size_t(to - from);
    order->clear();
    order->reserve(total);
    handles->assign(x.always.rbegin(), x.always.rend());
    for (;;) {
        auto* best = static_cast<std::pair<const int*, const int*>*>(nullptr);
        for (auto& run : runs)
            if (run.first != run.second && (!best || *(run.second - 1) > *(best->second - 1)))
                best = &run;
        if (!best)
            break;
        const int i = *--best->second;
        const Reach& r = x.reaches[size_t(i)];
        if (best == &runs[0] || (p.x >= r.l && p.x <= r.r && p.y >= r.t && p.y <= r.b))
            order->push_back(i);
    }
    return true;
}

kvoGraphicObject* kvoPaper::HitTest(const POINT* p)
{
    if (!p || !IsShown())
        return nullptr;
    thread_local std::vector<int> order, handles;
    if (!HitCandidates(*p, &order, &handles))
        return HitTestEvery(p);
    return HitTestAmong(p, order, handles);
}

kvoGraphicObject* kvoPaper::HitTestEvery(const POINT* p)
{
    if (!p || !IsShown())
        return nullptr;
    std::vector<int> order(size_t(m_children.GetCount()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(order.size() - 1 - i);
    return HitTestAmong(p, order, order);
}

kvoGraphicObject* kvoPaper::HitTestAmong(const POINT* p, const std::vector<int>& order,
                                         const std::vector<int>& handles)
{
    const kvoHitScope scope;
    for (int i : handles) {
        kvoGraphicObject* child = m_children.GetAt(i);
        // An unselected object of a plain kind has no handle that answers.
        if (!child || (!(child->GetFlags() & KVO_SELECTED) && child->HasHitBoxKind()))
            continue;
        kvoGraphicObject* hit = child->HitTest(p);
        if (hit && (hit->GetKind() & KVO_KIND_HANDLE_BIT) && hit->GetParent() &&
            (hit->GetParent()->GetFlags() & KVO_SELECTED))
            return hit;
    }
    kvoGraphicObject* selected = nullptr;
    kvoGraphicObject* top = nullptr;
    // Below an unlocked top object nothing changes the answer; below a
    // locked one only the first selected object does.
    for (size_t k = 0; k < order.size() && !(top && (selected || !(top->GetFlags() & KVO_LOCKED))); ++k) {
        kvoGraphicObject* child = m_children.GetAt(order[k]);
        if (!child || !child->HitTest(p))
            continue;
        if (!top)
            top = child;
        if (!selected && (child->GetFlags() & KVO_SELECTED))
            selected = child;
    }
    if (!top)
        return kvoRect::HitTestInside(p->x, p->y) ? this : nullptr;
    if (!selected || selected == top)
        return top;
    const BOOL topLocked = (top->GetFlags() & KVO_LOCKED) != 0;
    const BOOL selectedLocked = (selected->GetFlags() & KVO_LOCKED) != 0;
    return topLocked && !selectedLocked ? selected : top;
}
