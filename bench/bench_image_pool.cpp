// A document of 100 pictures of 3000 x 2000 pixels: save (the median of
// five fresh documents after a first, with the processor time it took on
// all cores), and open in a fresh process (with its peak memory), each
// beside its goal, and beside gzip -6 and pigz -6 packing the same picture
// bytes. A few pool items are handed to gzip -t. Then the first show of
// the pictures after an open: in fresh processes, the pages that hold them
// drawn one after another in a page view at zoom 100, the median of several
// rounds beside its goal, with a checksum of the pixels drawn, which a
// change must leave as it is. Run
// with --open FILE, the program is the fresh process that opens; with
// --show FILE, the one that opens and shows; --make FILE only writes the
// document, for profiling by hand.

#include "BenchSupport.h"
#include "KzbGenerate.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImagePool.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoView.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/image/CBaseImage.h"
#include "platform/io/CMemFile.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr double kSaveGoal = 3.0;
constexpr double kOpenGoal = 2.5;
constexpr double kShowGoal = 1.0;
constexpr int kShowRounds = 5;
constexpr int kSaveRounds = 5;


int OpenOnly(const char* path)
{
    kvoDocument doc;
    const auto t = std::chrono::steady_clock::now();
    if (!doc.OnOpenDocument(path) || doc.GetImagePool()->GetCount() == 0)
        return 1;
    const double open = Seconds(t);
    const double peak = OwnPeakMiB();
    // The open only checks the pictures; each is unpacked when first shown.
    kvoImagePool* pool = doc.GetImagePool();
    const auto shown = std::chrono::steady_clock::now();
    for (int i = 0; i < pool->GetCount(); ++i)
        if (!pool->GetAt(i)->GetImage())
            return 1;
    std::printf("%.4f %.1f %d %.4f %.1f\n", open, peak, pool->GetCount(), Seconds(shown), OwnPeakMiB());
    return 0;
}

// Opens the document and draws every page that holds a picture in a view
// that shows a whole page at zoom 100, as a user paging through it sees
// them. Prints the seconds from the end of the open to the last page drawn,
// whether every picture lay in the view, and a checksum of the pixels.
int ShowOnly(const char* path)
{
    SetScreenMetrics(ScreenMetrics{});
    kvoView view;
    view.resize(1700, 1250);
    view.show();
    kvoDocument doc;
    if (!doc.OnOpenDocument(path) || doc.GetImagePool()->GetCount() == 0)
        return 1;
    kvoCanvas* canvas = doc.GetCanvas();
    QCryptographicHash pixels(QCryptographicHash::Sha1);
    bool all = true;
    QImage probeImage(1, 1, QImage::Format_RGB32);
    double seconds = 0;
    auto t = std::chrono::steady_clock::now();
    view.SetDocument(&doc);
    for (int p = 0; p < canvas->GetPageCount(); ++p) {
        kvoPaper* page = canvas->GetPage(p);
        std::vector<kvoGraphicObject*> pictures;
        QRect area;
        for (int i = 0; i < page->GetChildCount(); ++i)
            if (kvoGraphicObject* child = page->GetChild(i); child && (child->GetKind() & KVO_KIND_PICTURE_BIT)) {
                RECT r;
                child->GetBoundRect(&r);
                area |= QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).normalized();
                pictures.push_back(child);
            }
        if (pictures.empty())
            continue;
        // The page at zoom 100 with its pictures in the middle of the view.
        canvas->SetCurrentPage(p);
        view.SetCenterPoint(CPoint(area.center().x(), area.center().y()));
        view.SetZoom(100.0);
        view.Redraw();
        const QImage& shown = view.GetClientImage();
        seconds += Seconds(t);
        pixels.addData(QByteArrayView(shown.constBits(), shown.sizeInBytes()));
        // Every picture must have been in sight, or the figure leaves some out.
        CDC probe;
        probe.CreateForImage(&probeImage);
        view.OnPrepareDC(&probe);
        for (kvoGraphicObject* picture : pictures) {
            RECT r;
            picture->GetBoundRect(&r);
            probe.LPtoDP(reinterpret_cast<POINT*>(&r), 2);
            all = all && view.viewport()->rect().contains(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).normalized());
        }
        t = std::chrono::steady_clock::now();
    }
    std::printf("%.4f %d %s\n", seconds, all ? 1 : 0, pixels.result().toHex().left(16).constData());
    return 0;
}

// CPU seconds this process has used, on all its threads.
double CpuSeconds()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool MakeDocument(kvoDocument& doc, const std::string& path, double& save, double* cpu = nullptr)
{
    doc.Initialize();
    kzb::GenerateOptions options;
    options.objects = 0;
    options.pages = 10;
    options.seed = 1;
    options.pictures = 100;
    options.pictureWidth = 3000;
    options.pictureHeight = 2000;
    kzb::Generate(doc, options);
    const double used = CpuSeconds();
    const auto t = std::chrono::steady_clock::now();
    if (!doc.OnSaveDocument(path.c_str()))
        return false;
    save = Seconds(t);
    if (cpu)
        *cpu = CpuSeconds() - used;
    return true;
}

// Seconds a packer takes over bytes fed through its standard input; -1 when
// it is not installed.
double TimePacker(const QString& program, const std::vector<QByteArray>& streams)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    const auto t = std::chrono::steady_clock::now();
    p.start(program, {QStringLiteral("-6"), QStringLiteral("-c")});
    if (!p.waitForStarted(10000))
        return -1;
    for (const QByteArray& s : streams) {
        p.write(s);
        while (p.bytesToWrite() > (64 << 20))
            p.waitForBytesWritten(-1);
    }
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return -1;
    return Seconds(t);
}

