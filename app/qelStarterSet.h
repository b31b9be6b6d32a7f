#pragma once

// The read-only starter set installed beside the program (the folder
// "commondata") seeds the user's common data folder: each of its files is
// copied once, when it is not there yet, and is not brought back after the
// user deleted it.

#include "platform/text/CString.h"

// The name of the list, in the common data folder, of every file seeded so
// far (one path a line, relative to the folder, UTF-8).
inline constexpr const char* kSeededListName = ".starter-seeded";

// Copies what is new in starterFolder into commonFolder; returns how many
// files were copied. Files already in commonFolder are never replaced.
int SeedStarterSet(const CString& starterFolder, const CString& commonFolder);

// The installed starter set: "commondata" beside the program.
CString StarterSetFolder();
