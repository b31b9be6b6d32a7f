// Shared main of the test programs: moves every user and common data folder
// under a fresh temporary root before anything reads it, and gives every suite
// one offscreen GUI application on fixed 96-dpi screen metrics, so that fonts,
// widgets and drawing never depend on the machine's monitor.
#include "platform/gdi/DeviceCaps.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps its caches for the life of the process, and so does
// libdbus the connection Qt opens on a real X display; they are not leaks
// of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif

int main(int argc, char** argv)
{
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    setenv("BRINKELT_ROOT", root.path().toLocal8Bit().constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Kept to the end of the process: Qt's widget module frees some of its
    // start-up allocations only with the process.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    SetScreenMetrics(ScreenMetrics{});
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
