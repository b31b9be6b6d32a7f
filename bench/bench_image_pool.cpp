// A document of 100 pictures of 3000 x 2000 pixels: save, and open in a
// fresh process (with its peak memory), each beside its goal, and beside
// gzip -6 and pigz -6 packing the same picture bytes. A few pool items are
// handed to gzip -t. Run with --open FILE, the program is the fresh process.

#include "BenchSupport.h"
#include "KzbGenerate.h"

#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoImagePool.h"
#include "platform/image/CBaseImage.h"
#include "platform/io/CMemFile.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr double kSaveGoal = 3.0;
constexpr double kOpenGoal = 2.5;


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
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0)
        return OpenOnly(argv[2]);

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const std::string path = dir.filePath(QStringLiteral("pictures.kzb")).toStdString();
    double save = 0, gzip = 0, pigz = 0;
    bool tested = true;
    {
        kvoDocument doc;
        doc.Initialize();
        kzb::GenerateOptions options;
        options.objects = 0;
        options.pages = 10;
        options.seed = 1;
        options.pictures = 100;
        options.pictureWidth = 3000;
        options.pictureHeight = 2000;
        kzb::Generate(doc, options);
        const auto t = std::chrono::steady_clock::now();
        if (!doc.OnSaveDocument(path.c_str())) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        save = Seconds(t);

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
    std::printf("100 pictures of 3000 x 2000 (%d in the pool)\n", count);
    Line("save", save, kSaveGoal);
    Line("open, fresh process", open, kOpenGoal);
    std::printf("%-34s %8.3f s\n", "  then every picture shown once", shown);
    std::printf("%-34s %8.3f s\n", "gzip -6 on the same bytes", gzip);
    std::printf("%-34s %8.3f s\n", "pigz -6 on the same bytes", pigz);
    std::printf("%-34s %8.1f MiB\n", "peak memory of the opening process", peak);
    std::printf("%-34s %8.1f MiB\n", "  once every picture was shown", shownPeak);
    std::printf("%-34s %8s\n", "pool items pass gzip -t", tested ? "yes" : "NO");
    return 0;
}
