/*
 * Draws one page into an image through a device context that reports itself as a printer.
 * RenderPage picks the page, works out the pixel size from the page bounds and the resolution,
 * maps the one onto the other and lets the canvas draw.
 */
#include "KzbRender.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoPaper.h"
#include "platform/gdi/CDC.h"

#include <algorithm>
#include <cmath>

namespace {

// No side longer than this: an A0 poster at 300 dpi fits.
constexpr double kMaxSide = 16384;

// An image DC that answers as a printer does, so objects take their print path.
class PrinterImageDC : public CDC {
public:
    // The size in millimetres follows from pixels and resolution: 2480 pixels at 300 dpi give 210
    // mm.
    PrinterImageDC(QImage* image, int dpi)
    {
        CreateForImage(image);
        m_caps.technology = DT_RASPRINTER;
        m_caps.logPixelsX = m_caps.logPixelsY = dpi;
        m_caps.horzRes = m_caps.physicalWidth = image->width();
        m_caps.vertRes = m_caps.physicalHeight = image->height();
        m_caps.horzSize = int(std::lround(image->width() * 25.4 / dpi));
        m_caps.vertSize = int(std::lround(image->height() * 25.4 / dpi));
        m_printing = true;
    }
};

} // namespace

namespace kzb {

QImage RenderPage(kvoDocument& doc, const RenderOptions& options, QString* error)
{
    kvoCanvas* canvas = doc.GetCanvas();
    if (!canvas || options.page < 1 || options.page > canvas->GetPageCount()) {
        *error = QStringLiteral("no page %1").arg(options.page);
        return {};
    }
    // The option counts from 1, the canvas from 0. The page stays current in the document after
    // the call.
    canvas->SetCurrentPage(options.page - 1);
    kvoPaper* page = canvas->GetCurrentPage();
    RECT bounds;
    page->GetBoundRect(&bounds);
    // Logical units are tenths of a millimetre.
    const double w = std::max(1.0, double(bounds.right) - bounds.left);
    const double h = std::max(1.0, double(bounds.bottom) - bounds.top);
    double dpi = options.dpi;
    // Lowers the resolution until the longer side fits. A side of 4200 units allows 16384 x 254 /
    // 4200, about 990 dpi, so 1200 would be cut to that.
    dpi = std::min(dpi, kMaxSide * 254.0 / std::max(w, h));
    // 254 units make an inch, so 2100 units at 96 dpi become 794 pixels.
    const int cx = std::max(1, int(std::lround(w * dpi / 254.0)));
    const int cy = std::max(1, int(std::lround(h * dpi / 254.0)));
    QImage image(cx, cy, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block makes sure that the drawing is flushed and the context gone before the
        // image is returned.
        PrinterImageDC dc(&image, std::max(1, int(std::lround(dpi))));
        // As in GDI, the mode comes before the extents, which fixed-scale modes ignore.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowOrg(bounds.left, bounds.top);
        dc.SetWindowExt(std::max(1, int(std::min(w, 2.0e9))), std::max(1, int(std::min(h, 2.0e9))));
        dc.SetViewportExt(cx, cy);
        canvas->OnDrawContent(&dc);
        dc.Flush();
    }
    return image;
}

} // namespace kzb
