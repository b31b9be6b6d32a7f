/*
 * Answers size questions from one metrics struct, which is either the override or the built-in
 * defaults with the primary screen's work area filled in. GetSystemMetrics and GetWorkArea both go
 * through GetDesktopMetrics, so an override reaches them too. Scroll-bar and edge sizes bypass the
 * struct and depend on the running application's style.
 */
#include "platform/system/DesktopMetrics.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <mutex>
#include <optional>

namespace {
std::mutex overrideMutex;
std::optional<DesktopMetrics> overrideMetrics;
}

DesktopMetrics GetDesktopMetrics()
{
    {
        // The lock ends with this block, so no Qt call below runs while it is held.
        std::lock_guard lock(overrideMutex);
        if (overrideMetrics)
            return *overrideMetrics;
    }
    DesktopMetrics m;
    // Without a GUI application (command-line tools) the defaults stand.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect r = screen->availableGeometry();
            // The far edges are exclusive, whereas QRect::right() is left + width - 1: a screen
            // 1920 wide at 0 gives 1920, not 1919.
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
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        // Widget styles need a QApplication; without one a fixed size is returned.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        return 16;
    case SM_CXEDGE:
    case SM_CYEDGE:
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            return std::max(1, QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
        return 2;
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
