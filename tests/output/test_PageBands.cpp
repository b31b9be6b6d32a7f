// A page image drawn in bands on several threads has exactly the pixels of
// the page drawn on one thread, as the exports drew it before.
#include "drawing/model/kvoPageBands.h"

#include "bench/FlyerPage.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoImagePool.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/image/CDib.h"
#include "platform/image/CDibImage.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::string Difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    int count = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF) && count++ == 0)
                first = QPoint(x, y);
    if (!count)
        return "same";
    return std::to_string(count) + " pixels differ, first at " + std::to_string(first.x()) + "," +
           std::to_string(first.y());
}

class PageBands : public testing::Test {
protected:
    void SetUp() override
    {
        kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
        if (!factory->FindPrototype(KVO_KIND_PAPER))
            factory->CreateDefaultPrototypes(0);
        doc.Initialize();
        const RECT a4{0, 0, 2100, 2970};
        page = doc.GetCanvas()->GetCurrentPage();
        page->SetPaperRect(&a4);
        m_threads = SetPageImageThreads(0);
    }
    void TearDown() override { SetPageImageThreads(m_threads); }

    // The page at dpi as the exports draw it: a white bitmap compatible with
    // the screen, the paper mapped onto it; bands with `threads` threads, or
    // the page's own drawing on this thread when threads is 0. `banded`
    // tells whether the bands drew it.
    QImage Draw(int dpi, int threads, bool* banded = nullptr)
    {
        const int w = 2100 * dpi / 254, h = 2970 * dpi / 254;
        CDC screen;
        screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        CBitmap bitmap;
        EXPECT_TRUE(bitmap.CreateCompatibleBitmap(&screen, w, h));
        CBitmap* old = memory.SelectObject(&bitmap);
        memory.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        memory.SetMapMode(MM_ANISOTROPIC);
        memory.SetWindowExt(2100, 2970);
        memory.SetViewportExt(w, h);
        bool done = false;
        if (threads > 0) {
            SetPageImageThreads(threads);
            done = DrawPageContentInBands(&memory, page);
        }
        if (banded)
            *banded = done;
        if (!done)
            page->OnDrawContent(&memory);
        memory.Flush();
        memory.SelectObject(old);
        return bitmap.Bitmap()->image.copy();
    }

    kvoDocument doc;
    kvoPaper* page = nullptr;
    int m_threads = 0;
};

} // namespace

// A photograph of w x h pixels of a pattern of its own (seed) on the page,
// stretched over r.
void AddPhotograph(kvoDocument& doc, kvoPaper* page, kvoViewport* owner, int w, int h, const RECT& r, int seed)
{
    kvoImagePool* pool = doc.GetImagePool();
    auto* picture = new CDibImage;
    ASSERT_TRUE(picture->GetDib()->Create(w, h, 24));
    BYTE* bits = picture->GetDib()->GetBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            bits[size_t(y) * size_t(picture->GetDib()->GetStride()) + size_t(x)] = BYTE((x * 7 + y * 13 + seed * 40) ^ (x / 3 + y));
    auto* image = new kvoImage(pool, nullptr, owner);
    ASSERT_TRUE(image->SetImage(pool, picture, FALSE));
    image->SetRect(&r, owner, 0x311);
    page->AddChild(image);
}

// A flyer (dashed and wide lines, gradients of every kind, open polylines,
// upright and vertical text) with hatches, whose pattern starts at the
// bitmap's corner, a page colour of its own, and photographs too large for
// a scaled copy to be kept, across many bands and past the page's foot.
void MakeHatchedFlyer(kvoDocument& doc, kvoPaper* page)
{
    ASSERT_GT(flyer::Make(doc, 400, 7), 300);
    static kvoViewport viewport; // the pictures' owner, for the document's life
    AddPhotograph(doc, page, &viewport, 600, 500, RECT{150, 400, 2050, 1900}, 5);
    AddPhotograph(doc, page, &viewport, 600, 500, RECT{300, 2300, 1500, 3300}, 6);
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    for (int i = 0; i < 6; ++i) {
        const RECT r{100 + 300 * i, 150 + 420 * i, 500 + 300 * i, 700 + 420 * i};
        kvoGraphicObject* o = factory->CreateObject(KVO_KIND_RECT, &r);
        ASSERT_NE(o, nullptr);
        o->SetFillDraw(new kvoBrushDraw(BS_HATCHED, RGB(0, 90, 40 * i), HS_HORIZONTAL + i));
        page->AddChild(o);
    }
    page->SetFillDraw(new kvoBrushDraw(RGB(255, 250, 235)));
    page->SetFlags(page->GetFlags() | KVO_DRAW_FILL);
}

TEST_F(PageBands, BandsOnSeveralThreadsGiveThePixelsOfOneThread)
{
    // Drawn several times, as a race shows only now and then.
    MakeHatchedFlyer(doc, page);
    const QImage one = Draw(150, 0);
    for (int threads : {8, 3, 5, 2}) {
        bool banded = false;
        EXPECT_EQ(Difference(Draw(150, threads, &banded), one), "same") << threads << " threads";
        EXPECT_TRUE(banded) << threads << " threads";
    }
}

