#pragma once

// The read-only starter set installed with the program (templates, palette
// parts, textures, patterns, samples) seeds the user's common data folder
// once per set version: only files that are missing are copied, nothing is
// replaced, and a file the user deleted is not brought back.

#include "platform/text/CString.h"

// The list, in the common data folder, of the set version seeded last and
// every file seeded so far: "version V" first, then one path a line,
// relative to the folder, UTF-8.
inline constexpr const char* kSeededListName = ".starter-seeded";
// The set's version, in the set's own top folder: one line.
inline constexpr const char* kStarterVersionName = ".starter-version";

// Copies what is new in starterFolder into commonFolder and returns how many
// files were copied. A set of the version seeded last is not looked at
// again. Files already in commonFolder are never replaced.
int SeedStarterSet(const CString& starterFolder, const CString& commonFolder);

// The set this program seeds from: BRINKELT_STARTER_SET when it is set (an
// empty value: none); otherwise share/brinkelt/commondata of the
// installation, or "commondata" beside a build's program, which is not used
// under BRINKELT_ROOT (tests start on an empty data root unless they ask for
// the set). Empty when there is none.
CString StarterSetFolder();
