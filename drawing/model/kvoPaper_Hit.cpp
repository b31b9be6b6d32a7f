// Hit tests on a page. A page of thousands of objects is asked on every
// pointer move; a grid of the children's hit reaches, kept between tests and
// mended for the children an edit moved, lets a test ask the few children
// near the point.
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoHitEpoch.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoViewInterface.h"
#include "drawing/model/kvoViewport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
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

// What a child is to the index: asked at every point, placed by its reach,
// or neither (an empty slot).
enum class HitPlace : char { None, Always, Boxed };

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
    std::vector<HitPlace> places;
    // Asked at every point, ascending: selected children (their handles
    // answer beyond the box) and kinds without a box.
    std::vector<int> always;
    // Children an edit moved since the grids were built, ascending: asked
    // by their reach here, and passed over where the grids still hold them.
    std::vector<int> moved;
    std::vector<char> stale;
    // The children by address, for the edits that name the object they
    // touched; made on the first such edit after a build.
    std::vector<std::pair<const void*, int>> byObject;

    // The place and reach of the child as it stands.
    static HitPlace PlaceOf(kvoGraphicObject* child, Reach* r)
    {
        if (!child)
            return HitPlace::None;
        if ((child->GetFlags() & KVO_SELECTED) || !child->GetHitReach(&r->l, &r->t, &r->r, &r->b))
            return HitPlace::Always;
        return HitPlace::Boxed;
    }

    void Build(const qelOwnedPtrArray<kvoGraphicObject>& children)
    {
        const int n = children.GetCount();
        reaches.assign(size_t(n), Reach{});
        places.assign(size_t(n), HitPlace::None);
        stale.assign(size_t(n), 0);
        always.clear();
        moved.clear();
        byObject.clear();
        std::vector<int> boxed;
        Reach all{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
        for (int i = 0; i < n; ++i) {
            Reach& r = reaches[size_t(i)];
            places[size_t(i)] = PlaceOf(children.GetAt(i), &r);
            if (places[size_t(i)] == HitPlace::Always)
                always.push_back(i);
            if (places[size_t(i)] != HitPlace::Boxed)
                continue;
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
        fine.Frame(all, side);
        coarse.Frame(all, std::min(side, kCoarseSide));
        std::vector<int> small, large;
        for (int i : boxed)
            (fine.Cells(reaches[size_t(i)]) > kMaxFineCells ? large : small).push_back(i);
        fine.Place(reaches, small);
        coarse.Place(reaches, large);
    }

    // Brings the index up to the children's places and reaches after edits
    // that left the list as it was: each child whose place or reach moved
    // leaves the grids for the short list of moved ones. False where so many
    // moved that building anew costs less.
    bool Update(const qelOwnedPtrArray<kvoGraphicObject>& children)
    {
        const int n = children.GetCount();
        for (int i = 0; i < n; ++i) {
            if (!Mend(children, i))
                return false;
        }
        return true;
    }

    // The same for the children `touched` names alone; false where one is
    // no child of this list (another page's, or one inside a group), which
    // only Update can follow.
    bool UpdateTouched(const qelOwnedPtrArray<kvoGraphicObject>& children, const std::vector<const void*>& touched)
    {
        if (byObject.empty()) {
            const int n = children.GetCount();
            byObject.reserve(size_t(n));
            for (int i = 0; i < n; ++i)
                byObject.emplace_back(children.GetAt(i), i);
            std::sort(byObject.begin(), byObject.end());
        }
        // A child mended before one is missed is only mended again by Update.
        for (const void* who : touched) {
            const auto at = std::lower_bound(byObject.begin(), byObject.end(), std::pair<const void*, int>(who, -1));
            if (at == byObject.end() || at->first != who || !Mend(children, at->second))
                return false;
        }
        return true;
    }

    // The children that reach p, front first, one at a time: a hit test
    // mostly stops at the first.
    struct Cursor {
        std::pair<const int*, const int*> runs[4];
        POINT p;
    };
    Cursor Candidates(const POINT& p) const
    {
        return Cursor{{{always.data(), always.data() + always.size()},
                       {moved.data(), moved.data() + moved.size()},
                       fine.At(p),
                       coarse.At(p)},
                      p};
    }
    // The next child index, or -1.
    int Next(Cursor& c) const
    {
        for (;;) {
            std::pair<const int*, const int*>* best = nullptr;
            for (auto& run : c.runs)
                if (run.first != run.second && (!best || *(run.second - 1) > *(best->second - 1)))
                    best = &run;
            if (!best)
                return -1;
            const int i = *--best->second;
            if (best == &c.runs[0])
                return i;
            if (best != &c.runs[1] && stale[size_t(i)])
                continue;
            const Reach& r = reaches[size_t(i)];
            if (c.p.x >= r.l && c.p.x <= r.r && c.p.y >= r.t && c.p.y <= r.b)
                return i;
        }
    }

private:
    // Child i's place and reach brought up to date; false where too many
    // children have moved for the short list.
    bool Mend(const qelOwnedPtrArray<kvoGraphicObject>& children, int i)
    {
        constexpr size_t kMaxMoved = 64;
        Reach r{};
        const HitPlace place = PlaceOf(children.GetAt(i), &r);
        HitPlace& was = places[size_t(i)];
        Reach& reach = reaches[size_t(i)];
        if (place == was &&
            (place != HitPlace::Boxed || (r.l == reach.l && r.t == reach.t && r.r == reach.r && r.b == reach.b)))
            return true;
        if (was == HitPlace::Boxed)
            stale[size_t(i)] = 1;
        Leave(always, i);
        Leave(moved, i);
        if (place == HitPlace::Always)
            Join(always, i);
        else if (place == HitPlace::Boxed)
            Join(moved, i);
        was = place;
        reach = r;
        return moved.size() <= kMaxMoved;
    }

    static void Leave(std::vector<int>& list, int i)
    {
        const auto at = std::lower_bound(list.begin(), list.end(), i);
        if (at != list.end() && *at == i)
            list.erase(at);
    }
    static void Join(std::vector<int>& list, int i) { list.insert(std::lower_bound(list.begin(), list.end(), i), i); }
};

const kvoPaper::HitIndex* kvoPaper::CurrentHitIndex()
{
    kvoViewInterface* view = m_pViewport ? m_pViewport->m_pOwnerView : nullptr;
    if (!view)
        return nullptr;
    // The near zone is sixteen pixels at the view's zoom, or the line's width.
    SIZE sixteen{0, 16};
    CSize logical;
    view->DeviceToLogicalSize(&logical, &sixteen);
    SIZE million{0, 1000000};
    CSize pixels;
    view->LogicalToDeviceSize(&pixels, &million);

    const int n = m_children.GetCount();
    const uint64_t epoch = kvoHitEpoch::Current();
    HitIndex* index = m_hitIndex.get();
    const bool sameList = index && index->version == m_children.GetVersion() && index->count == n &&
                          index->view == view && index->sixteenPixels == logical.cy &&
                          index->pixelsPerMillion == pixels.cy;
    if (!sameList || index->epoch != epoch) {
        if (!index) {
            m_hitIndex = std::make_shared<HitIndex>();
            index = m_hitIndex.get();
        }
        HitIndex& x = *index;
        // The near zone worked out once per line width, not per child.
        const kvoHitScope scope;
        thread_local std::vector<const void*> touched;
        const bool mended = sameList && ((kvoHitEpoch::Touched(x.epoch, epoch, &touched) &&
                                          x.UpdateTouched(m_children, touched)) ||
                                         x.Update(m_children));
        if (!mended)
            x.Build(m_children);
        x.epoch = epoch;
        x.version = m_children.GetVersion();
        x.count = n;
        x.view = view;
        x.sixteenPixels = logical.cy;
        x.pixelsPerMillion = pixels.cy;
    }

    return index;
}

kvoGraphicObject* kvoPaper::HitTest(const POINT* p)
{
    if (!p || !IsShown())
        return nullptr;
    thread_local std::vector<int> handles;
    std::unique_lock<std::mutex> lock(m_hitIndexLock);
    const HitIndex* index = CurrentHitIndex();
    if (!index) {
        lock.unlock();
        return HitTestEvery(p);
    }
    handles.assign(index->always.rbegin(), index->always.rend());
    HitIndex::Cursor cursor = index->Candidates(*p);
    return HitTestAmong(p, [&] { return index->Next(cursor); }, handles);
}

kvoGraphicObject* kvoPaper::HitTestEvery(const POINT* p)
{
    if (!p || !IsShown())
        return nullptr;
    std::vector<int> order(size_t(m_children.GetCount()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(order.size() - 1 - i);
    size_t k = 0;
    return HitTestAmong(p, [&] { return k < order.size() ? order[k++] : -1; }, order);
}

kvoGraphicObject* kvoPaper::HitTestAmong(const POINT* p, const std::function<int()>& next,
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
    for (int i; !(top && (selected || !(top->GetFlags() & KVO_LOCKED))) && (i = next()) >= 0;) {
        kvoGraphicObject* child = m_children.GetAt(i);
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
