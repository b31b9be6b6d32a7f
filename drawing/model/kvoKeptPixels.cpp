#include "drawing/model/kvoKeptPixels.h"

#include "platform/base/KeptByKey.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/PixelRuns.h"

#include <QImage>

#include <atomic>
#include <condition_variable>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// A picture larger than this is drawn anew each time: a zoomed-in object
// would take more memory than its drawing costs.
constexpr qint64 kMaxPixels = 1 << 19;
// Pixels a kept picture reaches beyond its box on each side.
constexpr int kReach = 4;

// The keep is in shards of their own lock: a view is drawn on several
// threads at once.
constexpr size_t kShards = 8;

struct Kept {
    PixelRuns runs;
    QPoint corner;       // the picture's top-left corner, from the viewport origin
    bool usable = false; // false: remembered as drawn anew each time
    CPoint position;     // where the drawing left the current position
};

// Paints counted across views: what a paint used is never given up for
// what it or the next one would keep.
std::atomic<uint64_t> g_paint{1};
std::atomic<size_t> g_made{0};

class Keep {
public:
    std::shared_ptr<const Kept> Find(const std::string& key)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, it->second.place);
        it->second.used = g_paint.load(std::memory_order_relaxed);
        return it->second.kept;
    }

    // Whether key was seen in an earlier paint, remembering it if not: the
    // bands of one paint that each draw an object have seen it once.
    bool Seen(const std::string& key)
    {
        const uint64_t now = g_paint.load(std::memory_order_relaxed);
        std::lock_guard lock(m_mutex);
        if (m_budget == 0)
            return false;
        // Only keys: a page seen once at many zooms may not push real
        // pictures out, so these have a count of their own.
        if (m_seen.size() >= kMaxSeen)
            m_seen.clear();
        const auto [it, added] = m_seen.try_emplace(key, now);
        return !added && it->second != now;
    }

    // Whether this thread may draw the pixels for key: not while another
    // does, nor while the keep is full of pictures the last paints used.
    bool StartDrawing(const std::string& key)
    {
        std::lock_guard lock(m_mutex);
        if (m_budget == 0 || (m_full && !CanGiveUpOne()))
            return false;
        m_full = false;
        return m_drawing.insert(key).second;
    }

    void FinishDrawing(const std::string& key, std::shared_ptr<const Kept> kept)
    {
        std::lock_guard lock(m_mutex);
        m_drawing.erase(key);
        if (m_entries.count(key))
            return;
        const size_t bytes = kept->runs.Bytes() + 2 * key.size() + 128;
        while (m_bytes + bytes > m_budget && CanGiveUpOne())
            GiveUpOne();
        // What does not fit is not kept: giving up pictures a paint still
        // draws from would only have it draw them again, and more.
        if (m_bytes + bytes > m_budget) {
            m_full = true;
            return;
        }
        m_seen.erase(key);
        m_order.push_front(key);
        m_entries.emplace(key, Entry{std::move(kept), m_order.begin(), bytes, g_paint.load(std::memory_order_relaxed)});
        m_bytes += bytes;
    }

    size_t Bytes()
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }

    size_t SetBudget(size_t bytes)
    {
        std::lock_guard lock(m_mutex);
        const size_t old = m_budget;
        m_budget = bytes;
        m_full = false;
        while (m_bytes > m_budget && !m_order.empty())
            GiveUpOne();
        if (m_budget == 0)
            m_seen.clear();
        return old;
    }

