// The fax devices: the newest installed generation, the paper bits, a job of
// pages with their own papers written as one Group 4 TIFF (read back with
// tiffinfo), aborted jobs, and jobs that keep their settings to themselves.
#include "output/FaxPrinter.h"

#include "PrintTestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace print_test;

namespace {

class FaxPrinter : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a spool
        // folder that could not be made.
        ASSERT_TRUE(spool.isValid());
        SetEpsInstalled(true);
        // Starts with no fax device; each test then installs the generations it needs.
        for (int g = 13; g <= 16; ++g)
            SetFaxSpool(g, QString());
    }
    // gtest builds a new fixture for each test, so each gets an empty folder of its own, deleted
    // with its contents afterwards.
    QTemporaryDir spool;
};

struct Connection {
    // Must stay declared before info: members are initialised in the order of declaration, and the
    // open writes its results into these two.
    DWORD error = 99, generation = 99;
    FaxPrinterInfo* info = OpenFaxPrinter(&error, &generation);
    ~Connection() { CloseFaxPrinter(info); }
};

// One page per (paper mask, orientation), a black bar across each.
QString PrintJob(FaxPrinterInfo* info, const char* name, int color, std::vector<std::pair<DWORD, int>> pages)
{
    QString folder = ToQString(FaxSpoolFolder(info->printers[size_t(info->driverIndex)].printerName));
    // The new file is found by comparing the folder before and after the job, so the helper needs
    // no knowledge of how the name is made. An empty string tells the caller that a step failed or
    // that no file appeared.
    QStringList before = Files(folder);
    // The job opens on A4 portrait; the arguments of StartFaxPage then give each page its own
    // paper.
    CDC* dc = StartFaxPrintJob(info, name, color, 0x1, kPortrait, nullptr);
    if (!dc)
        return QString();
    for (auto [mask, orientation] : pages) {
        if (!StartFaxPage(info, mask, orientation))
            return QString();
        dc->FillSolidRect(100, 100, 600, 80, RGB(0, 0, 0));
        if (!EndFaxPage(info))
            return QString();
    }
    EndFaxPrintJob(info);
    for (const QString& f : Files(folder))
        if (!before.contains(f))
            return folder + "/" + f;
    return QString();
}

} // namespace

TEST_F(FaxPrinter, TheNewestInstalledGenerationWins)
{
    // The generation is reported as an index from 13: 13 gives 0, 15 gives 2 and 16 gives 3. When
    // nothing is installed it keeps the marker 99, so it is not written.
    struct Case {
        std::vector<int> installed;
        DWORD error, generation;
    } cases[] = {
        {{}, kPrinterNotFound, 99},
        {{13}, kPrinterOk, 0},
        {{13, 15}, kPrinterOk, 2},
        {{14, 16}, kPrinterOk, 3},
    };
    for (const Case& c : cases) {
        // Takes away what the round before installed; otherwise a newer generation left over from
        // it would win.
        for (int g = 13; g <= 16; ++g)
            SetFaxSpool(g, QString());
        for (int g : c.installed)
            SetFaxSpool(g, spool.path());
        Connection fax;
        EXPECT_EQ(fax.error, c.error) << c.installed.size();
        EXPECT_EQ(fax.generation, c.generation) << c.installed.size();
    }
    for (int g = 13; g <= 16; ++g)
        SetFaxSpool(g, QString());
    SetFaxSpool(16, spool.filePath("missing"));
    Connection none;
    EXPECT_EQ(none.info, nullptr) << "a spool folder that does not exist installs nothing";
}

TEST(FaxPapers, EveryBitHasItsCodeAndAnythingElseIsA4)
{
    // Single bits up to 0x100 have their own codes. No bit, two bits together (0x6) and an unknown
    // bit (0x200) all give 9, the code of A4.
    struct Case {
        DWORD mask;
        WORD code;
    } cases[] = {{0x1, 9}, {0x2, 12}, {0x4, 8}, {0x8, 11}, {0x10, 13}, {0x20, 1}, {0x40, 5}, {0x80, 3},
                 {0x100, 6}, {0, 9}, {0x6, 9}, {0x200, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(FaxPaperCode(c.mask), c.code) << c.mask;
    // The six lowest bits: the device offers fewer papers than have codes, so 0x40, 0x80 and 0x100
    // are left out.
    EXPECT_EQ(FaxDevicePaperMask(), 0x3Fu);
}

TEST_F(FaxPrinter, AJobIsOneGroup4TiffWithEachPagesOwnPaper)
{
    SetFaxSpool(14, spool.path());
    Connection fax;
    ASSERT_NE(fax.info, nullptr);
    QString tif = PrintJob(fax.info, "FAXP{物件/1}"_sj, kPrintMonochrome, {{0x4, kLandscape}, {0x1, kPortrait}});
    ASSERT_FALSE(tif.isEmpty());
    // The slash in the job name becomes an underscore, while braces and Japanese characters stay.
    // The list also shows that no temporary file is left beside the result.
    EXPECT_EQ(Files(spool.path()), QStringList{"FAXP{物件_1}.tif"});
    bool ok = false;
    QString info = RunTool("tiffinfo", {tif}, &ok);
    ASSERT_TRUE(ok) << info.toStdString();
    QStringList sizes;
    for (auto it = QRegularExpression(R"(Image Width: (\d+) Image Length: (\d+))").globalMatch(info); it.hasNext();) {
        auto m = it.next();
        sizes << m.captured(1) + "x" + m.captured(2);
    }
    // A3 landscape (420 x 297 mm) and A4 portrait at 204 x 196 dpi.
    EXPECT_EQ(sizes, (QStringList{"3373x2292", "1687x2292"})) << info.toStdString();
    EXPECT_EQ(info.count("Resolution: 204, 196 pixels/inch"), 2) << info.toStdString();
    EXPECT_EQ(info.count("Compression Scheme: CCITT Group 4"), 2) << info.toStdString();
    EXPECT_EQ(info.count("Bits/Sample: 1"), 2);
}

TEST_F(FaxPrinter, AColourJobIsRgbAndAnAbortedJobLeavesNothing)
{
    SetFaxSpool(16, spool.path());
    Connection fax;
    ASSERT_NE(fax.info, nullptr);
    QString tif = PrintJob(fax.info, "colour", kPrintColor, {{0x1, kPortrait}});
    bool ok = false;
    QString info = RunTool("tiffinfo", {tif}, &ok);
    ASSERT_TRUE(ok) << info.toStdString();
    EXPECT_TRUE(info.contains("Photometric Interpretation: RGB color")) << info.toStdString();
    // Removed so that the folder is empty before the aborted job; the checks below look at the
    // whole folder.
    QFile::remove(tif);

    CDC* dc = StartFaxPrintJob(fax.info, "aborted", kPrintMonochrome, 0x1, kPortrait, nullptr);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(StartFaxPage(fax.info, 0x1, kPortrait));
    ASSERT_TRUE(EndFaxPage(fax.info));
    // One page is finished and another open when the abort comes, so the file already holds part
    // of the job.
    ASSERT_TRUE(StartFaxPage(fax.info, 0x4, kLandscape));
    EXPECT_FALSE(Files(spool.path()).isEmpty()) << "the job grows in a temporary file";
    AbortFaxPrintJob(fax.info);
    EXPECT_TRUE(Files(spool.path()).isEmpty()) << Files(spool.path()).join(", ").toStdString();
}

TEST_F(FaxPrinter, PageSettingsStayWithTheirJob)
{
    SetFaxSpool(13, spool.path());
    Connection fax;
    ASSERT_NE(fax.info, nullptr);
    // Legal is not among the device's papers: the page keeps the one before.
    QString first = PrintJob(fax.info, "first", kPrintMonochrome, {{0x4, kLandscape}, {0x40, 0}});
    // This job asks for nothing. Had the A3 landscape of the first stayed behind, the page would
    // be 3373 pixels wide instead of 1687.
    QString second = PrintJob(fax.info, "second", kPrintMonochrome, {{0, 0}});
    bool ok = false;
    QString a = RunTool("tiffinfo", {first}, &ok), b = RunTool("tiffinfo", {second}, &ok);
    EXPECT_EQ(a.count("Image Width: 3373 Image Length: 2292"), 2) << a.toStdString();
    EXPECT_TRUE(b.contains("Image Width: 1687 Image Length: 2292")) << "the next job starts on A4 portrait";
}
