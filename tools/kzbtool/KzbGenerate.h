#pragma once

// Reproducible documents of mixed objects, for tests and benchmarks: every
// kind of object the factory makes, groups inside groups and every fill
// painter, spread over the pages.

#include "platform/base/Types.h"

#include <cstdint>
#include <vector>

class kvoDocument;

namespace kzb {

struct GenerateOptions {
    int objects = 20;   // top-level objects, spread over the pages
    int pages = 1;
    uint32_t seed = 1;
};

// The kind words the generator makes, in the order it cycles through them.
std::vector<DWORD> GeneratedKinds();

// Fills a freshly initialised document; returns how many objects were made,
// group children counted, pages not.
int Generate(kvoDocument& doc, const GenerateOptions& options);

} // namespace kzb
