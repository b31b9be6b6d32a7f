// The page's objects drawn in bands on several threads: rows or columns,
// whichever holds the objects more evenly (kvoBandCuts). Each thread draws
// into a picture of its own the size of the back buffer, with the view's
// mapping and a clip of its band, and copies the band's pixels to the kept
// image as soon as it is drawn: a copy of the whole part after the bands
// would touch the kept image's memory for the first time on every thread at
// once. The same device size matters: the painter cuts lines at the
// device's edges, and a dash pattern or a slanted line cut elsewhere lands
// on other pixels; a band-sized picture sharing the back buffer's rows
// would cut them at the band's edges.
#include "drawing/view/kvoView.h"

#include "drawing/model/kvoBandCuts.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoKeptPixels.h"
#include "drawing/model/kvoPaper.h"
#include "platform/base/HelperThreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

HelperThreads& ViewHelpers()
{
    static HelperThreads* helpers = new HelperThreads();
    return *helpers;
}

// Below this many pixels, or rows (columns) per band, waking threads costs
// more than it saves.
constexpr qint64 kMinBandedPixels = 64 * 1024;
constexpr int kMinBandRows = 32;
// Below this many pixels a copy is made on the calling thread.
constexpr qint64 kMinCopiedPixels = 256 * 1024;
// Pixels each band's clip reaches past its own.
constexpr int kBandOverlap = 2;

constexpr int kMaxThreads = 8;
std::atomic<int> g_paintThreads{0};

// The cores this process may run on: hardware_concurrency counts every core
// of the machine, and bands for cores the process cannot use only take
// turns on the ones it can, each drawing its objects again.
int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return int(std::thread::hardware_concurrency());
}

int DrawingThreads()
{
    const int set = g_paintThreads.load(std::memory_order_relaxed);
    const int threads = set > 0 ? set : UsableCores();
    return std::clamp(threads, 1, kMaxThreads);
}

struct Band {
    QRect own;   // the part's pixels this band draws: rows, or columns of a wide part
    QRect reach; // its clip
    CDC dc;
    std::vector<kvoGraphicObject*> children;
};

// The drawing thread's own picture, kept at the back buffer's size. Only
// its band's pixels are ever drawn and read: the rest is left unset and
// never takes memory.
CBitmap& ScratchOf(const QSize& size)
{
    thread_local CBitmap scratch;
    if (!scratch.Bitmap() || scratch.Bitmap()->image.size() != size) {
        scratch.DeleteObject();
        scratch.CreateUnset(size.width(), size.height());
    }
    return scratch;
}

} // namespace

void kvoView::CopyPixels(QImage& to, const QImage& from, const QRect& area)
{
    const QRect r = area & to.rect() & from.rect();
    if (r.isEmpty())
        return;
    // Taken here: scanLine on a thread would count a detach in the picture.
    uchar* const toBits = to.bits();
    const uchar* const fromBits = from.constBits();
    const qsizetype toLine = to.bytesPerLine(), fromLine = from.bytesPerLine();
    const size_t bytes = size_t(r.width()) * 4;
    auto rows = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            std::memcpy(toBits + y * toLine + r.left() * 4, fromBits + y * fromLine + r.left() * 4, bytes);
    };
    const int threads = DrawingThreads();
    if (threads < 2 || qint64(r.width()) * r.height() < kMinCopiedPixels) {
        rows(r.top(), r.bottom() + 1);
        return;
    }
    constexpr int kRowsEach = 64;
    std::atomic<int> next{r.top()};
    ViewHelpers().Run(threads - 1, [&] {
        for (int top; (top = next.fetch_add(kRowsEach)) <= r.bottom();)
            rows(top, std::min(top + kRowsEach, r.bottom() + 1));
    });
}

int kvoView::SetPaintThreads(int threads)
{
    return g_paintThreads.exchange(std::max(threads, 0));
}

