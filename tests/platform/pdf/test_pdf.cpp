#include "PdfFixtures.h"
#include "platform/TempDir.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/pdf/CPdfDocumentFile.h"
#include "platform/system/FileSystem.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <limits>

namespace {

// The documents every test here reads, made once.
class PdfDocumentFile : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        const QString plain = Path("plain.pdf");
        ASSERT_TRUE(pdffix::WritePdf(plain));
        ASSERT_TRUE(pdffix::Encrypt(plain, Path("user.pdf"), "secret", "owner"));
        ASSERT_TRUE(pdffix::Encrypt(plain, Path("nocopy.pdf"), "", "owner", {"--extract=n"}));
        ASSERT_TRUE(pdffix::Encrypt(plain, Path("noprint.pdf"), "", "owner", {"--print=none"}));
        QFile text(Path("notes.pdf"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("This is no PDF at all.\n");
        text.close();
        // The first half of a real document: header and no cross-reference.
        QFile whole(plain), half(Path("damaged.pdf"));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && half.open(QIODevice::WriteOnly));
        half.write(whole.read(whole.size() / 2));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString Path(const char* name) { return QString::fromStdString(s_dir->path(name)); }
    static CString CPath(const char* name) { return PathFromNative(s_dir->path(name)); }

    static TempDir* s_dir;
};

TempDir* PdfDocumentFile::s_dir = nullptr;

TEST_F(PdfDocumentFile, OpenTellsPasswordsAndPermissionsApartAndKeepsOnlyAGoodDocumentOpen)
{
    struct Case {
        const char* file;
        const char* password;
        int result;
    } cases[] = {
        {"plain.pdf", nullptr, PDF_OPEN_OK},
        {"user.pdf", nullptr, PDF_OPEN_PASSWORD},
        {"user.pdf", "wrong", PDF_OPEN_PASSWORD},
        {"user.pdf", "secret", PDF_OPEN_OK},
        {"user.pdf", "owner", PDF_OPEN_OK},
        {"nocopy.pdf", nullptr, PDF_OPEN_NO_COPY},
        {"noprint.pdf", nullptr, PDF_OPEN_NO_PRINT},
        // The owner may do everything.
        {"nocopy.pdf", "owner", PDF_OPEN_OK},
        {"notes.pdf", nullptr, PDF_OPEN_FAILED},
        {"damaged.pdf", nullptr, PDF_OPEN_FAILED},
        {"missing.pdf", nullptr, PDF_OPEN_FAILED},
    };
    CPdfDocumentFile pdf;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + (c.password ? c.password : "(none)"));
        // A good document left open first: every failure must close it.
        ASSERT_EQ(pdf.Open(CPath("plain.pdf"), nullptr), PDF_OPEN_OK);
        EXPECT_EQ(pdf.Open(CPath(c.file), c.password), c.result);
        EXPECT_EQ(pdf.IsOpen(), c.result == PDF_OPEN_OK);
        EXPECT_EQ(pdf.GetPageCount(), c.result == PDF_OPEN_OK ? 3 : 0);
        EXPECT_EQ(pdf.GetErrorCode(), c.result == PDF_OPEN_PASSWORD ? PDF_ERROR_PASSWORD
                                      : c.result == PDF_OPEN_FAILED ? PDF_ERROR_OPEN
                                                                    : 0u);
    }
}

TEST_F(PdfDocumentFile, EachPageHasItsOwnSizeInTwips)
{
    CPdfDocumentFile pdf;
    ASSERT_EQ(pdf.Open(CPath("plain.pdf"), nullptr), PDF_OPEN_OK);
    // A4 is 595 × 842 points, A3 842 × 1191; a point is 20 twips.
    const CSize a4 = pdf.GetPageSize(1), a3 = pdf.GetPageSize(2);
    EXPECT_NEAR(a4.cx, 595 * 20, 40);
    EXPECT_NEAR(a4.cy, 842 * 20, 40);
    EXPECT_NEAR(a3.cx, 1191 * 20, 40);
    EXPECT_NEAR(a3.cy, 842 * 20, 40);
    EXPECT_EQ(pdf.GetPageSize(0), CSize(0, 0));
    EXPECT_EQ(pdf.GetPageSize(4), CSize(0, 0));
}

