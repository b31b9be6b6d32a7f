// A repaint of a small part skips what lies wholly outside it: these check
// that nothing with pixels inside the part is skipped, and that groups skip
// their children outside it.
#include "GroupTestHelpers.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoDrawLineEnd.h"
#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <memory>
#include <random>
#include <vector>

using namespace grouptest;

namespace {

// Four pixels a unit (a high zoom): the 16-pixel margin culling keeps is
// then four units, less than a line end reaches past its tip.
struct PartSurface {
    QImage image{240, 160, QImage::Format_RGB32};
    CDC dc;
    PartSurface()
    {
        image.fill(Qt::white);
        EXPECT_TRUE(dc.CreateForImage(&image));
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(1, 1);
        dc.SetViewportExt(4, 4);
    }
    // Limits drawing to a part, in device pixels.
    void Part(int l, int t, int r, int b)
    {
        CRgn part;
        part.CreateRectRgn(l, t, r, b);
        dc.SelectClipRgn(&part);
    }
};

bool Painted(const QImage& image, int l, int t, int r, int b)
{
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                return true;
    return false;
}

// Stands in for an object: counts its draws.
class DrawProbe : public kvoRect {
public:
    DrawProbe(LONG l, LONG t, LONG r, LONG b)
    {
        const RECT rc{l, t, r, b};
        SetRect(&rc, nullptr, 0x301);
    }
    void OnDraw(CDC*) override { ++drawn; }
    int drawn = 0;
};

// A small filled square that counts its draws and draws.
class CountedSquare : public kvoRect {
public:
    CountedSquare(LONG l, LONG t, LONG size, COLORREF colour)
    {
        const RECT rc{l, t, l + size, t + size};
        SetRect(&rc, nullptr, 0x301);
        GetLineDraw()->SetStyle(PS_NULL);
        SetFillDraw(new kvoBrushDraw(colour));
    }
    void OnDraw(CDC* dc) override
    {
        ++drawn;
        kvoRect::OnDraw(dc);
    }
    int drawn = 0;
};

} // namespace

TEST(PartCulling, ACurvedShapeHidesOnlyWhatItsFillPaintsOver)
{
    // Squares a unit or two across all over an ellipse's or rounded
    // rectangle's box, the shape filled opaque over them: the squares at
    // its corners, outside the curve, show, whatever the size, the corners
    // and the mapping.
    struct Shape {
        const char* what;
        int width, height, corner; // corner < 0: an ellipse
    };
    const Shape shapes[] = {{"ellipse", 100, 80, -1},           {"narrow ellipse", 150, 21, -1},
                            {"small ellipse", 23, 17, -1},      {"rounded", 100, 80, 30},
                            {"round to the middle", 60, 50, 50}, {"slightly rounded", 90, 40, 4}};
    struct Mapping {
        int window, viewport;
    };
    int hidden = 0;
    for (const Mapping m : {Mapping{1, 16}, Mapping{1, 4}, Mapping{1, 1}, Mapping{5, 2}})
        for (const Shape& shape : shapes) {
            kvoViewport vp;
            const RECT r{0, 0, 170, 110};
            kvoPaper page(&r, &vp), bare(&r, &vp);
            std::vector<CountedSquare*> squares;
            const int size = m.window > 1 ? 3 : 1;
            for (int y = 2; y + size <= 8 + shape.height; y += size + 1)
                for (int x = 2; x + size <= 8 + shape.width; x += size + 1) {
                    squares.push_back(new CountedSquare(x, y, size, RGB(x * 7 & 255, y * 11 & 255, 90)));
                    page.AddChild(squares.back());
                }
            const RECT box{5, 5, 5 + shape.width, 5 + shape.height};
            kvoGraphicObject* top = nullptr;
            if (shape.corner < 0) {
                top = new kvoEllipse(&box, &vp, 0x301);
            } else {
                auto* rounded = new kvoRoundRect(&box, &vp, 0x301);
                rounded->SetCornerRadius(shape.corner);
                top = rounded;
            }
            top->GetLineDraw()->SetStyle(PS_NULL);
            top->SetFillDraw(new kvoBrushDraw(RGB(0, 0, 255)));
            page.AddChild(top);

            PartSurface s, each;
            for (PartSurface* p : {&s, &each}) {
                p->dc.SetWindowExt(m.window, m.window);
                p->dc.SetViewportExt(m.viewport, m.viewport);
            }
            page.OnDraw(&s.dc);
            s.dc.Flush();
            bare.OnDraw(&each.dc);
            for (int i = 0; i < page.GetChildCount(); ++i)
                page.GetChild(i)->OnDraw(&each.dc);
            each.dc.Flush();
            ASSERT_EQ(s.image, each.image) << shape.what << ", " << m.viewport << ":" << m.window;
            for (const CountedSquare* square : squares)
                hidden += square->drawn == 1;
        }
    EXPECT_GT(hidden, 0);
}

