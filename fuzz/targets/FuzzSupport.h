#pragma once

// Small helpers of the fuzz targets.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Each target calls this once its reader has taken an input in (the read
// succeeded, or found what it looks for). A target none of whose inputs
// ever gets there only measures its own start-up: the libFuzzer programs
// stop on it and the replay test fails.
void Reached();
// How many inputs got there since the process started.
int64_t ReachedCount();

// A file of the given bytes under the private data root, rewritten per input.
std::string WriteScratch(const char* name, const uint8_t* data, size_t size);

// Pictures stating more pixels than this are skipped (0: none is). The
// libFuzzer programs set it: such a picture costs only its size, which the
// readers bound, and would time every run out under the sanitizers; the
// replay test still draws the stored ones whole.
void SetPixelLimit(int64_t pixels);
// Whether the picture bytes state more pixels than the limit.
bool OverPixelLimit(const uint8_t* data, size_t size);
// Whether so many pixels are more than the limit.
bool OverPixelLimit(int64_t pixels);

// A vector picture file (Windows metafile, DXF) read as the program reads
// a picture file, by its content, then drawn straight and mirrored.
int ReadAndDrawVectorPicture(const uint8_t* data, size_t size);

} // namespace fuzz
