// Drawing through a device context wants a GUI application; every test here
// runs on the fixed default screen metrics, never on the machine's monitor.
#include "platform/gdi/DeviceCaps.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>

namespace {

class GuiEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "test_drawing";
        static char* argv[] = {name, nullptr};
        m_app = new QGuiApplication(argc, argv);
        SetScreenMetrics(ScreenMetrics{});
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QGuiApplication* m_app = nullptr;
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace
