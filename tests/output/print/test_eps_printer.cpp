// The EPS device: its papers by name, the open, the settings of one job,
// jobs written as EPS files (checked with Ghostscript and poppler's tools),
// and aborted jobs.
#include "output/EpsPrinter.h"
#include "platform/system/FileSystem.h"

#include "PrintTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace print_test;

namespace {

// Holds the connection for one scope. The destructor closes it even when a failed ASSERT leaves
// the test early; a null info from a failed open is passed on too, which CloseEpsPrinter accepts.
struct Connection {
    EpsPrinterInfo* info;
    explicit Connection(BOOL store = FALSE, DWORD* error = nullptr) : info(OpenEpsPrinter(store, error)) {}
    ~Connection() { CloseEpsPrinter(info); }
};

class EpsPrinter : public testing::Test {
protected:
    void SetUp() override
    {
        // One test takes the EPS device away and installs a fax device, so each test first puts
        // back the same state: the EPS device there and fax generations 13 to 16 gone. An empty
        // spool path removes a generation.
        SetEpsInstalled(true);
        for (int g = 13; g <= 16; ++g)
            SetFaxSpool(g, QString());
    }
};

} // namespace

TEST(EpsPaperNames, NamesMatchWithoutCaseAndOnlyTheProgramsPapersCount)
{
    // Apart from letter case the name must match in full: a trailing space or a name broken off,
    // as in "A4ノ", gives 0. So does Letter, which is not among the program's papers.
    struct Case {
        const char* utf8;
        DWORD flag;
    } cases[] = {
        {"A4", 0x20},         {"a4", 0x20},         {"a4ノビ", 0x10}, {"B5横ノビ", 0x400000}, {"b3横", 0x80000},
        {"A2ノビ", 0x1},      {"Letter", 0},        {"A4 ", 0},       {"A4ノ", 0},            {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EpsPaperFlag(CStringFromUtf8(c.utf8)), c.flag) << c.utf8;
    EXPECT_EQ(EpsPaperFlag(nullptr), 0u);
}

TEST_F(EpsPrinter, TheDeviceListsItsTwentyFourPapersAndTwoResolutions)
{
    // 99 is a marker, so kPrinterOk below shows that the open wrote the error word.
    DWORD error = 99;
    Connection c(FALSE, &error);
    ASSERT_NE(c.info, nullptr);
    EXPECT_EQ(error, kPrinterOk);
    EXPECT_EQ(c.info->papers.size(), 24u) << "the device's letter paper is not listed";
    // Twenty-four low bits are set, one for each of the 24 papers listed.
    EXPECT_EQ(c.info->paperMask, 0xFFFFFFu);
    EXPECT_EQ(c.info->resolutions.size(), 2u);
    // The order matters to callers, who choose a resolution by its index: 0 is 300 dpi and 1 is
    // 600 dpi.
    EXPECT_EQ(c.info->resolutions[0].y, 300);
    EXPECT_EQ(c.info->resolutions[1].y, 600);
    // Two bits, for portrait and landscape; the colour mask likewise has two, for monochrome and
    // colour.
    EXPECT_EQ(c.info->orientationMask, 3u);
    EXPECT_EQ(c.info->colorMask, 3u);
    EXPECT_FALSE(c.info->outputFolder.IsEmpty());
}

TEST_F(EpsPrinter, OpeningWithoutTheDeviceReportsWhy)
{
    QTemporaryDir spool;
    // The error tells two failures apart: kPrinterFailed when there is no printer whatever,
    // kPrinterNotFound when there are printers but not this one.
    struct Case {
        const char* what;
        bool eps, fax;
        DWORD error;
    } cases[] = {
        {"no printer at all", false, false, kPrinterFailed},
        {"only a fax device", false, true, kPrinterNotFound},
        {"the EPS device", true, false, kPrinterOk},
    };
    for (const Case& k : cases) {
        SetEpsInstalled(k.eps);
        SetFaxSpool(15, k.fax ? spool.path() : QString());
        DWORD error = 99;
        // Opened inside the loop, so it is closed before the next round changes what is installed.
        Connection c(FALSE, &error);
        EXPECT_EQ(c.info != nullptr, k.error == kPrinterOk) << k.what;
        EXPECT_EQ(error, k.error) << k.what;
    }
}

// What a rendering DC reports shows the settings a job got.
TEST_F(EpsPrinter, TheJobsSettingsComeFromItsArgumentsAndTheDeviceDefaults)
{
    // The sizes are millimetres * dpi / 25.4, rounded. A4 at 600 dpi: 210 mm gives 4961 and 297 mm
    // gives 7016. A4ノビ is 210 + 2 * 12.7 = 235.4 mm wide, which gives 5561. A3 landscape at 300
    // dpi: 420 mm gives 4961 and 297 mm gives 3508.
    struct Case {
        const char* what;
        DWORD paperMask;
        // An orientation of 0 and an index of -1 ask for nothing. Values the device does not have,
        // such as orientation 4 or index 2 in a list of two, do not fail; the default is used.
        int orientation, resolutionIndex;
        int width, height, dpi; // PHYSICALWIDTH, PHYSICALHEIGHT, LOGPIXELSX
    } cases[] = {
        {"nothing asked: A4 portrait, 600 dpi", 0, 0, -1, 4961, 7016, 600},
        {"A4ノビ: a 12.7 mm border on every side", 0x10, 1, -1, 5561, 7616, 600},
        {"A3 landscape at the first resolution", 0x8, 2, 0, 4961, 3508, 300},
        {"A3横, a landscape form", 0x8000, 1, 1, 9921, 7016, 600},
        {"several bits: A4", 0x30, 1, -1, 4961, 7016, 600},
        {"no bit in common: unchanged", 0x1000000, 1, -1, 4961, 7016, 600},
        {"a resolution index past the list", 0x20, 1, 2, 4961, 7016, 600},
        {"an orientation the device does not know", 0x20, 4, -1, 4961, 7016, 600},
    };
    Connection c;
    ASSERT_NE(c.info, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DWORD error = 99;
        CDC* dc = CreateEpsPrinterDC(c.info, kPrintColor, k.paperMask, k.orientation, k.resolutionIndex, &error);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(error, kPrinterFailed) << "the rendering DC leaves the error word alone";
        EXPECT_EQ(dc->GetDeviceCaps(PHYSICALWIDTH), k.width);
        EXPECT_EQ(dc->GetDeviceCaps(PHYSICALHEIGHT), k.height);
        // The printable width equals the paper's width, so drawing may reach the edge of the page.
        EXPECT_EQ(dc->GetDeviceCaps(HORZRES), k.width) << "no unprintable margin";
        EXPECT_EQ(dc->GetDeviceCaps(PHYSICALOFFSETX), 0);
        EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), k.dpi);
        EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSY), k.dpi);
        // The DC belongs to the connection and is given back in each round, so that the next case
        // starts without one.
        ReleaseEpsPrinterDC(c.info);
        EXPECT_EQ(c.info->dc, nullptr);
    }
}

