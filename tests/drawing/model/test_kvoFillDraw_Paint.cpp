// Fill painters drawing: gradient kinds and band counts by pixel probes,
// pattern tiles on screen and paper, solid fills, and the clip each painter
// leaves behind on the screen and on a print preview.
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoImageList.h"
#include "drawing/model/kvoPatternDraw.h"
#include "platform/gdi/CDC.h"
#include "platform/image/CDib.h"
#include "platform/image/CDibImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0;

COLORREF At(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int((a >> (8 * i)) & 0xFF) - int((b >> (8 * i)) & 0xFF)) > tolerance)
            return false;
    return true;
}

std::string Hex(COLORREF c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", unsigned(c));
    return buf;
}

QImage White(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

DeviceCaps PrinterCaps(int dpi)
{
    DeviceCaps c;
    c.technology = DT_RASPRINTER;
    c.logPixelsX = c.logPixelsY = dpi;
    c.horzSize = 200;
    c.vertSize = 287;
    c.horzRes = MulDiv(200, dpi * 10, 254);
    c.vertRes = MulDiv(287, dpi * 10, 254);
    c.physicalWidth = c.horzRes;
    c.physicalHeight = c.vertRes;
    return c;
}

// A printer whose page is an image, so that what reaches the paper can be read back.
class ImagePrinterDC : public CDC {
public:
    ImagePrinterDC(QImage* page, int dpi)
    {
        CreateForImage(page);
        m_caps = PrinterCaps(dpi);
        m_printing = true;
    }
};

// 0.1 mm logical units on a device of dpi pixels per inch, y down.
void MapTenthsOfMillimetre(CDC& dc, int dpi)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(dpi, dpi);
}

// Runs of one colour along row y from x0 to x1 (exclusive): colour and width.
std::vector<std::pair<COLORREF, int>> Runs(const QImage& image, int y, int x0, int x1)
{
    std::vector<std::pair<COLORREF, int>> runs;
    for (int x = x0; x < x1; ++x) {
        const COLORREF c = At(image, x, y);
        if (!runs.empty() && runs.back().first == c)
            ++runs.back().second;
        else
            runs.emplace_back(c, 1);
    }
    return runs;
}

COLORREF Grey(int v)
{
    return RGB(v, v, v);
}

} // namespace

// --- gradients ---------------------------------------------------------------------

TEST(kvoGradientDrawPaint, EachKindPutsItsColoursAtTheRightPlaces)
{
    enum Want { First, Second, Middle };
    struct Probe {
        int x, y;
        Want want;
    };
    struct Case {
        int type;
        std::vector<Probe> probes;
    };
    // Box (10, 10) - (210, 110): last column 209, last row 109, centre (110, 60).
    const Case cases[] = {
        {0, {{10, 60, First}, {209, 60, Second}, {110, 60, Middle}}},
        {1, {{10, 60, First}, {209, 60, First}, {110, 60, Second}, {109, 30, Second}}},
        {2, {{110, 10, First}, {110, 109, Second}, {110, 60, Middle}}},
        {3, {{110, 10, First}, {110, 109, First}, {110, 60, Second}, {30, 59, Second}}},
        {4, {{10, 10, First}, {209, 60, Second}, {110, 109, Second}, {209, 109, Second}}},
        {5, {{209, 10, First}, {10, 60, Second}, {110, 109, Second}, {10, 109, Second}}},
        {6, {{110, 10, First}, {110, 109, First}, {10, 60, First}, {209, 60, First}, {110, 60, Second}}},
        {7, {{10, 10, First}, {209, 109, Second}, {110, 60, Middle}}},
        {8, {{10, 109, First}, {209, 10, Second}, {110, 60, Middle}}},
    };
    const COLORREF middle = RGB(127, 0, 127);
    for (const Case& c : cases) {
        QImage image = White(220, 120);
        CDC dc;
        ASSERT_TRUE(dc.CreateForImage(&image));
        kvoGradientDraw g;
        g.SetColor1(kRed);
        g.SetColor2(kBlue);
        g.SetGradientType(c.type);
        const RECT box{10, 10, 210, 110};
        g.FillRect(&dc, &box);
        dc.Flush();
        for (const Probe& p : c.probes) {
            const COLORREF want = p.want == First ? kRed : p.want == Second ? kBlue : middle;
            const COLORREF got = At(image, p.x, p.y);
            EXPECT_TRUE(Near(got, want, p.want == Middle ? 12 : 8))
                << "type " << c.type << " at (" << p.x << "," << p.y << "): " << Hex(got) << ", want " << Hex(want);
        }
        // Nothing outside the box, and no clip left behind.
        for (const QPoint q : {QPoint(9, 9), QPoint(210, 60), QPoint(110, 110), QPoint(9, 109)})
            EXPECT_EQ(At(image, q.x(), q.y()), kWhite) << "type " << c.type << " outside at " << q.x() << "," << q.y();
        CRgn clip;
        EXPECT_EQ(dc.GetClipRgn(&clip), 0) << "type " << c.type;
    }
}

