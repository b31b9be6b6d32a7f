// Palette symbols made smaller or larger draw as their own drawing scaled:
// the corners of their shapes, their pens, the texts inside them and the
// points of a jrx symbol all follow the size.
#include "ModelTestDoubles.h"
#include "PixelCompare.h"
#include "RunTool.h"
#include "SymbolFixtures.h"
#include "TextTestDoubles.h"

#include "platform/gdi/WidgetSurface.h"
#include "platform/print/PrintJobDC.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace symbolfixtures;

// The object drawn alone at 0.4 pixel per unit times zoom, on white.
QImage Draw(kvoGraphicObject& o, double zoom)
{
    RECT b;
    o.GetBoundRect(&b);
    const double scale = 0.4 * zoom;
    QImage image(int((b.right + 100) * scale), int((b.bottom + 100) * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&image);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(10000, 10000);
    dc.SetViewportExt(int(10000 * scale), int(10000 * scale));
    o.OnDraw(&dc);
    dc.Flush();
    return image;
}

// The inked part of a picture and a margin around it.
QImage Inked(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pixelcompare::IsInk(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return image.copy(box.adjusted(-3, -3, 3, 3));
}

} // namespace

TEST(ScaledSymbols, DrawAsTheirOwnDrawingScaled)
{
    TestPropertyData services;
    for (const Symbol& s : kSymbols) {
        for (const double k : {0.25, 0.5, 1.0, 3.0}) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(int(k * 100)) + " %");
            const QString name = QString::fromUtf8(s.name) + QString::number(int(k * 100));
            std::unique_ptr<kvoGraphicObject> stored(s.make(1)), resized(s.make(1));
            // As a drag of the group's handle does: every part scaled about
            // the page's origin.
            resized->Scale(k, k);
            resized->Recalc();
            // Shapes, pens and symbols where the stored drawing has them.
            ShowTexts(*stored, false);
            ShowTexts(*resized, false);
            pixelcompare::ExpectAlike(Draw(*stored, k), Draw(*resized, 1.0), name);
            // The words in their shapes: a text keeps 1 mm from its frame at
            // every size, so they are compared where their ink lies.
            if (ShowTexts(*stored, true) && ShowTexts(*resized, true))
                pixelcompare::ExpectAlike(Inked(Draw(*stored, k)), Inked(Draw(*resized, 1.0)), name + "-text");
        }
    }
}

TEST(ScaledSymbols, ARoundedFrameKeepsItsCornersInProportion)
{
    std::unique_ptr<kvoGraphicObject> o(Shape(kRoundRect, RECT{0, 0, 400, 200}, RGB(0, 0, 255)));
    auto* frame = static_cast<kvoRoundRect*>(o.get());
    ASSERT_EQ(frame->GetCornerWidth(), 100);
    struct Case {
        double sx, sy;
        int corner;
    };
    // Non-uniform factors take their geometric mean; the shorter side still bounds it.
    for (const Case c : {Case{0.5, 0.5, 50}, Case{0.25, 0.25, 25}, Case{3, 3, 300}, Case{4, 1, 200}, Case{0.1, 4, 40},
                         Case{1, 0.01, 2}}) {
        std::unique_ptr<kvoGraphicObject> copy(o->Clone());
        copy->Scale(c.sx, c.sy);
        EXPECT_EQ(static_cast<kvoRoundRect*>(copy.get())->GetCornerWidth(), c.corner) << c.sx << " x " << c.sy;
    }
}