TEST_F(EpsPrinter, NoJobsSettingsReachTheNextAndStoredDefaultsAreTheProgramsOwn)
{
    {
        // TRUE asks the open to store the device defaults, which the registry check further down
        // relies on.
        Connection c(TRUE);
        ASSERT_NE(c.info, nullptr);
        // Everything this job asks for differs from the defaults except the resolution:
        // monochrome, A3 and landscape. Whatever leaked from it would show in the values read
        // after the scope.
        CDC* job = StartEpsPrintJob(c.info, "first", kPrintMonochrome, 0x8, kLandscape, nullptr);
        ASSERT_NE(job, nullptr);
        ASSERT_TRUE(StartEpsPage(c.info));
        EXPECT_EQ(job->GetDeviceCaps(LOGPIXELSX), 600);
        EXPECT_GT(job->GetDeviceCaps(HORZRES), job->GetDeviceCaps(VERTRES)) << "A3 landscape";
        AbortEpsPrintJob(c.info);
        // A second set of settings, this time through a rendering DC at 300 dpi. The connection
        // closes right after it, with the DC still open.
        CreateEpsPrinterDC(c.info, kPrintMonochrome, 0x200, kLandscape, 0, nullptr);
    }
    // Read after the connection has closed, so a setting written back while closing would be seen
    // too.
    PrintJobOptions d = EpsDeviceDefaults();
    EXPECT_EQ(d.paper, DMPAPER_A4);
    EXPECT_EQ(d.orientation, kPortrait);
    EXPECT_EQ(d.dpi, 600);
    EXPECT_EQ(d.color, kPrintColor);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kDeviceDefaultsKey, 0, KEY_READ, &key), ERROR_SUCCESS)
        << "the store flag writes the defaults";
    RegCloseKey(key);

    Connection next;
    // Zeros and -1 ask for nothing, so the defaults show through. A leftover A3 landscape would be
    // 9921 pixels wide instead of 4961, and a leftover resolution index 0 would give 300 dpi.
    CDC* dc = CreateEpsPrinterDC(next.info, 0, 0, 0, -1, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetDeviceCaps(PHYSICALWIDTH), 4961);
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 600);
}

