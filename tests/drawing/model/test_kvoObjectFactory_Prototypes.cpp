/*
 * Tests how an object factory makes drawing objects from kind bits, and how it keeps a list of
 * prototypes that give new objects their flags, line and fill. Finding, cloning and applying share
 * one rule: the first prototype in the list with the wanted kind is used, so order matters. The
 * kvoObjectFactory tests each build factories of their own. The kvoDocument test fills the shared
 * instance instead, since InsertPage takes its prototype from there, and destroys it again at the
 * end.
 */
#include "DocumentTestHelpers.h"

#include "drawing/model/kvoLineDraw.h"
#include "drawing/model/kvoOleObject.h"

using namespace docfiles;

namespace {

// A factory of its own with the default prototypes.
struct Defaults {
    kvoObjectFactory factory;
    Defaults() { factory.CreateDefaultPrototypes(0); }
};

COLORREF BrushColour(kvoGraphicObject* o)
{
    auto* fill = o->GetFillDraw();
    // 0xFFFFFFFF means no fill, or a fill that is not a brush. RGB colours leave the top byte zero
    // and cannot be mistaken for it.
    return fill && (fill->GetKind() & KVO_FILL_BRUSH) ? static_cast<kvoBrushDraw*>(fill)->GetColor() : 0xFFFFFFFFu;
}

} // namespace

TEST(kvoObjectFactory, CreateObjectOfKindByTheFirstBitThatMatches)
{
    struct Case {
        UINT kind;
        DWORD made; // 0: none
    };
    // No prototypes are loaded: making an object by kind does not need them.
    kvoObjectFactory f;
    // One bit of the request picks the class, and the object reports its class's own kind.
    // 0x100043 holds the group bit 0x40 too but gives a banner of kind 0x100003, so the banner bit
    // is tested earlier; likewise 0x200080 gives 0xA3 because 0x80 is tested before 0x200000. A
    // bare 0x10 or 0x10000 picks nothing and yields null.
    for (const Case c : {Case{0x43, KVO_KIND_GROUP}, Case{0x23, KVO_KIND_RECT}, Case{0x10, 0}, Case{0x10000, 0},
                         Case{0x100043, KVO_KIND_BANNER}, Case{0x243, KVO_KIND_CANVAS}, Case{0x4B, KVO_KIND_PAPER},
                         Case{0x18003, 0x18003}, Case{0x5, KVO_KIND_POLYGON}, Case{0x103, 0x103}, Case{0xA3, 0xA3},
                         Case{0x200003, 0x200003}, Case{0x80005, 0x80005}, Case{0x40043, 0x40043},
                         Case{0x10803, 0x10803}, Case{0x11003, 0x11003}, Case{0x12003, 0x12003},
                         Case{0x14003, 0x14003}, Case{0x403, KVO_KIND_TEXT}, Case{0x200080, 0xA3}}) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<kvoGraphicObject> o(f.CreateObjectOfKind(c.kind));
        EXPECT_EQ(o ? o->GetKind() : 0, c.made);
    }
}

TEST(kvoObjectFactory, OleObjectsComeAt800By500WithTheFactorysDocument)
{
    kvoObjectFactory f;
    kvoDocument doc;
    f.SetDocument(&doc);
    // The object is declared after doc and so is destroyed first, while the document it points to
    // still exists.
    std::unique_ptr<kvoGraphicObject> o(f.CreateObjectOfKind(0xA3));
    auto* ole = dynamic_cast<kvoOleObject*>(o.get());
    ASSERT_TRUE(ole);
    RECT bounds;
    ole->GetBoundRect(&bounds);
    EXPECT_EQ(bounds.right - bounds.left, 800);
    EXPECT_EQ(bounds.bottom - bounds.top, 500);
    EXPECT_EQ(ole->GetDocument(), &doc);
    EXPECT_EQ(ole->GetItemIndex(), 0);
    std::unique_ptr<kvoGraphicObject> group(f.CreateObjectOfKind(0x43));
    group->GetBoundRect(&bounds);
    EXPECT_EQ(bounds.right, 0);
    EXPECT_EQ(bounds.bottom, 0);
}

