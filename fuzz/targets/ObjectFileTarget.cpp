// Object files (*.dmv) from any bytes: read from disk as the palettes do;
// an object that comes back is previewed as the palette previews it, and
// one with its stored preview is written to an object file again and read
// once more.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoImagePool.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoViewport.h"
#include "platform/image/CDib.h"

#include <memory>

namespace fuzz {

namespace {

struct ObjectWorld {
    kvoViewport viewport;
    kvoDocument doc;
    ObjectWorld()
    {
        kvoObjectFactory::GetInstance()->SetOwnerViewport(&viewport);
        doc.Initialize();
    }
};

ObjectWorld& World()
{
    static ObjectWorld* world = new ObjectWorld;
    return *world;
}

void RoundTrip(ObjectWorld& world, kvoGraphicObject* read, CDib* picture, const CString& title, const CString& text2)
{
    std::unique_ptr<kvoGraphicObject> object(read);
    std::unique_ptr<CDib> preview(picture);
    delete CreateThumbNail(nullptr, object.get(), 60, 60);
    if (!preview)
        return;
    const std::string again = WriteScratch("object-again.dmv", nullptr, 0);
    if (WriteObjectFile(again.c_str(), object.get(), &world.doc, title, text2, preview.release())) {
        kvoGraphicObject* second = nullptr;
        ReadObjectFile(again.c_str(), &second, &world.doc, nullptr, nullptr, nullptr);
        delete second;
    }
}

} // namespace

int ObjectFile(const uint8_t* data, size_t size)
{
    ObjectWorld& world = World();
    const std::string path = WriteScratch("object.dmv", data, size);
    kvoGraphicObject* read = nullptr;
    CDib* picture = nullptr;
    CString title, text2;
    if (ReadObjectFile(path.c_str(), &read, &world.doc, &title, &text2, &picture)) {
        Reached();
        RoundTrip(world, read, picture, title, text2);
    }
    // The objects are gone: their pictures may go too.
    world.doc.GetImagePool()->RemoveAll();
    return 0;
}

} // namespace fuzz