private:
    static constexpr size_t kMaxSeen = 1 << 16;

    struct Entry {
        std::shared_ptr<const Kept> kept;
        std::list<std::string>::iterator place;
        size_t bytes = 0;
        uint64_t used = 0; // the paint that last drew from it
    };

    // The least recently used goes, unless this paint or the one before used it.
    bool CanGiveUpOne() const
    {
        if (m_order.empty())
            return false;
        const uint64_t now = g_paint.load(std::memory_order_relaxed);
        return m_entries.find(m_order.back())->second.used + 1 < now;
    }

    void GiveUpOne()
    {
        const auto it = m_entries.find(m_order.back());
        m_bytes -= it->second.bytes;
        m_entries.erase(it);
        m_order.pop_back();
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
    std::list<std::string> m_order; // most recently used first
    std::unordered_set<std::string> m_drawing;
    std::unordered_map<std::string, uint64_t> m_seen; // the paint each was first seen in
    size_t m_bytes = 0;
    size_t m_budget = (size_t(96) << 20) / kShards;
    bool m_full = false; // a picture was refused, and none could be given up since
};

Keep* Keeps()
{
    static Keep keeps[kShards];
    return keeps;
}

Keep& KeepOf(const std::string& key)
{
    return Keeps()[std::hash<std::string>()(key) % kShards];
}

// What dc draws with draw, on a clear picture covering bounds.
std::shared_ptr<const Kept> Make(CDC* dc, const QRect& bounds, const QPoint& origin, const kvoKeptDrawing& how,
                                 const CPoint& position, const std::function<void(CDC*)>& draw)
{
    g_made.fetch_add(1, std::memory_order_relaxed);
    auto made = std::make_shared<Kept>();
    made->corner = bounds.topLeft() - origin;
    QImage picture(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return made;
    picture.fill(Qt::transparent);
    CDC on;
    on.CreateForImage(&picture);
    on.SetMapMode(dc->GetMapMode());
    on.SetWindowExt(dc->GetWindowExt().cx, dc->GetWindowExt().cy);
    on.SetViewportExt(dc->GetViewportExt().cx, dc->GetViewportExt().cy);
    on.SetWindowOrg(dc->GetWindowOrg().x, dc->GetWindowOrg().y);
    on.SetViewportOrg(origin.x() - bounds.left(), origin.y() - bounds.top());
    if (how.startsAtPosition)
        on.MoveTo(position.x, position.y);
    draw(&on);
    made->position = on.GetCurrentPosition();
    on.Flush();
    on.DeleteDC();
    // Only pixels untouched or opaque give, drawn over the page, the
    // pixels of drawing anew; and nothing may reach the edge, where
    // the picture would have cut it.
    made->usable = made->runs.Take(picture) && !made->runs.ReachesEdge(kReach / 2);
    if (!made->usable)
        made->runs = PixelRuns();
    return made;
}

struct BandOfThread {
    kvoSharedPixels::Table* table = nullptr;
    QRect clip;
};
thread_local BandOfThread t_band;

} // namespace

struct kvoSharedPixels::Table {
    std::mutex mutex;
    std::condition_variable drawn;
    // null while a band draws it
    std::unordered_map<std::string, std::shared_ptr<const Kept>> pictures;

    // The picture for key: drawn here by make if no band has drawn it, else
    // the one drawn, once its band has finished it.
    std::shared_ptr<const Kept> Get(const std::string& key, const std::function<std::shared_ptr<const Kept>()>& make)
    {
        std::unique_lock lock(mutex);
        const auto [it, added] = pictures.try_emplace(key);
        if (!added) {
            drawn.wait(lock, [&] { return pictures.find(key)->second != nullptr; });
            return pictures.find(key)->second;
        }
        lock.unlock();
        std::shared_ptr<const Kept> made = make();
        lock.lock();
        pictures.find(key)->second = made;
        lock.unlock();
        drawn.notify_all();
        return made;
    }
};

kvoSharedPixels::kvoSharedPixels() : m_table(new Table) {}

kvoSharedPixels::~kvoSharedPixels() = default;

kvoSharedPixels::Band::Band(kvoSharedPixels& shared, const QRect& clip)
{
    t_band = BandOfThread{shared.m_table.get(), clip};
}

kvoSharedPixels::Band::~Band()
{
    t_band = BandOfThread{};
}

