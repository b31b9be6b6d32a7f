#include "drawing/model/kvoKeptPixels.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/PixelRuns.h"

#include <QImage>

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
    bool seen = false;   // only seen once so far: not drawn on a picture yet
    CPoint position;     // where the drawing left the current position
};

class Keep {
public:
    std::shared_ptr<const Kept> Find(const std::string& key)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, it->second.place);
        return it->second.kept;
    }

    // Whether this thread may draw the pixels for key; false while another does.
    bool StartDrawing(const std::string& key)
    {
        std::lock_guard lock(m_mutex);
        return m_budget > 0 && m_drawing.insert(key).second;
    }

    // Remembers key as seen once, where nothing is kept for it.
    void Mark(const std::string& key)
    {
        std::lock_guard lock(m_mutex);
        if (m_budget == 0 || m_entries.count(key))
            return;
        auto seen = std::make_shared<Kept>();
        seen->seen = true;
        Add(key, std::move(seen));
    }

    void FinishDrawing(const std::string& key, std::shared_ptr<const Kept> kept)
    {
        std::lock_guard lock(m_mutex);
        m_drawing.erase(key);
        if (const auto it = m_entries.find(key); it != m_entries.end()) {
            if (!it->second.kept->seen)
                return;
            m_bytes -= it->second.bytes;
            m_order.erase(it->second.place);
            m_entries.erase(it);
        }
        Add(key, std::move(kept));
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
        Trim();
        return old;
    }

private:
    struct Entry {
        std::shared_ptr<const Kept> kept;
        std::list<std::string>::iterator place;
        size_t bytes = 0;
    };

    void Add(const std::string& key, std::shared_ptr<const Kept> kept)
    {
        const size_t bytes = kept->runs.Bytes() + 2 * key.size() + 128;
        if (bytes > m_budget)
            return;
        m_order.push_front(key);
        m_entries.emplace(key, Entry{std::move(kept), m_order.begin(), bytes});
        m_bytes += bytes;
        Trim();
    }

    // The least recently used go first.
    void Trim()
    {
        while (m_bytes > m_budget && !m_order.empty()) {
            const auto it = m_entries.find(m_order.back());
            m_bytes -= it->second.bytes;
            m_entries.erase(it);
            m_order.pop_back();
        }
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
    std::list<std::string> m_order; // most recently used first
    std::unordered_set<std::string> m_drawing;
    size_t m_bytes = 0;
    size_t m_budget = (size_t(96) << 20) / kShards;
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

} // namespace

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
    // What is seen once (a first paint at a zoom, a strip scrolled past) is
    // drawn as before; the second time it is kept.
    if (!kept) {
        keep.Mark(full);
        return false;
    }
    if (kept->seen) {
        if (!keep.StartDrawing(full))
            return false;
        auto made = std::make_shared<Kept>();
        made->corner = bounds.topLeft() - origin;
        QImage picture(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        if (!picture.isNull()) {
            picture.fill(Qt::transparent);
            CDC on;
            on.CreateForImage(&picture);
            on.SetMapMode(dc->GetMapMode());
            on.SetWindowExt(dc->GetWindowExt().cx, dc->GetWindowExt().cy);
            on.SetViewportExt(dc->GetViewportExt().cx, dc->GetViewportExt().cy);
            on.SetWindowOrg(dc->GetWindowOrg().x, dc->GetWindowOrg().y);
            on.SetViewportOrg(vpOrg.x - bounds.left(), vpOrg.y - bounds.top());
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
        }
        keep.FinishDrawing(full, made);
        kept = std::move(made);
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

size_t kvoSetKeptPixelsBudget(size_t bytes)
{
    size_t old = 0;
    for (size_t i = 0; i < kShards; ++i)
        old += Keeps()[i].SetBudget(bytes / kShards);
    return old;
}

size_t kvoKeptPixelsBytes()
{
    size_t bytes = 0;
    for (size_t i = 0; i < kShards; ++i)
        bytes += Keeps()[i].Bytes();
    return bytes;
}
