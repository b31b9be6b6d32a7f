// A floor plan whose picture is a 5 MB metafile: the .qvt file read into a
// new plan, a document holding it opened, and its page drawn at zoom 100 on
// an A4 page; emf2svg-conv converting the same metafile bytes beside it.

#include "BenchSupport.h"
#include "tests/EmfWriter.h"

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

constexpr int kPageCx = 2100, kPageCy = 2970;
constexpr size_t kPictureBytes = size_t(5) << 20;

// Walls as short polylines over a grid of rooms until the metafile holds
// about 5 MB.
Bytes PlanMetafile()
{
    EmfWriter w;
    w.Pen(1, PS_SOLID, 1, RGB(0, 0, 0)).Select(1).Brush(2, RGB(255, 255, 255)).Select(2);
    size_t bytes = 0;
    for (int i = 0; bytes < kPictureBytes; ++i) {
        const int x = (i * 7) % 97, y = (i * 13) % 97;
        w.Poly16(Emf::POLYLINE16, {{x, y}, {x + 3, y}, {x + 3, y + 2}, {x, y + 2}, {x, y}});
        bytes += 8 + 16 + 4 + 5 * 4;
    }
    return w.Finish();
}

void WriteFile(const QString& path, const Bytes& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

Bytes Qvt(const Bytes& metafile)
{
    Bytes out{'q', 'v', 't', 0, 0, 0, 0, 0};
    for (double mm : {15000.0, 11250.0}) {
        uint64_t bits;
        std::memcpy(&bits, &mm, 8);
        for (int i = 0; i < 8; ++i)
            out.push_back(uint8_t(bits >> (8 * i)));
    }
    out.insert(out.end(), metafile.begin(), metafile.end());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    qelFloorPlanServices services;
    SetPaletteServices(&services);
    kvoViewport vp;
    FitPageAtZoom100(vp, kPageCx, kPageCy);
    kvoObjectFactory::GetInstance()->SetOwnerViewport(&vp);

    const Bytes emf = PlanMetafile();
    const QString emfPath = dir.filePath("plan.emf"), svgPath = dir.filePath("plan.svg");
    const std::string qvtPath = dir.filePath("plan.qvt").toStdString();
    const std::string docPath = dir.filePath("plan.kzb").toStdString();
    WriteFile(emfPath, emf);
    WriteFile(QString::fromStdString(qvtPath), Qvt(emf));
    std::printf("metafile of %.1f MB\n", double(emf.size()) / (1 << 20));

    const double load = Best(3, [&] {
        kvoDocument doc;
        doc.Initialize();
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
    double open = 1e30, draw = 1e30;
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
        kvoObjectFactory::GetInstance()->SetDocument(nullptr);
    }
    std::printf("document opened:          %8.1f ms (best of 3)\n", open * 1e3);
    std::printf("page drawn, %d x %d px: %8.1f ms (best of 3)\n", image.width(), image.height(), draw * 1e3);

    const double svg = Best(3, [&] { QProcess::execute("emf2svg-conv", {"-i", emfPath, "-o", svgPath}); });
    std::printf("emf2svg-conv, same bytes: %8.1f ms (best of 3)\n", svg * 1e3);
    std::printf("peak memory %.0f MiB\n", OwnPeakMiB());
    SetPaletteServices(nullptr);
    return 0;
}