TEST(PartCulling, ALineEndReachingIntoThePartIsDrawnThoughItsLineIsFarOff)
{
    // A thin horizontal polyline ending at (40, 20); each line end lies
    // around that tip. The part, 11 to 14 units right of the tip, holds
    // only the line end.
    struct Case {
        int id;
        const char* what;
    };
    for (const Case c : {Case{1, "dot"}, Case{2, "square"}, Case{8, "star"}, Case{4, "wide triangle"}}) {
        PartSurface s;
        kvoViewport vp;
        const RECT r{0, 0, 60, 40};
        kvoPaper page(&r, &vp);
        auto* line = new kvoPolygon(&vp);
        const POINT pts[] = {{5, 20}, {40, 20}};
        line->SetPoints(pts, 2, &vp, 0x151);
        line->GetLineDraw()->SetWidth(1);
        line->GetLineDraw()->SetColor(RGB(0, 0, 200));
        line->GetLastLineEnd()->Assign(kvoDrawLineEnd(kvoDrawLineEnd::FindLineEndRecord(c.id)));
        page.AddChild(line);

        // Where the line end paints when nothing is cut away.
        page.OnDraw(&s.dc);
        s.dc.Flush();
        const QImage whole = s.image.copy();
        s.image.fill(Qt::white);
        // The first band of columns from 11 units past the tip on where the
        // line end paints: beyond the line's box grown by six widths and the
        // margin.
        const int t = 20 * 4 - 40;
        int l = 40 * 4 + 44;
        while (l + 12 <= 240 && !Painted(whole, l, t, l + 12, t + 80))
            l += 4;
        ASSERT_LE(l + 12, 240) << c.what << ": paints nothing past its tip";

        s.Part(l, t, l + 12, t + 80);
        page.OnDraw(&s.dc);
        s.dc.Flush();
        EXPECT_TRUE(Painted(s.image, l, t, l + 12, t + 80)) << c.what << " at x " << l;
        for (int y = t; y < t + 80; ++y)
            for (int x = l; x < l + 12; ++x)
                ASSERT_EQ(s.image.pixel(x, y), whole.pixel(x, y)) << c.what << " at " << x << "," << y;
    }
}

