#pragma once

// The name a local edit is set aside under when the group changed the same
// file: "X" becomes "X(1)", "X(3)" becomes "X(4)", a rule "a.xml" becomes
// "a(1).xml", each the first free one among `existingNames`. Both nimbrel's
// update run and the component use it, so that a copy never overwrites one
// made by the other.

#include "platform/text/CStringW.h"

#include <cstddef>
#include <vector>

// The longest name (UTF-8 bytes) a shared file may have.
constexpr size_t kMaxSharedNameBytes = 240;

// `type` 2 (reading rules) keeps the extension after the counter. The name
// chosen is added to `existingNames`; the comparison is exact, as the file
// system's is. A name near the length limit loses characters at the end of
// its stem, so its copy can still be shared.
CStringW MakeConflictName(int type, const CStringW& fileName, std::vector<CStringW>& existingNames);
