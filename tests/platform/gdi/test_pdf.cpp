// One painter, two targets: a page drawn into a PDF and into an image comes
// out the same once the PDF is rasterised by an independent renderer.
#include "GdiTestSupport.h"

#include "platform/image/CDib.h"

#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Draws pages through the same CDC calls into an in-memory image and a PDF, then turns the PDF
// back into pixels with pdftoppm and checks the result. PaintPage scales its units by the target's
// reported dpi, so one sequence of calls serves both devices. The first test compares the two
// renderings as a whole and at chosen points; the second checks the file size and the halves of a
// stretched picture. In both, drawing is flushed or the document closed before anything reads the
// result.
constexpr int kPageW = 1270; // 0.1 mm
// At 96 dpi this is 952 * 96 / 254 = 359.8, which rounds to the full 360 pixel rows.
constexpr int kPageH = 952;

// The page in 0.1 mm units, whatever the device: what the model's objects do.
void PaintPage(CDC& dc)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    // 254 units are one inch, so an inch maps to the device's dpi: at 96 dpi, x = 450 lands on
    // pixel 170.
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
    dc.FillSolidRect(0, 0, kPageW, kPageH, RGB(255, 255, 220));

    CPen thick(PS_SOLID, 8, RGB(0, 0, 0));
    CBrush blue(RGB(40, 80, 200));
    CPen* oldPen = dc.SelectObject(&thick);
    CBrush* oldBrush = dc.SelectObject(&blue);
    dc.Rectangle(50, 50, 450, 350);

    CBrush red(RGB(220, 30, 30));
    dc.SelectObject(&red);
    // Without a pen, the ellipse, star and painted region below have no outline; a pen returns
    // only for the hatched rectangle.
    dc.SelectStockObject(NULL_PEN);
    dc.Ellipse(500, 60, 900, 360);

    CBrush green(RGB(20, 160, 60));
    dc.SelectObject(&green);
    // The star's edges cross, giving its centre winding number 2. WINDING fills it, while
    // ALTERNATE would leave a hole where the green probe looks.
    dc.SetPolyFillMode(WINDING);
    const POINT star[] = {{1050, 40}, {1180, 400}, {900, 170}, {1220, 170}, {940, 400}};
    dc.Polygon(star, 5);

    // A fill painter's way: a logical region painted inside a device clip.
    CRgn logical;
    logical.CreateEllipticRgn(60, 450, 460, 900);
    CRect clip(60, 450, 460, 680);
    // Clip regions are in device pixels but PaintRgn takes logical units, so only the clip is
    // converted. At 96 dpi its bottom edge, 680, becomes pixel 257.
    dc.LPtoDP(&clip);
    CRgn device;
    device.CreateRectRgnIndirect(&clip);
    dc.SelectClipRgn(&device, RGN_COPY);
    CBrush orange(RGB(250, 150, 0));
    dc.SelectObject(&orange);
    dc.PaintRgn(&logical);
    dc.SelectClipRgn(nullptr);

    CBrush hatch(HS_DIAGCROSS, RGB(0, 0, 0));
    dc.SelectObject(&hatch);
    dc.SetBkMode(TRANSPARENT);
    CPen thin(PS_SOLID, 0, RGB(0, 0, 0));
    dc.SelectObject(&thin);
    dc.Rectangle(500, 450, 800, 650);

    CFont font;
    LOGFONTA lf;
    // A negative height asks for the character height in logical units: 80 units are 8 mm, about
    // 30 pixels at 96 dpi.
    lf.lfHeight = -80;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strncpy(lf.lfFaceName, "ＭＳ Ｐゴシック"_sj.GetString(), LF_FACESIZE - 1);
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(500, 700, "物件 ABC 123"_sj);

    // A picture stretched into a logical rectangle.
    CDib dib;
    dib.Create(4, 4, 8);
    RGBQUAD* table = dib.GetColorTable();
    table[0] = RGBQUAD{0, 0, 0, 0};
    table[1] = RGBQUAD{255, 255, 255, 0};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            dib.GetBits()[y * dib.GetStride() + x] = BYTE((x + y) & 1);
    CRect dest(1000, 500, 1200, 900), src(0, 0, 4, 4);
    dib.Draw(&dc, dest, src);

    // The originals saved at the first selections go back while the local pens, brushes and font
    // still exist.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

