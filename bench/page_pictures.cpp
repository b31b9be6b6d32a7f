// Pictures of generated pages, to show that a change to the drawing code
// leaves every pixel where it was: `page_pictures DIR` writes them, and
// `page_pictures DIR REFDIR` writes them and compares each with the one of
// the same name in REFDIR. Each page is drawn on screen at zooms 25, 100
// and 400 (plain and with objects selected), into a printer-sized page
// image, and into a PDF rasterised by pdftoppm. A map of what a grid of
// points hits is written beside them. Each scrolled view is also compared
// with a paint of the whole window at the same place.

#include "BenchSupport.h"
#include "FlyerPage.h"
#include "KzbGenerate.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoImageDraw.h"
#include "platform/image/CDib.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoView.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

void MapPage(CDC* dc, CSize page, int cx, int cy)
{
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(page.cx, page.cy);
    dc->SetViewportExt(cx, cy);
}

struct Writer {
    QDir out;
    QDir ref;
    bool compare = false;
    int differing = 0;
    int unlikeFresh = 0;

    void Image(const QString& name, const QImage& image)
    {
        const QString file = name + ".png";
        image.save(out.filePath(file));
        if (compare)
            Compare(file, image.convertToFormat(QImage::Format_RGB32));
    }

    void Compare(const QString& file, const QImage& now)
    {
        QImage before(ref.filePath(file));
        if (before.isNull()) {
            std::printf("%-40s no reference\n", qPrintable(file));
            return;
        }
        if (!Report(file, before.convertToFormat(QImage::Format_RGB32), now))
            ++differing;
    }

    // A scrolled view beside a paint of the whole window at the same place.
    void Fresh(const QString& name, const QImage& kept, const QImage& fresh)
    {
        fresh.save(out.filePath(name + "-fresh.png"));
        if (!Report(name + " vs fresh", kept.convertToFormat(QImage::Format_RGB32),
                    fresh.convertToFormat(QImage::Format_RGB32)))
            ++unlikeFresh;
    }

    // Whether the two are the same; prints the difference.
    bool Report(const QString& file, const QImage& before, const QImage& now)
    {
        if (before.size() != now.size()) {
            std::printf("%-40s size differs\n", qPrintable(file));
            return false;
        }
        long long pixels = 0;
        int worst = 0;
        QString where; // the first few, for a look
        for (int y = 0; y < now.height(); ++y) {
            const QRgb* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
            const QRgb* b = reinterpret_cast<const QRgb*>(now.constScanLine(y));
            for (int x = 0; x < now.width(); ++x) {
                if ((a[x] & 0xFFFFFF) == (b[x] & 0xFFFFFF))
                    continue;
                if (++pixels <= 6)
                    where += QString(" (%1,%2)").arg(x).arg(y);
                worst = std::max({worst, std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                  std::abs(qBlue(a[x]) - qBlue(b[x]))});
            }
        }
        std::printf("%-40s %s", qPrintable(file), pixels ? "DIFFERS" : "same");
        if (pixels)
            std::printf(": %lld pixels, largest step %d, at%s", pixels, worst, qPrintable(where));
        std::printf("\n");
        return pixels == 0;
    }

    void Text(const QString& name, const QByteArray& text)
    {
        const QString file = name + ".txt";
        QFile f(out.filePath(file));
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        if (!compare)
            return;
        QFile r(ref.filePath(file));
        const bool same = r.open(QIODevice::ReadOnly) && r.readAll() == text;
        if (!same)
            ++differing;
        std::printf("%-40s %s\n", qPrintable(file), same ? "same" : "DIFFERS");
    }
};

