#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/gdi/DeviceCaps.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

const std::vector<Target>& AllTargets()
{
    static const std::vector<Target> targets = {
        {"document", Document}, {"picture", Picture}, {"imagepool", ImagePool}, {"csv", Csv},
        {"ini", Ini},           {"registry", Registry}, {"gzip", Gzip},
        {"preview", DocumentPreview},
    };
    return targets;
}

void Initialize(int* argc, char*** argv)
{
    static QTemporaryDir* root = nullptr;
    if (!std::getenv("BRINKELT_ROOT")) {
        root = new QTemporaryDir;
        setenv("BRINKELT_ROOT", root->path().toLocal8Bit().constData(), 1);
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!QGuiApplication::instance())
        new QGuiApplication(*argc, *argv);
    SetScreenMetrics(ScreenMetrics{});
}

std::string WriteScratch(const char* name, const uint8_t* data, size_t size)
{
    const std::string folder = std::string(std::getenv("BRINKELT_ROOT")) + "/fuzz";
    QDir().mkpath(QString::fromStdString(folder));
    const std::string path = folder + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

} // namespace fuzz
