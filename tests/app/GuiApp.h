#pragma once

// The QApplication the shared test main made, for tests that need widgets or
// an event loop.

#include <QApplication>

inline QApplication& GuiApp()
{
    return *qApp;
}