TEST(kvoGradientDrawPaint, BandsOnScreenAndOnPaper)
{
    // Black to white over 255 units. The screen starts a band every second
    // unit (a step of 2 per channel sums to 6): 127 bands and the closing
    // fill, which repeats the last band's colour, 128 fills in all. Paper
    // changes at every unit: 255 fills, the last two of one colour.
    kvoGradientDraw g;
    g.SetColor1(kBlack);
    g.SetColor2(kWhite);
    const RECT box{0, 0, 255, 4};

    QImage screen = White(260, 4);
    CDC dc;
    dc.CreateForImage(&screen);
    g.FillRect(&dc, &box);
    dc.Flush();
    const auto onScreen = Runs(screen, 2, 0, 255);
    ASSERT_EQ(onScreen.size(), 127u);
    for (size_t k = 0; k < onScreen.size(); ++k) {
        EXPECT_EQ(onScreen[k].first, Grey(2 * int(k) + 2)) << "band " << k;
        EXPECT_EQ(onScreen[k].second, k + 1 < onScreen.size() ? 2 : 3) << "band " << k;
    }

    QImage paper = White(260, 4);
    ImagePrinterDC printer(&paper, 600);
    g.FillRect(&printer, &box);
    printer.Flush();
    const auto onPaper = Runs(paper, 2, 0, 255);
    ASSERT_EQ(onPaper.size(), 254u);
    for (size_t k = 0; k < onPaper.size(); ++k) {
        EXPECT_EQ(onPaper[k].first, Grey(int(k) + 1)) << "unit " << k;
        EXPECT_EQ(onPaper[k].second, k + 1 < onPaper.size() ? 1 : 2) << "unit " << k;
    }
}

TEST(kvoGradientDrawPaint, MirroredOverAnOddWidthAndBoxCentre)
{
    // 101 columns: the left 50 run to the second colour, the right 51 back.
    kvoGradientDraw mirrored;
    mirrored.SetColor1(kBlack);
    mirrored.SetColor2(kWhite);
    mirrored.SetGradientType(1);
    QImage paper = White(110, 4);
    ImagePrinterDC printer(&paper, 600);
    const RECT row{0, 0, 101, 4};
    mirrored.FillRect(&printer, &row);
    printer.Flush();
    EXPECT_EQ(At(paper, 0, 1), Grey(5));
    EXPECT_EQ(At(paper, 49, 1), Grey(249)) << "last column of the rising half";
    EXPECT_EQ(At(paper, 50, 1), Grey(250)) << "first column of the falling half";
    EXPECT_EQ(At(paper, 100, 1), Grey(5));

    // Box over 200 x 100: the centre takes the second colour, the edges the first.
    kvoGradientDraw box;
    box.SetColor1(kBlack);
    box.SetColor2(kWhite);
    box.SetGradientType(6);
    QImage image = White(200, 100);
    CDC dc;
    dc.CreateForImage(&image);
    const RECT all{0, 0, 200, 100};
    box.FillRect(&dc, &all);
    dc.Flush();
    EXPECT_TRUE(Near(At(image, 100, 50), kWhite, 1)) << Hex(At(image, 100, 50));
    for (const QPoint q : {QPoint(0, 50), QPoint(199, 50), QPoint(100, 0), QPoint(100, 99), QPoint(0, 0)})
        EXPECT_TRUE(Near(At(image, q.x(), q.y()), kBlack, 6)) << q.x() << "," << q.y() << " " << Hex(At(image, q.x(), q.y()));
}

