#pragma once

// What GetDeviceCaps answers. The screen's numbers are injectable, so that
// tests and the mapping arithmetic run on fixed metrics instead of on the
// machine's monitor.

#include "platform/gdi/GdiTypes.h"

class QPagedPaintDevice;

struct DeviceCaps {
    int technology = DT_RASDISPLAY;
    int horzSize = 0;       // millimetres of the drawable area
    int vertSize = 0;
    int horzRes = 0;        // pixels of the drawable area
    int vertRes = 0;
    int logPixelsX = 96;
    int logPixelsY = 96;
    int bitsPixel = 32;
    int physicalWidth = 0;  // whole paper, device pixels (printers only)
    int physicalHeight = 0;
    int physicalOffsetX = 0; // unprintable margin, device pixels
    int physicalOffsetY = 0;
    int scalingFactorX = 0;
    int scalingFactorY = 0;

    int Get(int index) const;
};

struct ScreenMetrics {
    int horzRes = 1920;
    int vertRes = 1080;
    int horzSizeMM = 508;
    int vertSizeMM = 286;
    int logPixelsX = 96;
    int logPixelsY = 96;
    int bitsPixel = 32;
};

// The metrics every screen, memory and image DC reports.
const ScreenMetrics& GetScreenMetrics();
void SetScreenMetrics(const ScreenMetrics& m);
// Reads the primary screen of a running GUI application (the program calls it
// once at start-up); the fixed defaults stay when there is none.
void LoadScreenMetricsFromSystem();

DeviceCaps ScreenDeviceCaps();
// A paged device (printer or PDF writer) as the program sees a printer: the
// drawable area is the page inside the device's margins.
DeviceCaps PagedDeviceCaps(const QPagedPaintDevice& device, int resolution);
