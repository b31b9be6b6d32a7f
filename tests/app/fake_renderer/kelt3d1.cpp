// A stand-in for the outside scene library. A scene file is text: the
// background colour ("r g b"), the background image, then one view name a
// line. Its loading and every call go to the log named in FAKE_KELT_LOG.
// Built once more without the view-name entry (FAKE_WITHOUT_VIEW_NAME).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Log(const char* format, ...)
{
    const char* path = std::getenv("FAKE_KELT_LOG");
    if (!path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        va_list args;
        va_start(args, format);
        std::vfprintf(f, format, args);
        va_end(args);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

struct Scene {
    int red = 0, green = 0, blue = 0;
    std::string background;
    std::vector<std::string> views;
};
Scene g_scene;

void Copy(char* out, const std::string& text)
{
    const size_t n = text.size() < 260 ? text.size() : 260;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

__attribute__((constructor)) void Loaded() { Log("kelt3d1 loaded"); }

} // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int Kelti_RTFileOpen(const char* path)
{
    Log("open %s", path);
    g_scene = Scene();
    std::ifstream in(path);
    std::string line;
    if (std::getline(in, line))
        std::sscanf(line.c_str(), "%d %d %d", &g_scene.red, &g_scene.green, &g_scene.blue);
    std::getline(in, g_scene.background);
    while (std::getline(in, line))
        g_scene.views.push_back(line);
    return 1;
}

EXPORT int Kelti_RayTraceFileClose()
{
    Log("close");
    return 1;
}

EXPORT int Kelti_RTGetViewCount(int* count)
{
    *count = int(g_scene.views.size());
    return 1;
}

#ifndef FAKE_WITHOUT_VIEW_NAME
EXPORT int Kelti_RTGetViewName(int view, char* name)
{
    Copy(name, view >= 0 && size_t(view) < g_scene.views.size() ? g_scene.views[size_t(view)] : std::string());
    return 1;
}
#endif

EXPORT int Kelti_RTGetBkImgFile(char* path)
{
    Copy(path, g_scene.background);
    return 1;
}

EXPORT int Kelti_RTGetBkColor(int* red, int* green, int* blue)
{
    *red = g_scene.red;
    *green = g_scene.green;
    *blue = g_scene.blue;
    return 1;
}
