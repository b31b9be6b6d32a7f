// Times repaints of a picture far larger than the screen: a 1 KB run-length
// BMP of 11,000 x 11,000 pixels placed over an A4 page at zoom 100. Each
// repaint draws from a reduced copy kept by the painter; what a repaint cost
// when it converted the whole picture is timed beside it.

#include "BenchSupport.h"

#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoImagePool.h"
#include "platform/image/CDibImage.h"

#include <QGuiApplication>

#include <cstdlib>
#include <vector>

namespace {

// An 8-bit run-length BMP whose rows are skipped, not stored.
std::vector<BYTE> HugeRunLengthBmp()
{
    std::vector<BYTE> b;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(BYTE(v >> (8 * i)));
    };
    constexpr uint32_t kSide = 11000;
    b = {'B', 'M'};
    put(0, 4), put(0, 4), put(14 + 40 + 8, 4);
    put(40, 4), put(kSide, 4), put(kSide, 4), put(1, 2), put(8, 2), put(1, 4); // BI_RLE8
    put(0, 4), put(0, 4), put(0, 4), put(2, 4), put(0, 4);
    put(0x00000000, 4), put(0x00FFFFFF, 4);                                     // black, white
    for (int i = 0; i < 40; ++i)
        b.insert(b.end(), {0x00, 0x02, 0xFF, 0xFF}); // skip right and down
    b.insert(b.end(), {0x00, 0x01});
    const uint32_t size = uint32_t(b.size());
    for (int i = 0; i < 4; ++i)
        b[2 + i] = BYTE(size >> (8 * i));
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    constexpr int kPageCx = 2100, kPageCy = 2970, kRounds = 10;

    const std::vector<BYTE> bmp = HugeRunLengthBmp();
    auto* picture = new CDibImage;
    auto t = std::chrono::steady_clock::now();
    if (!picture->GetDib()->CreateFromBmp(bmp.data(), bmp.size())) {
        std::printf("the picture did not decode\n");
        return 1;
    }
    std::printf("%zu-byte file, %d x %d pixels, decoded in %.2f s\n", bmp.size(), picture->GetWidth(),
                picture->GetHeight(), Seconds(t));

    kvoViewport vp;
    FitPageAtZoom100(vp, kPageCx, kPageCy);
    QImage image(vp.m_clientCx, vp.m_clientCy, QImage::Format_RGB32);
    kvoImagePool pool;
    kvoImage object(&pool, nullptr, &vp);
    object.SetImage(&pool, picture, FALSE);
    const RECT page{0, 0, kPageCx, kPageCy};
    object.SetRect(&page, &vp, 0x311);

    auto paint = [&] {
        image.fill(Qt::white);
        CDC dc;
        dc.CreateForImage(&image);
        vp.PrepareDC(&dc);
        object.OnDraw(&dc);
        dc.Flush();
    };
    t = std::chrono::steady_clock::now();
    paint();
    std::printf("page %d x %d pixels: first paint %.1f ms (makes the copy)\n", image.width(), image.height(),
                Seconds(t) * 1e3);
    const double repaint = Best(kRounds, paint);
    std::printf("repaint: %.1f ms (best of %d)\n", repaint * 1e3, kRounds);
    const double whole = Best(3, [&] { (void)picture->GetDib()->ToImage(); });
    std::printf("converting the whole picture, as every repaint did: %.1f ms\n", whole * 1e3);
    std::printf("peak memory %.0f MiB\n", OwnPeakMiB());
    return 0;
}