void Pictures(Writer& w, const QString& name, kvoDocument& doc)
{
    kvoCanvas* canvas = doc.GetCanvas();
    kvoPaper* page = canvas->GetPage(0);
    const CSize size = canvas->GetPageSize();
    kvoView view;
    view.resize(1280, 900);
    view.show();
    view.SetDocument(&doc);
    for (int zoom : {25, 100, 400}) {
        view.SetZoom(zoom);
        w.Image(QString("%1-screen-%2").arg(name).arg(zoom), view.GetClientImage());
        // Somewhere else on the page, as after scrolling.
        QScrollBar* bar = view.verticalScrollBar();
        bar->setValue(bar->maximum() / 3);
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
        const QImage scrolled = view.GetClientImage().copy();
        w.Image(QString("%1-screen-%2-scrolled").arg(name).arg(zoom), scrolled);
        // What scrolling kept and drew must equal a paint of the whole window there.
        view.Redraw();
        w.Fresh(QString("%1-screen-%2-scrolled").arg(name).arg(zoom), scrolled, view.GetClientImage());
    }

    // Every seventh object selected: frames and handles on top.
    for (int i = 0; i < page->GetChildCount(); i += 7)
        view.SelectObject(page->GetChild(i), FALSE);
    view.SetZoom(100);
    view.Redraw();
    w.Image(name + "-screen-100-selected", view.GetClientImage());

    // What a grid of points hits: the index of the object, or of its owner
    // for a handle, with an H.
    QByteArray hits;
    for (int y = -200; y < size.cy + 200; y += 37) {
        for (int x = -200; x < size.cx + 200; x += 37) {
            POINT p{x, y};
            kvoGraphicObject* hit = canvas->HitTest(&p);
            int index = -2;
            bool handle = false;
            if (hit && (hit->GetKind() & KVO_KIND_HANDLE_BIT)) {
                handle = true;
                hit = hit->GetParent();
            }
            if (hit == page)
                index = -1;
            else if (hit)
                index = page->IndexOfChild(hit);
            hits += QByteArray::number(index) + (handle ? "H " : " ");
        }
        hits += '\n';
    }
    w.Text(name + "-hits", hits);
    view.DeselectAll();
    view.SetDocument(nullptr);

    // The printed page: a 150-dpi image and a PDF.
    const int cx = int(size.cx * 150 / 254), cy = int(size.cy * 150 / 254);
    QImage printed(cx, cy, QImage::Format_RGB32);
    printed.fill(Qt::white);
    {
        CDC dc;
        dc.CreateForImage(&printed);
        MapPage(&dc, size, cx, cy);
        page->OnDrawContent(&dc);
        dc.Flush();
    }
    w.Image(name + "-print-150", printed);

    const QString pdf = w.out.filePath(name + ".pdf");
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QSizeF(size.cx / 10.0, size.cy / 10.0), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        CDC dc;
        dc.CreateForPdf(&writer);
        dc.StartDoc("pictures");
        dc.StartPage();
        MapPage(&dc, size, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        page->OnDrawContent(&dc);
        dc.EndPage();
        dc.EndDoc();
    }
    // The document's thumbnail as a save stores it, pictures from their own pixels.
    {
        const kvoImageDraw::ExactPictures exact;
        std::unique_ptr<CDib> thumbnail(kvoDocument::MakePrintedThumbnail(page, 377, 377));
        if (thumbnail)
            w.Image(name + "-thumbnail", thumbnail->ToImage().convertToFormat(QImage::Format_RGB32));
    }

    const QString raster = w.out.filePath(name + "-pdf");
    QProcess::execute("pdftoppm", {"-r", "100", "-png", "-singlefile", pdf, raster});
    QImage fromPdf(raster + ".png");
    if (!fromPdf.isNull())
        w.Image(name + "-pdf", fromPdf);
    else
        std::printf("%s: pdftoppm made no picture\n", qPrintable(name));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: page_pictures DIR [REFDIR]\n");
        return 2;
    }
    SetScreenMetrics(ScreenMetrics{});
    kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);
    Writer w;
    QDir().mkpath(argv[1]);
    w.out = QDir(argv[1]);
    if (argc > 2) {
        w.ref = QDir(argv[2]);
        w.compare = true;
    }
    {
        kvoDocument doc;
        doc.Initialize();
        flyer::Make(doc, 2000);
        Pictures(w, "flyer", doc);
    }
    {
        // The page the speed goals are set on.
        kvoDocument doc;
        doc.Initialize();
        flyer::MakeA4Flyer(doc, flyer::kA4FlyerObjects);
        Pictures(w, "a4flyer", doc);
    }
    {
        kvoDocument doc;
        doc.Initialize();
        flyer::MakeDriversMix(doc, flyer::kA4FlyerObjects);
        Pictures(w, "drivers", doc);
    }
    {
        kvoDocument doc;
        doc.Initialize();
        kzb::Generate(doc, {600, 1, 3, 12});
        Pictures(w, "mixed", doc);
    }
    if (w.compare)
        std::printf("%d pictures differ\n", w.differing);
    std::printf("%d scrolled views differ from a fresh paint\n", w.unlikeFresh);
    return w.differing || w.unlikeFresh ? 1 : 0;
}
