/*
 * Turns a kind word into a drawing object and keeps prototypes whose attributes new objects take
 * over. CreateObject walks an ordered table of class bits and maker functions, and RegisterMaker
 * swaps single entries of it. The prototypes are a separate list, searched by the whole kind word
 * instead of by bits: CreateDefaultPrototypes fills it, ApplyPrototype copies attributes from it
 * onto an existing object and ClonePrototype copies a whole one. Both halves hand out the same
 * m_pViewport, so ForgetViewport has to clear it from the factory and from the prototypes, down to
 * their handles and parts.
 */
#include "drawing/model/kvoObjectFactory.h"

#include "drawing/model/kvoArc.h"
#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoBanner.h"
#include "platform/textdraw/BannerParam.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoChord.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoLineDraw.h"
#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoOleObject.h"
#include "drawing/model/kvoPaletteServices.h"
#include "drawing/model/kvoPie.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoSymbol.h"
#include "drawing/model/kvoText.h"
#include "platform/textdraw/TextDrawParams.h"

namespace {

constexpr DWORD kObjectFlags = 0x311;

kvoGraphicObject* MakeCanvas(const RECT*, kvoViewport* owner)
{
    return new kvoCanvas(owner);
}

kvoGraphicObject* MakePaper(const RECT* rect, kvoViewport* owner)
{
    return new kvoPaper(rect, owner);
}

// The plan's picture goes into the pool of the document being read.
kvoGraphicObject* MakeFloorPlan(const RECT*, kvoViewport* owner)
{
    // A maker is a plain function with no factory passed in, so it reaches the document through
    // the singleton.
    kvoDocument* doc = kvoObjectFactory::GetInstance()->GetDocument();
    return GetPaletteServices()->CreateFloorPlanObject(owner, doc ? doc->GetImagePool() : nullptr, kObjectFlags);
}

kvoGraphicObject* MakeGroup(const RECT* rect, kvoViewport* owner)
{
    return new kvoGroup(rect, owner, kObjectFlags);
}

// The creator gives it the real item index; the factory its document.
kvoGraphicObject* MakeOle(const RECT* rect, kvoViewport* owner)
{
    return new kvoOleObject(rect, 0, owner, nullptr);
}

// The picture comes from the painter's record when the object is read.
kvoGraphicObject* MakeImage(const RECT*, kvoViewport* owner)
{
    return new kvoImage(nullptr, nullptr, owner);
}

kvoGraphicObject* MakeRect(const RECT* rect, kvoViewport* owner)
{
    return new kvoRect(rect, owner, kObjectFlags);
}

// The symbol comes from the painter's record when the object is read.
kvoGraphicObject* MakeSymbol(const RECT* rect, kvoViewport* owner)
{
    return new kvoSymbol(rect, owner, kObjectFlags);
}

kvoGraphicObject* MakeBanner(const RECT* rect, kvoViewport* owner)
{
    const kvoBannerParam style;
    return new kvo2DBanner(rect, owner, &style, kObjectFlags);
}

kvoGraphicObject* MakeText(const RECT* rect, kvoViewport* owner)
{
    return CreateDefaultText(rect, owner);
}

kvoGraphicObject* MakeRoundRect(const RECT* rect, kvoViewport* owner)
{
    return new kvoRoundRect(rect, owner, kObjectFlags);
}

kvoGraphicObject* MakeEllipse(const RECT* rect, kvoViewport* owner)
{
    return new kvoEllipse(rect, owner, kObjectFlags);
}

kvoGraphicObject* MakeChord(const RECT* rect, kvoViewport* owner)
{
    return new kvoChord(rect, owner, kObjectFlags, 0, 180);
}

kvoGraphicObject* MakePie(const RECT* rect, kvoViewport* owner)
{
    return new kvoPie(rect, owner, kObjectFlags, 0, 180);
}

// Arcs are open outlines: visible, build handles, open, live.
kvoGraphicObject* MakeArc(const RECT* rect, kvoViewport* owner)
{
    return new kvoArc(rect, owner, 0x151, 0, 180);
}

kvoGraphicObject* MakePolygon(const RECT*, kvoViewport* owner)
{
    return new kvoPolygon(owner);
}

// One point and no parts yet: the tool gives it its line, a reader its record.
kvoGraphicObject* MakeLineText(const RECT*, kvoViewport* owner)
{
    auto* text = new kvoLineText;
    text->GetLineDraw()->CopyFrom(kvoSolidLine);
    const POINT origin{0, 0};
    // The qualified call bypasses kvoLineText's own SetPoints, which would build a line and a
    // default text box at once. Code that meets such an object has to allow for a null line and
    // text, as ApplyPrototype does.
    text->kvoGraphicObject::SetPoints(&origin, 1, owner, kObjectFlags);
    return text;
}

// A balloon around a plain rectangle body; the balloon tool puts the body
// the user drew in its place.
kvoGraphicObject* MakeBalloon(const RECT* rect, kvoViewport* owner)
{
    auto* balloon = new kvoBalloon(nullptr);
    balloon->SetBody(new kvoRect(rect, owner, kObjectFlags), owner, kObjectFlags);
    return balloon;
}

kvoObjectFactory* g_instance = nullptr;

} // namespace

