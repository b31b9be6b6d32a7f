// The print preview in the frame, its zoom states and pages, and a page
// clipped to the printer's printable area as the printer itself prints it.
#include "RulerTestSupport.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoOutputServices.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPreviewClip.h"
#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/view/kvoPreviewView.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QToolBar>

#include <cstdlib>

namespace {

class AnsweringPrintDialog : public kvoOutputServices {
public:
    BOOL RunItemLockedMessage() override { return FALSE; }
    int RunPrintAddBlankDialog(BOOL, DWORD, CWnd*, kvoPrintAddBlankValues* values) override
    {
        values->addBlank = FALSE;
        values->fitToPaper = FALSE;
        return IDOK;
    }
    int RunEditTextDialog(CWnd*, CString*) override { return 2; }
    void AddToolTipForRect(CWnd*, CWnd*, const char*, const RECT*, UINT) override {}
};

// Bounds of the dark pixels inside area, in pixels.
QRect DarkIn(const QImage& image, const QRect& area)
{
    int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if (qGray(image.pixel(x, y)) < 60) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// A4 with margins of 10 mm left and right and 15 mm top and bottom.
void SetUpPrinter(QPrinter* printer, const QString& pdf)
{
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(10, 15, 10, 15), QPageLayout::Millimeter);
}

} // namespace

class PreviewFixture : public RulerFixture {
protected:
    void SetUp() override
    {
        RulerFixture::SetUp();
        SetOutputServices(&dialog);
        // Page 1: a box from 4 mm (inside the left margin) to 40 mm; page 2 one at 100 mm.
        AddBox(doc->GetCanvas()->GetCurrentPage(), RECT{40, 500, 400, 800});
        AddBox(doc->GetCanvas()->GetCurrentPage(), RECT{600, 1000, 1000, 1400});
        doc->InsertPage(0);
        AddBox(doc->GetCanvas()->GetCurrentPage(), RECT{1000, 1000, 1500, 1500});
        doc->GetCanvas()->SetCurrentPage(0);
        dir = QString::fromLocal8Bit(std::getenv("BRINKELT_ROOT")) + "/preview";
        QDir().mkpath(dir);
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(&printer, dir + "/caps.pdf");
        caps = PagedDeviceCaps(printer, printer.resolution());
        view->SetPreviewPrinter(&caps);
    }
    void TearDown() override
    {
        view->SetPreviewPrinter(nullptr);
        SetOutputServices(nullptr);
        RulerFixture::TearDown();
    }
    void AddBox(kvoPaper* page, RECT r)
    {
        auto* box = new kvoRect(&r, view->GetViewport(), KVO_VISIBLE | KVO_LIVE | KVO_DRAW_FILL);
        box->SetFillDraw(new kvoBrushDraw(RGB(0, 0, 0)));
        page->AddChild(box);
    }
    kvoPreviewView* OpenPreview()
    {
        ShowAndPaint(50.0);
        view->OnFilePrintPreview();
        kvoPreviewView* preview = view->GetPreview();
        EXPECT_NE(preview, nullptr);
        QApplication::processEvents();
        return preview;
    }

    AnsweringPrintDialog dialog;
    DeviceCaps caps;
    QString dir;
};

TEST_F(PreviewFixture, ThePreviewTakesTheViewsPlaceAndGivesItBack)
{
    kvoPreviewView* preview = OpenPreview();
    EXPECT_EQ(frame->GetView(), preview);
    EXPECT_TRUE(view->isHidden());
    EXPECT_TRUE(top->isHidden());
    EXPECT_TRUE(left->isHidden());
    EXPECT_EQ(preview->GetPrintInfo()->m_nMaxPage, 2u);
    // The bar's buttons carry their texts.
    QStringList names;
    for (QAction* a : preview->GetToolBar()->actions())
        names << a->text();
    EXPECT_TRUE(names.contains(QStringLiteral("拡大(&I)")));
    EXPECT_TRUE(names.contains(QStringLiteral("閉じる(&C)")));

    preview->OnCommand(ID_PREVIEW_NEXT);
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    preview->OnCommand(ID_PREVIEW_CLOSE);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->GetPreview(), nullptr);
    EXPECT_EQ(frame->GetView(), view);
    EXPECT_FALSE(view->isHidden());
    // The page shown before comes back, and so do the rulers at the next paint.
    EXPECT_EQ(doc->GetCanvas()->GetCurrentPageIndex(), 0);
    view->Redraw();
    EXPECT_FALSE(top->isHidden());
}