TEST(PdfPreviewFit, FitsTheWholePageCentredAlongTheSlackSide)
{
    struct Case {
        int pw, ph, sw, sh;
        double zoom;
        int x, y;
    } cases[] = {
        // Wider than the space: full width, centred vertically.
        {400, 200, 200, 200, 0.5, 0, 50},
        // Taller: full height, centred horizontally.
        {200, 400, 200, 200, 0.5, 50, 0},
        // Same proportions as the space.
        {100, 100, 300, 300, 3.0, 0, 0},
        // A page far larger than the space is shrunk as far as it takes.
        {1000, 1000, 100, 100, 0.1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " in " << c.sw << "x" << c.sh);
        const PdfPreviewFit fit = FitPdfPreview(c.pw, c.ph, c.sw, c.sh);
        EXPECT_DOUBLE_EQ(fit.zoom, c.zoom);
        EXPECT_EQ(fit.x, c.x);
        EXPECT_EQ(fit.y, c.y);
    }
}

// The box of the pixels that are not white.
QRect InkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)).lightness() < 240)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(PdfDocumentFile, ThePreviewKeepsEveryPagesOwnProportions)
{
    CPdfDocumentFile pdf;
    ASSERT_EQ(pdf.Open(CPath("plain.pdf"), nullptr), PDF_OPEN_OK);
    ScreenMetrics screen = GetScreenMetrics();
    screen.logPixelsX = screen.logPixelsY = 96;
    SetScreenMetrics(screen);
    QImage bitmap(330, 330, QImage::Format_RGB32);
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        bitmap.fill(Qt::black);
        QPainter painter(&bitmap);
        pdf.DrawPagePreview(page, painter, 0, 0, 330, 330);
        painter.end();
        const QRect ink = InkBox(bitmap);
        // Page 2 is A3 landscape: drawn by page 1's portrait size it would
        // come out tall and squeezed.
        const double aspect = double(ink.width()) / ink.height();
        if (page == 1) {
            EXPECT_NEAR(aspect, 595.0 / 842.0, 0.02);
            EXPECT_EQ(ink.height(), 330);
            EXPECT_NEAR(ink.center().x(), 165, 2);
        } else {
            EXPECT_NEAR(aspect, 1191.0 / 842.0, 0.02);
            EXPECT_EQ(ink.width(), 330);
            EXPECT_NEAR(ink.center().y(), 165, 2);
            // Its own colour, not the first page's.
            EXPECT_EQ(QColor(bitmap.pixel(ink.center().x(), ink.bottom() - 40)).red() > 150, true);
        }
        // Around the page the rectangle is white, not left as it was.
        EXPECT_EQ(QColor(bitmap.pixel(0, 0)), QColor(Qt::white)) << "corner";
    }
}

TEST_F(PdfDocumentFile, APngOfAPageMatchesPdftoppmAt300Dpi)
{
    CPdfDocumentFile pdf;
    ASSERT_EQ(pdf.Open(CPath("user.pdf"), "secret"), PDF_OPEN_OK);
    ASSERT_EQ(pdf.MakePngPage(2, CPath("ours.png"), 300), 0);
    ASSERT_TRUE(pdffix::Run("pdftoppm", {"-r", "300", "-f", "2", "-l", "2", "-singlefile", "-png", "-upw", "secret",
                                         Path("user.pdf"), Path("theirs")}));
    const QImage ours(Path("ours.png")), theirs(Path("theirs.png"));
    ASSERT_FALSE(ours.isNull());
    EXPECT_EQ(ours.size(), theirs.size());
    // A3 landscape at 300 dpi.
    EXPECT_NEAR(ours.width(), 4961, 2);
    EXPECT_NEAR(ours.height(), 3508, 2);
    const long differing = pdffix::CompareAE(Path("ours.png"), Path("theirs.png"), 10);
    ASSERT_GE(differing, 0);
    EXPECT_LT(differing, ours.width() * ours.height() / 1000) << differing << " pixels differ";
}