kvoText* CreateDefaultText(const RECT* rect, kvoViewport* owner)
{
    // The parameters carry bare pointers into these two strings; being static, the strings outlive
    // each text made from them.
    static const CString face = "ＭＳ Ｐゴシック"_sj;
    static const CString prompt = "文字を入力してください"_sj;
    TextDrawParams params{};
    params.face = face.GetString();
    params.charWidth = 100;
    params.charHeight = 100;
    params.style = 1;
    params.underline = 5;
    params.charSpacing = 1;
    params.alignment = 1;
    params.lineSpacing = 1;
    params.direction = 0;
    params.rotation = 0;
    params.lineBreak = 1;
    params.text = prompt.GetString();
    return new kvoText(rect, owner, &params, kObjectFlags);
}

namespace {

// Clears the viewport from o and, by recursion, from its handles and parts, since each of them
// holds an owner pointer of its own. A null object ends the recursion, so callers pass on a
// missing centre handle or part untested.
void ForgetViewportIn(kvoGraphicObject* o, const kvoViewport* viewport)
{
    if (!o)
        return;
    if (o->GetOwnerViewport() == viewport)
        o->SetOwnerViewport(nullptr);
    ForgetViewportIn(o->GetCenterHandle(), viewport);
    for (int i = 0; i < o->GetVertexHandleCount(); ++i)
        ForgetViewportIn(o->GetVertexHandle(i), viewport);
    for (int i = 0; i < o->GetFrameHandleCount(); ++i)
        ForgetViewportIn(o->GetFrameHandle(i), viewport);
    // A kvoLineText is also a kvoGroup, so its test has to stand before the group's for its own
    // branch to be reached.
    if (auto* balloon = dynamic_cast<kvoBalloon*>(o)) {
        ForgetViewportIn(balloon->GetBody(), viewport);
        ForgetViewportIn(balloon->GetText(), viewport);
    } else if (auto* leader = dynamic_cast<kvoLineText*>(o)) {
        ForgetViewportIn(leader->GetLine(), viewport);
        ForgetViewportIn(leader->GetText(), viewport);
    } else if (auto* group = dynamic_cast<kvoGroup*>(o)) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            ForgetViewportIn(group->GetChild(i), viewport);
    }
}

} // namespace

// Covers the factory and its prototypes only: objects already handed out are not tracked here and
// keep their pointer. Afterwards makers are called with a null owner until the factory has another
// viewport.
void kvoObjectFactory::ForgetViewport(const kvoViewport* viewport)
{
    if (!viewport)
        return;
    if (m_pViewport == viewport)
        m_pViewport = nullptr;
    for (kvoGraphicObject* p : m_prototypes)
        ForgetViewportIn(p, viewport);
}

kvoObjectFactory* kvoObjectFactory::GetInstance()
{
    if (!g_instance)
        g_instance = new kvoObjectFactory;
    return g_instance;
}

