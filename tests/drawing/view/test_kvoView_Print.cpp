// Printing two pages to a PDF file through Qt's print support, read back
// with poppler's pdftoppm.
#include "ViewTestSupport.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoOutputServices.h"
#include "drawing/model/kvoShellServices.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstdlib>

namespace {

class ScriptedPrintDialog : public kvoOutputServices {
public:
    int result = IDOK;
    kvoPrintAddBlankValues answer;
    kvoPrintAddBlankValues offered;
    int shown = 0;
    BOOL RunItemLockedMessage() override { return FALSE; }
    int RunPrintAddBlankDialog(BOOL, DWORD, CWnd*, kvoPrintAddBlankValues* values) override
    {
        ++shown;
        offered = *values;
        if (result == IDOK) {
            const int minPage = values->minPage, maxPage = values->maxPage;
            *values = answer;
            values->minPage = minPage;
            values->maxPage = maxPage;
        }
        return result;
    }
    int RunEditTextDialog(CWnd*, CString*) override { return 2; }
    void AddToolTipForRect(CWnd*, CWnd*, const char*, const RECT*, UINT) override {}
};

struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;
};

// The bounding box of the dark pixels.
Box DarkBox(const QImage& image)
{
    Box b;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (b.left < 0 || x < b.left) b.left = x;
                if (b.right < 0 || x > b.right) b.right = x;
                if (b.top < 0 || y < b.top) b.top = y;
                if (b.bottom < 0 || y > b.bottom) b.bottom = y;
            }
    return b;
}

constexpr int kDpi = 100;

double Pixels(double mm)
{
    return mm * kDpi / 25.4;
}

// The printer mapping counts whole pixels per centimetre of whole
// millimetres, as printers report them: up to half a percent off.
double Tolerance(double pixels)
{
    return 2 + pixels * 0.006;
}

// Where a dark box should land, in pixels, each side within the printer's
// rounding.
void ExpectBoxAt(const char* which, const Box& got, double left, double top, double right, double bottom)
{
    SCOPED_TRACE(which);
    EXPECT_NEAR(got.left, left, Tolerance(left));
    EXPECT_NEAR(got.top, top, Tolerance(top));
    EXPECT_NEAR(got.right, right, Tolerance(right));
    EXPECT_NEAR(got.bottom, bottom, Tolerance(bottom));
}

} // namespace

class ViewPrint : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        SetOutputServices(&dialog);
        kvoShellServices* shell = GetShellServices();
        savedBlank = shell->GetAddBlankFlag();
        savedLen = shell->GetAddBlankLen();
        Show(500, 400, 2100, 2970);
        // Page 1: a black box at 30..80 x 30..60 mm; page 2: at 100..150 x 120..160 mm.
        AddBox(view->GetCurrentPage(), RECT{300, 300, 800, 600});
        doc->InsertPage(0);
        AddBox(view->GetCurrentPage(), RECT{1000, 1200, 1500, 1600});
        doc->GetCanvas()->SetCurrentPage(0);
        dir = std::string(std::getenv("BRINKELT_ROOT")) + "/print";
        QDir().mkpath(QString::fromStdString(dir));
    }
    void TearDown() override
    {
        SetOutputServices(nullptr);
        GetShellServices()->SetAddBlankFlag(savedBlank);
        GetShellServices()->SetAddBlankLen(savedLen);
        GetShellServices()->SetFitToPaper(FALSE);
        ViewFixture::TearDown();
    }

    void AddBox(kvoPaper* page, RECT r)
    {
        auto* box = new kvoRect(&r, view->GetViewport(), KVO_VISIBLE | KVO_LIVE | KVO_DRAW_FILL);
        box->SetFillDraw(new kvoBrushDraw(RGB(0, 0, 0)));
        page->AddChild(box);
    }

    // Prints to an A4 PDF with margins of 10 mm left and right, 15 mm top
    // and bottom, and returns its pages as pictures.
    std::vector<QImage> PrintAndRasterise(const char* name)
    {
        const QString pdf = QString::fromStdString(dir + "/" + name + ".pdf");
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageMargins(QMarginsF(10, 15, 10, 15), QPageLayout::Millimeter);
            EXPECT_TRUE(view->DoPrint(&printer));
        }
        const QString tool = QStandardPaths::findExecutable("pdftoppm");
        EXPECT_FALSE(tool.isEmpty()) << "pdftoppm (poppler-utils) is needed";
        const QString prefix = QString::fromStdString(dir + "/" + name);
        QProcess p;
        p.start(tool, {"-r", QString::number(kDpi), "-png", pdf, prefix});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        std::vector<QImage> pages;
        for (const QString& f : QDir(QString::fromStdString(dir)).entryList({QString(name) + "-*.png"}, QDir::Files, QDir::Name))
            pages.push_back(QImage(QString::fromStdString(dir) + "/" + f));
        return pages;
    }

    ScriptedPrintDialog dialog;
    std::string dir;
    BOOL savedBlank = FALSE;
    int savedLen = 5;
};

TEST_F(ViewPrint, BothPagesLandAtTheirPlaceOnThePaper)
{
    view->SetZoom(37.5);
    dialog.answer.addBlank = FALSE;
    const std::vector<QImage> pages = PrintAndRasterise("plain");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(dialog.offered.maxPage, 2);
    // The page's corner is the paper's corner: the printable offset is taken away.
    ExpectBoxAt("page 1", DarkBox(pages[0]), Pixels(30), Pixels(30), Pixels(80), Pixels(60));
    ExpectBoxAt("page 2", DarkBox(pages[1]), Pixels(100), Pixels(120), Pixels(150), Pixels(160));
    // Printing leaves the screen as it was: the zoom with its fraction, the page.
    EXPECT_EQ(view->GetZoom(), 37.5);
    EXPECT_EQ(doc->GetCanvas()->GetCurrentPageIndex(), 0);
}

TEST_F(ViewPrint, AnAddedMarginShrinksThePageIntoThePrintableArea)
{
    dialog.answer.addBlank = TRUE;
    dialog.answer.blankLenMM = 10;
    const std::vector<QImage> pages = PrintAndRasterise("margin");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(GetShellServices()->GetAddBlankFlag());
    EXPECT_EQ(GetShellServices()->GetAddBlankLen(), 10);
    // Printable area 190 x 267 mm from (10, 15); m = 100 units: horizontally
    // W = 1900, Wp = 1700, shift 1900 * 100 / 1700 = 111; vertically H = 2670,
    // Hp = 2470, shift 108. A point x (mm) lands at 10 + (x - 10 + 11.1) * 1700 / 1900.
    auto px = [](double x) { return Pixels(10 + (x - 10 + 11.1) * 1700.0 / 1900.0); };
    auto py = [](double y) { return Pixels(15 + (y - 15 + 10.8) * 2470.0 / 2670.0); };
    ExpectBoxAt("page 1", DarkBox(pages[0]), px(30), py(30), px(80), py(60));
    ExpectBoxAt("page 2", DarkBox(pages[1]), px(100), py(120), px(150), py(160));
}

TEST_F(ViewPrint, APageRangeAndACancel)
{
    dialog.answer.pageNums = TRUE;
    dialog.answer.fromPage = 2;
    dialog.answer.toPage = 9; // beyond the document: only what exists is printed
    const std::vector<QImage> pages = PrintAndRasterise("range");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(DarkBox(pages[0]).left, Pixels(100), Tolerance(Pixels(100)));

    dialog.result = 2;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir + "/cancelled.pdf"));
    EXPECT_FALSE(view->DoPrint(&printer));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/cancelled.pdf")));
}