TEST(PartCulling, AGroupDrawsOnlyTheChildrenNearThePart)
{
    PartSurface s;
    kvoViewport vp;
    const RECT r{0, 0, 60, 40};
    kvoPaper page(&r, &vp);
    auto* inside = new DrawProbe(5, 5, 20, 20);
    auto* close = new DrawProbe(32, 5, 40, 20); // 2 units past the part: within the margin
    auto* far = new DrawProbe(45, 30, 55, 38);
    auto* inner = new kvoGroup;
    auto* innerFar = new DrawProbe(50, 2, 58, 10);
    inner->AddChild(innerFar);
    inner->SetFlags(0x301);
    auto* group = new kvoGroup;
    group->AddChild(inside);
    group->AddChild(close);
    group->AddChild(far);
    group->AddChild(inner);
    group->SetFlags(0x301);
    page.AddChild(group);

    s.Part(0, 0, 120, 100); // units 0 to 30 across, 0 to 25 down
    page.OnDraw(&s.dc);
    EXPECT_EQ(inside->drawn, 1);
    EXPECT_EQ(close->drawn, 1);
    EXPECT_EQ(far->drawn, 0);
    EXPECT_EQ(innerFar->drawn, 0);

    // Without a part the whole surface is drawn.
    s.dc.SelectClipRgn(nullptr);
    page.OnDraw(&s.dc);
    EXPECT_EQ(far->drawn, 1);
    EXPECT_EQ(innerFar->drawn, 1);
}

namespace {

// A probe of a kind whose extent is not known (a balloon's): never culled.
class UnboxedProbe : public DrawProbe {
public:
    UnboxedProbe(LONG l, LONG t, LONG r, LONG b) : DrawProbe(l, t, r, b) { m_dwKind = 0x80003; }
};

} // namespace

TEST(PartCulling, AGroupReachesAsFarAsItsChildrenAndIsCulledWholeOnlyWhenEachCanBe)
{
    struct Case {
        const char* what;
        bool unboxed, selected, nested;
        bool reaches;
    } const cases[] = {
        {"boxed children", false, false, false, true},
        {"a child inside a group of its own", false, false, true, true},
        {"a child of unknown extent", true, false, false, false},
        {"a selected child", false, true, false, false},
    };
    for (const Case& c : cases) {
        kvoViewport vp;
        auto* near = new DrawProbe(5, 5, 20, 20);
        DrawProbe* far = c.unboxed ? new UnboxedProbe(45, 30, 55, 38) : new DrawProbe(45, 30, 55, 38);
        far->GetLineDraw()->SetWidth(2);
        if (c.selected)
            far->SetFlags(far->GetFlags() | KVO_SELECTED);
        kvoGroup group;
        group.AddChild(near);
        if (c.nested) {
            auto* inner = new kvoGroup;
            inner->AddChild(far);
            group.AddChild(inner);
        } else {
            group.AddChild(far);
        }
        int64_t l = 0, t = 0, r = 0, b = 0;
        ASSERT_EQ(group.GetCullReach(3, &l, &t, &r, &b) != FALSE, c.reaches) << c.what;
        if (!c.reaches)
            continue;
        // Both children with the margin, the far one's pen six times over.
        EXPECT_LE(l, 5 - 3) << c.what;
        EXPECT_LE(t, 5 - 3) << c.what;
        EXPECT_GE(r, 55 + 3 + 12) << c.what;
        EXPECT_GE(b, 38 + 3 + 12) << c.what;
        EXPECT_TRUE(group.IsCulled(RECT{80, 0, 90, 10}, 3)) << c.what;
        EXPECT_FALSE(group.IsCulled(RECT{60, 0, 90, 10}, 3)) << c.what << ": the far child's pen reaches in";
    }
}

