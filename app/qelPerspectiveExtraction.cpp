/*
 * Picks the first scene file by name and loads the two 3-D libraries at run time. The scene
 * library is asked for the name of view 0, the background picture and the colour, and the z-buffer
 * library then writes the bitmap under a name cleaned by PerspectiveBitmapName. The scene stays
 * open from the first library call until after the rendering. Both libraries are unloaded when the
 * extraction returns, early or not, so their entry pointers must not outlive it.
 */
#include "app/qelPerspectiveExtraction.h"

#include "controls/CProgressWnd.h"
#include "library/qelFavorites.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The outside libraries speak the system's file names (UTF-8).
using SaveImageByZBuffer = int (*)(const char* scenePath, const char* bitmapPath, int width, int height,
                                   int viewIndex, int red, int green, int blue, const char* backgroundImage, int flag);
using RTFileOpen = int (*)(const char* scenePath);
using RayTraceFileClose = int (*)();
using RTGetViewCount = int (*)(int* count);
using RTGetViewName = int (*)(int viewIndex, char* name);
using RTGetBkImgFile = int (*)(char* path);
using RTGetBkColor = int (*)(int* red, int* green, int* blue);

// The entries that fill a buffer take no length, so this must hold the longest name or path they
// write, its closing zero included.
constexpr int kNameBuffer = 261;
constexpr int kWidth = 1000;
constexpr int kHeight = 750;

// Owns one dlopen handle. Copying is deleted because two owners would each close it, and pointers
// from Entry are good only while the object lives.
class Library {
public:
    Library(const CString& programFolder, const CString& name)
    {
        if (name.IsEmpty())
            return;
        // The program folder first, then the system's search.
        if (name.Find('/') < 0 && !programFolder.IsEmpty())
            m_handle = dlopen(NativePath(JoinPath(programFolder, name)).c_str(), RTLD_NOW | RTLD_LOCAL);
        // Reached when the program folder lacks the file, and straight away for a name with a
        // slash, which is used as a path as it stands.
        if (!m_handle)
            m_handle = dlopen(NativePath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~Library()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool Loaded() const { return m_handle != nullptr; }
    // Null both for a library that did not load and for a missing symbol, so one test covers both.
    // F is not checked: it must match the library's real signature.
    template <typename F>
    F Entry(const char* name) const
    {
        return m_handle ? reinterpret_cast<F>(dlsym(m_handle, name)) : nullptr;
    }

private:
    void* m_handle = nullptr;
};

void Tell(const char* utf8)
{
    AfxMessageBox(CStringFromUtf8(utf8), MB_OK);
}

// Reads at most 260 bytes, so a buffer filled without a closing zero is cut there and not overrun.
std::string Terminated(const char* buffer)
{
    return std::string(buffer, strnlen(buffer, kNameBuffer - 1));
}

} // namespace

// The prefix goes before the checks, so they judge what will really be the file name: "QELabc"
// gives "abc", while "QEL" alone becomes empty and yields no bitmap.
CString PerspectiveBitmapName(const CString& viewName)
{
    CString name = viewName;
    if (name == CStringFromUtf8("現在の視点"))
        return CStringFromUtf8("パース図");
    if (name.Left(3) == "QEL")
        name = name.Mid(3);
    // A name from outside never leaves the folder.
    if (name.IsEmpty() || name.Find("..") >= 0 || FindForbiddenNameChar(name) >= 0)
        return CString();
    // The cast matters: bytes of Japanese text above 0x7F would be negative as signed char and
    // count as control characters.
    for (int i = 0; i < name.GetLength(); ++i)
        if (static_cast<unsigned char>(name[i]) < 0x20)
            return CString();
    return name;
}

void ExtractPerspectiveDrawings(const qelPerspectiveSetup& setup)
{
    const CString folder = JoinPath(setup.commonDataFolder, CStringFromUtf8("パース図"));
    std::vector<CString> scenes;
    for (const CString& file : ListFolderFiles(folder)) {
        // Lowered in a copy, so "A.XVB" is found but kept in its own spelling for opening.
        const CString lower = CString(file).MakeLower();
        if (lower.GetLength() > 4 && lower.Right(4) == ".xvb")
            scenes.push_back(file);
    }
    if (scenes.empty())
        return;
    // The first by name, as the folder search of the scenes' home gives them.
    std::sort(scenes.begin(), scenes.end(),
              [](const CString& a, const CString& b) { return std::strcmp(a.GetString(), b.GetString()) < 0; });
    const CString scene = JoinPath(folder, scenes.front());

    Library zbuffer(setup.programFolder, setup.zbufferLibrary);
    const auto save = zbuffer.Entry<SaveImageByZBuffer>("Kelti_SaveImageByZBuffer");
    if (!save) {
        Tell("ZBufferモジュールをロードできません");
        return;
    }
    Library scenes3d(setup.programFolder, setup.sceneLibrary);
    if (!scenes3d.Loaded()) {
        Tell("kelt3d1.dllモジュールをロードできません");
        return;
    }
    const auto open = scenes3d.Entry<RTFileOpen>("Kelti_RTFileOpen");
    const auto close = scenes3d.Entry<RayTraceFileClose>("Kelti_RayTraceFileClose");
    const auto viewCount = scenes3d.Entry<RTGetViewCount>("Kelti_RTGetViewCount");
    const auto viewName = scenes3d.Entry<RTGetViewName>("Kelti_RTGetViewName");
    const auto background = scenes3d.Entry<RTGetBkImgFile>("Kelti_RTGetBkImgFile");
    const auto colour = scenes3d.Entry<RTGetBkColor>("Kelti_RTGetBkColor");
    // All six are tested before the first call, so a scene is never opened without the entry that
    // closes it.
    if (!open || !close || !viewCount || !viewName || !background || !colour) {
        Tell("kelt3d1.dllモジュール中に必要な関数が見つかりません");
        return;
    }

    CProgressWnd progress(setup.mainWindow, CStringFromUtf8("ブリンケルトデザイナー3"));
    progress.SetRange(0, 1, 1);
    const std::string scenePath = NativePath(scene);
    open(scenePath.c_str());
    int count = 0;
    viewCount(&count);
    char backgroundImage[kNameBuffer] = {};
    char name[kNameBuffer] = {};
    background(backgroundImage);
    int red = 0, green = 0, blue = 0;
    colour(&red, &green, &blue);

    const int view = 0;
    progress.SetText(CStringFromUtf8("パース図を抽出しています(%d/%d)...").GetString(), 1, 1);
    progress.PeekAndPump(FALSE);
    std::memset(name, 0, sizeof name);
    viewName(view, name);
    std::string nameCp932;
    const std::string native = Terminated(name);
    // A name that is no UTF-8 is taken as code page 932 already.
    if (!Utf8ToCp932Exact(native, nameCp932))
        nameCp932 = native;
    const CString bitmap = PerspectiveBitmapName(CString(nameCp932.c_str()));
    // A refused name skips the rendering alone; the scene is still closed below.
    if (!bitmap.IsEmpty()) {
        const std::string bitmapPath = NativePath(JoinPath(folder, bitmap + ".bmp"));
        // The mask holds each colour part to 0 to 255; 300 would arrive as 44.
        save(scenePath.c_str(), bitmapPath.c_str(), kWidth, kHeight, view, red & 0xFF, green & 0xFF, blue & 0xFF,
             Terminated(backgroundImage).c_str(), 1);
    }
    progress.StepIt();
    // Must come before the return, which unloads the library holding the scene.
    close();
    progress.DestroyWindow();
}
