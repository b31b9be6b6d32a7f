// The box a hit test rejects objects by is kept between calls; these check
// that it follows every kind of edit, so a kept box never hides a hit.
#include "ModelTestDoubles.h"

#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoImagePool.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoViewport.h"
#include "platform/image/CDibImage.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr DWORD kNew = 0x311; // visible, live, fill drawn, handles built
constexpr DWORD kOpen = 0x151;

class HitBox : public ::testing::Test {
protected:
    HitBox() { vp.m_pOwnerView = &view; }

    // Each kind the page rejects by box, 200 x 100 at (1000, 1000), filled
    // unless open. The point (1100, 1050) lies inside or on each.
    kvoGraphicObject* Make(const std::string& kind)
    {
        const RECT rc{1000, 1000, 1200, 1100};
        kvoGraphicObject* o = nullptr;
        if (kind == "rect") {
            o = new kvoRect(&rc, &vp, kNew);
        } else if (kind == "ellipse") {
            o = new kvoEllipse(&rc, &vp, kNew);
        } else if (kind == "round rect") {
            o = new kvoRoundRect(&rc, &vp, kNew);
        } else if (kind == "picture") {
            // Filled by its picture, and outlined so that it is hit unfilled too.
            auto* picture = new kvoImage(nullptr, nullptr, &vp);
            picture->SetRect(&rc, &vp, kNew);
            picture->GetLineDraw()->SetStyle(PS_SOLID);
            auto* image = new CDibImage;
            QImage red(8, 8, QImage::Format_RGB32);
            red.fill(qRgb(255, 0, 0));
            image->GetDib()->CreateFromImage(red, 24);
            auto* fill = new kvoImageDraw;
            fill->SetImage(image, &pool);
            picture->SetFillDraw(fill);
            return picture;
        } else {
            const bool open = kind == "polyline";
            const POINT pts[] = {{1000, 1000}, {1200, 1000}, {1200, 1100}, {1000, 1100}, {1000, 1050}, {1200, 1050}};
            auto* p = new kvoPolygon(&vp);
            p->SetPoints(pts, open ? 6 : 4, &vp, open ? kOpen : kNew);
            o = p;
        }
        if (!(o->GetFlags() & KVO_OPEN))
            o->SetFillDraw(new FakeFill);
        return o;
    }

    // Before the objects: a picture's fill gives its picture back to the pool.
    kvoImagePool pool;
    FakeView view{1, 1};
    kvoViewport vp;
};

const char* const kKinds[] = {"rect", "ellipse", "round rect", "polygon", "polyline", "picture"};

} // namespace

TEST_F(HitBox, EveryKindIsFoundWhereItWasMovedAndNotWhereItWas)
{
    for (const char* kind : kKinds) {
        const RECT page{0, 0, 5000, 5000};
        kvoPaper paper(&page, &vp);
        kvoGraphicObject* o = Make(kind);
        paper.AddChild(o);
        const POINT at{1100, 1050}, later{3100, 3050};
        EXPECT_EQ(paper.HitTest(&at), o) << kind;
        EXPECT_EQ(paper.HitTest(&later), nullptr) << kind;
        const SIZE d{2000, 2000};
        o->MoveBy(&d);
        EXPECT_EQ(paper.HitTest(&at), nullptr) << kind << " after the move";
        EXPECT_EQ(paper.HitTest(&later), o) << kind << " after the move";
    }
}

