// Times the picture editor's work on a 6000 x 4000 photograph: the engine
// loads it and turns it by 30 degrees (the history PNG included), the
// corrector reads it, corrects brightness and tint and resizes it for print.
// ImageMagick's convert turns the same file by 30 degrees on white beside it.
// Peak memory is the resident peak during each step (the kernel's high-water
// mark, reset before the step), and convert's, sampled while it runs.
// With a folder as argument the engine's view after the turn is saved there.

#include "output/CPictureCorrector.h"
#include "output/CPictureEditEngine.h"
#include "output/PictureConvert.h"
#include "platform/ui/MessageBox.h"

#include <opencv2/imgproc.hpp>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// VmHWM of a process's status file, in KiB; 0 when it cannot be read.
long highWaterKiB(const std::string& status)
{
    FILE* f = std::fopen(status.c_str(), "r");
    if (!f)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof(line), f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib;
}

void resetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

double peakMiB()
{
    return highWaterKiB("/proc/self/status") / 1024.0;
}

// Sky, a gradient ground, noise like a photograph's, and some hard edges.
cv::Mat makePhoto(int width, int height)
{
    cv::Mat photo(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        cv::Vec3b* row = photo.ptr<cv::Vec3b>(y);
        for (int x = 0; x < width; ++x)
            row[x] = y < height / 2 ? cv::Vec3b(uchar(230 - y * 60 / height), uchar(180 + x * 40 / width), 120)
                                    : cv::Vec3b(60, uchar(90 + y * 80 / height), uchar(40 + x * 60 / width));
    }
    cv::Mat noise(height, width, CV_8UC3);
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(12));
    photo += noise;
    for (int i = 0; i < 40; ++i)
        cv::rectangle(photo, cv::Rect(150 * i, height / 3 + 30 * (i % 7), 120, 400),
                      cv::Scalar(20 * (i % 12), 255 - 6 * i, 100 + 3 * i), cv::FILLED);
    return photo;
}

// convert's wall time and its peak memory; -1 when it cannot be run.
double runConvert(const std::string& in, const std::string& out, long& peak)
{
    const char* program = "/usr/bin/convert-im6.q16";
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(in.c_str()), const_cast<char*>("-background"),
                    const_cast<char*>("white"), const_cast<char*>("-rotate"), const_cast<char*>("30"),
                    const_cast<char*>(out.c_str()), nullptr};
    const auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return -1;
    // Sampled while it runs: the kernel's own count for a child started by
    // posix_spawn carries this process's peak along.
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    peak = 0;
    int code = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &code, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return -1;
        peak = std::max(peak, highWaterKiB(status));
        usleep(5000);
    }
    if (!WIFEXITED(code) || WEXITSTATUS(code) != 0)
        return -1;
    return since(t0);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir dir;
    setenv("BRINKELT_ROOT", dir.path().toLocal8Bit().constData(), 1);
    QGuiApplication app(argc, argv);
    SetMessageBoxHook([](const MessageBoxCall& c) {
        std::fprintf(stderr, "message: %s\n", c.text.GetString());
        return IDOK;
    });

    const std::string photo = dir.filePath("photo.jpg").toStdString();
    {
        const cv::Mat bgr = makePhoto(6000, 4000);
        const QImage rgb = QImage(bgr.data, bgr.cols, bgr.rows, int(bgr.step), QImage::Format_BGR888);
        QImageWriter writer(QString::fromStdString(photo), "jpeg");
        writer.setQuality(90);
        if (!writer.write(rgb))
            std::fprintf(stderr, "photo: not written\n");
    }
    std::printf("6000 x 4000 JPEG photograph\n");
    std::printf("%-36s %10s %14s\n", "step", "time (s)", "peak (MiB)");
    resetPeak();
    std::printf("%-36s %10s %14.0f\n", "(resident before the steps)", "", peakMiB());

    {
        CPictureEditEngine engine;
        engine.AttachWorkSpace(RECT{0, 0, 1000, 700});
        engine.SetFitMode(true);
        resetPeak();
        auto t0 = Clock::now();
        if (engine.LoadPictureFile(photo.c_str()) != 0)
            std::fprintf(stderr, "engine: load failed\n");
        engine.FitToWorkSpace();
        std::printf("%-36s %10.3f %14.0f\n", "engine: load, history PNG, fit", since(t0), peakMiB());
        resetPeak();
        t0 = Clock::now();
        if (engine.RotatePicture(30) != 1)
            std::fprintf(stderr, "engine: turn failed\n");
        const CSize turned = engine.GetPictureSize();
        std::printf("%-36s %10.3f %14.0f   -> %d x %d\n", "engine: turn 30, history PNG, view", since(t0),
                    peakMiB(), int(turned.cx), int(turned.cy));
        if (argc > 1)
            engine.GetBackBuffer().save(QDir(QString::fromLocal8Bit(argv[1])).filePath("picture_engine_view.png"));
        engine.DeleteTempFiles();
    }
    {
        CPictureCorrector corrector;
        resetPeak();
        auto t0 = Clock::now();
        if (corrector.LoadPicture(photo.c_str()) != 1)
            std::fprintf(stderr, "corrector: load failed\n");
        std::printf("%-36s %10.3f %14.0f\n", "corrector: load", since(t0), peakMiB());
        resetPeak();
        t0 = Clock::now();
        corrector.SetBrightness(1);
        corrector.SetTint(CPictureCorrector::kBlueTint);
        corrector.ApplyCorrection();
        std::printf("%-36s %10.3f %14.0f\n", "corrector: brightness +1, blue tint", since(t0), peakMiB());
        resetPeak();
        t0 = Clock::now();
        corrector.ResizeForUse(1);
        const SIZE s = corrector.GetPictureSize();
        std::printf("%-36s %10.3f %14.0f   -> %d x %d\n", "corrector: resize for print", since(t0),
                    peakMiB(), int(s.cx), int(s.cy));
        if (argc > 1) {
            corrector.ApplyCorrection();
            std::vector<uchar> png;
            const QString out = QDir(QString::fromLocal8Bit(argv[1])).filePath("picture_corrected.png");
            if (!EncodePng(corrector.GetPreviewImage(), png) || !WriteNewPictureFile(CString(out.toLocal8Bit().constData()), png))
                std::fprintf(stderr, "corrected picture: not written\n");
        }
    }

    long convertPeak = 0;
    const double t = runConvert(photo, dir.filePath("convert.png").toStdString(), convertPeak);
    if (t < 0)
        std::printf("%-36s %10s\n", "convert -background white -rotate 30", "(not run)");
    else
        std::printf("%-36s %10.3f %14.0f\n", "convert -background white -rotate 30", t, convertPeak / 1024.0);
    return 0;
}