TEST(kvoGradientDrawPaint, EqualColoursUnknownTypesAndTheObjectsShape)
{
    QImage image = White(120, 120);
    CDC dc;
    dc.CreateForImage(&image);
    const RECT box{0, 0, 100, 100};

    kvoGradientDraw unknown;
    unknown.SetGradientType(9);
    unknown.FillRect(&dc, &box);
    kvoGradientDraw negative;
    negative.SetGradientType(-1);
    negative.SetColor2(kWhite);
    negative.FillRect(&dc, &box);
    dc.Flush();
    EXPECT_EQ(image, White(120, 120)) << "an unknown type paints nothing";

    // Equal colours: one solid box.
    kvoGradientDraw flat;
    flat.SetColor1(kRed);
    flat.SetColor2(kRed);
    flat.SetGradientType(7);
    flat.FillRect(&dc, &box);
    dc.Flush();
    EXPECT_EQ(At(image, 0, 0), kRed);
    EXPECT_EQ(At(image, 99, 99), kRed);

    // Painting an object keeps to its outline.
    image.fill(Qt::white);
    const POINT triangle[3] = {{0, 0}, {100, 0}, {0, 100}};
    kvoGraphicObject o(triangle, 3, nullptr, 0x311 | KVO_DRAW_FILL);
    kvoGradientDraw g;
    g.SetColor1(kRed);
    g.SetColor2(kBlue);
    o.DrawFill(&dc, &g);
    dc.Flush();
    EXPECT_NE(At(image, 10, 10), kWhite);
    EXPECT_EQ(At(image, 90, 90), kWhite) << "outside the triangle";
    CRgn clip;
    EXPECT_EQ(dc.GetClipRgn(&clip), 0);
}

// --- patterns ------------------------------------------------------------------------

namespace {

// A w x w pattern, white with one black pixel at (0, 0), as a BMP in the test's data root.
std::string WriteMarkerPattern(int w, const char* name)
{
    QImage tile(w, w, QImage::Format_RGB32);
    tile.fill(Qt::white);
    tile.setPixel(0, 0, qRgb(0, 0, 0));
    CDib dib;
    EXPECT_TRUE(dib.CreateFromImage(tile, 24));
    const QString path = QDir(qEnvironmentVariable("BRINKELT_ROOT")).filePath(QString::fromLatin1(name));
    EXPECT_TRUE(dib.SaveBMP(path));
    return path.toStdString();
}

class PatternFill : public testing::Test {
protected:
    void SetUp() override
    {
        m_list.Add(new _kvoImageListItem(1, "marker 8", WriteMarkerPattern(8, "marker8.bmp").c_str()));
        m_list.Add(new _kvoImageListItem(2, "marker 32", WriteMarkerPattern(32, "marker32.bmp").c_str()));
        m_list.Add(new _kvoImageListItem(3, "missing", "no such pattern.bmp"));
        ASSERT_NE(m_list.GetAt(0)->GetImage(), nullptr);
        kvoPatternDraw::SetPatternList(&m_list);
    }
    void TearDown() override { kvoPatternDraw::SetPatternList(nullptr); }

    kvoImageList m_list;
};

// Starts of the runs of colour c along row y.
std::vector<int> RunStarts(const QImage& image, int y, COLORREF c)
{
    std::vector<int> starts;
    for (int x = 0; x < image.width(); ++x)
        if (At(image, x, y) == c && (x == 0 || At(image, x - 1, y) != c))
            starts.push_back(x);
    return starts;
}

} // namespace

