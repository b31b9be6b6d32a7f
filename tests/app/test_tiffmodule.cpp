// The TIFF module as the program binds it: loaded from the path of the
// built module, its entry points looked up by their export names.
#include "app/qelTiffModule.h"
#include "platform/system/Module.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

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

TEST(TiffModule, BindingIsEmptyUntilLoaded)
{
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