bool kvoDrawKeptPixels(CDC* dc, const std::string& key, const QRect& device, const kvoKeptDrawing& how,
                       const std::function<void(CDC*)>& draw)
{
    if (!dc || !dc->KeepsPixels() || dc->GetROP2() != R2_COPYPEN || device.isEmpty() || !dc->RasterTarget())
        return false;
    // The painter cuts a one-pixel line where it leaves the picture and
    // steps it on from the cut, which can move its pixels: the kept picture
    // reaches a little beyond the box, and unless the drawing comes out
    // alike wherever it is cut, only a box whose picture lies wholly on the
    // target is kept, so that neither cuts what it draws.
    const QRect bounds = device.adjusted(-kReach, -kReach, kReach, kReach);
    if (qint64(bounds.width()) * bounds.height() > kMaxPixels ||
        (!how.cutAlike && !dc->RasterTarget()->rect().contains(bounds)))
        return false;

    // The mapping but for the viewport origin, which moves with a scroll:
    // device points then move by whole pixels, and the box with them.
    const CPoint vpOrg = dc->GetViewportOrg();
    const QPoint origin(vpOrg.x, vpOrg.y);
    std::string full = key;
    kvoAppendKey(full, dc->GetMapMode());
    kvoAppendKey(full, how.cutAlike);
    const CPoint position = dc->GetCurrentPosition();
    if (how.startsAtPosition)
        for (const auto v : {position.x, position.y})
            kvoAppendKey(full, int32_t(v));
    for (const auto& v : {dc->GetWindowOrg().x, dc->GetWindowOrg().y, dc->GetWindowExt().cx, dc->GetWindowExt().cy,
                          dc->GetViewportExt().cx, dc->GetViewportExt().cy})
        kvoAppendKey(full, int32_t(v));
    const QRect box = device.translated(-origin);
    for (const int v : {box.left(), box.top(), box.width(), box.height()})
        kvoAppendKey(full, int32_t(v));

    Keep& keep = KeepOf(full);
    std::shared_ptr<const Kept> kept = keep.Find(full);
    auto make = [&] { return Make(dc, bounds, origin, how, position, draw); };
    if (!kept && how.acrossBands && t_band.table && !t_band.clip.contains(bounds)) {
        // Other bands draw it too: drawn whole once for them all.
        kept = t_band.table->Get(full, [&] {
            std::shared_ptr<const Kept> made = make();
            if (keep.Seen(full) && keep.StartDrawing(full))
                keep.FinishDrawing(full, made);
            return made;
        });
    }
    // What is seen once (a first paint at a zoom, a strip scrolled past) is
    // drawn as before; the second time it is kept.
    if (!kept) {
        if (!keep.Seen(full) || !keep.StartDrawing(full))
            return false;
        kept = make();
        keep.FinishDrawing(full, kept);
    }
    if (!kept->usable)
        return false;
    const QPoint at = kept->corner + origin;
    if (!dc->DrawPixelRuns(at.x(), at.y(), kept->runs))
        return false;
    if (how.movesPosition)
        dc->MoveTo(kept->position.x, kept->position.y);
    return true;
}

void kvoKeptPixelsNewPaint()
{
    g_paint.fetch_add(1, std::memory_order_relaxed);
    KeptByKeyNewPaint();
}

size_t kvoSetKeptPixelsBudget(size_t bytes)
{
    size_t old = 0;
    for (size_t i = 0; i < kShards; ++i)
        old += Keeps()[i].SetBudget(bytes / kShards);
    return old;
}

size_t kvoKeptPixelsMade()
{
    return g_made.load(std::memory_order_relaxed);
}

size_t kvoKeptPixelsBytes()
{
    size_t bytes = 0;
    for (size_t i = 0; i < kShards; ++i)
        bytes += Keeps()[i].Bytes();
    return bytes;
}