namespace {

constexpr double kBorderMm = 12.7, kMarkGapMm = 3, kMarkLengthMm = 8;

// Crop marks at the four corners of the trimmed A4 inside an A4ノビ page:
// each pair stops kMarkGapMm short of the trim and runs kMarkLengthMm out.
void DrawCropMarks(CDC* dc, int dpi, double paperW, double paperH)
{
    // Millimetres to device pixels, rounded to the nearest: at 600 dpi the 12.7 mm border is 300
    // pixels.
    auto px = [dpi](double mm) { return int(std::lround(mm * dpi / 25.4)); };
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    for (double tx : {kBorderMm, paperW - kBorderMm})
        for (double ty : {kBorderMm, paperH - kBorderMm}) {
            // The signs point away from the middle of the paper, so one formula serves all four
            // corners: -1 at the left and top, 1 at the right and bottom.
            double sx = tx < paperW / 2 ? -1 : 1, sy = ty < paperH / 2 ? -1 : 1;
            double from = kMarkGapMm, to = kMarkGapMm + kMarkLengthMm;
            // For the top-left corner this line runs from 12.7 - 3 = 9.7 mm out to 12.7 - 11 = 1.7
            // mm, which is pixel 229 to pixel 40 at 600 dpi.
            dc->MoveTo(px(tx + sx * from), px(ty));
            dc->LineTo(px(tx + sx * to), px(ty));
            dc->MoveTo(px(tx), px(ty + sy * from));
            dc->LineTo(px(tx), px(ty + sy * to));
        }
    // The old pen goes back before the local one is destroyed; a GDI object must not be deleted
    // while it is selected into a DC.
    dc->SelectObject(old);
}

} // namespace

TEST_F(EpsPrinter, AJobWritesItsPageAsAnEpsFileWhereTheMarksWereDrawn)
{
    Connection c;
    ASSERT_NE(c.info, nullptr);
    QString folder = ToQString(c.info->outputFolder);
    DWORD error = 99;
    // The name holds a slash and a control character, neither fit for a file name. Both become
    // underscores, which gives CVFD_marks_.EPS below.
    CDC* dc = StartEpsPrintJob(c.info, "CVFD/marks\x01", kPrintColor, 0x10, kPortrait, &error);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(error, kPrinterOk);
    ASSERT_TRUE(StartEpsPage(c.info));
    const double w = 210 + 2 * kBorderMm, h = 297 + 2 * kBorderMm;
    DrawCropMarks(dc, 600, w, h);
    ASSERT_TRUE(EndEpsPage(c.info));
    EXPECT_FALSE(QFile::exists(folder + "/CVFD_marks_.EPS")) << "nothing is in place before the job ends";
    EndEpsPrintJob(c.info);
    QString eps = folder + "/CVFD_marks_.EPS";
    ASSERT_TRUE(QFile::exists(eps)) << Files(folder).join(", ").toStdString();

    bool ok = false;
    // The bbox device draws nothing and reports the extent of the marks on the page, which is read
    // from the tool's output.
    QString out = RunTool("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox", eps}, &ok);
    ASSERT_TRUE(ok) << out.toStdString();
    QRegularExpressionMatch m =
        QRegularExpression(R"(%%HiResBoundingBox: ([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+))").match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    auto pt = [](double mm) { return mm * 72 / 25.4; };
    // The outer end of a mark lies 12.7 - 3 - 8 = 1.7 mm from the paper's edge, about 4.8 points.
    // The marks are symmetrical, so it makes no difference that PostScript counts y from the
    // bottom and the DC from the top.
    double edge = kBorderMm - kMarkGapMm - kMarkLengthMm;
    double want[4] = {pt(edge), pt(edge), pt(w - edge), pt(h - edge)};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(m.captured(i + 1).toDouble(), want[i], 1.0) << out.toStdString();

    // Through PDF to pixels at 72 dpi: a mark is dark, the trimmed page white.
    QTemporaryDir tmp;
    QString pdf = tmp.filePath("marks.pdf"), png = tmp.filePath("marks");
    out = RunTool("ps2pdf", {"-dEPSCrop", eps, pdf}, &ok);
    ASSERT_TRUE(ok) << out.toStdString();
    // At 72 dpi one pixel is one point. -singlefile keeps a page number out of the name, so the
    // file is exactly marks.png.
    out = RunTool("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, png}, &ok);
    ASSERT_TRUE(ok) << out.toStdString();
    QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    // The middle of the top-left horizontal mark, wherever the crop begins.
    double cropped = (pt(w) - page.width()) / 2;
    // What the crop took off the width is shared evenly between both sides, and half of it is
    // subtracted from both coordinates. On the uncropped page the point is 1.7 + 4 = 5.7 mm
    // across, about 16 points, and 12.7 mm down, which is 36 points.
    QPoint mark(int(std::lround(pt(edge + kMarkLengthMm / 2) - cropped)), int(std::lround(pt(kBorderMm) - cropped)));
    int darkest = 255;
    // The line is a single device pixel thick, about an eighth of a pixel at 72 dpi, and rounding
    // may put it in a neighbouring row. The darkest of three rows is taken, with a limit well
    // above black.
    for (int dy = -1; dy <= 1; ++dy)
        darkest = std::min(darkest, qGray(page.pixel(mark + QPoint(0, dy))));
    EXPECT_LT(darkest, 160) << "the top-left horizontal mark";
    EXPECT_EQ(qGray(page.pixel(page.width() / 2, page.height() / 2)), 255);
    // The output folder outlives the test, so the file is removed; one left behind would give a
    // later run's file a numbered name.
    QFile::remove(eps);
}

