// The floor-plan palette's work on plans of realistic size: 30 plans of about
// 200 KB of metafile each listed and their pictures read as the palette's
// tiles are, beside emf2svg-conv converting the same bytes; a 50 MB plan
// exported to an archive and imported again, beside gzip -6 and gunzip on
// the same payload.

#include "BenchFloorPlan.h"
#include "BenchSupport.h"

#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/qelQVTObject.h"
#include "library/qelFloorPlanArchive.h"
#include "platform/system/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kPlans = 30;
constexpr size_t kPictureBytes = 200 << 10;
// 50 << 20 is 52,428,800 bytes, shared below between the metafile and the work file.
constexpr size_t kLargePlanBytes = size_t(50) << 20;

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    FloorPlanBench bench;
    kvoViewport& vp = bench.vp;

    // One metafile serves all the plans, so converting the single plan.emf kPlans times handles
    // the same bytes as reading the 30 folders.
    const Bytes emf = PlanMetafile(kPictureBytes);
    const QString plans = dir.filePath("plans");
    for (int i = 0; i < kPlans; ++i) {
        // Padded to two digits, plan00 to plan29, so that sorting by name gives the numeric order.
        const QString folder = plans + QString("/plan%1").arg(i, 2, 10, QChar('0'));
        QDir().mkpath(folder);
        WriteFile(folder + "/1F.qvt", Qvt(emf));
    }
    const QString emfPath = dir.filePath("plan.emf"), svgPath = dir.filePath("plan.svg");
    WriteFile(emfPath, emf);
    std::printf("%d plans of %.0f KB of metafile\n", kPlans, double(emf.size()) / 1024);

    // The document, and with it the image pool, is new each round but shared by the 30 plans
    // within it. Listing the folder is part of the time.
    const double list = Best(3, [&] {
        kvoDocument doc;
        doc.Initialize();
        QDir root(plans);
        // Without NoDotAndDotDot the entries "." and ".." would be taken for plans, and neither
        // leads to a 1F.qvt.
        for (const QString& plan : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const std::string path = (plans + "/" + plan + "/1F.qvt").toStdString();
            std::unique_ptr<qelQVTObject> object(new qelQVTObject(nullptr, &vp, doc.GetImagePool(), 0x311));
            if (!object->LoadFile(PathFromNative(path), &vp, doc.GetImagePool(), 0x311))
                std::printf("%s did not load\n", path.c_str());
        }
    });
    std::printf("30 plans listed and read:    %8.1f ms (best of 3)\n", list * 1e3);
    // The figure holds 30 process starts, whereas the plans above are read within this process.
    const double svg = Best(3, [&] {
        for (int i = 0; i < kPlans; ++i)
            QProcess::execute("emf2svg-conv", {"-i", emfPath, "-o", svgPath});
    });
    std::printf("emf2svg-conv, 30 times:      %8.1f ms (best of 3)\n", svg * 1e3);

    // A plan of 50 MB: a metafile of that size and its work file.
    const QString large = dir.filePath("large");
    QDir().mkpath(large);
    // The metafile is asked for at 49 MiB, leaving 1 MiB for the work file written next, 50 MiB
    // together.
    WriteFile(large + "/1F.qvt", Qvt(PlanMetafile(kLargePlanBytes - (1 << 20))));
    {
        Bytes work(1 << 20);
        // Random bytes hardly compress, so the work file costs the packers real output. The fixed
        // seed gives the same bytes on every run, which keeps figures comparable.
        std::mt19937 random(7);
        for (BYTE& b : work)
            b = BYTE(random());
        WriteFile(large + "/large.rpz", work);
    }
    // The archive lies beside the folder "large", not in it, so an export never finds its own
    // output among the files to pack.
    const CString archive = PathFromNative(dir.filePath("large.fqvt").toStdString());
    const double pack = Best(3, [&] {
        if (FloorPlanArchive::ExportFloorPlanArchive(archive, PathFromNative(large.toStdString()))
            != FloorPlanArchive::ExportResult::Ok)
            std::printf("the export failed\n");
    });
    // Needs the archive left by the last export. Each round clears the folder the previous one
    // filled, and that deletion is inside the timed part; in the first round there is nothing to
    // delete.
    const double unpack = Best(3, [&] {
        const CString target = PathFromNative(dir.filePath("imported").toStdString());
        FloorPlanArchive::DeleteFolderTree(target);
        if (FloorPlanArchive::ImportFloorPlanArchive(archive, target, "imported") != FloorPlanArchive::ImportResult::Ok)
            std::printf("the import failed\n");
    });
    std::printf("50 MB plan exported:         %8.1f ms (best of 3)\n", pack * 1e3);
    std::printf("50 MB plan imported:         %8.1f ms (best of 3)\n", unpack * 1e3);

    // The same payload through gzip -6 and gunzip.
    std::vector<FloorPlanArchive::Entry> entries;
    // Collecting the files and building the payload happen outside the timing, so gzip starts from
    // one ready file while the export above starts from the folder.
    FloorPlanArchive::CollectPlanFolder(PathFromNative(large.toStdString()), entries);
    const std::string payload = FloorPlanArchive::WritePayload(entries);
    const QString payloadPath = dir.filePath("payload");
    WriteFile(payloadPath, Bytes(payload.begin(), payload.end()));
    const double gzip = Best(3, [&] {
        // With sh -c, the argument after the script becomes $0, so the path needs no splicing into
        // the command. The -c of gzip keeps the payload file, which the later rounds read again.
        QProcess::execute("sh", {"-c", "gzip -6 -c \"$0\" > \"$0.gz\"", payloadPath});
    });
    // Reads the .gz file that the gzip rounds left, so it has to come after them.
    const double gunzip = Best(3, [&] {
        QProcess::execute("sh", {"-c", "gunzip -c \"$0.gz\" > \"$0.out\"", payloadPath});
    });
    // The archive is saved safely, flushed to the disk before it replaces
    // the old one; the peers' figures with the same flush compare alike.
    const double gzipSynced = Best(3, [&] {
        // The && lets sync run only after gzip has succeeded, and naming the file asks for that
        // file alone to be flushed.
        QProcess::execute("sh", {"-c", "gzip -6 -c \"$0\" > \"$0.gz\" && sync \"$0.gz\"", payloadPath});
    });
    const double gunzipSynced = Best(3, [&] {
        QProcess::execute("sh", {"-c", "gunzip -c \"$0.gz\" > \"$0.out\" && sync \"$0.out\"", payloadPath});
    });
    std::printf("gzip -6, same payload:       %8.1f ms (best of 3)\n", gzip * 1e3);
    std::printf("gunzip, same payload:        %8.1f ms (best of 3)\n", gunzip * 1e3);
    std::printf("gzip -6, then sync FILE:     %8.1f ms (best of 3)\n", gzipSynced * 1e3);
    std::printf("gunzip, then sync FILE:      %8.1f ms (best of 3)\n", gunzipSynced * 1e3);
    std::printf("peak memory %.0f MiB\n", OwnPeakMiB());
    SetPaletteServices(nullptr);
    return 0;
}
