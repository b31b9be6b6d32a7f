#pragma once

// What the benchmarks share: wall-clock seconds, and a viewport that shows an
// A4-sized page at zoom 100 in a client area it just fills.

#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

inline double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The last minute's load average, -1 when it cannot be read.
inline double LoadAverage()
{
    double load[1] = {-1};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The best of repeat timed runs of f, in seconds.
template <typename F>
double Best(int repeat, F&& f)
{
    double best = 1e30;
    for (int i = 0; i < repeat; ++i) {
        const auto t = std::chrono::steady_clock::now();
        f();
        best = std::min(best, Seconds(t));
    }
    return best;
}

inline void FitPageAtZoom100(kvoViewport& vp, int pageCx, int pageCy)
{
    vp.m_pageCx = pageCx;
    vp.m_pageCy = pageCy;
    vp.m_zoom = 100.0;
    CDC probe;
    QImage one(1, 1, QImage::Format_RGB32);
    probe.CreateForImage(&one);
    vp.SetMapping(&probe, 1.0, 1, 1, pageCx, pageCy, 0, 0);
    SIZE s{pageCx, pageCy};
    probe.LPtoDP(&s);
    vp.m_clientCx = s.cx;
    vp.m_clientCy = s.cy;
}

// The peak resident size of this process's own memory (VmHWM), in MiB:
// getrusage would report the parent's size at the fork when that was larger.
inline double OwnPeakMiB()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double kib = 0;
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %lf", &kib) == 1)
            break;
    if (status)
        std::fclose(status);
    return kib / 1024.0;
}

// Points the program's folders at root, a fresh data root, for a benchmark
// that opens the main window: no to the company-information question such
// a root asks, and any other box takes its default answer instead of
// waiting for a click.
inline void UseFreshDataRootWithAnsweredBoxes(const QString& root)
{
    setenv("BRINKELT_ROOT", root.toLocal8Bit().constData(), 1);
    setenv("BRINKELT_MESSAGEBOX_RECORD", (root + "/messageboxes.txt").toLocal8Bit().constData(), 1);
    setenv("BRINKELT_MESSAGEBOX_ANSWERS", "7", 1);
}