TEST_F(EpsPrinter, JobsNeverOverwriteEachOtherAndAnAbortedJobLeavesNothing)
{
    Connection c;
    ASSERT_NE(c.info, nullptr);
    QString folder = ToQString(c.info->outputFolder);
    // What was there beforehand is noted so that the clean-up at the end removes just the files
    // this test added.
    QStringList before = Files(folder);
    for (int i = 0; i < 2; ++i) {
        // Both rounds use one name. The second job must find same.EPS taken and write same (2).EPS
        // beside it.
        ASSERT_NE(StartEpsPrintJob(c.info, "same", kPrintColor, 0x20, kPortrait, nullptr), nullptr);
        ASSERT_TRUE(StartEpsPage(c.info));
        ASSERT_TRUE(EndEpsPage(c.info));
        EndEpsPrintJob(c.info);
    }
    QStringList written = Files(folder);
    EXPECT_TRUE(written.contains("same.EPS"));
    EXPECT_TRUE(written.contains("same (2).EPS"));

    ASSERT_NE(StartEpsPrintJob(c.info, "aborted", kPrintColor, 0x20, kPortrait, nullptr), nullptr);
    ASSERT_TRUE(StartEpsPage(c.info));
    ASSERT_TRUE(EndEpsPage(c.info));
    // The abort comes with one page finished and a second still open, so it has to clear away what
    // both have left.
    ASSERT_TRUE(StartEpsPage(c.info));
    AbortEpsPrintJob(c.info);
    EXPECT_EQ(Files(folder), written) << "no file and no temporary file of the aborted job";
    for (const QString& f : written)
        if (!before.contains(f))
            QFile::remove(folder + "/" + f);
}

TEST_F(EpsPrinter, NullConnectionsAndMissingJobsDoNothing)
{
    DWORD error = 99;
    // Even without a connection the error word is written, so a caller can rely on it after a null
    // result.
    EXPECT_EQ(StartEpsPrintJob(nullptr, "x", 2, 0x20, 1, &error), nullptr);
    EXPECT_EQ(error, kPrinterFailed);
    EXPECT_EQ(CreateEpsPrinterDC(nullptr, 2, 0x20, 1, 0, nullptr), nullptr);
    EXPECT_FALSE(StartEpsPage(nullptr));
    EXPECT_FALSE(EndEpsPage(nullptr));
    EndEpsPrintJob(nullptr);
    AbortEpsPrintJob(nullptr);
    ReleaseEpsPrinterDC(nullptr);
    CloseEpsPrinter(nullptr);
    Connection c;
    // Here the connection is good but no job has been started, which the page calls must refuse as
    // well.
    EXPECT_FALSE(StartEpsPage(c.info)) << "no job started";
    EXPECT_FALSE(EndEpsPage(c.info));
}

