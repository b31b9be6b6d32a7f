// The TIFF module as the program binds it: loaded from the path of the
// built module, its entry points looked up by their export names.
#include "app/qelTiffModule.h"
#include "platform/system/Module.h"

#include "RunTool.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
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

// A page image with sharp edges, fine lines and smooth colour in every band.
QImage PageImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QLinearGradient ramp(0, 0, width, height);
    ramp.setColorAt(0, QColor(200, 30, 60));
    ramp.setColorAt(1, QColor(20, 160, 220));
    p.fillRect(QRect(width / 8, 0, width / 2, height), ramp);
    p.setPen(QPen(Qt::black, 3));
    for (int y = 7; y < height; y += 41)
        p.drawLine(0, y, width, y + 90);
    p.fillRect(QRect(width * 3 / 4, height / 3, width / 5, height / 3), QColor(250, 220, 0));
    return image;
}

TEST(TiffModule, APdfPageIsOneJpegWithThePixelsOfOneEncoder)
{
    HMODULE module = LoadLibrary(QUARRIX_MODULE);
    ASSERT_NE(module, nullptr);
    auto convert =
        reinterpret_cast<QUARRIX_ConvertHBITMAPtoDIB_t>(GetProcAddress(module, "QUARRIX_ConvertHBITMAPtoDIB"));
    auto write = reinterpret_cast<QUARRIX_WriteFileFromDIB_t>(GetProcAddress(module, "QUARRIX_WriteFileFromDIB"));
    auto freePage = reinterpret_cast<QUARRIX_FreePageInfo_t>(GetProcAddress(module, "QUARRIX_FreePageInfo"));
    ASSERT_TRUE(convert && write && freePage);
    QTemporaryDir dir;
    uint16_t params[24] = {};
    params[0] = QUARRIX_WRITE_PDF;
    params[4] = 1;
    int error = 0;
    bool ok = false;

    // A5 at 144 dpi, two pixels a point: tall enough for many bands on any
    // number of threads, its height not a multiple of a band's.
    const QImage image = PageImage(840, 1190);
    const QuarrixBitmap bitmap{reinterpret_cast<const uint32_t*>(image.constBits()), image.width(), image.height(),
                               int(image.bytesPerLine())};
    QuarrixPageInfo page;
    ASSERT_EQ(convert(&bitmap, &page), 1);
    page.xDpi = page.yDpi = 144;
    const QString pdf = dir.filePath("page.pdf");
    ASSERT_EQ(write(pdf.toUtf8().constData(), params, &page, 0, 0, 0, &error), 1);
    EXPECT_EQ(error, 0);
    RunTool("qpdf", {"--check", pdf}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(RunTool("pdfinfo", {pdf}, &ok).contains(QRegularExpression("Page size:\\s+420 x 595 pts \\(A5\\)")));
    const QStringList images = RunTool("pdfimages", {"-list", pdf}, &ok).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].split(' ', Qt::SkipEmptyParts).mid(3, 6).join(' '), "840 1190 rgb 3 8 jpeg");

    // The picture in the file decodes to the very pixels of the page encoded
    // whole by one encoder at the same quality and sampling.
    RunTool("pdfimages", {"-j", pdf, dir.filePath("in")}, &ok);
    ASSERT_TRUE(ok);
    const QImage inFile(dir.filePath("in-000.jpg"));
    QImageWriter whole(dir.filePath("whole.jpg"), "jpeg");
    whole.setQuality(94);
    ASSERT_TRUE(whole.write(image));
    const QImage wholeDecoded(dir.filePath("whole.jpg"));
    ASSERT_EQ(inFile.size(), image.size());
    EXPECT_TRUE(inFile.convertToFormat(QImage::Format_RGB32) == wholeDecoded.convertToFormat(QImage::Format_RGB32));
    // And the page rasterised at its resolution is the page image within
    // the JPEG's noise and the rasteriser's own (its decoder and its drawing
    // of the picture soften the edges of thin lines): a band out of place
    // would be far off.
    RunTool("pdftoppm", {"-r", "144", "-singlefile", pdf, dir.filePath("r")}, &ok);
    const QImage raster = QImage(dir.filePath("r.ppm")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(raster.size(), image.size());
    int64_t sum = 0, far = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(raster.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            for (int shift : {0, 8, 16}) {
                const int d = std::abs(int((a[x] >> shift) & 0xFF) - int((b[x] >> shift) & 0xFF));
                sum += d;
                far += d > 128;
            }
    }
    const double samples = 3.0 * image.width() * image.height();
    EXPECT_LT(double(sum) / samples, 8.0);
    EXPECT_LT(double(far) / samples, 0.03);

    // Damaged records write nothing: rows the DIB does not hold, and a page
    // wider than a JPEG can be (its size stated, its rows never read).
    struct Case {
        const char* what;
        int32_t width, height;
        uintptr_t size;
    } cases[] = {
        {"rows missing", 840, 1190, page.dibSize - 1},
        {"too wide for a JPEG", 70000, 1, 40 + 70000 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> dib(std::max<size_t>(page.dibSize, c.size));
        std::memcpy(dib.data(), page.hDib, 40);
        std::memcpy(dib.data() + 4, &c.width, 4);
        std::memcpy(dib.data() + 8, &c.height, 4);
        QuarrixPageInfo bad{dib.data(), c.size, c.width, c.height, 144, 144};
        const QString path = dir.filePath("bad.pdf");
        EXPECT_EQ(write(path.toUtf8().constData(), params, &bad, 0, 0, 0, &error), 0);
        EXPECT_EQ(error, 1);
        EXPECT_FALSE(QFile::exists(path));
    }
    freePage(&page);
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