TEST(PdfOutput, PdfAndImageShowTheSamePage)
{
    QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    // A missing tool fails the test rather than skipping it.
    ASSERT_FALSE(pdftoppm.isEmpty()) << "pdftoppm (poppler-utils) is needed for this check";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // 96 dpi, 127 x 95.2 mm: 480 x 360 pixels.
    ImageDC raster(480, 360);
    PaintPage(raster.dc);
    raster.dc.Flush();

    QString pdfPath = dir.filePath("page.pdf");
    {
        // The enclosing block destroys the DC and then the writer, so the file is complete before
        // pdftoppm opens it.
        QPdfWriter writer(pdfPath);
        writer.setResolution(96);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(127.0, 95.25), QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        CDC dc;
        ASSERT_TRUE(dc.CreateForPdf(&writer));
        EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 480);
        EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
        EXPECT_TRUE(dc.IsPrinting());
        ASSERT_EQ(dc.StartDoc("page"), 1);
        dc.StartPage();
        PaintPage(dc);
        dc.EndPage();
        dc.EndDoc();
    }
    // Rendering at 96 dpi gives the raster's pixel grid, and switching off anti-aliasing keeps
    // edges hard. With -singlefile the output name gets no page number, hence page.png.
    ASSERT_EQ(RunTool(pdftoppm, {"-r", "96", "-aa", "no", "-aaVector", "no", "-png", "-singlefile", pdfPath,
                                 dir.filePath("page")}),
              0);
    QImage fromPdf(dir.filePath("page.png"));
    ASSERT_FALSE(fromPdf.isNull());
    ASSERT_EQ(fromPdf.size(), raster.image.size());
    int different = CountDifferent(fromPdf, raster.image, 60);
    // Edges of shapes and glyphs may land a pixel apart; the picture may not.
    EXPECT_LT(different, 480 * 360 * 3 / 100) << different << " pixels differ";
    // Spot checks inside each shape.
    struct Probe {
        int x, y;
        QRgb want;
    };
    // Pixel (98, 300) is about (259, 794) in page units: inside the region's ellipse but below the
    // clip, so it must keep the background colour.
    const Probe probes[] = {{95, 75, qRgb(40, 80, 200)},   {265, 80, qRgb(220, 30, 30)},
                            {410, 90, qRgb(20, 160, 60)},  {98, 200, qRgb(250, 150, 0)},
                            {98, 300, qRgb(255, 255, 220)}, {8, 8, qRgb(255, 255, 220)}};
    for (const Probe& p : probes) {
        EXPECT_EQ(raster.image.pixel(p.x, p.y) & 0xFFFFFF, p.want & 0xFFFFFF) << p.x << "," << p.y;
        // A single point gets a much tighter tolerance than the whole page, 8 against 60.
        EXPECT_EQ(CountDifferent(fromPdf.copy(p.x, p.y, 1, 1), raster.image.copy(p.x, p.y, 1, 1), 8), 0)
            << p.x << "," << p.y;
    }
}

// The two-colour print: a page picture stretched over a whole A3 page at
// printer resolution. The PDF takes the picture at its own size; scaling it
// to 1200 dpi first needed a gigabyte and ended the program.
TEST(PdfOutput, APagePictureStretchedOverAPrinterPageKeepsItsOwnSize)
{
    QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    ASSERT_FALSE(pdftoppm.isEmpty()) << "pdftoppm (poppler-utils) is needed for this check";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ImageDC picture(420, 297);
    picture.dc.FillSolidRect(0, 0, 210, 297, RGB(0, 0, 0));
    picture.dc.FillSolidRect(210, 0, 210, 297, RGB(255, 255, 255));
    picture.dc.Flush();

    const QString pdfPath = dir.filePath("a3.pdf");
    {
        QPdfWriter writer(pdfPath);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        CDC dc;
        ASSERT_TRUE(dc.CreateForPdf(&writer));
        ASSERT_EQ(dc.StartDoc("a3"), 1);
        dc.StartPage();
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(254, 254);
        dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
        const int old = dc.SetStretchBltMode(HALFTONE);
        // 4200 by 2970 units are 420 by 297 mm, the whole landscape A3 sheet.
        EXPECT_TRUE(dc.StretchBlt(0, 0, 4200, 2970, &picture.dc, 0, 0, 420, 297, SRCCOPY));
        dc.SetStretchBltMode(old);
        dc.EndPage();
        dc.EndDoc();
    }
    // The source has 124,740 pixels, about half a megabyte even at four bytes each, so a picture
    // kept at its own size fits easily.
    EXPECT_LT(QFileInfo(pdfPath).size(), 2 * 1024 * 1024);
    ASSERT_EQ(RunTool(pdftoppm, {"-r", "10", "-png", "-singlefile", pdfPath, dir.filePath("a3")}), 0);
    QImage shown(dir.filePath("a3.png"));
    ASSERT_FALSE(shown.isNull());
    // The quarter points lie far from the black and white boundary in the middle, so smoothing
    // there cannot affect them; a mirrored picture would fail.
    EXPECT_LT(qGray(shown.pixel(shown.width() / 4, shown.height() / 2)), 40);
    EXPECT_GT(qGray(shown.pixel(shown.width() * 3 / 4, shown.height() / 2)), 215);
}

} // namespace