TEST_F(EpsPrinter, APageThatCannotBeWrittenFailsAndLeavesNothing)
{
    Connection c;
    ASSERT_NE(c.info, nullptr);
    QString folder = ToQString(c.info->outputFolder);
    ASSERT_NE(StartEpsPrintJob(c.info, "lost", kPrintColor, 0x20, kPortrait, nullptr), nullptr);
    ASSERT_TRUE(StartEpsPage(c.info));
    // The folder goes away under the job.
    ASSERT_TRUE(QDir().rename(folder, folder + ".away"));
    EXPECT_FALSE(EndEpsPage(c.info));
    // A page that failed does not end the job; the job is still aborted, while its folder is
    // missing.
    AbortEpsPrintJob(c.info);
    // The folder goes back before the last check, which would otherwise find no file merely
    // because there is no folder.
    ASSERT_TRUE(QDir().rename(folder + ".away", folder));
    EXPECT_FALSE(QFile::exists(folder + "/lost.EPS"));
}

namespace {

// The EPS file's page at 36 dpi through Ghostscript; null when it fails.
QImage RenderEps(const QString& eps)
{
    QTemporaryDir tmp;
    QString png = tmp.filePath("page.png");
    bool ok = false;
    QString out = RunTool(
        "gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dEPSCrop", "-sDEVICE=png16m", "-r36", "-sOutputFile=" + png, eps},
        &ok);
    EXPECT_TRUE(ok) << out.toStdString();
    // The picture is read into memory before the temporary folder is removed on return.
    return ok ? QImage(png) : QImage();
}

} // namespace

// A red square on a colour job stays red; on a monochrome job it is grey.
TEST_F(EpsPrinter, AMonochromeJobWritesGreyAndAColourJobKeepsItsColours)
{
    Connection c;
    ASSERT_NE(c.info, nullptr);
    QString folder = ToQString(c.info->outputFolder);
    const struct {
        const char* name;
        int color;
        bool grey;
    } cases[] = {{"colour", kPrintColor, false}, {"grey", kPrintMonochrome, true}};
    for (const auto& k : cases) {
        CDC* dc = StartEpsPrintJob(c.info, k.name, k.color, 0x20, kPortrait, nullptr);
        ASSERT_NE(dc, nullptr);
        ASSERT_TRUE(StartEpsPage(c.info));
        // 600 to 1800 device pixels at 600 dpi come out as pixels 36 to 108 at 36 dpi.
        dc->FillSolidRect(600, 600, 1200, 1200, RGB(255, 0, 0));
        ASSERT_TRUE(EndEpsPage(c.info)) << k.name;
        EndEpsPrintJob(c.info);
        QString eps = folder + "/" + k.name + ".EPS";
        QImage page = RenderEps(eps);
        ASSERT_FALSE(page.isNull()) << k.name;
        // grey starts true and falls at the first pixel whose channels differ, so white paper
        // counts as grey. drawn is needed beside it: a blank page would otherwise pass as a
        // correct monochrome job.
        bool grey = true, drawn = false;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                QRgb p = page.pixel(x, y);
                grey = grey && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
                // Pure red has a qGray of 87, well under 200, while white has 255.
                drawn = drawn || qGray(p) < 200;
            }
        EXPECT_TRUE(drawn) << k.name << ": the square is on the page";
        EXPECT_EQ(grey, k.grey) << k.name;
        QFile::remove(eps);
    }
    // Hidden files are listed too, so a leftover temporary page is found whatever its attributes.
    QDir temp(ToQString(GetTempPath()));
    EXPECT_TRUE(temp.entryList({"page-*"}, QDir::Files | QDir::Hidden).isEmpty())
        << "the colour page handed to Ghostscript is gone";
}

