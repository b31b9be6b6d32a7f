// A document of any bytes, flat or compound: opened, its first page drawn
// small as the thumbnail draws it, saved and opened again.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "platform/image/CDib.h"

#include <memory>

namespace fuzz {

int Document(const uint8_t* data, size_t size)
{
    const std::string path = WriteScratch("input.kzb", data, size);
    kvoDocument doc;
    if (!doc.OnOpenDocument(path.c_str()))
        return 0;
    Reached();
    if (kvoCanvas* canvas = doc.GetCanvas())
        if (kvoPaper* page = canvas->GetCurrentPage())
            std::unique_ptr<CDib>(doc.MakeThumbnail(page, 48, 48));
    const std::string saved = WriteScratch("saved.kzb", nullptr, 0);
    if (doc.OnSaveDocument(saved.c_str())) {
        kvoDocument again;
        again.OnOpenDocument(saved.c_str());
    }
    return 0;
}

} // namespace fuzz
