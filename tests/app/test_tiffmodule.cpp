// The TIFF module as the program binds it: loaded from the path of the
// built module, its entry points looked up by their export names.
#include "app/qelTiffModule.h"
#include "platform/system/Module.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <vector>

namespace {

// Pages of width x height, 8-bit grey, with the resolution given in the unit.
void writeTiff(const std::string& path, const std::vector<std::pair<int, int>>& pages, float res, uint16_t unit)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    for (const auto& [w, h] : pages) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
        if (res > 0) {
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, res);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, res);
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, unit);
        }
        std::vector<unsigned char> row(size_t(w), 0x80);
        for (int y = 0; y < h; ++y)
            TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
}

TEST(TiffModule, EntryPointsReadPagesAndFacts)
{
    HMODULE module = LoadLibrary(QUARRIX_MODULE);
    ASSERT_NE(module, nullptr);
    auto pageCount = reinterpret_cast<QUARRIX_GetFilePageCnt_t>(GetProcAddress(module, "QUARRIX_GetFilePageCnt"));
    auto fileInfo = reinterpret_cast<QUARRIX_GetFileInfo_t>(GetProcAddress(module, "QUARRIX_GetFileInfo"));
    ASSERT_NE(pageCount, nullptr);
    ASSERT_NE(fileInfo, nullptr);
    EXPECT_EQ(GetProcAddress(module, "QUARRIX_NoSuchEntry"), nullptr);

    QTemporaryDir dir;
    const std::string two = dir.filePath("two.tif").toStdString();
    const std::string cm = dir.filePath("cm.tif").toStdString();
    const std::string bare = dir.filePath("bare.tif").toStdString();
    const std::string junk = dir.filePath("junk.tif").toStdString();
    writeTiff(two, {{30, 20}, {7, 9}}, 200, RESUNIT_INCH);
    writeTiff(cm, {{5, 5}}, 100, RESUNIT_CENTIMETER);
    writeTiff(bare, {{3, 4}}, 0, RESUNIT_NONE);
    FILE* f = fopen(junk.c_str(), "wb");
    fputs("II*\0garbage", f);
    fclose(f);

    EXPECT_EQ(pageCount(two.c_str()), 2);
    EXPECT_EQ(pageCount(junk.c_str()), -1);
    EXPECT_EQ(pageCount(dir.filePath("missing.tif").toStdString().c_str()), -1);

    const struct {
        std::string path;
        int page;
        int ok, width, height, bits, dpi, pages;
    } cases[] = {
        {two, 0, 1, 30, 20, 8, 200, 2}, {two, 1, 1, 7, 9, 8, 200, 2}, {two, 2, 0, 0, 0, 0, 0, 0},
        {two, -1, 0, 0, 0, 0, 0, 0},    {cm, 0, 1, 5, 5, 8, 254, 1},  {bare, 0, 1, 3, 4, 8, 0, 1},
        {junk, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        QuarrixFileInfo info;
        EXPECT_EQ(fileInfo(c.path.c_str(), c.page, &info), c.ok) << c.path << " " << c.page;
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.bitsPerPixel, c.bits);
        EXPECT_EQ(info.xDpi, c.dpi);
        EXPECT_EQ(info.yDpi, c.dpi);
        EXPECT_EQ(info.pageCount, c.pages);
    }
    EXPECT_TRUE(FreeLibrary(module));
}