// A picture drawn half-transparent over a blue square: the EPS shows the
// blend, not the picture's own colour, so poppler still rasterises such a page.
TEST_F(EpsPrinter, HalfTransparentPicturesKeepTheirBlend)
{
    Connection c;
    ASSERT_NE(c.info, nullptr);
    QString folder = ToQString(c.info->outputFolder);
    CDC* dc = StartEpsPrintJob(c.info, "blend", kPrintColor, 0x20, kPortrait, nullptr);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(StartEpsPage(c.info));
    dc->FillSolidRect(600, 600, 1200, 1200, RGB(0, 0, 255));
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(qRgba(255, 0, 0, 128));
    // The picture's alpha must be respected even though the operation is SRCCOPY; a plain copy
    // would hide the blue square completely.
    ASSERT_TRUE(dc->StretchImage(600, 600, 1200, 1200, red, red.rect(), SRCCOPY));
    ASSERT_TRUE(EndEpsPage(c.info));
    EndEpsPrintJob(c.info);
    QString eps = folder + "/blend.EPS";
    QImage page = RenderEps(eps);
    ASSERT_FALSE(page.isNull());
    // The middle of the square: 1200 device pixels at 600 dpi from the corner.
    QRgb p = page.pixel(36 * 1200 / 600, 36 * 1200 / 600);
    // Red at alpha 128 over opaque blue gives about 128 red and 255 - 128 = 127 blue. The
    // picture's own colour without the blend would be 255 and 0, far outside the tolerance of 20.
    EXPECT_NEAR(qRed(p), 128, 20);
    EXPECT_EQ(qGreen(p), 0);
    EXPECT_NEAR(qBlue(p), 127, 20);
    QFile::remove(eps);
}

namespace {

// The bottom-left 1200 x 1000 pixels of an EPS page at 600 dpi through
// Ghostscript; null when it fails.
QImage CornerAt600Dpi(const QString& eps)
{
    QTemporaryDir tmp;
    QString ppm = tmp.filePath("corner.ppm");
    bool ok = false;
    // The fixed 1200 x 1000 page is used without -dEPSCrop, so PostScript's origin, the
    // bottom-left corner of the paper, stays at the corner of the picture. At 600 dpi one pixel
    // here is one device pixel.
    QString out = RunTool("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-r600", "-g1200x1000", "-dFIXEDMEDIA",
                                 "-sDEVICE=ppmraw", "-sOutputFile=" + ppm, eps},
                          &ok);
    EXPECT_TRUE(ok) << out.toStdString();
    return ok ? QImage(ppm).convertToFormat(QImage::Format_RGB32) : QImage();
}

} // namespace

