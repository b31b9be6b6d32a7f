// Hit tests on a page. A page of thousands of objects is asked on every
// pointer move; a grid of the children's hit reaches, kept between tests and
// mended for the children an edit moved, added or removed, lets a test ask
// the few children near the point.
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoHitEpoch.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoViewInterface.h"
#include "drawing/model/kvoViewport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// The names the edits give (a child's address, its pen's) to the keys of
// the children: open addressing, at most three quarters full, so that an
// edit naming one object finds its child at once however many the page
// holds.
class NameTable {
public:
    void Reset(size_t names)
    {
        size_t size = 64;
        while (size < names + names / 2 + 64)
            size *= 2;
        m_cells.assign(size, Cell{});
        m_used = 0;
    }

    void Add(const void* name, int key)
    {
        if (!name)
            return;
        if (4 * (m_used + 1) > 3 * m_cells.size())
            Grow();
        size_t c = Home(name);
        while (m_cells[c].name)
            c = (c + 1) & Mask();
        m_cells[c] = Cell{name, key};
        ++m_used;
    }

    void Remove(const void* name, int key)
    {
        if (!name)
            return;
        size_t c = Home(name);
        while (m_cells[c].name && !(m_cells[c].name == name && m_cells[c].key == key))
            c = (c + 1) & Mask();
        if (!m_cells[c].name)
            return;
        // The later cells of the run move up into the hole where their home
        // lies at or before it, so that no search stops short of them.
        size_t hole = c;
        for (size_t next = (hole + 1) & Mask(); m_cells[next].name; next = (next + 1) & Mask())
            if (((next - Home(m_cells[next].name)) & Mask()) >= ((next - hole) & Mask())) {
                m_cells[hole] = m_cells[next];
                hole = next;
            }
        m_cells[hole] = Cell{};
        --m_used;
    }

    // The keys name stands for: mostly one, none for a name of no child.
    void Find(const void* name, std::vector<int>* keys) const
    {
        keys->clear();
        for (size_t c = Home(name); m_cells[c].name; c = (c + 1) & Mask())
            if (m_cells[c].name == name)
                keys->push_back(m_cells[c].key);
    }

private:
    struct Cell {
        const void* name = nullptr;
        int key = -1;
    };

    size_t Mask() const { return m_cells.size() - 1; }
    size_t Home(const void* name) const
    {
        // Addresses share their low bits: mixed, so that neighbours spread.
        uint64_t x = reinterpret_cast<uintptr_t>(name);
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return size_t(x) & Mask();
    }
    void Grow()
    {
        std::vector<Cell> old(m_cells.size() * 2);
        old.swap(m_cells);
        m_used = 0;
        for (const Cell& c : old)
            if (c.name)
                Add(c.name, c.key);
    }

    std::vector<Cell> m_cells;
    size_t m_used = 0;
};

// The `count` entries of v at `at` become `now`: the first of them kept,
// new ones value-made, the later entries moved along.
template <typename T>
void Splice(std::vector<T>& v, size_t at, size_t count, size_t now)
{
    if (now > count)
        v.insert(v.begin() + std::ptrdiff_t(at + count), now - count, T{});
    else if (now < count)
        v.erase(v.begin() + std::ptrdiff_t(at + now), v.begin() + std::ptrdiff_t(at + count));
}

} // namespace

// What a child is to the index: asked at every point, placed by its reach,
// or neither (an empty slot).
enum class HitPlace : char { None, Always, Boxed };

struct kvoPaper::HitIndex {
    // More children moved, or more come or gone in one edit, and building
    // anew costs less than asking them one by one.
    static constexpr size_t kMaxMoved = 64;

    // What the index was brought up to.
    uint64_t epoch = 0;
    uint64_t gone = 0;
    uint64_t version = 0;
    kvoViewInterface* view = nullptr;
    LONG sixteenPixels = 0; // logical
    LONG pixelsPerMillion = 0;

