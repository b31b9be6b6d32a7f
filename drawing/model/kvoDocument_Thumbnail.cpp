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
#include "platform/image/CDib.h"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <typeinfo>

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

} // namespace

kvoThumbnailDrawing::kvoThumbnailDrawing(kvoPaper* page, int cx, int cy) : m_page(page)
{
    if (!page || cx < 1 || cy < 1)
        return;
    QImage white(cx, cy, QImage::Format_RGB32);
    white.fill(Qt::white);
    if (!m_bitmap.CreateFromImage(white) || !m_dc.CreateCompatibleDC(nullptr))
        return;
    const CSize size = page->GetPaperSize();
    const int64_t pw = std::max<int64_t>(1, size.cx), ph = std::max<int64_t>(1, size.cy);
    const double scale = std::min(double(cx) / double(pw), double(cy) / double(ph));
    const int w = std::max(1, int(double(pw) * scale));
    const int h = std::max(1, int(double(ph) * scale));
    m_old = m_dc.SelectObject(&m_bitmap);
    m_dc.SetMapMode(MM_ANISOTROPIC);
    m_dc.SetWindowOrg(0, 0);
    m_dc.SetWindowExt(int(pw), int(ph));
    m_dc.SetViewportOrg((cx - w) / 2, (cy - h) / 2);
    m_dc.SetViewportExt(w, h);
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
    if (seconds < 0 && m_next < 0) {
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
    size_t next = 0;
    for (int c = 0; c < count; ++c) {
        kvoGraphicObject* child = m_page->GetChild(c);
        if (next < shown.size() && shown[next] == child)
            ++next;
        else if (child)
            m_hidden[size_t(c)] = MayLeaveOut(child);
    }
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
        else if (typeid(*child) == typeid(kvoText))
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
    if (!m_bitmap.Bitmap() || !dib->CreateFromImage(m_bitmap.Bitmap()->image, 24))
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
