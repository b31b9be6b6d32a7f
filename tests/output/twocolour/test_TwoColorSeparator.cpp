// The plates of the two-colour and single-colour output: which pixels go to
// the red plate, what each output prints, and the ranges read from the ini.
#include "output/CTwoColorSeparator.h"
#include "output/PictureConvert.h"
#include "platform/gdi/CDC.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A page of colour bands, one per entry, each 4 pixels wide and 4 high.
CBitmap* BandPage(const std::vector<QRgb>& colours)
{
    // Band i covers columns 4i to 4i + 3, so band 2 is columns 8 to 11 and row 1 is an inner row
    // of it.
    QImage image(int(colours.size()) * 4, 4, QImage::Format_RGB32);
    for (int i = 0; i < int(colours.size()); ++i)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                image.setPixel(i * 4 + x, y, colours[i]);
    auto* bitmap = new CBitmap;
    bitmap->CreateFromImage(image);
    return bitmap;
}

QRgb At(const cv::Mat& bgr, int band)
{
    // Column band * 4 + 1 is an inner pixel: band 2 is read at column 9. The matrix holds blue
    // first, so the channels are turned round, and qRgb sets alpha to 255, without which no value
    // would equal the constants below.
    const cv::Vec3b v = bgr.at<cv::Vec3b>(1, band * 4 + 1);
    return qRgb(v[2], v[1], v[0]);
}

uchar GreyAt(const cv::Mat& grey, int band)
{
    // For one-channel plates and masks only; a three-channel image has to go through At.
    return grey.at<uchar>(1, band * 4 + 1);
}

class SeparatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The settings path is static and shared by all separators, so it is set before each test.
        // Nothing writes none.ini, which leaves the built-in ranges in force.
        CTwoColorSeparator::SetSettingsFile(FromQString(m_dir.filePath("none.ini")));
    }
    // The static path must not go on naming a file in m_dir, which is removed when the fixture
    // object goes, just after this.
    void TearDown() override { CTwoColorSeparator::SetSettingsFile(CString()); }
    CString WriteIni(const char* text)
    {
        // Each call overwrites the same file, so a test can read one ini after another, but an
        // earlier path then shows the later text.
        const QString path = m_dir.filePath("ranges.ini");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        return FromQString(path);
    }
    QTemporaryDir m_dir;
};

constexpr QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGrey = qRgb(128, 128, 128),
               kWhite = qRgb(255, 255, 255), kGreen = qRgb(0, 255, 0), kCyan = qRgb(0, 255, 255),
               kPink = qRgb(255, 128, 192), kBlack = qRgb(0, 0, 0), kYellow = qRgb(255, 255, 0);

TEST_F(SeparatorTest, StartsAsPrintedInTwoColoursWithBlue)
{
    CTwoColorSeparator s;
    EXPECT_EQ(s.m_nOutput, 0);
    EXPECT_EQ(s.m_nMode, 1);
    EXPECT_EQ(s.m_nInk, 1);
    EXPECT_FALSE(s.HasPage());
    EXPECT_FALSE(s.MakePreviewBitmap());
    EXPECT_EQ(s.MakeMonochromeBitmap(), nullptr);
}

TEST_F(SeparatorTest, PlatesOfTheDefaultRanges)
{
    CTwoColorSeparator s;
    // In OpenCV's hues of 0 to 179 red is 0, green 60, blue 120 and pink about 165. The default
    // hue limits 20 and 150 run through the wrap at 0, so red and pink are taken and green and
    // blue are not. Grey, white and black have saturation 0, below the lower limit of 1, and stay
    // out although their hue is 0 like that of red.
    ASSERT_TRUE(s.SetPageImage(BandPage({kRed, kBlue, kGrey, kWhite, kPink, kBlack, kGreen})));
    // Band order: red, blue, grey, white, pink, black, green.
    struct Row {
        int band;
        bool redInk;
    };
    for (Row r : {Row{0, true}, Row{1, false}, Row{2, false}, Row{3, false}, Row{4, true}, Row{5, false},
                  Row{6, false}}) {
        SCOPED_TRACE(r.band);
        EXPECT_EQ(GreyAt(s.RedInkMask(), r.band), r.redInk ? 255 : 0);
        // A pixel is on exactly one plate, or on none when white.
        if (r.redInk)
            EXPECT_EQ(GreyAt(s.BasePlate(), r.band), 255);
        else
            EXPECT_EQ(GreyAt(s.RedPlate(), r.band), 255);
    }
    // Pure red is the grey of red on its plate: full red ink once stretched.
    EXPECT_EQ(GreyAt(s.RedPlate(), 0), 76);
    // The plates hold plain grey before any stretching: 0.299 * 255 gives 76 for red and 0.114 *
    // 255 gives 29 for blue.
    EXPECT_EQ(GreyAt(s.BasePlate(), 1), 29);
}