// Unlike GetInstance this creates nothing: it gives null before the first use and again after
// DestroyInstance.
kvoObjectFactory* kvoObjectFactory::GetExistingInstance()
{
    return g_instance;
}

void kvoObjectFactory::DestroyInstance()
{
    // Deleting null does nothing, so a repeated call is harmless. With the pointer reset, the next
    // GetInstance builds a new factory with the standard makers, and replacements set by
    // RegisterMaker are gone.
    delete g_instance;
    g_instance = nullptr;
}

kvoObjectFactory::kvoObjectFactory()
    // The order in which the class bits are tested: a word may carry the bits
    // of several ancestors, and the most derived class comes first.
    : m_makers{{0x200, &MakeCanvas},       {0x8, &MakePaper},        {0x40000, &MakeLineText},
               {0x100000, &MakeBanner},    {0x400000, &MakeFloorPlan}, {0x40, &MakeGroup},
               {0x80, &MakeOle},                {0x100, &MakeImage},         {0x400, &MakeText},
               {0x800, &MakeRoundRect},    {0x1000, &MakeEllipse},   {0x2000, &MakeChord},
               {0x4000, &MakePie},         {0x8000, &MakeArc},       {0x200000, &MakeSymbol},
               {0x2, &MakeRect},           {0x80000, &MakeBalloon},       {0x4, &MakePolygon}}
{
}

kvoObjectFactory::~kvoObjectFactory() = default;

// Swaps the maker in place, so the entry keeps its rank in the test order. The old maker is
// returned so that a caller can put it back or call it from the new one; a bit that is not in the
// table registers nothing and gives null.
kvoObjectFactory::Maker kvoObjectFactory::RegisterMaker(DWORD kindBit, Maker maker)
{
    for (Entry& e : m_makers)
        if (e.bit == kindBit) {
            Maker old = e.make;
            e.make = maker;
            return old;
        }
    return nullptr;
}

kvoGraphicObject* kvoObjectFactory::CreateObject(UINT kind, const RECT* rect)
{
    // The first matching entry wins. A line text's kind 0x40043 holds 0x40000, 0x40 and 0x2;
    // 0x40000 stands before the group's 0x40 and the rectangle's 0x2, so MakeLineText is called.
    for (const Entry& e : m_makers) {
        if (!(kind & e.bit))
            continue;
        kvoGraphicObject* made = e.make ? e.make(rect, m_pViewport) : nullptr;
        // MakeOle passes no document, so it is set here; for a null object the cast gives null and
        // the step is skipped.
        if (auto* ole = dynamic_cast<kvoOleObject*>(made))
            ole->SetDocument(GetDocument());
        // The search ends here even when the maker is null or made nothing, because going on could
        // build an ancestor class for the same word.
        return made;
    }
    return nullptr;
}

kvoGraphicObject* kvoObjectFactory::CreateObjectOfKind(UINT kind)
{
    const RECT empty{0, 0, 0, 0};
    const RECT ole{0, 0, 800, 500};
    // Only a word with bit 0x80 starts at 800 by 500; the others get an empty rectangle and take
    // their real geometry later.
    return CreateObject(kind, (kind & 0x80) ? &ole : &empty);
}

// --- prototypes -------------------------------------------------------------------

void kvoObjectFactory::AddPrototype(kvoGraphicObject* prototype)
{
    // Kinds are not compared here. Of two prototypes with the same kind FindPrototype returns the
    // one added first, so use ReplacePrototype to change an existing one.
    if (prototype)
        m_prototypes.Add(prototype);
}

// Takes p over only when a prototype of the same kind is there to be replaced, and deletes that
// one. Without a match the list stays as it was and p is still the caller's.
void kvoObjectFactory::ReplacePrototype(kvoGraphicObject* p)
{
    if (!p)
        return;
    for (int i = 0; i < m_prototypes.GetCount(); ++i) {
        kvoGraphicObject* old = m_prototypes.GetAt(i);
        if (old->GetKind() == p->GetKind()) {
            m_prototypes.RemoveAt(i);
            delete old;
            m_prototypes.Add(p);
            return;
        }
    }
}

