// A document of any bytes, opened and its current page drawn at page size
// as a printer draws it: through the page's mapping onto a printer-like
// picture at 72 and 96 dpi whole, and at 300 dpi over the part of the page
// round its first object (a whole page at 300 dpi would slow every run to a
// crawl, and the mapping is the same).

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoPaper.h"
#include "platform/gdi/CDC.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace fuzz {

namespace {

// The pixels drawn at most, whatever size a damaged page states.
constexpr double kMaxPixels = 4.0 * 1024 * 1024;

class PrinterPictureDC : public CDC {
public:
    // A picture of part of a page printed at dpi: the device is the whole
    // page, the picture the part from (left, top) on.
    PrinterPictureDC(QImage* picture, int dpi, int pageWidth, int pageHeight)
    {
        CreateForImage(picture);
        m_caps.technology = DT_RASPRINTER;
        m_caps.logPixelsX = m_caps.logPixelsY = dpi;
        m_caps.horzRes = m_caps.physicalWidth = pageWidth;
        m_caps.vertRes = m_caps.physicalHeight = pageHeight;
        m_caps.horzSize = int(std::lround(pageWidth * 25.4 / dpi));
        m_caps.vertSize = int(std::lround(pageHeight * 25.4 / dpi));
        m_printing = true;
    }
};

// The page in tenths of a millimetre drawn at dpi, into a picture of at
// most side x side pixels whose top left corner is the page's pixel at.
void DrawPage(kvoCanvas* canvas, const RECT& bounds, double dpi, QPoint at, int side)
{
    const double w = std::max(1.0, double(bounds.right) - bounds.left);
    const double h = std::max(1.0, double(bounds.bottom) - bounds.top);
    dpi = std::min(dpi, std::sqrt(kMaxPixels / (w * h)) * 254.0);
    const int cx = std::max(1, int(std::lround(std::min(w * dpi / 254.0, 1e6))));
    const int cy = std::max(1, int(std::lround(std::min(h * dpi / 254.0, 1e6))));
    at = QPoint(std::clamp(at.x(), 0, std::max(0, cx - side)), std::clamp(at.y(), 0, std::max(0, cy - side)));
    QImage picture(std::min(cx, side), std::min(cy, side), QImage::Format_RGB32);
    if (picture.isNull())
        return;
    picture.fill(Qt::white);
    PrinterPictureDC dc(&picture, std::max(1, int(std::lround(dpi))), cx, cy);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(bounds.left, bounds.top);
    dc.SetWindowExt(std::max(1, int(std::min(w, 2.0e9))), std::max(1, int(std::min(h, 2.0e9))));
    dc.SetViewportExt(cx, cy);
    dc.SetViewportOrg(-at.x(), -at.y());
    canvas->OnDrawContent(&dc);
    dc.Flush();
}

} // namespace

int DocumentPage(const uint8_t* data, size_t size)
{
    const std::string path = WriteScratch("input.kzb", data, size);
    kvoDocument doc;
    if (!doc.OnOpenDocument(path.c_str()))
        return 0;
    kvoCanvas* canvas = doc.GetCanvas();
    kvoPaper* page = canvas ? canvas->GetCurrentPage() : nullptr;
    if (!page)
        return 0;
    Reached();
    RECT bounds;
    page->GetBoundRect(&bounds);
    constexpr int kWhole = 1 << 20;
    DrawPage(canvas, bounds, 72, QPoint(0, 0), kWhole);
    DrawPage(canvas, bounds, 96, QPoint(0, 0), kWhole);
    // The first object's top left corner at 300 dpi, a little inside.
    QPoint at(0, 0);
    if (kvoGraphicObject* first = page->GetChildCount() > 0 ? page->GetChild(0) : nullptr) {
        RECT box;
        first->GetBoundRect(&box);
        const double scale = 300.0 / 254.0;
        at = QPoint(int(std::clamp((double(box.left) - bounds.left) * scale - 64, 0.0, 1e6)),
                    int(std::clamp((double(box.top) - bounds.top) * scale - 64, 0.0, 1e6)));
    }
    DrawPage(canvas, bounds, 300, at, 768);
    return 0;
}

} // namespace fuzz