TEST_F(HitBox, TheBoxFollowsEditsThatBypassTheObject)
{
    // Edits made straight on the point lists, a turn, and a copy: each must
    // be seen by the next hit test after one that kept the old box.
    struct Edit {
        const char* what;
        std::function<void(kvoGraphicObject*)> apply;
        POINT nowHit;
    };
    const Edit edits[] = {
        {"a point written through the list",
         [](kvoGraphicObject* o) {
             // The closed polygon's third corner pulled out to the right.
             o->GetGeometry()->GetAt(2) = POINT{4000, 1100};
             o->GetGeometry()->GetAt(1) = POINT{4000, 1000};
         },
         {3900, 1050}},
        {"points set anew",
         [](kvoGraphicObject* o) {
             const POINT pts[] = {{0, 3000}, {400, 3000}, {400, 3400}, {0, 3400}};
             o->SetPoints(pts, 4, o->GetOwnerViewport(), kNew);
             o->SetFillDraw(new FakeFill);
         },
         {200, 3200}},
        {"the list offset in place",
         [](kvoGraphicObject* o) {
             const SIZE d{0, 2500};
             o->GetGeometry()->Offset(&d);
         },
         {1100, 3550}},
    };
    for (const Edit& e : edits) {
        const RECT page{0, 0, 5000, 5000};
        kvoPaper paper(&page, &vp);
        kvoGraphicObject* o = Make("polygon");
        paper.AddChild(o);
        const POINT before{1100, 1050};
        ASSERT_EQ(paper.HitTest(&before), o) << e.what;
        EXPECT_EQ(paper.HitTest(&e.nowHit), nullptr) << e.what << " before";
        e.apply(o);
        EXPECT_EQ(paper.HitTest(&e.nowHit), o) << e.what;
    }

    // A quarter turn of a long, thin frame reaches where its box did not.
    const RECT page{0, 0, 5000, 5000};
    kvoPaper paper(&page, &vp);
    const RECT thin{1000, 1000, 2000, 1100};
    auto* bar = new kvoRect(&thin, &vp, kNew);
    bar->SetFillDraw(new FakeFill);
    paper.AddChild(bar);
    const POINT below{1500, 1450};
    EXPECT_EQ(paper.HitTest(&below), nullptr);
    bar->Rotate(90);
    EXPECT_EQ(paper.HitTest(&below), bar);

    // A copy answers for itself, not by the box of the one it came from.
    std::unique_ptr<kvoGraphicObject> copy(bar->Clone());
    const SIZE d{2000, 0};
    copy->MoveBy(&d);
    const POINT moved{3500, 1450};
    EXPECT_EQ(copy->HitTest(&moved), copy.get());
    EXPECT_EQ(copy->HitTest(&below), nullptr);
}

TEST_F(HitBox, TheBoxNeverChangesTheAnswer)
{
    // Around and across each shape, filled or not, at two zooms: the page
    // answers exactly as the object's own inside and outline tests do.
    for (int den : {1, 4})
        for (bool filled : {true, false})
            for (const char* kind : kKinds) {
                view = FakeView(1, den);
                const RECT page{0, 0, 5000, 5000};
                kvoPaper paper(&page, &vp);
                kvoGraphicObject* o = Make(kind);
                if (!filled)
                    o->SetFillDraw(nullptr);
                paper.AddChild(o);
                int hits = 0;
                for (int y = 900; y <= 1200; y += 3)
                    for (int x = 900; x <= 1300; x += 7) {
                        const POINT p{x, y};
                        const bool own = o->HitTestInside(x, y) || o->HitTestOutline(x, y);
                        hits += own;
                        ASSERT_EQ(paper.HitTest(&p) == o, own)
                            << kind << " at (" << x << "," << y << ") 1:" << den << (filled ? " filled" : "");
                    }
                EXPECT_GT(hits, 0) << kind;
            }
}