TEST(ScaledSymbols, PensAndCharactersScaleButNeverVanish)
{
    struct Case {
        int width;
        double k;
        int scaled;
    };
    // 0 is no line and 1 the thinnest line: neither changes; others keep at least 1.
    for (const Case c : {Case{8, 0.5, 4}, Case{8, 3, 24}, Case{60, 0.25, 15}, Case{2, 0.1, 1}, Case{1, 5, 1},
                         Case{0, 5, 0}}) {
        std::unique_ptr<kvoGraphicObject> o(Shape(KVO_KIND_RECT, RECT{0, 0, 100, 100}, kNone, 0, c.width));
        o->Scale(c.k, c.k);
        EXPECT_EQ(o->GetLineDraw()->GetWidth(), c.scaled) << c.width << " x " << c.k;
    }
    std::unique_ptr<kvoGraphicObject> badge(Badge(kRoundRect, RECT{0, 0, 500, 500}, 0, "P", 0, kNone, 225, 8));
    badge->Scale(0.25, 0.5);
    auto* text = dynamic_cast<kvoText*>(static_cast<kvoGroup*>(badge.get())->GetChild(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTextDraw()->GetParams()->charWidth, 56);
    EXPECT_EQ(text->GetTextDraw()->GetParams()->charHeight, 113);
    badge->Scale(0.001, 0.001);
    EXPECT_EQ(text->GetTextDraw()->GetParams()->charWidth, 1);
    EXPECT_EQ(text->GetTextDraw()->GetParams()->charHeight, 1);
}

TEST(ScaledSymbols, AJrxSymbolFillsItsRectangleToThePixelAtAnySize)
{
    // Rectangles of no whole number of millimetres, at odd places: a symbol
    // drawn small once fell onto a grid of 2 mm of the device.
    CJRXEx red;
    const POINT corners[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    red.SetPoints(corners, 4);
    red.SetHeaderWord(7, 100);
    red.SetHeaderWord(8, 100);
    auto* p = new CJRXPolygon;
    const int idx[4] = {0, 1, 2, 3};
    p->SetIndices(idx, 4);
    p->brush = LOGBRUSH{BS_SOLID, RGB(255, 0, 0), 0};
    p->drawFlags = 8;
    p->fillMode = 2;
    red.AddPolygon(p);
    for (const RECT r : {RECT{37, 53, 86, 91}, RECT{113, 29, 131, 170}, RECT{201, 207, 331, 222}, RECT{10, 10, 23, 18}}) {
        SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc;
        dc.CreateForImage(&image);
        ASSERT_TRUE(red.Draw(&dc, &r, 0));
        dc.Flush();
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (pixelcompare::IsInk(image.pixel(x, y)))
                    ink |= QRect(x, y, 1, 1);
        EXPECT_LE(std::abs(ink.left() - r.left), 1);
        EXPECT_LE(std::abs(ink.top() - r.top), 1);
        EXPECT_LE(std::abs(ink.right() + 1 - r.right), 1);
        EXPECT_LE(std::abs(ink.bottom() + 1 - r.bottom), 1);
    }
}

namespace {

constexpr int kDpi = 120;

QString Tool(const QString& program, const QStringList& args)
{
    bool ok = false;
    const QString out = RunTool(program, args, &ok);
    EXPECT_TRUE(ok) << program.toStdString() << ": " << out.toStdString();
    return out;
}

} // namespace

// The page printed to PDF and written by the EPS device, each read back as
// a picture: every symbol and the vertical sample look as they do drawn on
// a picture, as the screen and the image export draw them (which the tests
// above and the text-drawing tests hold to the stored drawings and to the
// font's own vertical setting).
TEST(ScaledSymbols, PrintAndEpsDrawThemAsThePictureDoes)
{
    TestPropertyData services;
    const SamplePage page;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ppm = dir.filePath("page");
    const auto rasterise = [&](const QStringList& args) {
        Tool(args.front(), args.mid(1));
        return QImage(ppm + ".ppm");
    };
    const QImage picture = page.Picture(kDpi);
    struct Output {
        const char* what;
        std::function<QImage()> make;
    } outputs[] = {
        {"printed PDF", [&] {
             const QString pdf = dir.filePath("printed.pdf");
             {
                 QPrinter printer(QPrinter::HighResolution);
                 printer.setOutputFormat(QPrinter::PdfFormat);
                 printer.setOutputFileName(pdf);
                 printer.setPageSize(QPageSize(QPageSize::A4));
                 printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
                 CDC dc;
                 EXPECT_TRUE(dc.CreateForPrinter(&printer));
                 dc.StartDoc("symbols");
                 dc.StartPage();
                 page.Draw(dc, printer.resolution());
                 dc.EndPage();
                 dc.EndDoc();
             }
             return rasterise({"pdftoppm", "-r", QString::number(kDpi), "-singlefile", pdf, ppm});
         }},
        {"EPS", [&] {
             CEpsJobDC dc(CString(dir.filePath("eps").toStdString()), CString("symbols"), PrintJobOptions{});
             EXPECT_GT(dc.StartDoc("symbols"), 0);
             EXPECT_GT(dc.StartPage(), 0);
             page.Draw(dc, 600);
             EXPECT_GT(dc.EndPage(), 0);
             EXPECT_GT(dc.EndDoc(), 0);
             EXPECT_EQ(dc.Written().size(), 1u);
             const QString eps = dc.Written().empty() ? QString() : QString::fromStdString(dc.Written()[0].str());
             // Smooth glyphs; shapes unsmoothed, where the seams of the
             // device's region outlines would show.
             return rasterise({"gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-dEPSCrop", "-dTextAlphaBits=4",
                               "-r" + QString::number(kDpi), "-sDEVICE=ppmraw", "-sOutputFile=" + ppm + ".ppm", eps});
         }},
    };
    std::vector<std::pair<QString, QRect>> parts;
    for (const Copy& c : page.copies)
        parts.emplace_back(QString("%1-%2").arg(c.symbol->name).arg(int(c.k * 100)), PixelsOf(c.box, kDpi, kMargin));
    parts.emplace_back("vertical", PixelsOf(page.sample, kDpi, 20));
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.what);
        const QImage out = o.make();
        // The page's size at the resolution, give or take the rounding.
        ASSERT_NEAR(out.width(), picture.width(), 1);
        ASSERT_NEAR(out.height(), picture.height(), 1);
        // Other rasterisers shade edges and thin lines apart: a wider share
        // and tolerance, still far below what a wrong shape or glyph costs.
        for (const auto& [name, pixels] : parts)
            pixelcompare::ExpectAlike(picture.copy(pixels), out.copy(pixels), QString(o.what) + "-" + name, 0.1, 96);
    }
}

// Under Xvfb (BRINKELT_SHOTS names a folder) the page, words on the symbols
// included, is shown in a window through a client DC as a view draws, and
// the screen is kept for review.
TEST(ScaledSymbols, ShownInAWindowShot)
{
    const QByteArray shots = qgetenv("BRINKELT_SHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "no BRINKELT_SHOTS folder";
    TestPropertyData services;
    const SamplePage page(true);
    class Window : public QWidget {
    public:
        WidgetSurface surface{this};

    protected:
        void paintEvent(QPaintEvent* event) override
        {
            QPainter painter(this);
            surface.Paint(painter, event->rect());
        }
    } window;
    window.setWindowTitle(QString::fromUtf8("記号と縦書き"));
    window.resize(700, 960);
    window.surface.Resize(window.size());
    window.show();
    CDC dc;
    ASSERT_TRUE(dc.CreateForWindow(&window.surface));
    page.Draw(dc, 80);
    dc.Flush();
    window.update();
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(shots) + "/scaled-symbols-and-vertical-text.png"));
}
