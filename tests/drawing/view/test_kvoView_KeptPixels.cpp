// Gradients and wide lines keep their pixels between paints of a view;
// whatever the view draws from them (a first paint, a paint again, a scroll,
// a moved object, on one thread or in bands) must be the pixels of drawing
// them anew.
#include "ViewTestSupport.h"

#include "bench/FlyerPage.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoKeptPixels.h"
#include "drawing/model/kvoLineDraw.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoRoundRect.h"

#include <QImage>
#include <QScrollBar>

#include <vector>

namespace {

class KeptPixels : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_threads = kvoView::SetPaintThreads(0);
        m_budget = kvoSetKeptPixelsBudget(size_t(64) << 20);
    }
    void TearDown() override
    {
        kvoSetKeptPixelsBudget(m_budget);
        kvoView::SetPaintThreads(m_threads);
        ViewFixture::TearDown();
    }

    // The whole window drawn anew: from and into the kept pixels, or without
    // any (which forgets them all).
    QImage Paint(int threads, bool keep)
    {
        if (!keep)
            kvoSetKeptPixelsBudget(0);
        kvoView::SetPaintThreads(threads);
        view->Redraw();
        QImage image = view->GetClientImage().copy();
        kvoSetKeptPixelsBudget(size_t(64) << 20);
        return image;
    }

    // Every kind of gradient kept, on every shape, over and under each other
    // and over plain fills, so that what a kept picture leaves clear shows
    // the page beneath; and wide open lines.
    std::vector<kvoGraphicObject*> MakePage()
    {
        Show(900, 700, 2100, 2970);
        kvoPaper* page = doc->GetCanvas()->GetCurrentPage();
        kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
        std::vector<kvoGraphicObject*> made;
        const RECT under{150, 150, 1900, 2700};
        if (kvoGraphicObject* o = factory->CreateObject(KVO_KIND_RECT, &under)) {
            o->SetFillDraw(new kvoBrushDraw(RGB(250, 240, 200)));
            page->AddChild(o);
        }
        const DWORD shapes[] = {KVO_KIND_RECT, 0x803, 0x1003, KVO_KIND_POLYGON};
        int i = 0;
        for (int type = 0; type <= 8; ++type)
            for (const DWORD shape : shapes) {
                const int l = 100 + (i % 6) * 320, t = 100 + (i / 6) * 420;
                const RECT r{l, t, l + 280 + 40 * (i % 3), t + 400 - 50 * (i % 4)};
                kvoGraphicObject* o = factory->CreateObject(shape, &r);
                if (!o)
                    continue;
                if (shape == 0x803)
                    static_cast<kvoRoundRect*>(o)->SetCornerRadius(40 + 20 * i);
                if (shape == KVO_KIND_POLYGON) {
                    // Concave, with a notch: a region of many rectangles.
                    const POINT pts[] = {{l, t},           {r.right, t + 40}, {l + 150, t + 200},
                                         {r.right, r.bottom}, {l + 30, r.bottom - 10}};
                    o->SetPoints(pts, 5, nullptr, 0x311);
                }
                auto* g = new kvoGradientDraw;
                g->SetColor1(RGB(20 * i % 256, 200, 90));
                g->SetColor2(RGB(240, 30 + 9 * i, 200 - 7 * i));
                g->SetGradientType(type);
                o->SetFillDraw(g);
                page->AddChild(o);
                made.push_back(o);
                ++i;
            }
        // Wide open lines, solid and dashed, whose round ends reach past
        // their points' bounds.
        const UINT styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_SOLID};
        for (int k = 0; k < 4; ++k) {
            const int l = 200 + 450 * k, t = 2600;
            const RECT r{l, t, l + 300, t + 300};
            kvoGraphicObject* o = factory->CreateObject(KVO_KIND_POLYGON, &r);
            if (!o)
                continue;
            const POINT pts[] = {{l, t}, {l + 300, t + 120}, {l + 40, t + 300}};
            o->SetPoints(pts, 3, nullptr, 0x151);
            o->GetLineDraw()->SetWidth(30 + 15 * k);
            o->GetLineDraw()->SetStyle(styles[k]);
            o->GetLineDraw()->SetColor(RGB(30 * k, 60, 200 - 40 * k));
            page->AddChild(o);
            made.push_back(o);
        }
        return made;
    }

    // At each zoom: whole paints on one thread and in bands, then scrolls,
    // whose strips coming in draw kept pixels at another viewport origin,
    // and a moved object, whose old and new places are drawn again: the
    // objects around from their kept pixels, the moved one anew. Each as
    // without pixels kept. (The scrolls are not compared with a paint of the
    // whole window: a hairline cut by the window's edge is stepped from the
    // cut.)
    void CheckAgainstDrawingAnew(kvoGraphicObject* moved)
    {
        QScrollBar* down = view->verticalScrollBar();
        QScrollBar* right = view->horizontalScrollBar();
        for (int zoom : {25, 100, 200}) {
            view->SetZoom(zoom);
            const int v = down->value(), h = right->value();
            for (int threads : {1, 8}) {
                const QImage anew = Paint(threads, false);
                // The first paint sees what it draws, the second keeps the
                // pixels, the third draws from them.
                for (const char* paint : {"first", "second", "third"})
                    EXPECT_EQ(Difference(Paint(threads, true), anew), "same")
                        << "zoom " << zoom << ", " << paint << " paint on " << threads << " threads";
            }
            auto steps = [&](bool keep) {
                down->setValue(v);
                right->setValue(h);
                Paint(8, keep);
                std::vector<QImage> seen{Paint(8, keep)};
                for (const auto& [dx, dy] : {std::pair{0, 137}, std::pair{91, 0}, std::pair{-45, -70}}) {
                    right->setValue(right->value() + dx);
                    down->setValue(down->value() + dy);
                    seen.push_back(view->GetClientImage().copy());
                }
                for (const SIZE d : {SIZE{35, 20}, SIZE{-35, -20}}) {
                    view->InvalidateObjects({moved});
                    moved->MoveBy(&d);
                    view->InvalidateObjects({moved});
                    seen.push_back(view->GetClientImage().copy());
                }
                return seen;
            };
            const std::vector<QImage> anew = steps(false), kept = steps(true);
            ASSERT_EQ(kept.size(), anew.size());
            for (size_t i = 1; i < kept.size(); ++i)
                EXPECT_EQ(Difference(kept[i], anew[i]), "same") << "zoom " << zoom << ", step " << i;
        }
    }

    int m_threads = 0;
    size_t m_budget = 0;
};

} // namespace

