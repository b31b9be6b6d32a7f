// A floor plan whose picture is a 5 MB metafile: the .qvt file read into a
// new plan, a document holding it opened, and its page drawn at zoom 100 on
// an A4 page; emf2svg-conv converting the same metafile bytes beside it.

#include "BenchFloorPlan.h"
#include "BenchSupport.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/qelQVTObject.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr size_t kPictureBytes = size_t(5) << 20;

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is built, so the variable has to
    // be set before that. A value already in the environment is kept, which lets a run use a real
    // display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    FloorPlanBench bench;
    kvoViewport& vp = bench.vp;

    const Bytes emf = PlanMetafile(kPictureBytes);
    const QString emfPath = dir.filePath("plan.emf"), svgPath = dir.filePath("plan.svg");
    const std::string qvtPath = dir.filePath("plan.qvt").toStdString();
    const std::string docPath = dir.filePath("plan.kzb").toStdString();
    WriteFile(emfPath, emf);
    WriteFile(QString::fromStdString(qvtPath), Qvt(emf));
    std::printf("metafile of %.1f MB\n", double(emf.size()) / (1 << 20));

    // Each round builds its own document and plan, so Initialize and the teardown of both count in
    // the figure.
    const double load = Best(3, [&] {
        kvoDocument doc;
        doc.Initialize();
        // Declared after doc and so destroyed first, while the image pool it was given still
        // exists.
        std::unique_ptr<qelQVTObject> plan(qelQVTObject::CreateFromFile(qvtPath.c_str(), &vp, doc.GetImagePool(), 100));
        if (!plan)
            std::printf("the .qvt file did not load\n");
    });
    std::printf(".qvt read into a new plan: %8.1f ms (best of 3)\n", load * 1e3);

    {
        kvoDocument doc;
        doc.Initialize();
        kvoObjectFactory::GetInstance()->SetDocument(&doc);
        doc.GetCanvas()->GetPage(0)->AddChild(qelQVTObject::CreateFromFile(qvtPath.c_str(), &vp, doc.GetImagePool(), 100));
        if (!doc.OnSaveDocument(docPath.c_str())) {
            std::printf("the document was not saved\n");
            return 1;
        }
    }

    QImage image(vp.m_clientCx, vp.m_clientCy, QImage::Format_RGB32);
    // Starts far above any real time, so the first round's std::min always takes the measured
    // value.
    double open = 1e30, draw = 1e30;
    // Opening and drawing share one document a round, so the loop is written out here. The draw is
    // thus the first paint after an open, and Best(1) keeps a repeated paint from standing in for
    // it.
    for (int round = 0; round < 3; ++round) {
        kvoDocument doc;
        kvoObjectFactory::GetInstance()->SetDocument(&doc);
        auto t = std::chrono::steady_clock::now();
        if (!doc.OnOpenDocument(docPath.c_str())) {
            std::printf("the document did not open\n");
            return 1;
        }
        open = std::min(open, Seconds(t));
        kvoPaper* page = doc.GetCanvas()->GetPage(0);
        draw = std::min(draw, Best(1, [&] {
            image.fill(Qt::white);
            CDC dc;
            dc.CreateForImage(&image);
            vp.PrepareDC(&dc);
            page->OnDraw(&dc);
            dc.Flush();
        }));
        // The factory holds the address of this round's document, which ends at the closing brace;
        // clearing it leaves no pointer to a destroyed object.
        kvoObjectFactory::GetInstance()->SetDocument(nullptr);
    }
    std::printf("document opened:          %8.1f ms (best of 3)\n", open * 1e3);
    std::printf("page drawn, %d x %d px: %8.1f ms (best of 3)\n", image.width(), image.height(), draw * 1e3);

    // execute starts a process and waits for it, so process start-up and file access count too.
    const double svg = Best(3, [&] { QProcess::execute("emf2svg-conv", {"-i", emfPath, "-o", svgPath}); });
    std::printf("emf2svg-conv, same bytes: %8.1f ms (best of 3)\n", svg * 1e3);
    std::printf("peak memory %.0f MiB\n", OwnPeakMiB());
    SetPaletteServices(nullptr);
    return 0;
}