bool kvoView::RenderBands(CDC* dc, const QRect& part)
{
    kvoCanvas* canvas = GetCanvas();
    kvoPaper* page = GetCurrentPage();
    QImage& back = m_backBuffer.Bitmap()->image;
    QImage& kept = m_kept.Bitmap()->image;
    const QRect area = part & back.rect() & kept.rect();
    const int threads = DrawingThreads();
    if (!canvas || !page || threads < 2 || qint64(area.width()) * area.height() < kMinBandedPixels)
        return false;

    // The bands are cut where they hold equal numbers of children, across
    // the side that gives the fullest band the fewest. One band per thread:
    // an object across bands is drawn in each, so more bands cost more than
    // they balance.
    CDC probe;
    probe.CreateCompatibleDC(dc);
    OnPrepareDC(&probe);
    probe.SelectObject(&m_backBuffer);
    {
        CRgn clip;
        clip.CreateRectRgn(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
        probe.SelectClipRgn(&clip);
    }
    const std::vector<kvoGraphicObject*> drawn = page->ChildrenToDraw(&probe);
    RECT cullBox{0, 0, 0, 0};
    int margin = 0;
    probe.GetClipBox(&cullBox);
    kvoGraphicObject::ToCullArea(&probe, &cullBox, &margin);
    kvoBandCuts best;
    bool across = area.width() > area.height();
    int length = 0;
    for (const bool columns : {true, false}) {
        const int side = columns ? area.width() : area.height();
        const int count = std::min(threads, side / kMinBandRows);
        if (count < 2)
            continue;
        kvoBandCuts cuts =
            kvoCutIntoBands(&probe, drawn, margin, columns, columns ? area.left() : area.top(), side, count,
                            columns ? area.height() : area.width());
        if (!cuts.Pay())
            continue;
        if (length == 0 || cuts.worst < best.worst) {
            best = std::move(cuts);
            across = columns;
            length = side;
        }
    }
    const int count = int(best.ends.size());
    if (count < 2)
        return false;

    // Everything the threads share is set up here, on this thread: the DCs,
    // their mapping and clip, and the children each band draws (picking
    // them fills the objects' kept boxes).
    std::vector<std::unique_ptr<Band>> bands;
    for (int i = 0; i < count; ++i) {
        const int from = i == 0 ? 0 : best.ends[size_t(i - 1)];
        const int to = best.ends[size_t(i)];
        auto band = std::make_unique<Band>();
        band->own = across ? QRect(area.left() + from, area.top(), to - from, area.height())
                            : QRect(area.left(), area.top() + from, area.width(), to - from);
        CDC& mem = band->dc;
        mem.CreateCompatibleDC(dc);
        mem.SetKeepsPixels(true);
        OnPrepareDC(&mem);
        // The back buffer stands in for the thread's picture of its size.
        mem.SelectObject(&m_backBuffer);
        POINT corner{0, 0};
        mem.LPtoDP(&corner, 1);
        mem.SetBrushOrg(corner.x, corner.y);
        // The clip reaches a few pixels into the neighbours, within the
        // part: the painter treats a pixel on the clip's edge unlike one inside.
        const QRect reach = band->own.adjusted(-kBandOverlap, -kBandOverlap, kBandOverlap, kBandOverlap) & area;
        band->reach = reach;
        CRgn clip;
        clip.CreateRectRgn(reach.left(), reach.top(), reach.right() + 1, reach.bottom() + 1);
        mem.SelectClipRgn(&clip);
        // A band's clip lies within the part's: what the part culls, it culls.
        band->children = page->ChildrenToDraw(&mem, drawn);
        bands.push_back(std::move(band));
    }

    // The background as RenderKept fills it: the part grown, in page units.
    RECT fill{part.left() - 2, part.top() - 2, part.right() + 3, part.bottom() + 3};
    bands.front()->dc.DPtoLP(&fill);
    fill = RECT{std::min(fill.left, fill.right) - 100, std::min(fill.top, fill.bottom) - 100,
                std::max(fill.left, fill.right) + 100, std::max(fill.top, fill.bottom) + 100};

    kvoSharedPixels shared;
    const COLORREF backgroundColour = m_background;
    const QSize size = back.size();
    // Taken here: scanLine on a thread would count a detach in the picture.
    uchar* const keptBits = kept.bits();
    const qsizetype keptLine = kept.bytesPerLine();
    // Each thread starts with the band of its own slot, which it drew at the
    // last paint too, and then takes any band not yet taken.
    std::vector<std::atomic<bool>> taken(static_cast<size_t>(count));
    auto take = [&](int i) { return !taken[size_t(i)].exchange(true, std::memory_order_relaxed); };
    auto work = [&] {
        CBitmap& scratch = ScratchOf(size);
        QImage& pixels = scratch.Bitmap()->image;
        const int own = HelperThreads::Slot();
        for (int n = 0; n <= count; ++n) {
            const int i = n == 0 ? own : n - 1;
            if (i >= count || !take(i))
                continue;
            Band& band = *bands[size_t(i)];
            const kvoSharedPixels::Band sharing(shared, band.reach);
            band.dc.SelectObject(&scratch);
            kvoBrushDraw background(backgroundColour);
            RECT r = fill;
            background.FillRect(&band.dc, &r);
            const kvoPaper::Layers layers = kvoPaper::SetDrawnLayers(kvoPaper::Layers::Below);
            const auto* old = kvoPaper::SetBandChildren(&band.children);
            canvas->OnDraw(&band.dc);
            kvoPaper::SetBandChildren(old);
            kvoPaper::SetDrawnLayers(layers);
            band.dc.Flush();
            const QRect& own = band.own;
            for (int y = own.top(); y <= own.bottom(); ++y)
                std::memcpy(keptBits + y * keptLine + own.left() * 4, pixels.constScanLine(y) + own.left() * 4,
                            size_t(own.width()) * 4);
        }
    };
    ViewHelpers().Run(count - 1, work);
    return true;
}
