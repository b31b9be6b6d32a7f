// The box a hit test rejects objects by is kept between calls; these check
// that it follows every kind of edit, so a kept box never hides a hit.
#include "ModelTestDoubles.h"

#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoGroup.h"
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

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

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

// Counts the zoom questions. A child's reach takes one for each pen width
// not yet asked in the same hit test, so with a width of its own for every
// child the count says how many children a hit test asked.
class CountingView : public FakeView {
public:
    CountingView() : FakeView(1, 1) {}
    CSize* LogicalToDeviceSize(CSize* out, SIZE* s) override
    {
        ++m_asked;
        return FakeView::LogicalToDeviceSize(out, s);
    }

    int m_asked = 0;
};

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

TEST_F(HitBox, SmallEditsMendThePagesIndexWhichAnswersAsAskingEveryChild)
{
    // Each edit on a page of 120 overlapping children, each with a pen
    // width of its own, and a group: the first hit test after it asks only
    // the children the edit touched where it can, and everywhere the index
    // answers as asking every child does.
    CountingView counting;
    vp.m_pOwnerView = &counting;
    constexpr int kChildren = 120;
    enum class Asks { Few, All, Any };
    struct Case {
        const char* what;
        std::function<void(kvoPaper&, kvoGroup&)> edit;
        Asks asks;
    };
    auto make = [&](int i) {
        kvoGraphicObject* o = Make(kKinds[i % int(std::size(kKinds))]);
        const SIZE d{(i % 12) * 170 - 900, (i / 12) * 90 - 900};
        o->MoveBy(&d);
        o->GetLineDraw()->SetWidth(i + 1);
        return o;
    };
    const SIZE down{300, 200};
    const Case cases[] = {
        {"a pen widened", [](kvoPaper& p, kvoGroup&) { p.GetChild(40)->GetLineDraw()->SetWidth(400); }, Asks::Few},
        {"a pen narrowed", [](kvoPaper& p, kvoGroup&) { p.GetChild(41)->GetLineDraw()->SetWidth(0); }, Asks::Few},
        {"a pen copied", [](kvoPaper& p, kvoGroup&) { p.GetChild(42)->GetLineDraw()->CopyFrom(*p.GetChild(90)->GetLineDraw()); },
         Asks::Few},
        // The index knows no child of a group: it asks every child.
        {"a pen in a group widened", [](kvoPaper&, kvoGroup& g) { g.GetChild(0)->GetLineDraw()->SetWidth(600); },
         Asks::All},
        {"one moved", [&](kvoPaper& p, kvoGroup&) { p.GetChild(50)->MoveBy(&down); }, Asks::Few},
        {"one selected", [](kvoPaper& p, kvoGroup&) { p.GetChild(31)->SetFlags(p.GetChild(31)->GetFlags() | KVO_SELECTED); },
         Asks::Few},
        {"one deselected",
         [](kvoPaper& p, kvoGroup&) { p.GetChild(30)->SetFlags(p.GetChild(30)->GetFlags() & ~KVO_SELECTED); }, Asks::Few},
        {"one added on top", [&](kvoPaper& p, kvoGroup&) { p.AddChild(make(200)); }, Asks::Few},
        {"one inserted in the middle", [&](kvoPaper& p, kvoGroup&) { p.InsertChild(59, make(201)); }, Asks::Few},
        {"the first deleted", [](kvoPaper& p, kvoGroup&) { p.RemoveChild(p.GetChild(0), 1); }, Asks::Few},
        {"one in the middle deleted", [](kvoPaper& p, kvoGroup&) { p.RemoveChild(p.GetChild(60), 1); }, Asks::Few},
        {"the last deleted", [](kvoPaper& p, kvoGroup&) { p.RemoveChild(p.GetChild(p.GetChildCount() - 1), 1); },
         Asks::Few},
        {"one added on top and deleted",
         [&](kvoPaper& p, kvoGroup&) {
             kvoGraphicObject* o = make(202);
             p.AddChild(o);
             p.RemoveChild(o, 1);
         },
         Asks::Few},
        {"three added on top, two of them deleted",
         [&](kvoPaper& p, kvoGroup&) {
             kvoGraphicObject* added[] = {make(203), make(204), make(205)};
             for (kvoGraphicObject* o : added)
                 p.AddChild(o);
             p.RemoveChild(added[0], 1);
             p.RemoveChild(added[2], 1);
         },
         Asks::Few},
        {"one taken out and put back in its place",
         [](kvoPaper& p, kvoGroup&) {
             kvoGraphicObject* o = p.GetChild(70);
             p.RemoveChild(o, 0);
             p.InsertChild(69, o);
         },
         Asks::Few},
        // A new object at a deleted one's address, in its place: the list
        // holds the same pointers as before.
        {"one deleted and another made at its address in its place",
         [&](kvoPaper& p, kvoGroup&) {
             auto* o = static_cast<kvoRect*>(p.GetChild(72));
             ASSERT_TRUE(typeid(*o) == typeid(kvoRect));
             p.RemoveChild(o, 0);
             o->~kvoRect();
             const RECT far{2500, -900, 3000, -100};
             new (o) kvoRect(&far, &vp, kNew);
             o->SetFillDraw(new FakeFill);
             p.InsertChild(71, o);
         },
         Asks::Few},
        {"the bottom one brought to the front",
         [](kvoPaper& p, kvoGroup&) {
             kvoGraphicObject* o = p.GetChild(0);
             p.RemoveChild(o, 0);
             p.AddChild(o);
         },
         Asks::Any},
        {"the zoom changed", [&](kvoPaper&, kvoGroup&) { counting.m_den = 3; }, Asks::All},
    };
    for (const Case& c : cases) {
        counting.m_den = 1;
        const RECT page{-1000, -1000, 3000, 3000};
        kvoPaper paper(&page, &vp);
        for (int i = 0; i < kChildren; ++i)
            paper.AddChild(make(i));
        paper.GetChild(30)->SetFlags(paper.GetChild(30)->GetFlags() | KVO_SELECTED);
        auto* group = new kvoGroup;
        for (int i : {500, 501}) {
            kvoGraphicObject* o = make(i % 12);
            o->GetLineDraw()->SetWidth(i);
            group->AddChild(o);
        }
        group->SetFlags(0x301);
        paper.AddChild(group);
        // Far from every child: the count is the index's own questions.
        const POINT away{-3000, -3000};
        paper.HitTest(&away);
        c.edit(paper, *group);
        counting.m_asked = 0;
        paper.HitTest(&away);
        const int asked = counting.m_asked;
        if (c.asks == Asks::Few) {
            EXPECT_LE(asked, 10) << c.what;
        } else if (c.asks == Asks::All) {
            EXPECT_GE(asked, kChildren - 10) << c.what;
        }
        for (int y = -1100; y <= 1200; y += 47)
            for (int x = -1100; x <= 3100; x += 101) {
                const POINT p{x, y};
                ASSERT_EQ(paper.HitTest(&p), paper.HitTestEvery(&p)) << c.what << " at (" << x << "," << y << ")";
            }
    }
}

