#include "drawing/model/kvoGraphicObject.h"

// No document class yet: archives are read and written without a header,
// which the object head does not consult.
kvoFileHeader* GetDocumentFileHeader(kvoDocument*)
{
    return nullptr;
}
