#include "drawing/model/kvoPageBands.h"

#include "drawing/model/kvoBandCuts.h"
#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoPaper.h"
#include "platform/base/HelperThreads.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/FontFaces.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PixelMemory.h"

#include <QImage>

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

HelperThreads& ExportHelpers()
{
    static HelperThreads* helpers = new HelperThreads();
    return *helpers;
}

constexpr int kMaxThreads = 8;
// Rows each band's clip reaches past its own: the painter treats a pixel on
// the clip's edge unlike one inside.
constexpr int kOverlap = 2;
// A page image of this size on (an A4 page at 150 dpi) is no thumbnail.
constexpr int64_t kPageImagePixels = int64_t(1) << 21;

std::atomic<int> g_threads{0};

int Threads()
{
    const int set = g_threads.load(std::memory_order_relaxed);
    return std::clamp(set > 0 ? set : int(std::thread::hardware_concurrency()), 1, kMaxThreads);
}

// One thread at a time draws an object: its drawing keeps state in the
// object. Objects share a lock by the stripe their address falls in.
std::mutex& LockOf(const void* object)
{
    static std::mutex stripes[1024];
    return stripes[(reinterpret_cast<uintptr_t>(object) >> 6) % 1024];
}

struct Band {
    int from = 0, to = 0; // its own rows
    int copyTop = 0, copyBottom = 0; // the rows it starts from
    CBitmap picture;      // the page's size; clipped, only the rows the band reaches are touched
    void* memory = nullptr; // the picture's pixels
    size_t bytes = 0;
    CDC dc;
    std::vector<kvoGraphicObject*> children;
    // Per child, whether it may reach rows the band does not start from.
    std::vector<bool> reachesOut;
};

// Gives back the memory of the rows of a band's picture outside the rows it
// starts from (whole pages only). A fill drawn through its shape's own clip
// (a picture, a diagonal gradient) writes all its rows in every band it
// crosses, and over a 600-dpi page those pages would add up to several
// times the band's own.
void ReleaseOutside(const Band& band, size_t line)
{
    constexpr uintptr_t kPage = 4096;
    const uintptr_t base = reinterpret_cast<uintptr_t>(band.memory);
    const uintptr_t keptFrom = base + size_t(band.copyTop) * line, keptTo = base + size_t(band.copyBottom) * line;
    const uintptr_t end = base + band.bytes;
    const uintptr_t before = keptFrom & ~(kPage - 1), after = (keptTo + kPage - 1) & ~(kPage - 1);
    if (before > base)
        madvise(band.memory, before - base, MADV_DONTNEED);
    if (end > after)
        madvise(reinterpret_cast<void*>(after), end - after, MADV_DONTNEED);
}

// The attributes a drawing may find on the DC, as the caller left them.
void CopyAttributes(CDC* from, CDC* to)
{
    to->SetMapMode(from->GetMapMode());
    to->SetWindowExt(from->GetWindowExt());
    to->SetViewportExt(from->GetViewportExt());
    to->SetWindowOrg(from->GetWindowOrg());
    to->SetViewportOrg(from->GetViewportOrg());
    to->SetBrushOrg(from->GetBrushOrg());
    to->SetTextColor(from->GetTextColor());
    to->SetBkColor(from->GetBkColor());
    to->SetBkMode(from->GetBkMode());
    to->SetROP2(from->GetROP2());
    to->SetPolyFillMode(from->GetPolyFillMode());
    to->SetTextAlign(from->GetTextAlign());
    to->SetStretchBltMode(from->GetStretchBltMode());
    to->SetArcDirection(from->GetArcDirection());
}

} // namespace

QImage ReservedPicture(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    // Not cleared: memory no drawing reaches is never touched. In huge
    // pages, as the page's own bitmap: faults for 4 KB pages would cost more
    // than the drawing.
    const qsizetype stride = qsizetype(width) * 4;
    void* memory = pixelmemory::Allocate(size_t(stride) * size_t(height));
    if (!memory)
        return QImage();
    QImage picture(
        static_cast<uchar*>(memory), width, height, stride, QImage::Format_RGB32,
        [](void* block) { std::free(block); }, memory);
    if (picture.isNull())
        std::free(memory);
    return picture;
}

int SetPageImageThreads(int threads)
{
    return g_threads.exchange(std::max(threads, 0));
}

namespace {

// The page's fill and border, as the page draws them on a memory DC; a band
// draws them within its own clip.
void DrawPageOwnPart(CDC* dc, kvoPaper* page, bool keepClip = false)
{
    if (!keepClip)
        dc->SelectClipRgn(nullptr);
    if ((page->GetFlags() & KVO_DRAW_FILL) && page->GetFillDraw()) {
        const CSize size = page->GetPaperSize();
        const RECT r{0, 0, size.cx, size.cy};
        page->GetFillDraw()->FillRect(dc, &r);
    }
    if (page->GetBorder())
        page->DrawLine(dc, nullptr);
}

} // namespace

