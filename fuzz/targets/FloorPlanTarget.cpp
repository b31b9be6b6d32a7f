// Floor plans from any bytes: once as a floor-plan object file (*.qvt),
// whose plan is then scaled, copied and written and read back, and once as
// the object record of a floor plan, as object files and the clipboard hold
// it, whose object is then written again and copied.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoMemFile.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoViewport.h"
#include "drawing/model/qelQVTObject.h"

#include <memory>
#include <vector>

namespace fuzz {

namespace {

struct PlanWorld {
    kvoViewport viewport;
    qelFloorPlanServices services;
    kvoDocument doc;
    PlanWorld()
    {
        kvoObjectFactory::GetInstance()->SetOwnerViewport(&viewport);
        SetPaletteServices(&services);
    }
};

PlanWorld& World()
{
    static PlanWorld* world = new PlanWorld;
    return *world;
}

// Written and read back as the clipboard does it, pictures inside.
void RoundTrip(qelQVTObject* plan, kvoFileHeader* header)
{
    kvoMemFile out(1024);
    if (!plan->Write(&out, header))
        return;
    kvoMemFile in(out.GetData(), out.GetFileSize(), 1024);
    BYTE kind[4];
    if (in.Read(kind, 4) != 4)
        return;
    qelQVTObject back(nullptr, &World().viewport, World().doc.GetImagePool(), 0x311);
    back.Read(&in, header);
}

void ReadBoth(const uint8_t* data, size_t size, kvoFileHeader* header)
{
    PlanWorld& world = World();
    kvoScopedHeaderVersion version(header, KVO_VERSION_CLIPBOARD);

    {
        qelQVTObject plan(nullptr, &world.viewport, world.doc.GetImagePool(), 0x311);
        if (kvoImage* picture = plan.LoadMetafileBytes(data, size, world.doc.GetImagePool())) {
            Reached();
            plan.AddChild(picture);
            plan.SetPictureIndex(0);
            plan.SetScale(1.0 / 75);
            std::unique_ptr<kvoGraphicObject> copy(plan.Clone());
            RoundTrip(&plan, header);
        }
    }

    std::vector<BYTE> bytes(data, data + size);
    kvoMemFile file(bytes.data(), UINT(bytes.size()), 1024);
    qelQVTObject record(nullptr, &world.viewport, world.doc.GetImagePool(), 0x311);
    if (record.Read(&file, header)) {
        Reached();
        record.Recalc();
        std::unique_ptr<kvoGraphicObject> copy(record.Clone());
        RoundTrip(&record, header);
    }
}

} // namespace

int FloorPlan(const uint8_t* data, size_t size)
{
    PlanWorld& world = World();
    world.doc.Initialize();
    kvoObjectFactory::GetInstance()->SetDocument(&world.doc);
    ReadBoth(data, size, world.doc.GetFileHeader());
    world.doc.ClearContents();
    return 0;
}

} // namespace fuzz
