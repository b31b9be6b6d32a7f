#include "drawing/model/kvoObjectFactory.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoPaletteServices.h"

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

kvoGraphicObject* MakeFloorPlan(const RECT*, kvoViewport* owner)
{
    return GetPaletteServices()->CreateFloorPlanObject(owner, nullptr, kObjectFlags);
}

kvoGraphicObject* MakeGroup(const RECT* rect, kvoViewport* owner)
{
    return new kvoGroup(rect, owner, kObjectFlags);
}

kvoGraphicObject* MakeRect(const RECT* rect, kvoViewport* owner)
{
    return new kvoRect(rect, owner, kObjectFlags);
}

kvoObjectFactory* g_instance = nullptr;

} // namespace

kvoObjectFactory* kvoObjectFactory::GetInstance()
{
    if (!g_instance)
        g_instance = new kvoObjectFactory;
    return g_instance;
}

void kvoObjectFactory::DestroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

kvoObjectFactory::kvoObjectFactory()
    // The order in which the class bits are tested: a word may carry the bits
    // of several ancestors, and the most derived class comes first.
    : m_makers{{0x200, &MakeCanvas},   {0x8, &MakePaper},    {0x40000, nullptr}, {0x100000, nullptr},
               {0x400000, &MakeFloorPlan}, {0x40, &MakeGroup}, {0x80, nullptr},    {0x100, nullptr},
               {0x400, nullptr},       {0x800, nullptr},     {0x1000, nullptr},  {0x2000, nullptr},
               {0x4000, nullptr},      {0x8000, nullptr},    {0x200000, nullptr}, {0x2, &MakeRect},
               {0x80000, nullptr},     {0x4, nullptr}}
{
}

kvoObjectFactory::~kvoObjectFactory() = default;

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
    for (const Entry& e : m_makers)
        if (kind & e.bit)
            return e.make ? e.make(rect, m_pViewport) : nullptr;
    return nullptr;
}

kvoGraphicObject* kvoObjectFactory::CreateObjectOfKind(UINT kind)
{
    const RECT empty{0, 0, 0, 0};
    const RECT ole{0, 0, 800, 500};
    return CreateObject(kind, (kind & 0x80) ? &ole : &empty);
}