void DrawPageContentPart(CDC* dc, kvoPaper* page, int first, int end)
{
    if (!dc || !page || !page->HasFlags(KVO_VISIBLE | KVO_LIVE))
        return;
    if (first <= 0)
        DrawPageOwnPart(dc, page);
    for (int c = std::max(first, 0); c < std::min(end, page->GetChildCount()); ++c)
        if (kvoGraphicObject* child = page->GetChild(c))
            child->OnDrawContent(dc);
}

bool DrawPageContentInBands(CDC* dc, kvoPaper* page, const kvoBandLimits& limits)
{
    return DrawPageContentInBands(dc, page, 0, page ? page->GetChildCount() : 0, limits);
}

namespace {

// The bands of DrawPageContentInBands; with take, those of
// DrawPageContentInRowBands.
bool DrawBands(CDC* dc, kvoPaper* page, int first, int end, kvoBandLimits limits, const kvoBandRows* take,
               int rowUnit)
{
    if (!dc || !page || dc->IsPrinting() || dc->IsPreviewDC())
        return false;
    // The helpers serve one caller at a time: a thumbnail drawn on a worker
    // while the main thread exports, or a page drawn inside a band, is drawn
    // on its own thread.
    static std::mutex busy;
    std::unique_lock<std::mutex> serving(busy, std::try_to_lock);
    if (!serving.owns_lock())
        return false;
    CBitmap* target = dc->GetCurrentBitmap();
    if (!target || !target->Bitmap() || target->Bitmap()->bitsPixel != 32)
        return false;
    QImage& image = target->Bitmap()->image;
    if (image.format() != QImage::Format_RGB32 || qint64(image.width()) * image.height() < limits.minPixels)
        return false;
    int count = std::min(Threads(), image.height() / std::max(1, limits.minBandRows));
    if (limits.maxThreads > 0)
        count = std::min(count, limits.maxThreads);
    if (count < 2)
        return false;
    const int threads = count;
    if (take) {
        // Two bands a thread: at most one band a thread is in memory at
        // once, and an object crossing a cut costs each band only its own
        // rows (the DC writes nowhere else).
        count *= 2;
        count = std::min(count, image.height() / std::max(1, std::max(limits.minBandRows, rowUnit)));
        limits.clipToBand = true;
    }
    // A page not shown draws nothing, as the page's own drawing.
    const DWORD shown = KVO_VISIBLE | KVO_LIVE;
    if ((page->GetFlags() & shown) != shown)
        return true;

    // Rows cut where the bands hold about as many objects.
    std::vector<kvoGraphicObject*> children;
    for (int c = std::max(first, 0); c < std::min(end, page->GetChildCount()); ++c)
        if (kvoGraphicObject* child = page->GetChild(c))
            children.push_back(child);
    RECT whole{0, 0, 0, 0};
    int cullMargin = 0;
    kvoGraphicObject::ToCullArea(dc, &whole, &cullMargin);
    const kvoBandCuts cuts = kvoCutIntoBands(dc, children, cullMargin, false, 0, image.height(), count);
    if (!cuts.Pay())
        return false;
    std::vector<int> ends = cuts.ends;
    if (take) {
        // Each band's rows a whole number of units, the last band's the rest.
        std::vector<int> whole;
        for (size_t i = 0; i + 1 < ends.size(); ++i) {
            const int at = (ends[i] + rowUnit / 2) / rowUnit * rowUnit;
            if (at > (whole.empty() ? 0 : whole.back()) && at < image.height())
                whole.push_back(at);
        }
        whole.push_back(image.height());
        ends = std::move(whole);
    }

    // The page's own part goes on the page, or on each band where the page
    // has no pixels of its own.
    if (first <= 0 && !take)
        DrawPageOwnPart(dc, page);
    dc->Flush();

    const int width = image.width(), height = image.height();
    uchar* const bits = image.bits();
    const qsizetype line = image.bytesPerLine();
    // Set up here, on this thread: the DCs, their clip, and the objects each
    // band draws (picking them fills the objects' kept boxes).
    const int bandCount = int(ends.size());
    std::vector<std::unique_ptr<Band>> bands;
    for (int i = 0; i < bandCount; ++i) {
        auto band = std::make_unique<Band>();
        band->from = i == 0 ? 0 : ends[size_t(i - 1)];
        band->to = ends[size_t(i)];
        const int top = std::max(0, band->from - kOverlap), bottom = std::min(height, band->to + kOverlap);
        // Unclipped, a band draws its objects whole over a copy of the page.
        const int copyTop = limits.clipToBand ? top : 0, copyBottom = limits.clipToBand ? bottom : height;
        {
            const QImage picture = ReservedPicture(width, height);
            if (picture.isNull() || !band->picture.CreateFromImage(picture))
                return false;
            band->memory = const_cast<uchar*>(picture.constBits());
            band->bytes = size_t(picture.sizeInBytes());
        }
        band->copyTop = copyTop;
        band->copyBottom = copyBottom;
        CDC& mem = band->dc;
        mem.CreateCompatibleDC(dc);
        mem.SelectObject(&band->picture);
        CopyAttributes(dc, &mem);
        // Only the rows the band starts from are ever read: a picture drawn
        // through its own clip leaves the rest of the page untouched.
        mem.SetKeptArea(QRect(0, copyTop, width, copyBottom - copyTop));
        // The band's objects are those reaching its rows; the clip, where
        // kept, spares the drawing of the rest of them.
        CRgn clip;
        clip.CreateRectRgn(0, top, width, bottom);
        mem.SelectClipRgn(&clip);
        RECT box;
        const bool culls = mem.GetClipBox(&box) != ERROR;
        int margin = 0;
        if (culls)
            kvoGraphicObject::ToCullArea(&mem, &box, &margin);
        // Rows of the band's device mapping, for what reaches past them.
        POINT origin{0, 0}, unit{1 << 16, 1 << 16};
        mem.LPtoDP(&origin, 1);
        mem.LPtoDP(&unit, 1);
        const double scale = double(unit.y - origin.y) / (1 << 16);
        for (kvoGraphicObject* child : children)
            if (!(culls && child->IsCulled(box, margin))) {
                band->children.push_back(child);
                int64_t l, t, r, b;
                bool out = true;
                if (child->GetCullReach(margin, &l, &t, &r, &b)) {
                    const double y0 = double(t) * scale + origin.y, y1 = double(b) * scale + origin.y;
                    out = std::min(y0, y1) < copyTop || std::max(y0, y1) >= copyBottom;
                }
                band->reachesOut.push_back(out);
            }
        if (!limits.clipToBand)
            mem.SelectClipRgn(nullptr);
        bands.push_back(std::move(band));
    }

    // A page image (not a thumbnail) leaves glyphs at its own sizes in every
    // thread that drew it, and the threads' heaps grown: both go after it.
    const bool large = take || int64_t(width) * height >= kPageImagePixels;
    // Pictures drawn from their own pixels on this thread are so on the others.
    const bool exact = kvoImageDraw::PicturesExact();
    std::atomic<int> next{0};
    std::atomic<bool> refused{false};
    auto work = [&] {
        std::optional<kvoImageDraw::ExactPictures> exactHere;
        if (exact)
            exactHere.emplace();
        for (int i = next++; i < bandCount; i = next++) {
            Band& band = *bands[size_t(i)];
            // The rows the band starts from: the page's, or white.
            auto* const ownBits = static_cast<uchar*>(band.memory);
            const size_t ownLine = size_t(width) * 4;
            for (int y = band.copyTop; y < band.copyBottom; ++y) {
                if (take)
                    std::memset(ownBits + y * ownLine, 0xFF, ownLine);
                else
                    std::memcpy(ownBits + y * ownLine, bits + y * line, ownLine);
            }
            if (take && first <= 0) {
                std::lock_guard<std::mutex> hold(LockOf(page));
                DrawPageOwnPart(&band.dc, page, true);
            }
            for (size_t c = 0; c < band.children.size(); ++c) {
                kvoGraphicObject* child = band.children[c];
                {
                    std::lock_guard<std::mutex> hold(LockOf(child));
                    child->OnDrawContent(&band.dc);
                }
                if (band.reachesOut[c])
                    ReleaseOutside(band, ownLine);
            }
            band.dc.Flush();
            if (take) {
                if (!(*take)(band.picture.Bitmap()->image, band.from, band.to))
                    refused = true;
            } else {
                for (int y = band.from; y < band.to; ++y)
                    std::memcpy(bits + y * line, ownBits + y * ownLine, ownLine);
            }
            // The band is done with: its pixels and what the painter keeps
            // for its picture (megabytes of scan conversion at 600 dpi) go
            // back now, not when the last band is drawn.
            band.dc.DeleteDC();
            band.picture.DeleteObject();
            band.memory = nullptr;
        }
        if (large)
            ForgetSizedFaces();
    };
    ExportHelpers().Run(std::min(bandCount, threads) - 1, work);
    if (large)
        malloc_trim(0);
    return !refused;
}

} // namespace

bool DrawPageContentInBands(CDC* dc, kvoPaper* page, int first, int end, const kvoBandLimits& limits)
{
    return DrawBands(dc, page, first, end, limits, nullptr, 1);
}

bool DrawPageContentInRowBands(CDC* dc, kvoPaper* page, int rowUnit, const kvoBandRows& take,
                               const kvoBandLimits& limits)
{
    return DrawBands(dc, page, 0, page ? page->GetChildCount() : 0, limits, &take, std::max(rowUnit, 1));
}