TEST(kvoObjectFactory, TheFifteenDefaultPrototypesInOrder)
{
    Defaults d;
    constexpr COLORREF none = 0xFFFFFFFF;
    // A row's position is the prototype's index in the factory. Of the line names, 実線 means solid
    // line and なし means none.
    struct Case {
        DWORD kind;
        DWORD flags;
        COLORREF fill;
        const char* line;
    };
    // Flags 0 and a null line: as the class makes them.
    const Case cases[] = {{0x3, 0x311, 0x00A6A600, "実線"}, {0x103, 0, none, "なし"},
                          {0xA3, 0x311, none, "実線"},      {0x43, 0x311, none, "なし"},
                          {0x5, 0x311, 0xA6A6A6, "実線"},   {0x4B, 0x301, 0xFFFFFF, "実線"},
                          {0x10803, 0x301, 0xA6A6A6, "実線"}, {0x11003, 0x301, 0xA6A6A6, "実線"},
                          {0x12003, 0x311, 0xA6A6A6, "実線"}, {0x14003, 0x311, 0xA6A6A6, "実線"},
                          {0x18003, 0x151, none, "実線"},   {0x403, 0x311, none, nullptr},
                          {0x40043, 0x311, none, "実線"},   {0x80005, 0x311, none, nullptr},
                          {0x100003, 0x311, none, nullptr}};
    // The count is asserted first because the loop below indexes cases by prototype number.
    ASSERT_EQ(d.factory.GetPrototypeCount(), int(std::size(cases)));
    for (int i = 0; i < d.factory.GetPrototypeCount(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        kvoGraphicObject* p = d.factory.GetPrototype(i);
        EXPECT_EQ(p->GetKind(), c.kind);
        if (c.flags)
            EXPECT_EQ(p->GetFlags(), c.flags);
        // For text, 0x80005 and the banner the fill column is not compared.
        if (c.kind != 0x403 && c.kind != 0x80005 && c.kind != 0x100003)
            EXPECT_EQ(BrushColour(p), c.fill);
        if (c.line)
            EXPECT_EQ(p->GetLineDraw()->GetName(), CStringFromUtf8(c.line));
    }
    RECT a3;
    d.factory.GetPrototype(7)->GetBoundRect(&a3);
    EXPECT_EQ(a3.right, 4200);
    EXPECT_EQ(a3.bottom, 2970);
    EXPECT_EQ(d.factory.FindPrototype(0x200003), nullptr) << "no prototype for symbols";
}

TEST(kvoObjectFactory, DefaultPrototypesOfEveryBuiltKind)
{
    Defaults d;
    struct Case {
        DWORD kind;
        DWORD flags;
        COLORREF fill; // 0xFFFFFFFF: no brush
        const char* line;
    };
    // These prototypes are found by kind, so the rows do not depend on the list order.
    for (const Case c : {Case{0x3, 0x311, 0x00A6A600, "実線"}, Case{0x43, 0x311, 0xFFFFFFFF, "なし"},
                         Case{0x5, 0x311, 0xA6A6A6, "実線"}, Case{0x4B, 0x301, 0xFFFFFF, "実線"},
                         Case{0x10803, 0x301, 0xA6A6A6, "実線"}, Case{0x11003, 0x301, 0xA6A6A6, "実線"},
                         Case{0x12003, 0x311, 0xA6A6A6, "実線"}, Case{0x14003, 0x311, 0xA6A6A6, "実線"},
                         Case{0x18003, 0x151, 0xFFFFFFFF, "実線"}, Case{0x103, 0x301, 0xFFFFFFFF, "なし"}}) {
        SCOPED_TRACE(c.kind);
        kvoGraphicObject* p = d.factory.FindPrototype(c.kind);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->GetFlags(), c.flags);
        EXPECT_EQ(BrushColour(p), c.fill);
        EXPECT_EQ(p->GetLineDraw()->GetName(), CStringFromUtf8(c.line));
    }
    EXPECT_TRUE(d.factory.FindPrototype(KVO_KIND_TEXT));
    EXPECT_TRUE(d.factory.FindPrototype(KVO_KIND_BANNER));
    EXPECT_EQ(d.factory.GetPrototype(d.factory.GetPrototypeCount() - 1)->GetKind(), KVO_KIND_BANNER);

    kvoObjectFactory later;
    // The argument is the index of the first default to make: 11 skips the first eleven of the
    // fifteen and leaves 15 - 11 = 4.
    later.CreateDefaultPrototypes(11);
    EXPECT_EQ(later.GetPrototypeCount(), 4) << "text, leader-line text, balloon and banner only";
}

TEST(kvoObjectFactory, FindPrototypeOfAKindWithoutOneIsNone)
{
    Defaults d;
    EXPECT_EQ(d.factory.FindPrototype(0x12345), nullptr);
    EXPECT_EQ(d.factory.ClonePrototype(0x12345), nullptr);
    // A new object of that kind is left as it was made.
    const RECT rc{0, 0, 10, 10};
    kvoRect odd(&rc, nullptr, 0x301);
    // The kind is overwritten so that a real rectangle has no matching prototype.
    odd.SetKind(0x12345);
    EXPECT_FALSE(d.factory.ApplyPrototype(&odd));
    EXPECT_EQ(odd.GetFlags(), 0x301u);
    EXPECT_FALSE(d.factory.ApplyPrototype(nullptr));
    kvoObjectFactory empty;
    EXPECT_EQ(empty.FindPrototype(KVO_KIND_RECT), nullptr);
}

