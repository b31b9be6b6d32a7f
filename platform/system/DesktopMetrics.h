#pragma once

// The desktop's work area (the screen without task bars) and the frame sizes
// that window placement is measured with. Tests put in a screen of their own.

#include "platform/base/Types.h"

constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;

struct DesktopMetrics {
    RECT rcWorkArea {0, 0, 1920, 1040};
    int cxFrame = 4;
    int cyFrame = 4;
    int cxSize = 36;
    int cyCaption = 23;
};

// The primary screen's metrics, or the override while one is set.
DesktopMetrics GetDesktopMetrics();
// nullptr returns to the real screen. The metrics are copied.
void SetDesktopMetricsOverride(const DesktopMetrics* metrics);

// Scroll-bar and edge sizes come from the widget style.
int GetSystemMetrics(int index);
// The work area, as SystemParametersInfo(SPI_GETWORKAREA) gives it.
BOOL GetWorkArea(RECT* rect);