kvoGraphicObject* kvoObjectFactory::FindPrototype(UINT kind)
{
    // Another kind's prototype would hand its attributes to the wrong class.
    for (kvoGraphicObject* p : m_prototypes)
        if (p->GetKind() == kind)
            return p;
    return nullptr;
}

BOOL kvoObjectFactory::ApplyPrototype(kvoGraphicObject* obj)
{
    if (!obj)
        return FALSE;
    // This happens even when no prototype is found and the result is FALSE; an owner the object
    // already has is kept.
    if (!obj->GetOwnerViewport())
        obj->SetOwnerViewport(m_pViewport);
    kvoGraphicObject* p = FindPrototype(obj->GetKind());
    if (!p)
        return FALSE;
    obj->GetLineDraw()->CopyFrom(*p->GetLineDraw());
    obj->SetFlags(p->GetFlags());
    const DWORD kind = obj->GetKind();
    // A picture's painter holds its picture; the prototype's holds none.
    if (!(kind & KVO_KIND_PICTURE_BIT))
        obj->SetFillDraw(p->GetFillDraw() ? p->GetFillDraw()->Clone() : nullptr);
    // FindPrototype compares whole kind words, so obj and p have the same kind here; the static
    // casts in all the branches rest on that.
    if (kind & KVO_KIND_POLYGON_BIT) {
        auto* to = static_cast<kvoPolygon*>(obj);
        auto* from = static_cast<kvoPolygon*>(p);
        to->GetFirstLineEnd()->Assign(*from->GetFirstLineEnd());
        to->GetLastLineEnd()->Assign(*from->GetLastLineEnd());
    } else if (kind & KVO_KIND_PAPER_BIT) {
        // Paper takes over the prototype's bounds too, not just its style.
        RECT bounds;
        p->GetBoundRect(&bounds);
        static_cast<kvoPaper*>(obj)->SetPaperRect(&bounds);
    } else if (kind & KVO_KIND_LINE_TEXT_BIT) {
        auto* to = static_cast<kvoLineText*>(obj);
        auto* from = static_cast<kvoLineText*>(p);
        if (to->GetLine() && from->GetLine()) {
            to->GetLine()->GetFirstLineEnd()->Assign(*from->GetLine()->GetFirstLineEnd());
            to->GetLine()->GetLastLineEnd()->Assign(*from->GetLine()->GetLastLineEnd());
        }
        if (to->GetText() && from->GetText()) {
            // ReplaceText makes the text a child of the target, so it gets a clone and the
            // prototype keeps its own. The target's former text is deleted, and pointers to it
            // must not be used afterwards.
            kvoGraphicObject* text = from->GetText()->Clone();
            text->SetOwnerViewport(m_pViewport);
            to->ReplaceText(static_cast<kvoText*>(text));
        }
    } else if (kind & KVO_KIND_ARC_BIT) {
        auto* to = static_cast<kvoArc*>(obj);
        auto* from = static_cast<kvoArc*>(p);
        to->GetStartLineEnd()->Assign(*from->GetStartLineEnd());
        to->GetEndLineEnd()->Assign(*from->GetEndLineEnd());
    }
    return TRUE;
}

// Copies the whole prototype, geometry included, into an object the caller owns. A viewport the
// clone brought along is kept; no prototype of that kind gives null.
kvoGraphicObject* kvoObjectFactory::ClonePrototype(UINT kind)
{
    kvoGraphicObject* p = FindPrototype(kind);
    if (!p)
        return nullptr;
    kvoGraphicObject* clone = p->Clone();
    if (clone && !clone->GetOwnerViewport())
        clone->SetOwnerViewport(m_pViewport);
    return clone;
}

