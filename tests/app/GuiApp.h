#pragma once

// One QApplication for the tests that need widgets or an event loop.

#include <QApplication>

inline QApplication& GuiApp()
{
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
