// The perspective extraction against fake renderer libraries built beside
// the tests: which scene is rendered, under which bitmap name and size, and
// what is reported when a library or one of its entries is missing.
#include "app/qelPerspectiveExtraction.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

CString U(const char* utf8) { return CStringFromUtf8(utf8); }

// Each test has its own temporary data folder, call log and setup. The fake libraries write to the
// log, Calls() reads it back, and Bitmaps() lists what was written beside the scenes.
class PerspectiveExtraction : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        common = FromQString(dir.path()) + "/common/";
        folder = JoinPath(common, U("パース図"));
        ASSERT_TRUE(CreateFolderTree(folder));
        log = dir.path() + "/calls.log";
        // The log path travels by environment variable, as the setup has no field used for it
        // here; it has to be set before the first extraction.
        setenv("FAKE_KELT_LOG", log.toLocal8Bit().constData(), 1);
        setup.commonDataFolder = common;
        setup.programFolder = FAKE_RENDERER_DIR;
        setup.zbufferLibrary = "libkeltzbuff.so";
        setup.sceneLibrary = "libkelt3d1.so";
        // The hook captures this fixture, so TearDown has to remove it before the fixture goes.
        // Answering IDOK keeps a reported error from waiting for a user.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages.push_back(ToQString(call.text).toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        unsetenv("FAKE_KELT_LOG");
    }

    // A scene of the fake format: colour, background image, view names.
    void Scene(const char* name, const char* views)
    {
        QFile f(ToQString(JoinPath(folder, U(name))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The third colour number is above a byte on purpose: 300 - 256 = 44, which is the value
        // the save call is expected to show.
        f.write("10 20 300\n/bg/sky.png\n");
        f.write(views);
    }
    // A log that does not exist gives an empty list, so a case that removed the log and then
    // loaded nothing reads as no calls.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        QFile f(log);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    out.push_back(line.toStdString());
        return out;
    }
    QStringList Bitmaps() const
    {
        return QDir(ToQString(folder)).entryList({"*.bmp"}, QDir::Files, QDir::Name);
    }

    QTemporaryDir dir;
    CString common, folder;
    QString log;
    qelPerspectiveSetup setup;
    std::vector<std::string> messages;
};