TEST_F(HitBox, ThePagesIndexFollowsObjectsAddedAndDeletedOneByOne)
{
    // An empty page filled one object at a time, every pen then widened, and
    // the objects deleted one at a time in a shuffled order, a pen widened
    // between: after each step the index asks the child touched alone, the
    // names of children it knew growing and shrinking far past those of the
    // build, and answers as asking every child does.
    CountingView counting;
    vp.m_pOwnerView = &counting;
    const RECT page{-1000, -1000, 3000, 3000};
    kvoPaper paper(&page, &vp);
    std::mt19937 random(5);
    const POINT away{-3000, -3000};
    int step = 0;
    auto check = [&](const char* what) {
        counting.m_asked = 0;
        paper.HitTest(&away);
        EXPECT_LE(counting.m_asked, 4) << what << " " << step;
        if (++step % 5 != 0)
            return;
        for (int y = -1100; y <= 1200; y += 97)
            for (int x = -1100; x <= 3100; x += 113) {
                const POINT p{x, y};
                ASSERT_EQ(paper.HitTest(&p), paper.HitTestEvery(&p)) << what << " " << step << " at (" << x << "," << y << ")";
            }
    };
    paper.HitTest(&away);
    std::vector<kvoGraphicObject*> objects;
    for (int i = 0; i < 60; ++i) {
        kvoGraphicObject* o = Make(kKinds[i % int(std::size(kKinds))]);
        const SIZE d{(i % 10) * 200 - 900, (i / 10) * 150 - 900};
        o->MoveBy(&d);
        o->GetLineDraw()->SetWidth(i + 1);
        paper.AddChild(o);
        objects.push_back(o);
        check("added");
    }
    std::shuffle(objects.begin(), objects.end(), random);
    for (kvoGraphicObject* o : objects) {
        o->GetLineDraw()->SetWidth(o->GetLineDraw()->GetWidth() + 200);
        check("widened");
    }
    std::shuffle(objects.begin(), objects.end(), random);
    while (!objects.empty()) {
        paper.RemoveChild(objects.back(), 1);
        objects.pop_back();
        check("deleted");
        if (objects.empty())
            break;
        kvoLineDraw* pen = objects[std::uniform_int_distribution<size_t>(0, objects.size() - 1)(random)]->GetLineDraw();
        pen->SetWidth(pen->GetWidth() + 50);
        check("widened after a delete");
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