TEST_F(PdfDocumentFile, APngThatCannotBeWrittenIsReportedAndLeavesNoFile)
{
    CPdfDocumentFile pdf;
    EXPECT_EQ(pdf.MakePngPage(1, CPath("closed.png"), 96), PDF_PNG_NOT_WRITTEN) << "no document open";
    ASSERT_EQ(pdf.Open(CPath("plain.pdf"), nullptr), PDF_OPEN_OK);
    EXPECT_EQ(pdf.MakePngPage(1, CPath("no-such-folder/page.png"), 96), PDF_PNG_NOT_WRITTEN);
    EXPECT_EQ(pdf.MakePngPage(9, CPath("page9.png"), 96), PDF_PNG_NOT_WRITTEN);
    EXPECT_FALSE(QFile::exists(Path("page9.png")));
    EXPECT_EQ(pdf.MakePngPage(1, "", 96), PDF_PNG_BAD_PATH);
}

// A one-page document whose page box is as given, written by hand: no
// writer makes such pages. The page holds a black square at its origin.
QByteArray PdfWithMediaBox(const QByteArray& box)
{
    const QByteArray content = "0 0 0 rg 0 0 50 50 re f\n";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [" + box + "] /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype at : offsets)
        pdf += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

// Pages whose box makes a picture of more pixels than any picture may have
// are refused before anything is rendered; sizes in twips never wrap round;
// and the preview of a page of any width draws within its rectangle.
TEST_F(PdfDocumentFile, HugePagesAreRefusedOrPreviewedWithoutWrappingOrTakingGigabytes)
{
    const struct {
        const char* what;
        QByteArray box;
        int png; // MakePngPage at 300 dpi
        LONG minTwipsWide;
    } cases[] = {
        {"5,500 points square", "0 0 5500 5500", PDF_PNG_TOO_LARGE, 5500 * 20},
        {"1.5 million points wide", "0 0 1500000 200", PDF_PNG_TOO_LARGE, 1500000 * 20},
        {"10^9 points wide", "0 0 1000000000 200", PDF_PNG_TOO_LARGE, std::numeric_limits<LONG>::max()},
        {"an A4 page still converts", "0 0 595 842", 0, 595 * 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(Path("huge.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(PdfWithMediaBox(c.box));
        f.close();
        CPdfDocumentFile pdf;
        ASSERT_EQ(pdf.Open(CPath("huge.pdf"), nullptr), PDF_OPEN_OK);
        const CSize twips = pdf.GetPageSize(1);
        EXPECT_GE(twips.cx, c.minTwipsWide);
        EXPECT_GT(twips.cy, 0);
        EXPECT_EQ(pdf.MakePngPage(1, CPath("huge.png"), 300), c.png);
        EXPECT_EQ(QFile::exists(Path("huge.png")), c.png == 0);
        QFile::remove(Path("huge.png"));

        // The preview fits the page into 200 x 200: the black corner of a
        // page in proportion shows, and nothing is drawn outside.
        QImage bitmap(240, 240, QImage::Format_RGB32);
        bitmap.fill(Qt::red);
        {
            QPainter painter(&bitmap);
            pdf.DrawPagePreview(1, painter, 20, 20, 220, 220);
        }
        EXPECT_EQ(QColor(bitmap.pixel(5, 5)), QColor(Qt::red));
        EXPECT_EQ(QColor(bitmap.pixel(230, 230)), QColor(Qt::red));
        EXPECT_EQ(QColor(bitmap.pixel(120, 20)), QColor(Qt::white));
    }
}
