#include "platform/system/DesktopMetrics.h"

#include <QGuiApplication>
#include <QScreen>

#include <mutex>
#include <optional>

namespace {
std::mutex overrideMutex;
std::optional<DesktopMetrics> overrideMetrics;
}

DesktopMetrics GetDesktopMetrics()
{
    {
        std::lock_guard lock(overrideMutex);
        if (overrideMetrics)
            return *overrideMetrics;
    }
    DesktopMetrics m;
    // Without a GUI application (command-line tools) the defaults stand.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect r = screen->availableGeometry();
            m.rcWorkArea = RECT {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        }
    }
    return m;
}

void SetDesktopMetricsOverride(const DesktopMetrics* metrics)
{
    std::lock_guard lock(overrideMutex);
    if (metrics)
        overrideMetrics = *metrics;
    else
        overrideMetrics.reset();
}

int GetSystemMetrics(int index)
{
    DesktopMetrics m = GetDesktopMetrics();
    switch (index) {
    case SM_CYCAPTION: return m.cyCaption;
    case SM_CXSIZE: return m.cxSize;
    case SM_CXFRAME: return m.cxFrame;
    case SM_CYFRAME: return m.cyFrame;
    }
    return 0;
}

BOOL GetWorkArea(RECT* rect)
{
    if (!rect)
        return FALSE;
    *rect = GetDesktopMetrics().rcWorkArea;
    return TRUE;
}
