// Times WriteJpegFile on an A4 page at 300 and 600 dpi against libjpeg used
// with its plain defaults at the same quality on the same pixels, and prints
// the ratio beside its goal, and whether both files hold the same bytes. The
// page is a 24-bit DIB with text-like stripes and gradients.
// Both write into memory-backed /dev/shm where there is one: our writer saves
// safely (file and folder synced before the rename), which on a disk costs
// the disk's flush, not encoding; that figure is printed beside, on the disk
// of the temporary folder.

#include "output/JpegWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace {

CDib makePage(int width, int height)
{
    CDib dib;
    dib.Create(width, height, 24);
    for (int y = 0; y < height; ++y) {
        BYTE* row = dib.GetBits() + size_t(y) * size_t(dib.GetStride());
        for (int x = 0; x < width; ++x) {
            const bool ink = ((x / 7) % 5 == 0) && ((y / 40) % 3 != 0);
            row[3 * x] = ink ? 20 : BYTE(255 - x * 128 / width);
            row[3 * x + 1] = ink ? 20 : BYTE(200 + y * 55 / height);
            row[3 * x + 2] = ink ? 20 : 240;
        }
    }
    return dib;
}

// libjpeg on ready RGB rows, nothing else.
void plainLibjpeg(const std::vector<BYTE>& rgb, int width, int height, int quality, const char* path)
{
    FILE* out = std::fopen(path, "wb");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t(cinfo.next_scanline) * size_t(width) * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

template <typename F>
double seconds(F&& f, int repeat)
{
    double best = 1e30;
    for (int i = 0; i < repeat; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

} // namespace

int main()
{
    QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/bench_jpeg-XXXXXX")
                                                                          : QString());
    QTemporaryDir disk;
    struct Page { const char* name; int width, height; };
    const Page pages[] = {{"A4 300 dpi", 2480, 3508}, {"A4 600 dpi", 4961, 7016}};
    const int quality = 100;
    const double goal = 1.2;
    std::printf("%-12s %12s %12s %8s %8s %10s %14s\n", "page", "ours (s)", "libjpeg (s)", "ratio", "goal", "same bytes",
                "ours, disk (s)");
    for (const Page& p : pages) {
        CDib dib = makePage(p.width, p.height);
        std::vector<BYTE> rgb(size_t(p.width) * size_t(p.height) * 3);
        for (int y = 0; y < p.height; ++y) {
            const BYTE* src = dib.GetBits() + size_t(p.height - 1 - y) * size_t(dib.GetStride());
            BYTE* dst = rgb.data() + size_t(y) * size_t(p.width) * 3;
            for (int x = 0; x < p.width; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        }
        const QByteArray ours = dir.filePath("ours.jpg").toLocal8Bit();
        const QByteArray ref = dir.filePath("ref.jpg").toLocal8Bit();
        // Taken in turns, best of seven each, so that a busy machine weighs
        // on both alike.
        double a = 1e30, b = 1e30;
        for (int round = 0; round < 7; ++round) {
            a = std::min(a, seconds([&] {
                CString error;
                if (!WriteJpegFile(dib.GetBI(), quality, CString(ours.constData()), &error))
                    std::fprintf(stderr, "write failed: %s\n", error.GetString());
            }, 1));
            b = std::min(b, seconds([&] { plainLibjpeg(rgb, p.width, p.height, quality, ref.constData()); }, 1));
        }
        const QByteArray onDisk = disk.filePath("ours.jpg").toLocal8Bit();
        const double d = seconds([&] {
            CString error;
            WriteJpegFile(dib.GetBI(), quality, CString(onDisk.constData()), &error);
        }, 7);
        auto bytes = [](const QByteArray& path) {
            QFile f(QString::fromLocal8Bit(path));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const bool same = bytes(ours) == bytes(ref);
        std::printf("%-12s %12.3f %12.3f %8.2f %8s %10s %14.3f%s\n", p.name, a, b, a / b, "<= 1.20", same ? "yes" : "NO",
                    d, a / b <= goal ? "" : "  MISSED");
    }
    return 0;
}
