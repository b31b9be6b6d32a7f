// libostrel: one metafile of 400 shapes drawn 1,000 times on a 96-dpi screen
// buffer, through the cache (prepared once, its rendering kept) and directly
// (checked and played on every draw).
#include "imagedraw/ostrel.h"

#include "BenchSupport.h"
#include "tests/EmfWriter.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// The pattern is computed from i alone, so each run builds the same bytes. For i = 3, x is 111 %
// 90 = 21 and y is 159 % 90 = 69, and the odd index gives a rectangle from (21, 69) to (31, 77).
Bytes ManyShapes()
{
    EmfWriter w;
    w.Comment({'B', 'e', 'n', 'c', 'h'});
    for (int i = 0; i < 400; ++i) {
        int x = (i * 37) % 90, y = (i * 53) % 90;
        w.Brush(1, RGB(i % 256, (i * 7) % 256, (i * 13) % 256)).Select(1);
        if (i % 2)
            w.Rect(x, y, x + 10, y + 8);
        else
            w.Rec(Emf::ELLIPSE, {x, y, x + 9, y + 9});
        // The stock brush is selected first, so that object 1 is no longer in use when it is
        // deleted and its slot is free for the next shape.
        w.Stock(WHITE_BRUSH).Rec(Emf::DELETEOBJECT, {1});
    }
    return w.Finish();
}

// Returns the mean in seconds over 1,000 draws, so work done only on the first one is spread
// across them all.
double PerDraw(HENHMETAFILE emf, const OSTREL_DC& dc, bool cached)
{
    OSTREL_RECT r{0, 0, 400, 400};
    int drawn = 0;
    auto from = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
        if (cached)
            OSTREL_DrawImage_CacheByFileName(emf, &dc, &r, 0, &drawn);
        else
            OSTREL_DrawImage(emf, &dc, &r, 0);
    }
    return Seconds(from) / 1000;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // before it; a value already set wins.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    Bytes bytes = ManyShapes();
    QImage screen(400, 400, QImage::Format_RGB32);
    screen.fill(Qt::white);
    OSTREL_DC dc{};
    dc.target = OSTREL_TARGET_PIXELS;
    // The draws write straight into the image's own memory, so screen must outlive dc.
    dc.pixels = reinterpret_cast<uint32_t*>(screen.bits());
    dc.width = dc.height = 400;
    dc.stride = int32_t(screen.bytesPerLine());
    dc.dpiX = dc.dpiY = 96;
    dc.numColors = -1;

    HENHMETAFILE cached = OSTREL_SetEnhMetaFileBits("bench.emf", uint32_t(bytes.size()), bytes.data());
    double viaCache = PerDraw(cached, dc, true);
    OSTREL_DeleteEnhMetaFile(cached);

    OSTREL_START_CacheByFileName(0);
    HENHMETAFILE plain = OSTREL_SetEnhMetaFileBits("bench.emf", uint32_t(bytes.size()), bytes.data());
    double direct = PerDraw(plain, dc, false);
    OSTREL_DeleteEnhMetaFile(plain);

    std::printf("metafile of 400 shapes into 400 x 400 pixels, 1,000 draws each\n");
    std::printf("  cached: %8.3f ms per draw\n", viaCache * 1000);
    std::printf("  direct: %8.3f ms per draw\n", direct * 1000);
    return 0;
}