// Regions filled, painted and clipped to on the page go out as their
// outlines: a smaller file with the very pixels of one rectangle per row
// once Ghostscript rasterises it at the device's 600 dpi.
TEST_F(EpsPrinter, RegionsGoOutAsOutlinesWithThePixelsOfTheirRows)
{
    Connection c;
    ASSERT_NE(c.info, nullptr);
    const QString folder = ToQString(c.info->outputFolder);
    // Device pixels near the page's bottom-left corner.
    int bottom = 0;
    {
        // This DC serves to read the page height. The DC counts y downwards and the rendering
        // shows the bottom corner, so the shapes are placed from VERTRES upwards. It is released
        // before the first job starts.
        CDC* info = CreateEpsPrinterDC(c.info, kPrintColor, 0x20, kPortrait, 1, nullptr);
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->GetDeviceCaps(LOGPIXELSY), 600);
        bottom = info->GetDeviceCaps(VERTRES);
        ReleaseEpsPrinterDC(c.info);
    }
    // The shapes stay between 40 and 1180 across and between 20 and 980 above the bottom, inside
    // the 1200 x 1000 pixels that are rendered. A shape moved out of that corner would no longer
    // be compared in full.
    CRgn ellipse, rounded, star, clip;
    ellipse.CreateEllipticRgn(40, bottom - 980, 700, bottom - 420);
    rounded.CreateRoundRectRgn(600, bottom - 900, 1150, bottom - 500, 260, 180);
    const POINT points[] = {{300, bottom - 400}, {560, bottom - 20}, {40, bottom - 270}, {620, bottom - 270},
                            {100, bottom - 20}};
    // The five points are joined crosswise, so the edges intersect. With ALTERNATE the middle of
    // the star stays empty, and the outline written to the file has to keep that hole.
    star.CreatePolygonRgn(points, 5, ALTERNATE);
    clip.CreateEllipticRgn(700, bottom - 450, 1180, bottom - 30);
    // Wider than the clip ellipse but not as tall: its sides are cut by the curve, while its
    // straight top and bottom cut the ellipse.
    const QRect clipped(640, bottom - 400, 600, 300);
    const struct {
        const char* name;
        bool rows;
    } jobs[] = {{"outlines", false}, {"rows", true}};
    QImage pages[2];
    qint64 sizes[2] = {};
    for (int j = 0; j < 2; ++j) {
        CDC* dc = StartEpsPrintJob(c.info, jobs[j].name, kPrintColor, 0x20, kPortrait, nullptr);
        ASSERT_NE(dc, nullptr);
        ASSERT_TRUE(StartEpsPage(c.info));
        CBrush red(RGB(220, 20, 20)), blue(RGB(20, 40, 200)), green(RGB(0, 150, 60));
        // Draws one region either way. The outlines job hands the region itself to the DC; the
        // rows job splits it into the region's rectangles, which give the reference pixels and the
        // file size to beat.
        auto fill = [&](CRgn& rgn, CBrush& brush) {
            if (!jobs[j].rows) {
                EXPECT_TRUE(dc->FillRgn(&rgn, &brush));
                return;
            }
            // One rectangle per row of the region, as the device got them before.
            for (const QRect& r : rgn.Region())
                dc->FillSolidRect(r.left(), r.top(), r.width(), r.height(), brush.Brush()->lb.lbColor);
        };
        fill(ellipse, red);
        fill(rounded, blue);
        // PaintRgn takes no brush and fills with the selected one, so green is selected first. The
        // old brush goes back before the local one is destroyed at the end of the round.
        CBrush* old = dc->SelectObject(&green);
        if (jobs[j].rows)
            fill(star, green);
        else
            EXPECT_TRUE(dc->PaintRgn(&star));
        dc->SelectObject(old);
        // A fill clipped to a region, as the objects' fills are.
        if (jobs[j].rows) {
            // The reference works out the intersection itself, while the other job leaves the
            // cutting to the DC's clip region.
            for (const QRect& r : clip.Region().intersected(clipped))
                dc->FillSolidRect(r.left(), r.top(), r.width(), r.height(), RGB(250, 150, 0));
        } else {
            dc->SelectClipRgn(&clip);
            dc->FillSolidRect(clipped.left(), clipped.top(), clipped.width(), clipped.height(), RGB(250, 150, 0));
            // A null region lifts the clip again, so it does not reach beyond this one fill.
            dc->SelectClipRgn(nullptr);
        }
        ASSERT_TRUE(EndEpsPage(c.info));
        EndEpsPrintJob(c.info);
        const QString eps = folder + "/" + jobs[j].name + ".EPS";
        sizes[j] = QFileInfo(eps).size();
        pages[j] = CornerAt600Dpi(eps);
        ASSERT_FALSE(pages[j].isNull()) << jobs[j].name;
        QFile::remove(eps);
    }
    // Differences are counted and checked once, since a check per pixel could report up to 1.2
    // million failures. The mask leaves the unused top byte of RGB32 out of the comparison.
    int differing = 0;
    for (int y = 0; y < pages[0].height(); ++y)
        for (int x = 0; x < pages[0].width(); ++x)
            differing += (pages[0].pixel(x, y) & 0xFFFFFF) != (pages[1].pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
    // Each colour is there: the drawing landed in the corner looked at.
    for (QRgb colour : {qRgb(220, 20, 20), qRgb(20, 40, 200), qRgb(0, 150, 60), qRgb(250, 150, 0)}) {
        // Two empty corners would also be equal, so each colour must be found exactly. Looking at
        // every fourth pixel in both directions is enough for areas of this size.
        bool found = false;
        for (int y = 0; y < pages[0].height() && !found; y += 4)
            for (int x = 0; x < pages[0].width() && !found; x += 4)
                found = (pages[0].pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        EXPECT_TRUE(found) << std::hex << colour;
    }
    // The outlines must take less than three quarters of the bytes of the rows, written without
    // fractions: 74 against 100 passes (296 < 300), 75 does not.
    EXPECT_LT(sizes[0] * 4, sizes[1] * 3) << sizes[0] << " bytes of outlines beside " << sizes[1] << " of rows";
}