TEST_F(PreviewFixture, ZoomStatesStepAboutTheTopLeftAndStopAtTheirEnds)
{
    kvoPreviewView* preview = OpenPreview();
    ASSERT_EQ(preview->GetZoomState(), 0);
    struct Step {
        UINT command;
        int state;
    } steps[] = {{ID_PREVIEW_ZOOMOUT, 0}, {ID_PREVIEW_ZOOMIN, 1}, {ID_PREVIEW_ZOOMIN, 2},
                 {ID_PREVIEW_ZOOMIN, 2},  {ID_PREVIEW_ZOOMOUT, 1}, {ID_PREVIEW_ZOOMOUT, 0}};
    double scale = preview->GetScale();
    for (const Step& s : steps) {
        const int before = preview->GetZoomState();
        const int updates = preview->GetUpdateCount();
        preview->OnCommand(s.command);
        EXPECT_EQ(preview->GetZoomState(), s.state);
        if (before == s.state) {
            // At its end a zoom command only updates the window.
            EXPECT_EQ(preview->GetUpdateCount(), updates + 1);
            EXPECT_EQ(preview->GetScale(), scale);
        } else {
            EXPECT_NE(preview->GetScale(), scale);
        }
        scale = preview->GetScale();
    }
}

TEST_F(PreviewFixture, TwoPagesSideBySide)
{
    kvoPreviewView* preview = OpenPreview();
    const QImage one = preview->RenderPages();
    preview->OnCommand(ID_PREVIEW_NUMPAGE);
    EXPECT_EQ(preview->GetNumPages(), 2);
    const QImage two = preview->RenderPages();
    const double s = preview->GetScale();
    const double pxPerMm = s * caps.horzRes / caps.horzSize;
    // The second page's box at 100 mm from its paper's corner.
    const QPoint origin = preview->PrintableOrigin(1);
    const QRect box = DarkIn(two, QRect(origin.x(), 0, two.width() - origin.x(), two.height()));
    ASSERT_FALSE(box.isNull());
    const double paperLeft = origin.x() - caps.physicalOffsetX * s;
    EXPECT_NEAR((box.left() - paperLeft) / pxPerMm, 100.0, 1.5);
    EXPECT_GT(two.width(), one.width());
}