TEST_F(SeparatorTest, OutputsOfTwoColourPrinting)
{
    CTwoColorSeparator s;
    ASSERT_TRUE(s.SetPageImage(BandPage({kRed, kBlue, kWhite, kBlack, kGrey})));
    // Expected colours of the first four bands, in band order; grey, the fifth, is checked by its
    // channels in the loop.
    struct Case {
        int output, ink;
        QRgb red, blue, white, black;
    };
    const Case cases[] = {
        // As printed: red as full red, blue as full colour-2 ink.
        {0, 1, kRed, kBlue, kWhite, kBlue},
        {0, 0, kRed, qRgb(29, 29, 29), kWhite, kBlack},
        // The colour-2 master: red parts white, full ink black.
        {1, 1, kWhite, kBlack, kWhite, kBlack},
        {1, 0, kWhite, qRgb(29, 29, 29), kWhite, kBlack},
        // The red master.
        {2, 1, kBlack, kWhite, kWhite, kWhite},
    };
    // Output and ink change between renders while the page is loaded once, so RenderOutput has to
    // follow the current members and leave the plates fit for the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "output " << c.output << " ink " << c.ink);
        s.m_nOutput = c.output;
        s.m_nInk = c.ink;
        const cv::Mat out = s.RenderOutput();
        EXPECT_EQ(At(out, 0), c.red);
        EXPECT_EQ(At(out, 1), c.blue);
        EXPECT_EQ(At(out, 2), c.white);
        EXPECT_EQ(At(out, 3), c.black);
        // Grey is never red ink.
        EXPECT_LE(qRed(At(out, 4)), qBlue(At(out, 4)));
    }
}

TEST_F(SeparatorTest, SingleColourPrinting)
{
    CTwoColorSeparator s;
    // Set before the page is loaded, whereas output and ink are changed after it.
    s.m_nMode = 0;
    ASSERT_TRUE(s.SetPageImage(BandPage({kRed, kBlue, kWhite, kBlack})));
    struct Case {
        int output, ink;
        QRgb red, blue;
    };
    // The lighter values match a grey taken without the ink's own channel, its weights scaled back
    // to 1. For blue ink, red gives 0.299 / (0.299 + 0.587) * 255 = 86 and blue gives 0, full ink.
    // For red ink, blue gives 0.114 / (0.587 + 0.114) * 255 = 41. Black ink keeps all three
    // weights, hence 76 and 29.
    const Case cases[] = {
        // Blue ink: blue is full ink, red a lighter blue (its red no longer counts).
        {0, 1, qRgb(86, 86, 255), kBlue},
        {0, 2, kRed, qRgb(255, 41, 41)},
        {0, 0, qRgb(76, 76, 76), qRgb(29, 29, 29)},
        {1, 1, qRgb(86, 86, 86), kBlack},
        // The plain page grey stretched for red: both darker than plain red.
        {2, 2, kBlack, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "output " << c.output << " ink " << c.ink);
        s.m_nOutput = c.output;
        s.m_nInk = c.ink;
        const cv::Mat out = s.RenderOutput();
        EXPECT_EQ(At(out, 0), c.red);
        EXPECT_EQ(At(out, 1), c.blue);
        EXPECT_EQ(At(out, 2), kWhite);
    }
    // No red plate of one ink; the monochrome render is grey, the ink kept.
    s.m_nOutput = 0;
    s.m_nInk = 1;
    EXPECT_FALSE(s.MakeRedPlateBitmap());
    EXPECT_TRUE(s.GetRedPlateBitmap()->GetSize().cx == 0);
    // Ink 1 is still set here, and band 1 is blue, which that ink would print in colour. Equal
    // channels therefore show that the render was made without it, and m_nInk must read 1 again
    // afterwards.
    CBitmap* mono = s.MakeMonochromeBitmap();
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(s.m_nInk, 1);
    const cv::Mat monoImage = DibToIplImage(*mono);
    const QRgb c = At(monoImage, 1);
    EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
}