    // Most children in the fine grid, the large ones in the coarse one; a
    // cell's children whose reach misses the point are passed over. The
    // grids hold children by key, so that children coming and going leave
    // them as they are.
    Grid fine, coarse;
    // By child index: the child and its pen at 2i and 2i + 1, the names
    // the edits give. Only compared: a child that left may be deleted.
    std::vector<const void*> names;
    std::vector<Reach> reaches;
    std::vector<HitPlace> places;
    // Each child's key, given as it joins (at a build, its index). Children
    // kept keep their order, so the grids' runs stay in child order.
    std::vector<int> keyOf;
    // By key: the child's index, -1 once it left; whether the grids hold
    // its reach as it stands.
    std::vector<int> indexOf;
    std::vector<char> placed;
    NameTable byName;
    // Asked at every point, ascending: selected children (their handles
    // answer beyond the box) and kinds without a box.
    std::vector<int> always;
    // Children an edit moved or added since the grids were built,
    // ascending, asked by their reach here.
    std::vector<int> moved;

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
        names.resize(2 * size_t(n));
        reaches.assign(size_t(n), Reach{});
        places.assign(size_t(n), HitPlace::None);
        keyOf.resize(size_t(n));
        indexOf.resize(size_t(n));
        placed.assign(size_t(n), 0);
        byName.Reset(names.size());
        always.clear();
        moved.clear();
        std::vector<int> boxed;
        Reach all{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
        for (int i = 0; i < n; ++i) {
            kvoGraphicObject* child = children.GetAt(i);
            keyOf[size_t(i)] = i;
            indexOf[size_t(i)] = i;
            Name(size_t(i), child);
            Reach& r = reaches[size_t(i)];
            places[size_t(i)] = PlaceOf(child, &r);
            if (places[size_t(i)] == HitPlace::Always)
                always.push_back(i);
            if (places[size_t(i)] != HitPlace::Boxed)
                continue;
            boxed.push_back(i);
            placed[size_t(i)] = 1;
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

    // Brings the index up to a list that changed in one run: the children
    // before and after it are the objects the index knew, in their order,
    // so only the run's own are asked and the later ones renumbered. `gone`:
    // the objects deleted since, whose addresses new children may have
    // taken. The names of the children that left go to `left`. False where
    // the run is long.
    bool MendList(const qelOwnedPtrArray<kvoGraphicObject>& children, const std::vector<const void*>& gone,
                  std::vector<const void*>* left)
    {
        const size_t was = places.size(), now = size_t(children.GetCount());
        size_t head = 0;
        while (head < was && head < now && names[2 * head] == children.GetAt(int(head)))
            ++head;
        size_t tail = 0;
        while (tail < was - head && tail < now - head &&
               names[2 * (was - 1 - tail)] == children.GetAt(int(now - 1 - tail)))
            ++tail;
        const size_t out = was - head - tail, in = now - head - tail;
        // Keys are not given back: a long run of adds and deletes builds anew.
        if (out > kMaxMoved || in > kMaxMoved || indexOf.size() + in > 2 * now + 1024)
            return false;

        for (size_t i = head; i < head + out; ++i) {
            Void(i);
            indexOf[size_t(keyOf[i])] = -1;
            for (const void* name : {names[2 * i], names[2 * i + 1]}) {
                byName.Remove(name, keyOf[i]);
                left->push_back(name);
            }
        }
        const int end = int(head + out), shift = int(in) - int(out);
        for (std::vector<int>* list : {&always, &moved}) {
            list->erase(std::remove_if(list->begin(), list->end(), [&](int i) { return i >= int(head) && i < end; }),
                        list->end());
            for (int& i : *list)
                if (i >= end)
                    i += shift;
        }
        Splice(names, 2 * head, 2 * out, 2 * in);
        Splice(reaches, head, out, in);
        Splice(places, head, out, in);
        Splice(keyOf, head, out, in);
        if (shift != 0)
            for (size_t i = head + in; i < now; ++i)
                indexOf[size_t(keyOf[i])] = int(i);
        for (size_t i = head; i < head + in; ++i) {
            keyOf[i] = int(indexOf.size());
            indexOf.push_back(int(i));
            placed.push_back(0);
            Name(i, children.GetAt(int(i)));
            places[i] = HitPlace::None;
            if (!Mend(children, int(i)))
                return false;
        }
        // A child kept in its place at a deleted object's address is another
        // object: asked like one an edit moved.
        for (const void* who : gone) {
            byName.Find(who, &found);
            for (int key : found)
                if (indexOf[size_t(key)] >= 0 && !Mend(children, indexOf[size_t(key)]))
                    return false;
        }
        return true;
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

    // The same for the children `touched` names (by themselves or by their
    // pen) alone. A name of no child but in `left` (children that left,
    // objects deleted) has nothing to mend; false where a name is of no
    // child at all (another page's, or one inside a group), which only
    // Update can follow.
    bool UpdateTouched(const qelOwnedPtrArray<kvoGraphicObject>& children, std::vector<const void*>& touched,
                       const std::vector<const void*>& left)
    {
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        // A child mended before one is missed is only mended again by Update.
        for (const void* who : touched) {
            byName.Find(who, &found);
            if (found.empty() && std::find(left.begin(), left.end(), who) == left.end())
                return false;
            for (int key : found)
                if (indexOf[size_t(key)] >= 0 && !Mend(children, indexOf[size_t(key)]))
                    return false;
        }
        return true;
    }

    // The children that reach p, front first, one at a time: a hit test
    // mostly stops at the first.
    struct Cursor {
        // always and moved (child indexes), then the cells of the grids (keys).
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
            int best = -1, at = -1;
            for (int k = 0; k < 4; ++k) {
                std::pair<const int*, const int*>& run = c.runs[k];
                for (; run.first != run.second; --run.second) {
                    const int v = *(run.second - 1);
                    const int i = k < 2 ? v : placed[size_t(v)] ? indexOf[size_t(v)] : -1;
                    if (i < 0)
                        continue; // a grid entry of a child since moved or gone
                    if (i > at) {
                        at = i;
                        best = k;
                    }
                    break;
                }
            }
            if (best < 0)
                return -1;
            --c.runs[best].second;
            if (best == 0)
                return at;
            const Reach& r = reaches[size_t(at)];
            if (c.p.x >= r.l && c.p.x <= r.r && c.p.y >= r.t && c.p.y <= r.b)
                return at;
        }
    }

private:
    void Name(size_t i, kvoGraphicObject* child)
    {
        names[2 * i] = child;
        names[2 * i + 1] = child ? child->GetLineDraw() : nullptr;
        byName.Add(names[2 * i], keyOf[i]);
        byName.Add(names[2 * i + 1], keyOf[i]);
    }

    // The grids' entries of child i void: it is asked from the lists or not
    // at all.
    void Void(size_t i) { placed[size_t(keyOf[i])] = 0; }

    // Child i's place and reach brought up to date; false where too many
    // children have moved for the short list.
    bool Mend(const qelOwnedPtrArray<kvoGraphicObject>& children, int i)
    {
        Reach r{};
        const HitPlace place = PlaceOf(children.GetAt(i), &r);
        HitPlace& was = places[size_t(i)];
        Reach& reach = reaches[size_t(i)];
        if (place == was &&
            (place != HitPlace::Boxed || (r.l == reach.l && r.t == reach.t && r.r == reach.r && r.b == reach.b)))
            return true;
        Void(size_t(i));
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

    // The keys of one name, kept for its room.
    std::vector<int> found;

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

    const uint64_t epoch = kvoHitEpoch::Current();
    const uint64_t gone = kvoHitEpoch::GoneCount();
    const uint64_t version = m_children.GetVersion();
    HitIndex* index = m_hitIndex.get();
    const bool sameView = index && index->view == view && index->sixteenPixels == logical.cy &&
                          index->pixelsPerMillion == pixels.cy;
    if (sameView && index->version == version && index->epoch == epoch) {
        // Objects deleted while the list stood still were none of its.
        index->gone = gone;
        return index;
    }
    if (!index) {
        m_hitIndex = std::make_shared<HitIndex>();
        index = m_hitIndex.get();
    }
    HitIndex& x = *index;
    // The near zone worked out once per line width, not per child.
    const kvoHitScope scope;
    thread_local std::vector<const void*> dead, left, touched;
    left.clear();
    bool mended = sameView;
    // The objects deleted since, with their pens: a child kept at one's
    // address is another object, and a name of the dead needs no mending.
    const bool deadKnown = mended && kvoHitEpoch::GoneSince(x.gone, gone, &dead);
    if (!deadKnown)
        dead.clear();
    if (mended && x.version != version)
        mended = deadKnown && x.MendList(m_children, dead, &left);
    if (mended && x.epoch != epoch) {
        left.insert(left.end(), dead.begin(), dead.end());
        mended = (kvoHitEpoch::Touched(x.epoch, epoch, &touched) && x.UpdateTouched(m_children, touched, left)) ||
                 x.Update(m_children);
    }
    if (!mended)
        x.Build(m_children);
    x.epoch = epoch;
    x.gone = gone;
    x.version = version;
    x.view = view;
    x.sixteenPixels = logical.cy;
    x.pixelsPerMillion = pixels.cy;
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
