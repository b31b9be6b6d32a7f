#pragma once

// The program's own starter set, drawn here with the program's libraries:
// templates and their filter file, palette parts, portraits, the company
// objects, product and perspective pictures, textures and patterns. The
// same program on the same machine writes the same bytes every run.

#include <QString>

namespace starterset {

// Bumped whenever the set gains files: a start seeds a new version once.
constexpr const char* kVersion = "1";

// Writes the set into folder (made when missing); extra, when given, is a
// folder whose files (its *.py scripts left out) join the set as they are.
// FALSE, with the reason on stderr, when a file could not be written.
bool Generate(const QString& folder, const QString& extra);

} // namespace starterset