TEST(kvoObjectFactory, ApplyPrototypeGivesLineFlagsFillButNotGeometry)
{
    Defaults d;
    const RECT a3{0, 0, 4200, 2970};
    const RECT small{0, 0, 10, 10};
    kvoPaper page(&small, nullptr);
    // A page is the exception to keeping its geometry: it grows from 10 x 10 to the prototype's
    // 4200 x 2970. The ellipse below keeps its bounds and takes flags and fill.
    ASSERT_TRUE(d.factory.ApplyPrototype(&page));
    RECT bounds;
    page.GetBoundRect(&bounds);
    EXPECT_EQ(bounds.right - bounds.left, a3.right);
    EXPECT_EQ(bounds.bottom - bounds.top, a3.bottom);
    EXPECT_EQ(BrushColour(&page), 0xFFFFFFu);

    const RECT rc{5, 6, 70, 80};
    kvoEllipse e(&rc, nullptr, 0x1);
    ASSERT_TRUE(d.factory.ApplyPrototype(&e));
    e.GetBoundRect(&bounds);
    EXPECT_EQ(bounds.left, 5);
    EXPECT_EQ(bounds.bottom, 80);
    EXPECT_EQ(e.GetFlags(), 0x301u);
    EXPECT_EQ(BrushColour(&e), 0xA6A6A6u);
    EXPECT_NE(e.GetFillDraw(), d.factory.FindPrototype(0x11003)->GetFillDraw()) << "a clone, not the prototype's";

    // Line ends of arcs and polygons come along.
    auto* arcProto = static_cast<kvoArc*>(d.factory.FindPrototype(0x18003));
    // Changing the prototype in place stays within this test, as d has its own factory. The arc
    // then has to pick up the new line end.
    arcProto->GetStartLineEnd()->Assign(kvoDrawLineEnd(kvoDrawLineEnd::FindLineEndRecord(2)));
    kvoArc arc(&rc, nullptr, 0x151, 0, 90);
    ASSERT_TRUE(d.factory.ApplyPrototype(&arc));
    EXPECT_EQ(arc.GetStartLineEnd()->nId, arcProto->GetStartLineEnd()->nId);
    EXPECT_EQ(arc.GetFillDraw(), nullptr);
}

TEST(kvoObjectFactory, AddReplaceAndCloneUseTheFirstPrototypeOfAKind)
{
    kvoObjectFactory f;
    const RECT rc{0, 0, 100, 100};
    auto* first = new kvoRect(&rc, nullptr, 0x301);
    auto* second = new kvoRect(&rc, nullptr, 0x311);
    f.AddPrototype(first);
    f.AddPrototype(second);
    // A null prototype is ignored, so the count stays at two.
    f.AddPrototype(nullptr);
    EXPECT_EQ(f.GetPrototypeCount(), 2);
    EXPECT_EQ(f.FindPrototype(KVO_KIND_RECT), first);
    kvoRect target(&rc, nullptr, 0);
    f.ApplyPrototype(&target);
    EXPECT_EQ(target.GetFlags(), 0x301u);
    std::unique_ptr<kvoGraphicObject> clone(f.ClonePrototype(KVO_KIND_RECT));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetFlags(), 0x301u);

    // Replacing swaps the first one and moves the kind to the end.
    auto* replacement = new kvoRect(&rc, nullptr, 0x101);
    // The list goes from first, second to second, replacement. A search from the front now finds
    // second, so the new prototype is not the one used while an older one of its kind remains.
    f.ReplacePrototype(replacement);
    EXPECT_EQ(f.GetPrototypeCount(), 2);
    EXPECT_EQ(f.FindPrototype(KVO_KIND_RECT), second);
    EXPECT_EQ(f.GetPrototype(1), replacement);

    // A kind without a prototype: nothing added, the object stays ours.
    kvoEllipse stray(&rc, nullptr, 0x301);
    // The ellipse lives on the stack, so a factory that took it over would later delete an object
    // that was never allocated with new.
    f.ReplacePrototype(&stray);
    EXPECT_EQ(f.GetPrototypeCount(), 2);
}

TEST(kvoDocument, InsertPageTakesThePagePrototype)
{
    // InsertPage reads the shared factory, so its prototypes must exist before the page is made.
    kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);
    kvoDocument doc;
    doc.Initialize();
    doc.InsertPage(1);
    kvoPaper* page = doc.GetCanvas()->GetPage(1);
    ASSERT_TRUE(page);
    RECT bounds;
    page->GetBoundRect(&bounds);
    EXPECT_EQ(bounds.right - bounds.left, 4200);
    EXPECT_EQ(BrushColour(page), 0xFFFFFFu);
    // The shared instance outlives the test body, so it is destroyed here to keep its prototypes
    // out of the tests that follow.
    kvoObjectFactory::DestroyInstance();
}