TEST(PartCulling, AThickPenOfAGroupedChildOutsideThePartStillPaintsInIt)
{
    PartSurface s;
    kvoViewport vp;
    const RECT r{0, 0, 60, 40};
    kvoPaper page(&r, &vp);
    auto* group = new kvoGroup;
    const RECT box{10, 10, 30, 30};
    auto* frame = new kvoRect(&box, &vp, 0x301);
    frame->GetLineDraw()->SetWidth(8);
    frame->GetLineDraw()->SetColor(RGB(0, 0, 200));
    group->AddChild(frame);
    group->SetFlags(0x301);
    page.AddChild(group);
    page.OnDraw(&s.dc);
    s.dc.Flush();
    const QImage whole = s.image.copy();
    // Parts past the frame's right and top edges, which the pen's half (4
    // units) reaches: just past the edge, and farther out than the group's
    // own pen, as a band of the page that ends there.
    for (const QRect part :
         {QRect(30 * 4 + 2, 15 * 4, 8, 20), QRect(32 * 4, 15 * 4, 8, 20), QRect(15 * 4, 6 * 4, 20, 8)}) {
        SCOPED_TRACE(testing::Message() << part.x() << "," << part.y());
        const int l = part.left(), t = part.top(), r = part.right() + 1, b = part.bottom() + 1;
        ASSERT_TRUE(Painted(whole, l, t, r, b)) << "the pen paints nothing past the edge";
        s.image.fill(Qt::white);
        s.Part(l, t, r, b);
        page.OnDraw(&s.dc);
        s.dc.Flush();
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                ASSERT_EQ(s.image.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
    }
}

TEST(PartCulling, WhatOpaqueShapesCoverIsSkippedAndThePixelsStayTheSame)
{
    // Crowded pages of filled rectangles (plain, gradient, hatched, turned,
    // unoutlined), ellipses, rounded rectangles and wide lines: each part is
    // painted as drawing every child in turn paints it, though the page
    // leaves out what lies wholly under opaque rectangles, ellipses and
    // rounded rectangles.
    kvoViewport vp;
    const RECT r{0, 0, 240, 160};
    kvoPaper bare(&r, &vp);
    // A pixel a unit, and two pixels for five units, where the pixels of
    // curved outlines fall by rounding: the margin culling keeps is then 16
    // units or more, and many small objects lie wholly under a few large
    // ones with it.
    int mapping = 0;
    auto surface = [&] {
        auto s = std::make_unique<PartSurface>();
        s->dc.SetWindowExt(mapping ? 5 : 1, mapping ? 5 : 1);
        s->dc.SetViewportExt(mapping ? 2 : 1, mapping ? 2 : 1);
        return s;
    };
    for (const unsigned seed : {5u, 6u, 7u, 8u, 9u, 10u}) {
        mapping = seed % 2;
        std::mt19937 random(seed);
        auto next = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        kvoPaper page(&r, &vp);
        for (int i = 0; i < 300; ++i) {
            const bool large = next(0, 3) == 0;
            const int l = next(-30, 230), t = next(-30, 150);
            const RECT rc{l, t, l + (large ? next(60, 200) : next(3, 25)), t + (large ? next(40, 150) : next(3, 25))};
            kvoGraphicObject* o = nullptr;
            switch (next(0, 6)) {
            case 0:
                o = new kvoEllipse(&rc, &vp, 0x301);
                if (next(0, 5) == 0)
                    o->Rotate(next(1, 89));
                break;
            case 6: {
                auto* rounded = new kvoRoundRect(&rc, &vp, 0x301);
                rounded->SetCornerRadius(next(2, 80));
                o = rounded;
                break;
            }
            case 1: {
                auto* line = new kvoPolygon(&vp);
                const POINT pts[] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
                line->SetPoints(pts, 2, &vp, 0x151);
                o = line;
                break;
            }
            default:
                o = new kvoRect(&rc, &vp, 0x301);
                if (next(0, 5) == 0)
                    o->Rotate(next(1, 89));
                break;
            }
            o->GetLineDraw()->SetWidth(next(0, 3));
            if (next(0, 2) == 0)
                o->GetLineDraw()->SetStyle(PS_NULL); // the fill's own edge shows
            o->GetLineDraw()->SetColor(RGB(next(0, 255), 0, next(0, 255)));
            if (!(o->GetFlags() & KVO_OPEN)) {
                const int fill = next(0, 3);
                if (fill == 0) {
                    auto* g = new kvoGradientDraw;
                    g->SetColor1(RGB(next(0, 255), 128, 0));
                    g->SetColor2(RGB(0, next(0, 255), 128));
                    g->SetGradientType(next(0, 7));
                    o->SetFillDraw(g);
                } else {
                    o->SetFillDraw(fill == 1 ? new kvoBrushDraw(BS_HATCHED, RGB(0, 90, next(0, 255)), HS_CROSS)
                                             : new kvoBrushDraw(RGB(next(0, 255), next(0, 255), 40)));
                }
            }
            page.AddChild(o);
        }
        const QRect parts[] = {{0, 0, 240, 160}, {30, 20, 90, 50}, {100, 60, 40, 90}, {150, 5, 80, 30},
                               {7, 100, 200, 13}};
        for (const QRect& part : parts) {
            const auto s = surface(), each = surface();
            for (PartSurface* p : {s.get(), each.get()})
                p->Part(part.left(), part.top(), part.right() + 1, part.bottom() + 1);
            // Found a little at a time, the children to draw are those found at once.
            const std::vector<kvoGraphicObject*> atOnce = page.ChildrenToDraw(&s->dc);
            kvoPaper::ChildrenToDrawSearch search(&page, &s->dc);
            int steps = 1;
            while (!search.Step(0))
                ++steps;
            EXPECT_TRUE(search.Shown() == atOnce) << "seed " << seed;
            EXPECT_GT(steps, 1) << "seed " << seed;
            page.OnDraw(&s->dc);
            s->dc.Flush();
            bare.OnDraw(&each->dc);
            for (int i = 0; i < page.GetChildCount(); ++i)
                page.GetChild(i)->OnDraw(&each->dc);
            each->dc.Flush();
            for (int y = part.top(); y <= part.bottom(); ++y)
                for (int x = part.left(); x <= part.right(); ++x)
                    ASSERT_EQ(s->image.pixel(x, y), each->image.pixel(x, y))
                        << "seed " << seed << " at " << x << "," << y;
        }
    }
}

TEST(PartCulling, UnderAnOpaqueShapeOnlyWhatReachesPastItsInsideIsDrawn)
{
    // Reaching past it with its pen and the margin culling keeps: past the
    // rectangle's edge, past the box within the ellipse, or past the bands
    // between the rounded corners.
    enum Shape { kRectangle, kEllipse, kRounded };
    struct Case {
        const char* what;
        Shape shape;
        RECT over;
        bool acrossDrawn;
    };
    const Case cases[] = {
        {"rectangle", kRectangle, RECT{8, 0, 60, 40}, true},
        {"ellipse", kEllipse, RECT{-10, -30, 80, 70}, true},
        {"rounded rectangle", kRounded, RECT{-20, -20, 80, 60}, false},
    };
    for (const Case& c : cases) {
        PartSurface s;
        kvoViewport vp;
        const RECT r{0, 0, 60, 40};
        kvoPaper page(&r, &vp);
        auto* under = new DrawProbe(20, 15, 30, 25);
        auto* across = new DrawProbe(0, 15, 30, 25);
        page.AddChild(under);
        page.AddChild(across);
        kvoGraphicObject* top = nullptr;
        if (c.shape == kRectangle) {
            top = new kvoRect(&c.over, &vp, 0x301);
        } else if (c.shape == kEllipse) {
            top = new kvoEllipse(&c.over, &vp, 0x301);
        } else {
            auto* rounded = new kvoRoundRect(&c.over, &vp, 0x301);
            rounded->SetCornerRadius(10);
            top = rounded;
        }
        top->SetFillDraw(new kvoBrushDraw(RGB(0, 0, 255)));
        page.AddChild(top);
        page.OnDraw(&s.dc);
        EXPECT_EQ(under->drawn, 0) << c.what;
        EXPECT_EQ(across->drawn, c.acrossDrawn ? 1 : 0) << c.what;
        // Turned, it covers nothing.
        top->Rotate(30);
        page.OnDraw(&s.dc);
        EXPECT_EQ(under->drawn, 1) << c.what << ", turned";
    }
}
