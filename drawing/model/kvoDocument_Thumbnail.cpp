// The document's thumbnail: page 1 as it prints (every object; no grid,
// frame, selection, handles or picture placeholders), whatever page is
// current and whatever the display mode, fitted into the picture and
// centred on white.
#include "drawing/model/kvoDocument.h"

#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPageBands.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/image/CDib.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>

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

} // namespace

CDib* kvoDocument::MakePrintedThumbnail(kvoGraphicObject* object, int cx, int cy)
{
    auto* page = dynamic_cast<kvoPaper*>(object);
    if (!page || cx < 1 || cy < 1)
        return nullptr;
    QImage white(cx, cy, QImage::Format_RGB32);
    white.fill(Qt::white);
    CBitmap bitmap;
    if (!bitmap.CreateFromImage(white))
        return nullptr;
    const CSize size = page->GetPaperSize();
    const int64_t pw = std::max<int64_t>(1, size.cx), ph = std::max<int64_t>(1, size.cy);
    {
        CDC dc;
        if (!dc.CreateCompatibleDC(nullptr))
            return nullptr;
        CBitmap* old = dc.SelectObject(&bitmap);
        const double scale = std::min(double(cx) / double(pw), double(cy) / double(ph));
        const int w = std::max(1, int(double(pw) * scale));
        const int h = std::max(1, int(double(ph) * scale));
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowOrg(0, 0);
        dc.SetWindowExt(int(pw), int(ph));
        dc.SetViewportOrg((cx - w) / 2, (cy - h) / 2);
        dc.SetViewportExt(w, h);
        PrintState printing(page);
        // Small, but its cost lies in the objects (a full page of them takes
        // half a second on one thread), so thin bands pay. On four threads
        // at most: each thread loads the fonts of its texts at this size,
        // under a lock all threads share, and with more a first thumbnail
        // waits on that lock longer than the bands save.
        const kvoBandLimits thin{.minPixels = 0, .minBandRows = 16, .clipToBand = false, .maxThreads = 4};
        if (!DrawPageContentInBands(&dc, page, thin))
            page->OnDrawContent(&dc);
        dc.Flush();
        dc.SelectObject(old);
    }
    auto dib = std::make_unique<CDib>();
    if (!bitmap.Bitmap() || !dib->CreateFromImage(bitmap.Bitmap()->image, 24))
        return nullptr;
    return dib.release();
}