// Adds the prototypes whose index is at least first: 0 adds all fifteen, 13 only the balloon and
// the banner. The indices are therefore part of the contract with callers and must not be
// renumbered.
void kvoObjectFactory::CreateDefaultPrototypes(int first)
{
    const RECT empty{0, 0, 0, 0};
    // A3 landscape.
    const RECT a3{0, 0, 4200, 2970};
    const COLORREF grey = 0xA6A6A6;
    auto add = [&](int index, kvoGraphicObject* p, DWORD flags, kvoFillDraw* fill, const kvoLineDraw* line) {
        // The object and its fill are already built when the index is tested, so a skipped entry
        // has to delete both. The line style is a shared constant and is left alone.
        if (index < first) {
            delete p;
            delete fill;
            return;
        }
        // Zero flags, a null fill or a null line mean that the object keeps what its constructor
        // gave it.
        if (flags)
            p->SetFlags(flags);
        if (fill)
            p->SetFillDraw(fill);
        if (line)
            p->GetLineDraw()->CopyFrom(*line);
        AddPrototype(p);
    };
    // A COLORREF is laid out as 0x00BBGGRR, so 0x00A6A600 has blue and green at 0xA6 and no red, a
    // dark cyan.
    add(0, new kvoRect(&empty, m_pViewport, kObjectFlags), 0x311, new kvoBrushDraw(0x00A6A600), &kvoSolidLine);
    {
        auto* image = new kvoImage(nullptr, "", m_pViewport);
        add(1, image, 0, nullptr, &kvoNoLine);
    }
    {
        auto* ole = new kvoOleObject(&empty, 0, m_pViewport, GetDocument());
        add(2, ole, 0, nullptr, &kvoSolidLine);
    }
    {
        auto* group = new kvoGroup(&empty, m_pViewport, kObjectFlags);
        // Passing a null fill to add would leave the group's fill in place, so it is removed here.
        group->SetFillDraw(nullptr);
        add(3, group, 0x311, nullptr, &kvoNoLine);
    }
    {
        auto* polygon = new kvoPolygon(m_pViewport);
        const POINT points[3] = {{0, 0}, {0, 0}, {0, 0}};
        polygon->SetPoints(points, 3, m_pViewport, kObjectFlags);
        add(4, polygon, 0x311, new kvoBrushDraw(grey), &kvoSolidLine);
    }
    add(5, new kvoPaper(&a3, m_pViewport), 0x301, new kvoBrushDraw(0xFFFFFF), &kvoSolidLine);
    // The flags given to add replace the constructor's 0x311, so this prototype ends with 0x301,
    // and ApplyPrototype passes that value on.
    add(6, new kvoRoundRect(&empty, m_pViewport, kObjectFlags), 0x301, new kvoBrushDraw(grey), &kvoSolidLine);
    add(7, new kvoEllipse(&a3, m_pViewport, kObjectFlags), 0x301, new kvoBrushDraw(grey), &kvoSolidLine);
    add(8, new kvoChord(&a3, m_pViewport, kObjectFlags, 0, 180), 0x311, new kvoBrushDraw(grey), &kvoSolidLine);
    add(9, new kvoPie(&a3, m_pViewport, kObjectFlags, 0, 180), 0x311, new kvoBrushDraw(grey), &kvoSolidLine);
    {
        auto* arc = new kvoArc(&a3, m_pViewport, 0x151, 0, 180);
        arc->SetFillDraw(nullptr);
        add(10, arc, 0x151, nullptr, &kvoSolidLine);
    }
    // The maker is called directly, not through the table, so a replacement set by RegisterMaker
    // has no effect on this prototype.
    add(11, MakeText(&empty, m_pViewport), 0x311, nullptr, nullptr);
    {
        auto* leader = new kvoLineText;
        const POINT origin{0, 0};
        // Here the class's own SetPoints runs, unlike in MakeLineText, so the prototype gets the
        // line and text that ApplyPrototype copies from. It comes before add, which then sets
        // flags and line style on the finished leader.
        leader->SetPoints(&origin, 1, m_pViewport, kObjectFlags);
        add(12, leader, 0x311, nullptr, &kvoSolidLine);
    }
    add(13, MakeBalloon(&empty, m_pViewport), 0x311, nullptr, nullptr);
    add(14, MakeBanner(&empty, m_pViewport), 0x311, nullptr, nullptr);
}
