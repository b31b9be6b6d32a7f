// A large repaint is drawn in bands on several threads; the bands joined
// must be exactly the pixels of one paint on one thread, every time.
#include "ViewTestSupport.h"

#include "bench/FlyerPage.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoKeptPixels.h"
#include "drawing/model/kvoPaper.h"

#include <QImage>
#include <QScrollBar>

#include <utility>

namespace {

class ViewBands : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_threads = kvoView::SetPaintThreads(0);
    }
    void TearDown() override
    {
        kvoView::SetPaintThreads(m_threads);
        ViewFixture::TearDown();
    }

    // The whole window drawn anew with the given number of threads.
    QImage Paint(int threads)
    {
        kvoView::SetPaintThreads(threads);
        view->Redraw();
        return view->GetClientImage().copy();
    }

    int m_threads = 0;
};

} // namespace

TEST_F(ViewBands, BandsOnSeveralThreadsGiveThePixelsOfOnePaint)
{
    // A flyer (dashed and wide lines, gradients of every kind, open
    // polylines, upright and vertical text) with hatches, whose pattern
    // starts at the page's corner, and selected objects: a selected polygon
    // draws its frame with the dotted style every object shares, the way
    // shared state between threads shows. Each zoom is painted many times,
    // as a race shows only now and then.
    Show(900, 700, 2100, 2970);
    kvoPaper* page = doc->GetCanvas()->GetCurrentPage();
    ASSERT_GT(flyer::Make(*doc, 400, 7), 300);
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    for (int i = 0; i < 6; ++i) {
        const RECT r{100 + 300 * i, 150 + 420 * i, 500 + 300 * i, 700 + 420 * i};
        kvoGraphicObject* o = factory->CreateObject(KVO_KIND_RECT, &r);
        ASSERT_NE(o, nullptr);
        o->SetFillDraw(new kvoBrushDraw(BS_HATCHED, RGB(0, 90, 40 * i), HS_HORIZONTAL + i));
        page->AddChild(o);
    }
    int selected = 0;
    for (int i = 0; i < page->GetChildCount() && selected < 6; i += 37)
        if (page->GetChild(i)->GetKind() == KVO_KIND_POLYGON) {
            view->SelectObject(page->GetChild(i), FALSE);
            ++selected;
        }
    EXPECT_GT(selected, 0);

    for (int zoom : {25, 100, 400}) {
        view->SetZoom(zoom);
        for (int third : {0, 1}) {
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() * third / 3);
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() * third / 3);
            const QImage one = Paint(1);
            for (int threads : {8, 3, 8, 2, 8, 5, 7})
                EXPECT_EQ(Difference(Paint(threads), one), "same")
                    << "zoom " << zoom << ", " << threads << " threads, scrolled " << third << "/3";
            // With nothing kept, diagonal gradients across bands are drawn
            // once and their pixels shared by the bands.
            const size_t budget = kvoSetKeptPixelsBudget(0);
            for (int threads : {8, 3, 8})
                EXPECT_EQ(Difference(Paint(threads), one), "same")
                    << "zoom " << zoom << ", " << threads << " threads sharing, scrolled " << third << "/3";
            kvoSetKeptPixelsBudget(budget);
        }
        // A scroll draws the strip that comes into view, a wide one in
        // columns; the same steps on one thread give the same pixels. (A
        // scrolled view is not compared with a fresh paint here: a dashed
        // hairline cut by the window's edge starts its dashes there.)
        const int v = view->verticalScrollBar()->value(), h = view->horizontalScrollBar()->value();
        auto scroll = [&](int threads) {
            view->verticalScrollBar()->setValue(v);
            view->horizontalScrollBar()->setValue(h);
            Paint(threads);
            view->verticalScrollBar()->setValue(v + 120);
            const QImage down = view->GetClientImage().copy();
            view->horizontalScrollBar()->setValue(h + 150);
            return std::make_pair(down, view->GetClientImage().copy());
        };
        const auto banded = scroll(8);
        const auto one = scroll(1);
        EXPECT_EQ(Difference(banded.first, one.first), "same") << "zoom " << zoom << ", scrolled down";
        EXPECT_EQ(Difference(banded.second, one.second), "same") << "zoom " << zoom << ", scrolled right";
    }
}

TEST_F(ViewBands, DiagonalGradientsAcrossBandsAreDrawnOnceForThemAll)
{
    // Their bands are polygons the painter scan converts whole wherever a
    // band cuts them: with nothing kept, the bands of one paint draw each
    // once and share its pixels, which are those of one paint on one thread.
    Show(900, 700, 2100, 2970);
    kvoPaper* page = doc->GetCanvas()->GetCurrentPage();
    for (const int type : {7, 8}) {
        const RECT r{300 + 200 * (type - 7), 200 + 1300 * (type - 7), 1700, 1300 + 1300 * (type - 7)};
        kvoGraphicObject* o = kvoObjectFactory::GetInstance()->CreateObject(KVO_KIND_RECT, &r);
        ASSERT_NE(o, nullptr);
        auto* gradient = new kvoGradientDraw;
        gradient->SetGradientType(type);
        gradient->SetColor1(RGB(250, 20, 40 * type));
        gradient->SetColor2(RGB(10, 200, 90));
        o->SetFillDraw(gradient);
        page->AddChild(o);
    }
    // Small plain objects all over the page, for bands to pay.
    for (int i = 0; i < 120; ++i) {
        const RECT r{100 + 160 * (i % 12), 100 + 270 * (i / 12), 180 + 160 * (i % 12), 160 + 270 * (i / 12)};
        kvoGraphicObject* o = kvoObjectFactory::GetInstance()->CreateObject(KVO_KIND_RECT, &r);
        ASSERT_NE(o, nullptr);
        o->SetFillDraw(new kvoBrushDraw(BS_SOLID, RGB(20 * (i % 12), 0, 200), 0));
        page->AddChild(o);
    }
    view->SetZoom(50);
    const size_t budget = kvoSetKeptPixelsBudget(0);
    const QImage one = Paint(1);
    for (int threads : {8, 4, 2}) {
        const size_t made = kvoKeptPixelsMade();
        EXPECT_EQ(Difference(Paint(threads), one), "same") << threads << " threads";
        // Two bands may cut past them both.
        if (threads > 2)
            EXPECT_EQ(kvoKeptPixelsMade(), made + 2) << threads << " threads";
    }
    kvoSetKeptPixelsBudget(budget);
}
