// A host that loads libostrel.so with dlopen, finds each export with dlsym
// and draws metafiles of shapes and fills on a 96-dpi screen, a 600-dpi
// printer and, through the two masks, over a grey page. The pictures are
// held against the same files turned into SVG by emf2svg-conv and into
// pixels by rsvg-convert.
#include "imagedraw/OstrelFixtures.h"

#include "RunTool.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <set>
#include <string>

using namespace ostrel_test;

namespace {

const char* const kExports[] = {
    "OSTREL_DrawImage", "OSTREL_GetFolder", "OSTREL_DrawImageEx", "OSTREL_START_CacheByFileName",
    "OSTREL_END_CacheByFileName", "OSTREL_RESET_CacheByFileName", "OSTREL_LockCacheByPath",
    "OSTREL_SetEnhMetaFileBits", "OSTREL_DeleteEnhMetaFile", "OSTREL_DrawImage_CacheByFileName",
    "OSTREL_DrawImage_CacheByFileNameEx",
};

struct Library {
    void* module = nullptr;
    decltype(&OSTREL_SetEnhMetaFileBits) setBits = nullptr;
    decltype(&OSTREL_DeleteEnhMetaFile) release = nullptr;
    decltype(&OSTREL_DrawImage_CacheByFileNameEx) drawCached = nullptr;
    decltype(&OSTREL_GetFolder) getFolder = nullptr;
    decltype(&OSTREL_START_CacheByFileName) start = nullptr;

    template <typename F>
    void Find(F& f, const char* name)
    {
        f = reinterpret_cast<F>(dlsym(module, name));
    }
};

class OstrelHost : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        lib.module = dlopen(OSTREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib.module, nullptr) << dlerror();
        lib.Find(lib.setBits, "OSTREL_SetEnhMetaFileBits");
        lib.Find(lib.release, "OSTREL_DeleteEnhMetaFile");
        lib.Find(lib.drawCached, "OSTREL_DrawImage_CacheByFileNameEx");
        lib.Find(lib.getFolder, "OSTREL_GetFolder");
        lib.Find(lib.start, "OSTREL_START_CacheByFileName");
    }
    static void TearDownTestSuite()
    {
        if (lib.module) {
            EXPECT_EQ(dlclose(lib.module), 0);
        }
        lib = Library();
    }
    void SetUp() override { ASSERT_NE(lib.module, nullptr); }

    static Library lib;
};

Library OstrelHost::lib;

TEST_F(OstrelHost, EveryExportIsFoundByName)
{
    for (const char* name : kExports)
        EXPECT_NE(dlsym(lib.module, name), nullptr) << name;
    EXPECT_EQ(dlsym(lib.module, "CDC_CreateForImage"), nullptr);
    EXPECT_EQ(dlsym(lib.module, "_ZN3CDCC1Ev"), nullptr) << "the platform layer inside stays hidden";
}

TEST_F(OstrelHost, TheLibraryDefinesExactlyTheElevenNames)
{
    bool ok = false;
    QString out = RunTool("nm", {"-D", "--defined-only", OSTREL_LIBRARY}, &ok);
    ASSERT_TRUE(ok) << out.toStdString();
    std::set<std::string> names, want(std::begin(kExports), std::end(kExports));
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        // Local entries (lower-case kinds other than unique and weak) are no
        // exports: the linker can keep template type names there.
        const QString kind = line.section(' ', -2, -2);
        if (kind.size() == 1 && kind[0].isLower() && !QStringLiteral("uvw").contains(kind[0]))
            continue;
        names.insert(line.section(' ', -1).toStdString());
    }
    EXPECT_EQ(names, want);
}

// How a target is drawn on: its resolution, the printing flags, the page.
struct Way {
    const char* name;
    int size;      // pixels of the square drawn
    int dpi;
    bool printing;
    BOOL direct;
    QRgb page;
};

TEST_F(OstrelHost, PicturesMatchAnIndependentConverter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Fixture {
        const char* name;
        Bytes emf;
    } fixtures[] = {
        {"shapes", ShapesEmf({Text("Shapes")})},
        {"fills", FillsEmf()},
    };
    const Way ways[] = {
        {"screen", 200, 96, false, FALSE, kWhite},
        {"printer", 625, 600, true, TRUE, kWhite},
        {"masks", 200, 600, true, FALSE, kGrey},
    };
    for (const Fixture& f : fixtures) {
        QString base = dir.filePath(f.name);
        QFile file(base + ".emf");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(f.emf.data()), qint64(f.emf.size()));
        file.close();
        bool ok = false;
        QString out = RunTool("emf2svg-conv", {"-i", base + ".emf", "-o", base + ".svg"}, &ok);
        ASSERT_TRUE(ok) << out.toStdString();
        HENHMETAFILE h = lib.setBits(f.name, uint32_t(f.emf.size()), f.emf.data());
        ASSERT_NE(h, nullptr);
        for (const Way& w : ways) {
            SCOPED_TRACE(std::string(f.name) + " on the " + w.name);
            PixelTarget target(w.size, w.size, w.page, w.dpi, w.printing);
            OSTREL_RECT r = Rect(0, 0, w.size, w.size);
            int drawn = FALSE;
            ASSERT_TRUE(lib.drawCached(h, &target.dc, &r, FALSE, w.direct, &drawn));
            ASSERT_TRUE(drawn);
            QString ours = base + "-" + w.name + ".png", theirs = base + "-" + w.name + "-ref.png";
            ASSERT_TRUE(target.image.save(ours));
            // The converter sizes its picture by the bounds, a pixel short of the frame.
            QString size = QString::number(w.size), inner = QString::number(w.size * 99 / 100);
            out = RunTool("rsvg-convert", {"-w", inner, "-h", inner, "--page-width", size, "--page-height", size, "-b",
                                           QColor(w.page).name(), "-o", theirs, base + ".svg"},
                          &ok);
            ASSERT_TRUE(ok) << out.toStdString();
            out = RunTool("compare", {"-metric", "AE", "-fuzz", "20%", ours, theirs, "null:"}, &ok, 1);
            ASSERT_TRUE(ok) << out.toStdString();
            // The converter smooths edges and we do not: a rim of a pixel or two.
            double differing = out.trimmed().toDouble(&ok);
            ASSERT_TRUE(ok) << out.toStdString();
            EXPECT_LT(differing, 0.04 * w.size * w.size) << out.toStdString();
            if (w.page == kGrey) {
                // Where the metafile paints nothing the page stays as it was.
                for (QPoint p : {QPoint(w.size * 2 / 100, w.size * 2 / 100), QPoint(w.size * 52 / 100, w.size / 2),
                                 QPoint(w.size * 97 / 100, w.size * 97 / 100), QPoint(w.size * 5 / 100, w.size * 52 / 100)})
                    EXPECT_EQ(target.image.pixel(p), kGrey) << p.x() << "," << p.y();
            }
        }
        char folder[16] = {};
        EXPECT_TRUE(lib.getFolder(h, folder, sizeof folder));
        EXPECT_STREQ(folder, f.name == std::string("shapes") ? "Shapes" : "Fills");
        EXPECT_TRUE(lib.release(h));
    }
}

} // namespace