// Bands handed over as they are drawn (the PDF export's JPEG) hold the
// pixels of one thread over white, each a whole number of row units but the
// last, and never touch the page's own bitmap.
TEST_F(PageBands, RowBandsHandOverThePixelsOfOneThreadWithoutThePage)
{
    MakeHatchedFlyer(doc, page);
    const QImage one = Draw(150, 0);
    const int w = one.width(), h = one.height();
    struct Taken {
        int from, to;
    };
    auto streamed = [&](int threads, bool refuse, std::vector<Taken>& taken, QImage& rows, bool& pageTouched) {
        CDC screen;
        screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        QImage pageImage(w, h, QImage::Format_RGB32);
        pageImage.fill(0xFF123456);
        CBitmap bitmap;
        EXPECT_TRUE(bitmap.CreateFromImage(pageImage));
        pageImage = QImage();
        CBitmap* old = memory.SelectObject(&bitmap);
        memory.SetMapMode(MM_ANISOTROPIC);
        memory.SetWindowExt(2100, 2970);
        memory.SetViewportExt(w, h);
        rows = QImage(w, h, QImage::Format_RGB32);
        rows.fill(Qt::black);
        std::mutex hold;
        SetPageImageThreads(threads);
        const bool drawn = DrawPageContentInRowBands(&memory, page, 128, [&](const QImage& picture, int from, int to) {
            std::lock_guard<std::mutex> lock(hold);
            taken.push_back({from, to});
            for (int y = from; y < to; ++y)
                std::memcpy(rows.scanLine(y), picture.constScanLine(y), size_t(w) * 4);
            return !refuse;
        });
        memory.Flush();
        memory.SelectObject(old);
        const QImage& after = bitmap.Bitmap()->image;
        pageTouched = false;
        for (int y = 0; y < h && !pageTouched; ++y)
            for (int x = 0; x < w && !pageTouched; ++x)
                pageTouched = after.pixel(x, y) != 0xFF123456;
        return drawn;
    };
    for (int threads : {8, 3}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::vector<Taken> taken;
        QImage rows;
        bool touched = true;
        ASSERT_TRUE(streamed(threads, false, taken, rows, touched));
        EXPECT_FALSE(touched);
        EXPECT_EQ(Difference(rows, one), "same");
        ASSERT_GE(taken.size(), 2u);
        std::sort(taken.begin(), taken.end(), [](const Taken& a, const Taken& b) { return a.from < b.from; });
        int next = 0;
        for (const Taken& band : taken) {
            EXPECT_EQ(band.from, next);
            EXPECT_EQ(band.from % 128, 0);
            next = band.to;
        }
        EXPECT_EQ(next, h);
    }
    // A band not taken is told; one thread draws nothing and takes nothing.
    std::vector<Taken> taken;
    QImage rows;
    bool touched = true;
    EXPECT_FALSE(streamed(8, true, taken, rows, touched));
    EXPECT_FALSE(taken.empty());
    taken.clear();
    EXPECT_FALSE(streamed(1, false, taken, rows, touched));
    EXPECT_TRUE(taken.empty());
    EXPECT_FALSE(touched);
}

// On one thread, or on a bitmap too small to share out, the bands leave the
// page to its own drawing and draw nothing.
TEST_F(PageBands, OneThreadOrASmallPictureIsLeftToThePage)
{
    ASSERT_GT(flyer::Make(doc, 50, 3), 30);
    const struct {
        int dpi, threads;
    } cases[] = {{150, 1}, {10, 8}};
    for (const auto& c : cases) {
        bool banded = true;
        EXPECT_EQ(Difference(Draw(c.dpi, c.threads, &banded), Draw(c.dpi, 0)), "same");
        EXPECT_FALSE(banded) << c.dpi << " dpi, " << c.threads << " threads";
    }
}

// The document's thumbnail, small but of many objects, is drawn in thin
// bands: the pixels of one thread, pictures from their own pixels on every
// thread as on the caller's.
TEST_F(PageBands, AThumbnailInBandsGivesThePixelsOfOneThread)
{
    ASSERT_GT(flyer::Make(doc, 400, 11), 300);
    // Photographs, which the screen draws from a smaller copy.
    kvoViewport viewport;
    for (int i = 0; i < 8; ++i)
        AddPhotograph(doc, page, &viewport, 600, 400, RECT{100 + 230 * i, 200 + 330 * i, 300 + 230 * i, 340 + 330 * i},
                      i);
    const kvoImageDraw::ExactPictures exact;
    auto thumbnail = [&](int threads) {
        SetPageImageThreads(threads);
        std::unique_ptr<CDib> made(kvoDocument::MakePrintedThumbnail(page, 377, 377));
        EXPECT_TRUE(made);
        return made ? made->ToImage().convertToFormat(QImage::Format_RGB32) : QImage();
    };
    const QImage one = thumbnail(1);
    for (int threads : {8, 3}) {
        for (int round = 0; round < 3; ++round)
            EXPECT_EQ(Difference(thumbnail(threads), one), "same") << threads << " threads";
    }

    // And bands do take a thumbnail's size.
    CDC screen;
    screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 377, 377));
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.SetMapMode(MM_ANISOTROPIC);
    memory.SetWindowExt(2100, 2970);
    memory.SetViewportExt(266, 377);
    EXPECT_FALSE(DrawPageContentInBands(&memory, page)) << "a page image's limits";
    EXPECT_TRUE(DrawPageContentInBands(&memory, page, kvoBandLimits{.minPixels = 0, .minBandRows = 16}));
    memory.SelectObject(old);
}