TEST_F(PatternFill, RecolouredTiles)
{
    struct Case {
        COLORREF fore, back;
    };
    // The last three take the three recolouring routes: a white foreground
    // over a background that is not black, and white over black, which
    // inverts the pattern.
    const Case cases[] = {{kRed, kWhite}, {0x00FF00, kBlue}, {kBlack, kWhite}, {kWhite, kBlue}, {kWhite, kWhite},
                          {kWhite, kBlack}};
    for (const Case& c : cases) {
        kvoPatternDraw p(&m_list, 0, c.back, c.fore);
        EXPECT_EQ(p.GetPatternBitmap(), nullptr) << "SetPattern builds nothing";
        p.CreatePatternBitmap();
        ASSERT_NE(p.GetPatternBitmap(), nullptr);
        const CDib* tile = p.GetPatternBitmap();
        EXPECT_EQ(tile->GetWidth(), 8);
        EXPECT_EQ(tile->GetColor(0, 0), c.fore) << Hex(c.fore) << " on " << Hex(c.back);
        EXPECT_EQ(tile->GetColor(1, 0), c.back) << Hex(c.fore) << " on " << Hex(c.back);
        EXPECT_EQ(tile->GetColor(7, 7), c.back) << Hex(c.fore) << " on " << Hex(c.back);
    }

    // No list entry, a negative index, a picture that did not load: no tile.
    kvoPatternDraw none(&m_list, -1, kWhite, kBlack);
    none.CreatePatternBitmap();
    EXPECT_EQ(none.GetPatternBitmap(), nullptr);
    kvoPatternDraw beyond(&m_list, 7, kWhite, kBlack);
    beyond.CreatePatternBitmap();
    EXPECT_EQ(beyond.GetPatternBitmap(), nullptr);
    kvoPatternDraw missing(&m_list, 2, kWhite, kBlack);
    missing.CreatePatternBitmap();
    EXPECT_EQ(missing.GetPatternBitmap(), nullptr);
}

