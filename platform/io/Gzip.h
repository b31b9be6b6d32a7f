#pragma once

// gzip members (RFC 1952) packed and unpacked in memory with zlib: the form
// in which the image pool and the floor-plan archives keep their files.

#include "platform/base/Types.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace Gzip {

// One gzip member holding data; false only when zlib itself fails.
bool Compress(const BYTE* data, size_t size, std::vector<BYTE>& out);
// The data of every member in turn (gzip reads concatenated members as one
// file). False, with out untouched, for anything that is not a complete
// gzip file with matching checksums, or that unpacks to more than limit bytes.
// With expected, the bytes the caller knows it will unpack to (at most), they
// are unpacked into one buffer of that size, never moved again.
bool Decompress(const BYTE* data, size_t size, std::vector<BYTE>& out, size_t limit, size_t expected = 0);
// What Decompress would unpack, handed to take in order in pieces of at most
// piece bytes, never held whole. Without check, for data checked before, the
// checksums are not made again. False for anything that is not a complete
// gzip file, that unpacks to more than limit bytes, or when take returns false.
bool Stream(const BYTE* data, size_t size, size_t limit, size_t piece,
            const std::function<bool(const BYTE*, size_t)>& take, bool check = false);
// Checks the data as Decompress would, without keeping what it unpacks to:
// total gets the unpacked size and head its first headCount bytes (fewer
// when there are fewer). False where Decompress would fail.
bool Measure(const BYTE* data, size_t size, size_t limit, std::vector<BYTE>& head, size_t headCount, size_t& total);
// The first count bytes the data unpacks to (fewer when it holds fewer),
// read without unpacking the rest: enough to see a header. False when the
// data does not start as a gzip member.
bool DecompressHead(const BYTE* data, size_t size, std::vector<BYTE>& out, size_t count);

} // namespace Gzip
