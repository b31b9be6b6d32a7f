/*
 * Answers device-capability queries from a plain struct of numbers, filled either from the screen
 * metrics or from a paged device's layout. The metrics sit in one function-local static that
 * loading or setting replaces whole. ScreenDeviceCaps copies the values current at the call, so a
 * struct handed out earlier does not follow a later change.
 */
#include "platform/gdi/DeviceCaps.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QScreen>

#include <cmath>

int DeviceCaps::Get(int index) const
{
    switch (index) {
    case TECHNOLOGY: return technology;
    case HORZSIZE: return horzSize;
    case VERTSIZE: return vertSize;
    case HORZRES: return horzRes;
    case VERTRES: return vertRes;
    case BITSPIXEL: return bitsPixel;
    case PLANES: return 1;
    // GDI's answer for a device deeper than 8 bits per pixel, which has no colour table.
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case LOGPIXELSX: return logPixelsX;
    case LOGPIXELSY: return logPixelsY;
    case SIZEPALETTE: return 0;
    case PHYSICALWIDTH: return physicalWidth;
    case PHYSICALHEIGHT: return physicalHeight;
    case PHYSICALOFFSETX: return physicalOffsetX;
    case PHYSICALOFFSETY: return physicalOffsetY;
    case SCALINGFACTORX: return scalingFactorX;
    case SCALINGFACTORY: return scalingFactorY;
    // An unknown index reads as 0, the same as a capability that is really 0.
    default: return 0;
    }
}

namespace {

ScreenMetrics& Metrics()
{
    static ScreenMetrics m;
    return m;
}

} // namespace

const ScreenMetrics& GetScreenMetrics()
{
    return Metrics();
}

void SetScreenMetrics(const ScreenMetrics& m)
{
    Metrics() = m;
}

void LoadScreenMetricsFromSystem()
{
    if (!qGuiApp)
        return;
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    ScreenMetrics m;
    // Qt gives the size in device-independent pixels: 1280 x 720 at a ratio of 1.5 is 1920 x 1080
    // on the device.
    QSize px = s->size() * s->devicePixelRatio();
    m.horzRes = px.width();
    m.vertRes = px.height();
    m.logPixelsX = int(std::lround(s->logicalDotsPerInchX()));
    m.logPixelsY = int(std::lround(s->logicalDotsPerInchY()));
    // The nominal size follows the logical resolution, as the platform reports it.
    m.horzSizeMM = int(std::lround(m.horzRes * 25.4 / m.logPixelsX));
    // 1080 pixels at 96 per inch come to 285.75 mm, rounded to 286.
    m.vertSizeMM = int(std::lround(m.vertRes * 25.4 / m.logPixelsY));
    m.bitsPixel = s->depth();
    SetScreenMetrics(m);
}

DeviceCaps ScreenDeviceCaps()
{
    const ScreenMetrics& m = GetScreenMetrics();
    DeviceCaps c;
    c.technology = DT_RASDISPLAY;
    c.horzRes = m.horzRes;
    c.vertRes = m.vertRes;
    c.horzSize = m.horzSizeMM;
    c.vertSize = m.vertSizeMM;
    c.logPixelsX = m.logPixelsX;
    c.logPixelsY = m.logPixelsY;
    c.bitsPixel = m.bitsPixel;
    return c;
}

DeviceCaps PagedDeviceCaps(const QPagedPaintDevice& device, int resolution)
{
    DeviceCaps c;
    c.technology = DT_RASPRINTER;
    c.logPixelsX = c.logPixelsY = resolution;
    c.bitsPixel = 24;
    QPageLayout layout = device.pageLayout();
    QRect full = layout.fullRectPixels(resolution);
    QRect paint = layout.paintRectPixels(resolution);
    c.physicalWidth = full.width();
    c.physicalHeight = full.height();
    // The paint rectangle lies inside the full one by the margins, so a left margin of 100 pixels
    // gives an offset of 100.
    c.physicalOffsetX = paint.left() - full.left();
    c.physicalOffsetY = paint.top() - full.top();
    c.horzRes = paint.width();
    c.vertRes = paint.height();
    // Asked for in millimetres directly, so the rounding to pixels above does not enter the size.
    QRectF mm = layout.paintRect(QPageLayout::Millimeter);
    c.horzSize = int(std::lround(mm.width()));
    c.vertSize = int(std::lround(mm.height()));
    return c;
}