TEST_F(KeptPixels, GradientsAndWideLinesDrawnFromKeptPixelsAreDrawnAnew)
{
    const std::vector<kvoGraphicObject*> objects = MakePage();
    ASSERT_EQ(objects.size(), 40u);
    CheckAgainstDrawingAnew(objects[7]);
}

TEST_F(KeptPixels, AFlyerDrawnFromKeptPixelsIsDrawnAnew)
{
    // Lines of every width and style, solid and dashed, on every shape and
    // open, over gradients, text and pictures.
    Show(900, 700, 2100, 2970);
    ASSERT_GT(flyer::Make(*doc, 400, 11), 300);
    kvoPaper* page = doc->GetCanvas()->GetCurrentPage();
    kvoGraphicObject* moved = nullptr;
    for (int i = page->GetChildCount() / 2; i < page->GetChildCount() && !moved; ++i)
        if (page->GetChild(i)->GetLineDraw() && page->GetChild(i)->GetLineDraw()->GetWidth() >= 11)
            moved = page->GetChild(i);
    ASSERT_NE(moved, nullptr);
    CheckAgainstDrawingAnew(moved);
}

TEST_F(KeptPixels, WhatDoesNotFitIsDrawnAnewAndWhatIsKeptStaysKept)
{
    // A budget for about half of what the page would keep: paint after paint
    // keeps the same pictures and draws the rest anew, rather than giving
    // up kept pictures for new ones at every paint. Each paint is still the
    // pixels of drawing anew.
    MakePage();
    view->SetZoom(100);
    const QImage anew = Paint(1, false);
    for (int i = 0; i < 3; ++i)
        Paint(1, true);
    const size_t all = kvoKeptPixelsBytes();
    ASSERT_GT(all, size_t(0));
    kvoSetKeptPixelsBudget(0);
    kvoSetKeptPixelsBudget(all / 2);
    kvoView::SetPaintThreads(1);
    std::vector<size_t> made;
    for (int paint = 0; paint < 6; ++paint) {
        view->Redraw();
        EXPECT_EQ(Difference(view->GetClientImage().copy(), anew), "same") << "paint " << paint;
        EXPECT_LE(kvoKeptPixelsBytes(), all / 2) << "paint " << paint;
        made.push_back(kvoKeptPixelsMade());
    }
    EXPECT_GT(kvoKeptPixelsBytes(), all / 8);
    // The first paint sees, the second keeps what fits; after that nothing
    // more is drawn for keeping.
    EXPECT_EQ(made[2], made[5]);
}