TEST_F(PreviewFixture, APageIsClippedToThePrintableAreaAsThePrinterPrintsIt)
{
    kvoPreviewView* preview = OpenPreview();
    preview->OnCommand(ID_PREVIEW_ZOOMIN);
    preview->OnCommand(ID_PREVIEW_ZOOMIN);
    const QImage image = preview->RenderPages();
    const double s = preview->GetScale();
    const double pxPerMm = s * caps.horzRes / caps.horzSize;
    const QPoint origin = preview->PrintableOrigin(0);
    const double paperLeft = origin.x() - caps.physicalOffsetX * s;
    const double paperTop = origin.y() - caps.physicalOffsetY * s;
    auto mmX = [&](int x) { return (x - paperLeft) / pxPerMm; };
    auto mmY = [&](int y) { return (y - paperTop) / pxPerMm; };
    // The first box begins at 4 mm on the page but is cut at the 10 mm margin.
    const QRect cut = DarkIn(image, QRect(0, int(paperTop + 45 * pxPerMm), image.width(), int(40 * pxPerMm)));
    ASSERT_FALSE(cut.isNull());
    EXPECT_NEAR(mmX(cut.left()), 10.0, 0.6);
    EXPECT_NEAR(mmX(cut.right()), 40.0, 0.6);
    // Nothing dark in the margin left of the printable area.
    EXPECT_TRUE(DarkIn(image, QRect(int(paperLeft + 2), int(paperTop + 55 * pxPerMm), int(7 * pxPerMm), 10)).isNull());

    // The same page printed to PDF and rasterised at 100 dpi.
    const QString tool = QStandardPaths::findExecutable("pdftoppm");
    ASSERT_FALSE(tool.isEmpty()) << "pdftoppm (poppler-utils) is needed";
    const QString pdf = dir + "/page.pdf";
    {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(&printer, pdf);
        ASSERT_TRUE(view->DoPrint(&printer));
    }
    QProcess p;
    p.start(tool, {"-r", "100", "-f", "1", "-l", "1", "-png", pdf, dir + "/page"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList files = QDir(dir).entryList({"page-*.png"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    const QImage printed(dir + "/" + files.first());
    const double printedPxPerMm = 100 / 25.4;
    const QRect inside = DarkIn(printed, QRect(0, int(95 * printedPxPerMm), printed.width(), int(50 * printedPxPerMm)));
    const QRect previewInside = DarkIn(image, QRect(0, int(paperTop + 95 * pxPerMm), image.width(), int(50 * pxPerMm)));
    ASSERT_FALSE(inside.isNull());
    ASSERT_FALSE(previewInside.isNull());
    // Both show the inner box at 60..100 x 100..140 mm.
    EXPECT_NEAR(inside.left() / printedPxPerMm, mmX(previewInside.left()), 1.0);
    EXPECT_NEAR(inside.right() / printedPxPerMm, mmX(previewInside.right()), 1.0);
    EXPECT_NEAR(inside.top() / printedPxPerMm, mmY(previewInside.top()), 1.0);
    EXPECT_NEAR(inside.bottom() / printedPxPerMm, mmY(previewInside.bottom()), 1.0);
    // The PDF writer draws into its margins, where a printer cannot: the
    // first box's right edge agrees, its left edge only on the preview's side.
    const QRect printedCut = DarkIn(printed, QRect(0, int(55 * printedPxPerMm), printed.width(), int(20 * printedPxPerMm)));
    ASSERT_FALSE(printedCut.isNull());
    EXPECT_NEAR(printedCut.right() / printedPxPerMm, mmX(cut.right()), 1.0);
    EXPECT_LT(printedCut.left() / printedPxPerMm, mmX(cut.left()));
}

TEST(kvoPreviewClip, CornersLandWhereThePageIsDrawn)
{
    DeviceCaps printer;
    printer.technology = DT_RASPRINTER;
    printer.horzRes = 1000;
    printer.vertRes = 1400;
    printer.horzSize = 100;
    printer.vertSize = 140;
    QImage screen(400, 600, QImage::Format_RGB32);
    struct Case {
        CPoint printerOrg;
        BOOL logical;
        RECT rect;
        QRect expected;
    } cases[] = {
        // Half a screen pixel per printer pixel, the page at (20, 30) on screen.
        {CPoint(0, 0), FALSE, RECT{0, 0, 1000, 1400}, QRect(20, 30, 500, 700)},
        {CPoint(0, 0), TRUE, RECT{100, 100, 300, 200}, QRect(70, 80, 100, 50)},
        // A printer origin of its own is counted once, not twice.
        {CPoint(40, 60), TRUE, RECT{100, 100, 300, 200}, QRect(90, 110, 100, 50)},
    };
    for (const Case& c : cases) {
        CPreviewDC dc(printer, &screen, CSize(1, 1), CSize(2, 2), CPoint(20, 30));
        dc.SetMapMode(MM_TEXT);
        dc.SetViewportOrg(c.printerOrg.x, c.printerOrg.y);
        CRgn rgn;
        ASSERT_TRUE(MakePreviewClipRgn(&dc, &rgn, &c.rect, c.logical));
        RECT box;
        rgn.GetRgnBox(&box);
        EXPECT_EQ(QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1)), c.expected)
            << c.printerOrg.x << " " << c.logical;
        if (c.logical) {
            // A rectangle drawn through the DC covers the same pixels.
            screen.fill(Qt::white);
            dc.FillSolidRect(&c.rect, 0);
            dc.Flush();
            EXPECT_EQ(DarkIn(screen, screen.rect()), c.expected);
        }
    }
}