bool GzipTestPasses(const std::vector<BYTE>& member)
{
    QProcess p;
    p.start(QStringLiteral("gzip"), {QStringLiteral("-t")});
    if (!p.waitForStarted(10000))
        return false;
    p.write(reinterpret_cast<const char*>(member.data()), qint64(member.size()));
    p.closeWriteChannel();
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

void Line(const char* what, double value, double goal)
{
    std::printf("%-34s %8.3f s  goal <= %.1f s%s\n", what, value, goal, value <= goal ? "" : "  MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0)
        return OpenOnly(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--show") == 0)
        return ShowOnly(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
        kvoDocument doc;
        double save = 0;
        return MakeDocument(doc, argv[2], save) ? 0 : 1;
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const std::string path = dir.filePath(QStringLiteral("pictures.kzb")).toStdString();
    double save = 0, gzip = 0, pigz = 0;
    bool tested = true;
    {
        kvoDocument doc;
        if (!MakeDocument(doc, path, save)) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        kvoImagePool* pool = doc.GetImagePool();
        std::vector<QByteArray> streams;
        for (int i = 0; i < pool->GetCount(); ++i) {
            CMemFile stream(1 << 16);
            kvoImagePoolItem::WritePictureStream(pool->GetAt(i)->GetImage(), &stream);
            streams.emplace_back(reinterpret_cast<const char*>(stream.GetData()), qsizetype(stream.GetLength()));
        }
        gzip = TimePacker(QStringLiteral("gzip"), streams);
        pigz = TimePacker(QStringLiteral("pigz"), streams);
        for (int i = 0; i < 3 && i < pool->GetCount(); ++i) {
            std::vector<BYTE> member;
            tested = tested && kvoImagePoolItem::PackPicture(pool->GetAt(i)->GetImage(), member) &&
                     GzipTestPasses(member);
        }
    }
    // The save timed: a fresh document a round, so that every picture is
    // packed (a document saved again reuses its small pictures' members).
    std::vector<double> saves, saveCpu;
    for (int i = 0; i < kSaveRounds; ++i) {
        kvoDocument doc;
        double seconds = 0, cpu = 0;
        if (!MakeDocument(doc, path, seconds, &cpu)) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        saves.push_back(seconds);
        saveCpu.push_back(cpu);
    }
    QProcess child;
    child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--open"), QString::fromStdString(path)});
    double open = 0, peak = 0, shown = 0, shownPeak = 0;
    int count = 0;
    if (!child.waitForFinished(-1) || child.exitCode() != 0 ||
        std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %d %lf %lf", &open, &peak, &count, &shown,
                    &shownPeak) != 5) {
        std::fprintf(stderr, "open failed\n");
        return 1;
    }
    // The first show, a fresh process a round.
    std::vector<double> shows;
    bool inSight = true;
    std::string checksum;
    for (int i = 0; i < kShowRounds; ++i) {
        QProcess showing;
        showing.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--show"), QString::fromStdString(path)});
        double seconds = 0;
        int all = 0;
        char sum[64] = "";
        if (!showing.waitForFinished(-1) || showing.exitCode() != 0 ||
            std::sscanf(showing.readAllStandardOutput().constData(), "%lf %d %63s", &seconds, &all, sum) != 3) {
            std::fprintf(stderr, "show failed\n");
            return 1;
        }
        shows.push_back(seconds);
        inSight = inSight && all;
        // Every round draws the same pixels.
        if (!checksum.empty() && checksum != sum)
            checksum = "differs between rounds";
        else if (checksum.empty())
            checksum = sum;
    }
    std::sort(shows.begin(), shows.end());

    std::printf("100 pictures of 3000 x 2000 (%d in the pool); load %.1f\n", count, LoadAverage());
    Line("save, median", Median(saves), kSaveGoal);
    std::printf("%-34s %8.3f .. %.3f s over %d rounds after a first at %.3f s\n", "  fastest .. slowest",
                *std::min_element(saves.begin(), saves.end()), *std::max_element(saves.begin(), saves.end()),
                kSaveRounds, save);
    std::printf("%-34s %8.3f s on %u cores\n", "  processor time of a save, median", Median(saveCpu),
                std::max(1u, std::thread::hardware_concurrency()));
    Line("open, fresh process", open, kOpenGoal);
    std::printf("%-34s %8.3f s\n", "  then every picture shown once", shown);
    std::printf("%-34s %8.3f s\n", "gzip -6 on the same bytes", gzip);
    std::printf("%-34s %8.3f s\n", "pigz -6 on the same bytes", pigz);
    std::printf("%-34s %8.1f MiB\n", "peak memory of the opening process", peak);
    std::printf("%-34s %8.1f MiB\n", "  once every picture was shown", shownPeak);
    std::printf("%-34s %8s\n", "pool items pass gzip -t", tested ? "yes" : "NO");
    std::printf("first show of the 100 pictures after open\n");
    Line("  pages drawn at zoom 100, median", shows[shows.size() / 2], kShowGoal);
    std::printf("%-34s %8.3f .. %.3f s over %d fresh processes\n", "  fastest .. slowest", shows.front(), shows.back(),
                kShowRounds);
    std::printf("%-34s %8s\n", "  every picture in sight", inSight ? "yes" : "NO");
    std::printf("%-34s %s\n", "  checksum of the pixels drawn", checksum.c_str());
    std::printf("load %.1f\n", LoadAverage());
    return 0;
}
