#include "drawing/model/kvoGraphicObject.h"

#include <utility>

namespace {

DocumentFileHeaderResolver g_resolver = nullptr;

} // namespace

// No document class yet: archives are read and written without a header,
// which the object head does not consult, unless a resolver names one.
kvoFileHeader* GetDocumentFileHeader(kvoDocument* doc)
{
    return g_resolver ? g_resolver(doc) : nullptr;
}

DocumentFileHeaderResolver SetDocumentFileHeaderResolver(DocumentFileHeaderResolver resolver)
{
    return std::exchange(g_resolver, resolver);
}