TEST_F(HitBox, ThePagesKeptIndexAnswersAsAskingEveryChild)
{
    // A crowded page edited between rounds of hit tests in every way that
    // moves a hit: the kept index must give what asking each child gives.
    const RECT page{0, 0, 6000, 6000};
    kvoPaper paper(&page, &vp);
    std::mt19937 random(11);
    auto next = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto make = [&] {
        kvoGraphicObject* o = Make(kKinds[next(0, int(std::size(kKinds)) - 1)]);
        // Sizes from a pinpoint to most of the page.
        const SIZE d{next(-1000, 4500), next(-1000, 4500)};
        o->MoveBy(&d);
        if (next(0, 3) == 0)
            o->Scale(next(50, 150) / 100.0, next(50, 150) / 100.0);
        return o;
    };
    for (int i = 0; i < 200; ++i)
        paper.AddChild(make());
    kvoPaper other(&page, &vp);
    for (int i = 0; i < 20; ++i)
        other.AddChild(make());

    const std::function<void()> edits[] = {
        [&] {
            const SIZE d{next(-800, 800), next(-800, 800)};
            paper.GetChild(next(0, paper.GetChildCount() - 1))->MoveBy(&d);
        },
        [&] { paper.GetChild(next(0, paper.GetChildCount() - 1))->GetLineDraw()->SetWidth(next(0, 3) * 120); },
        [&] {
            kvoGraphicObject* o = paper.GetChild(next(0, paper.GetChildCount() - 1));
            o->SetFlags(o->GetFlags() ^ KVO_SELECTED);
        },
        [&] {
            kvoGraphicObject* o = paper.GetChild(next(0, paper.GetChildCount() - 1));
            o->SetFlags(o->GetFlags() ^ KVO_LOCKED);
        },
        [&] { paper.GetChild(next(0, paper.GetChildCount() - 1))->Rotate(next(1, 359)); },
        [&] {
            // To another place in the stacking order.
            kvoGraphicObject* o = paper.GetChild(next(0, paper.GetChildCount() - 1));
            paper.RemoveChild(o, 0);
            paper.InsertChild(next(-1, paper.GetChildCount() - 1), o);
        },
        [&] { paper.RemoveChild(paper.GetChild(next(0, paper.GetChildCount() - 1)), 1); },
        [&] { paper.AddChild(make()); },
        [&] {
            const POINT far{next(0, 6000), next(0, 6000)};
            paper.GetChild(next(0, paper.GetChildCount() - 1))->GetGeometry()->SetAt(0, &far);
        },
        [&] { view = FakeView(1, next(1, 8)); },
        // Another page's child, moved where this page's children lie.
        [&] {
            const SIZE d{next(-800, 800), next(-800, 800)};
            other.GetChild(next(0, other.GetChildCount() - 1))->MoveBy(&d);
        },
        // More edits between two tests than the index is told of one by one.
        [&] {
            for (int i = 0; i < 70; ++i) {
                const SIZE d{next(-300, 300), next(-300, 300)};
                paper.GetChild(next(0, paper.GetChildCount() - 1))->MoveBy(&d);
            }
        },
    };
    // Each kind in turn, so that none hides behind another, then mixed runs
    // of a few between tests.
    for (int round = 0; round < 7 * int(std::size(edits)); ++round) {
        edits[size_t(round) % std::size(edits)]();
        for (int more = round < 5 * int(std::size(edits)) ? 0 : next(1, 3); more > 0; --more)
            edits[size_t(next(0, int(std::size(edits)) - 1))]();
        for (int y = -200; y <= 6200; y += 251)
            for (int x = -200; x <= 6200; x += 239) {
                const POINT p{x, y};
                ASSERT_EQ(paper.HitTest(&p), paper.HitTestEvery(&p)) << "round " << round << " at (" << x << "," << y << ")";
            }
    }
}

TEST(kvoGeometryData, StampChangesWithTheListAndOnlyThen)
{
    const POINT pts[] = {{0, 0}, {10, 0}, {10, 10}};
    kvoGeometryData g(pts, 3);
    const uint64_t first = g.GetStamp();
    RECT r;
    g.GetBoundRect(&r);
    const kvoGeometryData& reader = g;
    (void)reader.GetAt(1);
    EXPECT_EQ(g.GetStamp(), first) << "reading is no change";

    const kvoGeometryData copy(g);
    EXPECT_NE(copy.GetStamp(), first) << "a copy is another list";

    const POINT p{5, 5};
    const SIZE d{1, 1};
    const std::function<void(kvoGeometryData&)> changes[] = {
        [&](kvoGeometryData& x) { x.Add(&p); },
        [&](kvoGeometryData& x) { x.SetAt(0, &p); },
        [&](kvoGeometryData& x) { x.InsertAt(0, &p); },
        [&](kvoGeometryData& x) { x.RemoveAt(0); },
        [&](kvoGeometryData& x) { x.Offset(&d); },
        [&](kvoGeometryData& x) { x.Scale(2.0, 2.0); },
        [&](kvoGeometryData& x) { x.Rotate(0, 0, 90); },
        [&](kvoGeometryData& x) { x.SetPoints(pts, 3); },
        [&](kvoGeometryData& x) { x.Copy(copy); },
        [&](kvoGeometryData& x) { x = copy; },
        [&](kvoGeometryData& x) { copy.GetRotated(0, 0, 90, &x); },
        [&](kvoGeometryData& x) { copy.GetFrame(&x); },
        [&](kvoGeometryData& x) { x.ToDevice(nullptr, &x); },
        [&](kvoGeometryData& x) {
            RECT rc{0, 0, 100, 50};
            x.BuildEllipseArc(&rc, 0, 90, 12);
        },
        [&](kvoGeometryData& x) { x.RemoveAll(); },
    };
    uint64_t last = g.GetStamp();
    int i = 0;
    for (const auto& change : changes) {
        change(g);
        const uint64_t now = g.GetStamp();
        EXPECT_NE(now, last) << "change " << i;
        last = now;
        ++i;
    }
}