TEST_F(PerspectiveExtraction, ViewZeroIsRenderedUnderItsBitmapName)
{
    struct Case {
        const char* view;
        const char* bitmap;  // nullptr: nothing written
    };
    // The view for the current viewpoint takes the folder's own name. A leading "QEL" is dropped,
    // so "QEL外観" gives "外観.bmp", while "QE" is too short to hold the prefix and stays whole. "QEL"
    // alone leaves an empty name, and names with a slash would leave the folder; these write
    // nothing.
    const Case cases[] = {
        {"現在の視点", "パース図.bmp"},
        {"QEL外観", "外観.bmp"},
        {"南側", "南側.bmp"},
        {"QE", "QE.bmp"},
        {"../x", nullptr},
        {"a/b", nullptr},
        {"QEL", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        // Log and bitmaps of the case before have to go first, or they would be counted as results
        // of this one.
        QFile::remove(log);
        for (const QString& old : Bitmaps())
            QFile::remove(ToQString(folder) + "/" + old);
        // The second view name shows that just the first one is rendered, as one bitmap at most is
        // expected.
        Scene("scene.xvb", (std::string(c.view) + "\nsecond view\n").c_str());
        ExtractPerspectiveDrawings(setup);
        EXPECT_TRUE(messages.empty());
        const std::vector<std::string> calls = Calls();
        // Guards front(), back() and the index size() - 2 used below.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.front(), "kelt3d1 loaded");
        EXPECT_EQ(calls.back(), "close");
        if (!c.bitmap) {
            EXPECT_TRUE(Bitmaps().isEmpty());
            // Seen from the scene folder, "../x" would land as x.bmp in common, and one level
            // further up as x.bmp in the temporary root, so both places are looked at.
            EXPECT_TRUE(QDir(dir.path() + "/common").entryList({"*.bmp"}, QDir::Files).isEmpty());
            EXPECT_FALSE(QFile::exists(dir.path() + "/x.bmp"));
            continue;
        }
        EXPECT_EQ(Bitmaps(), QStringList{QString::fromUtf8(c.bitmap)});
        // The colour's lowest bytes, the background image and the flag 1.
        const std::string scene = NativePath(JoinPath(folder, "scene.xvb"));
        const std::string bitmap = NativePath(JoinPath(folder, U(c.bitmap)));
        // The save is the last call before "close", hence size() - 2. Its fields are the scene,
        // the bitmap, width, height, a 0, the three colour bytes, the background and the flag.
        EXPECT_EQ(calls[calls.size() - 2], "save " + scene + "|" + bitmap + "|1000|750|0|10|20|44|/bg/sky.png|1");
    }
    // An outside tool reads the bitmap as 1000 x 750.
    Scene("scene.xvb", "現在の視点\n");
    ExtractPerspectiveDrawings(setup);
    QProcess identify;
    identify.start("identify", {"-format", "%w %h", ToQString(JoinPath(folder, U("パース図.bmp")))});
    // waitForFinished also returns false when the program could not be started, so a machine
    // without it skips this last check instead of failing.
    if (!identify.waitForFinished(30000) || identify.exitStatus() != QProcess::NormalExit)
        GTEST_SKIP() << "identify did not run";
    EXPECT_EQ(identify.readAllStandardOutput().trimmed().toStdString(), "1000 750");
}

TEST_F(PerspectiveExtraction, OfTwoScenesOnlyTheFirstIsRendered)
{
    // b is written before a, so a choice by creation time would give another bitmap than the
    // choice by name that is expected.
    Scene("b.xvb", "後\n");
    Scene("a.xvb", "前\n");
    Scene("c.XVB", "大\n");
    ExtractPerspectiveDrawings(setup);
    EXPECT_EQ(Bitmaps(), QStringList{QString::fromUtf8("前.bmp")});
    int opened = 0;
    // rfind with position 0 matches only at the start of the line; the bool adds 1 for each call
    // that begins with "open ".
    for (const std::string& call : Calls())
        opened += call.rfind("open ", 0) == 0;
    EXPECT_EQ(opened, 1);
}

TEST_F(PerspectiveExtraction, AMissingLibraryOrEntryIsReportedAndNothingIsWritten)
{
    struct Case {
        const char* what;
        const char* zbuffer;
        const char* scene;
        const char* message;
        int loads;  // of the scene library's file, as either library
    };
    // The second case names the scene library as z-buffer library: its file loads once and logs
    // so, but lacks the wanted entry, and the extraction stops before loading it again as scene
    // library. The partial library logs the same line when loaded, so its count is 1 as well.
    const Case cases[] = {
        {"no z-buffer library", "libnone.so", "libkelt3d1.so", "ZBufferモジュールをロードできません", 0},
        {"a z-buffer library without its entry", "libkelt3d1.so", "libkelt3d1.so", "ZBufferモジュールをロードできません",
         1},
        {"no scene library", "libkeltzbuff.so", "libnone.so", "kelt3d1.dllモジュールをロードできません", 0},
        {"a scene library short of an entry", "libkeltzbuff.so", "libkelt3d1partial.so",
         "kelt3d1.dllモジュール中に必要な関数が見つかりません", 1},
    };
    Scene("scene.xvb", "現在の視点\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(log);
        // The hook only appends, so the list is emptied for each case to make the comparison with
        // a single message hold.
        messages.clear();
        setup.zbufferLibrary = c.zbuffer;
        setup.sceneLibrary = c.scene;
        ExtractPerspectiveDrawings(setup);
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(Bitmaps().isEmpty());
        std::vector<std::string> loaded;
        for (const std::string& call : Calls())
            if (call == "kelt3d1 loaded")
                loaded.push_back(call);
        EXPECT_EQ(int(loaded.size()), c.loads);
    }
}

TEST_F(PerspectiveExtraction, WithoutAnySceneNothingHappens)
{
    // Not even a missing library is reported.
    setup.zbufferLibrary = "libnone.so";
    // First the folder exists but holds no scene, then the whole data folder is missing. Both have
    // to end before any library is tried, or libnone.so would bring up a message.
    ExtractPerspectiveDrawings(setup);
    setup.commonDataFolder = common + "missing/";
    ExtractPerspectiveDrawings(setup);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Calls().empty());
}

} // namespace
