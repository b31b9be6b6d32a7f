#pragma once

// The prepared property outlines of db.xdb (物件情報 of the common data
// folder): a root whose SET children each hold a Title and a Body.

#include "platform/text/CString.h"

#include <vector>

struct OutlineSample {
    CString title;
    CString body;
};

// Entry 0 is "  選択 ↓  " with an empty body, then one entry per SET that
// has a Title; a SET without Body gives an empty body. Title and Body pair
// within their SET, so a broken SET never shifts the ones after it. A file
// that is missing or does not read gives entry 0 alone.
std::vector<OutlineSample> LoadOutlineSamples(const CString& path);

// A Body as stored: line breaks become CR LF, then a line break right after
// the start tag and one followed by tabs before the end tag are dropped.
// A text without them keeps every character.
CString OutlineSampleBody(const CString& stored);

// The samples file of the common data folder.
CString OutlineSamplesPath();