TEST_F(SeparatorTest, RangesFromTheIni)
{
    struct Case {
        const char* ini;
        SeparationRanges want;
    };
    // A value counts only if all of it is a number: "abc", "7x" and an empty entry fall back to
    // the default of their own key, while the spaces round 30 are dropped. Limits may stand in
    // descending order, as 100 and 50 do, and are not swapped.
    const Case cases[] = {
        {"", {20, 150, 1, 255, 1, 255}},
        {"[H]\nval1=100\nval2=50\n", {100, 50, 1, 255, 1, 255}},
        {"[H]\nval1=abc\nval2=7x\n[S]\nval1= 30 \n[V]\nval2=\n", {20, 150, 30, 255, 1, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        const SeparationRanges r = CTwoColorSeparator::ReadRanges(WriteIni(c.ini));
        EXPECT_EQ(r.hue1, c.want.hue1);
        EXPECT_EQ(r.hue2, c.want.hue2);
        EXPECT_EQ(r.sat1, c.want.sat1);
        EXPECT_EQ(r.sat2, c.want.sat2);
        EXPECT_EQ(r.val1, c.want.val1);
        EXPECT_EQ(r.val2, c.want.val2);
    }
    // A file that does not exist gives the defaults, the same as an empty one.
    const SeparationRanges missing = CTwoColorSeparator::ReadRanges(FromQString(m_dir.filePath("gone.ini")));
    EXPECT_EQ(missing.hue1, 20);
    EXPECT_EQ(missing.hue2, 150);
}

TEST_F(SeparatorTest, HueRangeOfTheIniPicksGreensToCyans)
{
    // With the first limit above the second the range no longer wraps: it runs from 50 up to 100.
    // Green at 60 and cyan at 90 are inside, red at 0 and blue at 120 outside. The path is set
    // before the separator exists, so the ranges hold whenever it reads them.
    CTwoColorSeparator::SetSettingsFile(WriteIni("[H]\nval1=100\nval2=50\n"));
    CTwoColorSeparator s;
    ASSERT_TRUE(s.SetPageImage(BandPage({kGreen, kCyan, kRed, kBlue, kGrey, kYellow})));
    EXPECT_EQ(GreyAt(s.RedInkMask(), 0), 255);
    EXPECT_EQ(GreyAt(s.RedInkMask(), 1), 255);
    EXPECT_EQ(GreyAt(s.RedInkMask(), 2), 0);
    EXPECT_EQ(GreyAt(s.RedInkMask(), 3), 0);
    EXPECT_EQ(GreyAt(s.RedInkMask(), 4), 0);
    EXPECT_EQ(GreyAt(s.RedInkMask(), 5), 0); // yellow is hue 30
}

TEST_F(SeparatorTest, APageThatCannotBeReadKeepsThePlates)
{
    CTwoColorSeparator s;
    ASSERT_TRUE(s.SetPageImage(BandPage({kRed})));
    // Both a null pointer and a bitmap without an image must be refused before the old plates are
    // touched; the 76 below is still the red of the first page.
    EXPECT_FALSE(s.SetPageImage(nullptr));
    EXPECT_FALSE(s.SetPageImage(new CBitmap));
    ASSERT_TRUE(s.HasPage());
    EXPECT_EQ(GreyAt(s.RedPlate(), 0), 76);
    EXPECT_TRUE(s.MakePreviewBitmap());
    EXPECT_TRUE(s.MakeBasePlateBitmap());
    EXPECT_TRUE(s.MakeRedPlateBitmap());
    EXPECT_EQ(s.GetPreviewBitmap()->GetSize(), CSize(4, 4));
}

// Gives -1 when the program cannot start, runs over a minute or crashes, so 0 can only mean a
// normal, successful end.
int RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST_F(SeparatorTest, DrawOutputOntoAPdfPage)
{
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    ASSERT_FALSE(pdftoppm.isEmpty()) << "pdftoppm (poppler-utils) is needed";
    CTwoColorSeparator s;
    ASSERT_TRUE(s.SetPageImage(BandPage({kRed, kBlue, kGrey, kWhite})));
    const QString pdf = m_dir.filePath("out.pdf");
    {
        // The inner block ends the device context first and the writer after it, so the PDF is
        // complete before pdftoppm opens it.
        QPdfWriter writer(pdf);
        writer.setResolution(96);
        // Four inches by one at 96 dots per inch is 384 x 96 pixels, and pdftoppm renders at the
        // same 96, so drawing and PNG coordinates agree.
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(4 * 25.4, 1 * 25.4), QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        CDC dc;
        ASSERT_TRUE(dc.CreateForPdf(&writer));
        ASSERT_EQ(dc.StartDoc("plates"), 1);
        dc.StartPage();
        // Four bands of 96 x 96 pixels: each source band fills an inch.
        s.DrawOutput(&dc, 0, 0, 384, 96);
        dc.EndPage();
        dc.EndDoc();
    }
    ASSERT_EQ(RunTool(pdftoppm, {"-r", "96", "-png", "-singlefile", pdf, m_dir.filePath("out")}), 0);
    const QImage page(m_dir.filePath("out.png"));
    ASSERT_EQ(page.size(), QSize(384, 96));
    // Allows for small colour shifts on the way through the PDF; alpha is not compared.
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 &&
               std::abs(qBlue(a) - qBlue(b)) < 12;
    };
    const QRgb grey = At(s.RenderOutput(), 2);
    // The samples at 48, 144, 240 and 336 are band centres, away from edges that scaling may
    // blend.
    EXPECT_TRUE(near(page.pixel(48, 48), kRed)) << std::hex << page.pixel(48, 48);
    EXPECT_TRUE(near(page.pixel(144, 48), kBlue)) << std::hex << page.pixel(144, 48);
    EXPECT_TRUE(near(page.pixel(240, 48), grey)) << std::hex << page.pixel(240, 48);
    EXPECT_TRUE(near(page.pixel(336, 48), kWhite)) << std::hex << page.pixel(336, 48);
    // Grey prints in the colour-2 ink, never red.
    EXPECT_GE(qBlue(page.pixel(240, 48)), qRed(page.pixel(240, 48)));
}

} // namespace
