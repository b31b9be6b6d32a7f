#pragma once

// Tests that need a real X display (the clipboard between processes) run
// a second time under Xvfb on the xcb platform: the offscreen half starts
// this same program there with a filter naming the X11 half, which skips
// itself everywhere else.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

inline bool OnX11()
{
    return QGuiApplication::platformName() == "xcb";
}

// Runs the tests of filter on an X server of their own and expects them to pass.
inline void RerunUnderXvfb(const char* filter, int passed)
{
    for (const char* tool : {"Xvfb", "xclip"})
        ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is not installed";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(BRINKELT_SOURCE_DIR "/tests/with-xvfb", {"-screen 0 1024x768x24", QCoreApplication::applicationFilePath(),
                         QStringLiteral("--gtest_filter=%1").arg(QString::fromUtf8(filter))});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        FAIL() << "no end under Xvfb: " << p.readAll().toStdString();
    }
    const QByteArray out = p.readAll();
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    const QByteArray summary = QStringLiteral("[  PASSED  ] %1 test").arg(passed).toUtf8();
    EXPECT_TRUE(out.contains(summary)) << out.toStdString();
}