// One page record serves the reading and the printing entry points: a page
// read from a file is resampled, scaled, greyed and freed, each step keeping
// the six words true to the DIB they describe.
TEST(TiffModule, PageRecordsPassBetweenReadingAndPrintingEntryPoints)
{
    HMODULE module = LoadLibrary(QUARRIX_MODULE);
    ASSERT_NE(module, nullptr);
    auto entry = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(GetProcAddress(module, name));
        ASSERT_NE(slot, nullptr) << name;
    };
    QUARRIX_FILEtoDIB_Init_t init;
    QUARRIX_FILEtoDIB_GetPage_t getPage;
    QUARRIX_FILEtoDIB_Term_t term;
    QUARRIX_ChangeResolution_t changeResolution;
    QUARRIX_ChangeSize_t changeSize;
    QUARRIX_ChangeColor_t changeColor;
    QUARRIX_ConvertHBITMAPtoDIB_t convert;
    QUARRIX_FreePageInfo_t freePage;
    entry(init, "QUARRIX_FILEtoDIB_Init");
    entry(getPage, "QUARRIX_FILEtoDIB_GetPage");
    entry(term, "QUARRIX_FILEtoDIB_Term");
    entry(changeResolution, "QUARRIX_ChangeResolution");
    entry(changeSize, "QUARRIX_ChangeSize");
    entry(changeColor, "QUARRIX_ChangeColor");
    entry(convert, "QUARRIX_ConvertHBITMAPtoDIB");
    entry(freePage, "QUARRIX_FreePageInfo");

    QTemporaryDir dir;
    const std::string path = dir.filePath("page.tif").toStdString();
    writeTiff(path, {{30, 20}}, 200, RESUNIT_INCH);
    QuarrixPageInfo page;
    void* handle = nullptr;
    ASSERT_EQ(init(path.c_str(), 1, &handle), 1);
    ASSERT_EQ(getPage(handle, &page), 1);
    term(handle);

    // The words after each step, and the DIB's header behind them.
    auto expectPage = [&](const char* step, int width, int height, int dpi, int bits) {
        SCOPED_TRACE(step);
        ASSERT_NE(page.hDib, nullptr);
        const auto* dib = static_cast<const uint8_t*>(page.hDib);
        int32_t w, h;
        std::memcpy(&w, dib + 4, 4);
        std::memcpy(&h, dib + 8, 4);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        EXPECT_EQ(dib[14], bits);
        EXPECT_EQ(page.width, width);
        EXPECT_EQ(page.height, height);
        EXPECT_EQ(page.xDpi, dpi);
        EXPECT_EQ(page.yDpi, dpi);
        const size_t stride = (size_t(width) * size_t(bits) + 31) / 32 * 4;
        EXPECT_EQ(page.dibSize, 40 + (bits == 8 ? 1024 : 0) + stride * size_t(height));
    };
    expectPage("read", 30, 20, 200, 24);
    ASSERT_EQ(changeResolution(&page, 100, 100), 1);
    expectPage("resampled", 15, 10, 100, 24);
    ASSERT_EQ(changeSize(&page, 9, 5), 1);
    expectPage("scaled", 9, 5, 100, 24);
    ASSERT_EQ(changeColor(&page, QUARRIX_COLOR_GRAY), 1);
    expectPage("greyed", 9, 5, 100, 8);
    EXPECT_EQ(static_cast<const uint8_t*>(page.hDib)[40 + 1024], 0x80);
    // Resampling knows 24-bit rows only: a grey page stays as it was.
    EXPECT_EQ(changeResolution(&page, 50, 50), 0);
    expectPage("grey page not resampled", 9, 5, 100, 8);
    freePage(&page);
    EXPECT_EQ(page.hDib, nullptr);
    EXPECT_EQ(page.dibSize, 0u);
    EXPECT_EQ(page.width, 0);

    // A page made from a bitmap for printing is scaled by the preview's call.
    const uint32_t pixels[2 * 2] = {0xff102030, 0xff102030, 0xff102030, 0xff102030};
    const QuarrixBitmap bitmap{pixels, 2, 2, 8};
    ASSERT_EQ(convert(&bitmap, &page), 1);
    expectPage("converted", 2, 2, 0, 24);
    ASSERT_EQ(changeSize(&page, 4, 3), 1);
    expectPage("converted and scaled", 4, 3, 0, 24);
    EXPECT_EQ(static_cast<const uint8_t*>(page.hDib)[40 + 2], 0x10);
    freePage(&page);
    freePage(nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(TiffModule, BindingIsEmptyUntilLoaded)
{
    // Other tests of this program load the module by its path, and the EPS
    // output keeps it for the rest of the process; so this runs in a fresh
    // process of the test program, as the program's own start finds it.
    if (!qEnvironmentVariableIsSet("BRINKELT_TIFF_FRESH_PROCESS")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BRINKELT_TIFF_FRESH_PROCESS", "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TiffModule.BindingIsEmptyUntilLoaded"});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
        return;
    }
    // The test program's folder holds no module, so the bare name is not found.
    EXPECT_FALSE(IsTiffLibraryLoaded());
    EXPECT_EQ(TiffEntryPoints().pGetFileInfo, nullptr);
    EXPECT_FALSE(LoadTiffLibrary());
    FreeTiffLibrary();
    EXPECT_FALSE(IsTiffLibraryLoaded());
}

TEST(TiffModule, ModuleNamesBecomeLibraryFiles)
{
    EXPECT_EQ(ModuleFileName("Quarrix20.dll"), CString("libQuarrix20.so"));
    EXPECT_EQ(ModuleFileName("Name.DLL"), CString("libName.so"));
    EXPECT_EQ(ModuleFileName("/opt/x/libA.so"), CString("/opt/x/libA.so"));
}

} // namespace