TEST_F(PatternFill, TilesFromTheBoxCornerClippedToTheRegion)
{
    // 100 x 45 units with 8 x 8 tiles: 13 columns and 6 rows.
    QImage image = White(130, 80);
    CDC dc;
    dc.CreateForImage(&image);
    kvoPatternDraw p(&m_list, 0, 0xDDDDDD, kRed);
    const RECT region{10, 20, 110, 65};
    p.FillRect(&dc, &region);
    dc.Flush();

    int markers = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const COLORREF c = At(image, x, y);
            const bool inside = x >= 10 && x < 110 && y >= 20 && y < 65;
            EXPECT_EQ(c != kWhite, inside) << x << "," << y;
            if (c == kRed) {
                ++markers;
                EXPECT_EQ((x - 10) % 8, 0) << x << "," << y;
                EXPECT_EQ((y - 20) % 8, 0) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(markers, 13 * 6);
    CRgn clip;
    EXPECT_EQ(dc.GetClipRgn(&clip), 0);

    // Without a usable pattern nothing is painted, and the clip stays as it was.
    QImage blank = White(130, 80);
    CDC dc2;
    dc2.CreateForImage(&blank);
    CRgn before;
    before.CreateRectRgn(0, 0, 50, 50);
    dc2.SelectClipRgn(&before);
    kvoPatternDraw defaults;
    kvoPatternDraw missing(&m_list, 2, kWhite, kBlack);
    defaults.FillRect(&dc2, &region);
    missing.FillRect(&dc2, &region);
    dc2.Flush();
    EXPECT_EQ(blank, White(130, 80));
    ASSERT_EQ(dc2.GetClipRgn(&clip), 1);
    EXPECT_TRUE(clip.EqualRgn(&before));
}

TEST_F(PatternFill, TilesKeepTheirScreenSizeOnPaper)
{
    // A 32-pixel tile is 85 units (8.5 mm) on a 96-dpi screen. On a 600-dpi
    // printer its 32 pixels are 14 units, scaled by the screen's pixels per
    // printer pixel (3780 / 23622) to 87 units: the same size within the
    // rounding of the pixel sizes.
    const RECT region{0, 0, 400, 300};
    kvoPatternDraw p(&m_list, 1, kWhite, kRed);

    QImage screen = White(160, 120);
    CDC dc;
    dc.CreateForImage(&screen);
    MapTenthsOfMillimetre(dc, 96);
    p.FillRect(&dc, &region);
    dc.Flush();
    std::vector<int> want;
    for (int c = 0; c < 5; ++c)
        want.push_back(MulDiv(85 * c, 96, 254));
    EXPECT_EQ(RunStarts(screen, 0, kRed), want);

    QImage paper = White(960, 720);
    ImagePrinterDC printer(&paper, 600);
    MapTenthsOfMillimetre(printer, 600);
    p.FillRect(&printer, &region);
    printer.Flush();
    const std::vector<int> starts = RunStarts(paper, 1, kRed);
    ASSERT_EQ(starts.size(), 5u) << "ceil(400 / 87) columns";
    for (int c = 0; c < 5; ++c)
        EXPECT_NEAR(starts[size_t(c)], MulDiv(87 * c, 600, 254), 1) << "column " << c;
    // Rows as well: ceil(300 / 87) = 4.
    int rows = 0;
    for (int y = 0; y < paper.height(); ++y)
        if (At(paper, 1, y) == kRed && (y == 0 || At(paper, 1, y - 1) != kRed))
            ++rows;
    EXPECT_EQ(rows, 4);
}

TEST_F(PatternFill, PreviewImageTiledAtScreenScale)
{
    kvoPatternDraw p(&m_list, 0, kWhite, kBlue);
    QImage image = White(10, 10);
    CDC dc;
    dc.CreateForImage(&image);
    const RECT swatch{0, 0, 20, 10};
    p.DrawPatternRect(&dc, &swatch);
    EXPECT_EQ(p.GetPreviewImage(), nullptr) << "nothing without a pattern bitmap";

    p.CreatePatternBitmap();
    p.DrawPatternRect(&dc, &swatch);
    ASSERT_NE(p.GetPreviewImage(), nullptr);
    CDib* dib = p.GetPreviewImage()->GetDib();
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->GetWidth(), 20);
    EXPECT_EQ(dib->GetHeight(), 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(dib->GetColor(x, y), x % 8 == 0 && y % 8 == 0 ? kBlue : kWhite) << x << "," << y;
}

// --- solid fills and the clip ---------------------------------------------------------

TEST(kvoBrushDrawPaint, SolidRegionAndRectangle)
{
    QImage image = White(60, 60);
    CDC dc;
    dc.CreateForImage(&image);
    const POINT square[4] = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
    kvoGraphicObject o(square, 4, nullptr, 0x311 | KVO_DRAW_FILL);
    kvoBrushDraw green(0x00FF00);
    CRgn before;
    before.CreateRectRgn(0, 0, 25, 60);
    dc.SelectClipRgn(&before);
    green.Paint(&dc, &o);
    dc.Flush();
    EXPECT_EQ(At(image, 12, 12), 0x00FF00u);
    EXPECT_EQ(At(image, 38, 38), kWhite) << "a fill keeps within the clip it is given (a repaint's part)";
    EXPECT_EQ(At(image, 45, 45), kWhite);
    CRgn clip;
    ASSERT_EQ(dc.GetClipRgn(&clip), 1) << "the clip comes back after the fill";
    EXPECT_TRUE(clip.EqualRgn(&before));
    // Without a clip the fill takes the object's region, then leaves none.
    dc.SelectClipRgn(nullptr);
    kvoBrushDraw blue(kBlue);
    blue.Paint(&dc, &o);
    dc.Flush();
    EXPECT_EQ(At(image, 38, 38), kBlue);
    EXPECT_EQ(At(image, 45, 45), kWhite);
    EXPECT_EQ(dc.GetClipRgn(&clip), 0);

    // A brush GDI cannot make paints nothing.
    kvoBrushDraw broken(BS_HATCHED, kRed, 99);
    EXPECT_FALSE(broken.SetLogBrush(BS_HATCHED, kRed, 99));
    EXPECT_EQ(broken.GetHatch(), 99) << "the values are kept";
    image.fill(Qt::white);
    broken.Paint(&dc, &o);
    dc.Flush();
    EXPECT_EQ(image, White(60, 60));

    // FillRect is a plain rectangle of the colour; the background colour stays.
    dc.SetBkColor(0x123456);
    const RECT r{0, 0, 5, 5};
    green.FillRect(&dc, &r);
    dc.Flush();
    EXPECT_EQ(At(image, 4, 4), 0x00FF00u);
    EXPECT_EQ(dc.GetBkColor(), 0x123456u);
}

TEST(kvoFillDrawPreview, ClipOfThePreviewIsTheSameAfterEveryFill)
{
    QImage list8 = QImage(8, 8, QImage::Format_RGB32);
    list8.fill(Qt::black);
    CDib dib;
    dib.CreateFromImage(list8, 24);
    const QString path = QDir(qEnvironmentVariable("BRINKELT_ROOT")).filePath("solid8.bmp");
    ASSERT_TRUE(dib.SaveBMP(path));
    kvoImageList list;
    list.Add(new _kvoImageListItem(1, "solid", path.toStdString().c_str()));

    kvoBrushDraw brush(kRed);
    kvoPatternDraw pattern(&list, 0, kWhite, kRed);
    kvoGradientDraw gradient;
    gradient.SetColor1(kRed);
    gradient.SetColor2(0x1000FF);
    kvoGradientDraw stripes;
    stripes.SetGradientType(4);
    stripes.SetColor1(kRed);
    stripes.SetColor2(0x0000F0);
    kvoFillDraw* fills[] = {&brush, &pattern, &gradient, &stripes};

    for (kvoFillDraw* fill : fills) {
        for (bool clipped : {true, false}) {
            // A quarter-size preview of a 600-dpi page whose corner is at (10, 10) on screen.
            QImage screen = White(200, 200);
            CPreviewDC preview(PrinterCaps(600), &screen, CSize(1, 1), CSize(4, 4), CPoint(10, 10));
            MapTenthsOfMillimetre(preview, 600);
            CRgn before;
            before.CreateRectRgn(0, 0, 60, 200);
            if (clipped)
                preview.SelectClipRgn(&before);

            // 200 units: 472 printer pixels, 118 on screen.
            const POINT square[4] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
            kvoGraphicObject o(square, 4, nullptr, 0x311 | KVO_DRAW_FILL);
            fill->Paint(&preview, &o);
            preview.Flush();

            CRgn after;
            if (clipped) {
                ASSERT_EQ(preview.GetClipRgn(&after), 1) << std::hex << fill->GetKind();
                EXPECT_TRUE(after.EqualRgn(&before)) << std::hex << fill->GetKind();
                EXPECT_TRUE(Near(At(screen, 30, 30), kRed, 16)) << std::hex << fill->GetKind() << " " << Hex(At(screen, 30, 30));
                EXPECT_EQ(At(screen, 100, 100), kWhite) << "outside the preview's own clip";
            } else {
                EXPECT_EQ(preview.GetClipRgn(&after), 0) << std::hex << fill->GetKind();
                EXPECT_TRUE(Near(At(screen, 100, 100), kRed, 16)) << std::hex << fill->GetKind();
            }
            EXPECT_EQ(At(screen, 5, 5), kWhite) << "left of the page";
            EXPECT_EQ(At(screen, 30, 190), kWhite) << "below the filled rectangle";
        }
    }
}
