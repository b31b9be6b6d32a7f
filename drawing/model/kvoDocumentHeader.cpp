#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGraphicObject.h"

#include <utility>

namespace {

DocumentFileHeaderResolver g_resolver = nullptr;

} // namespace

// The document's own header; tests may name another through the resolver.
kvoFileHeader* GetDocumentFileHeader(kvoDocument* doc)
{
    if (g_resolver)
        return g_resolver(doc);
    return doc ? doc->GetFileHeader() : nullptr;
}

DocumentFileHeaderResolver SetDocumentFileHeaderResolver(DocumentFileHeaderResolver resolver)
{
    return std::exchange(g_resolver, resolver);
}
