#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Byte ranges [first, second) of a record.
using kvoRecordRanges = std::vector<std::pair<uint64_t, uint64_t>>;

// A digest of bytes; never 0, which stands for no digest.
uint64_t kvoDigestOf(const unsigned char* bytes, size_t size);
// record with the ranges in skip left zero, in memory this thread keeps
// for the next call: a page's record is megabytes, new memory each time
// costs more than the copy.
const std::vector<unsigned char>& kvoZeroedRecord(const std::vector<unsigned char>& record,
                                                  const kvoRecordRanges& skip);

// Where a record of the canvas holds page 1's children and their count, and
// the words painting sets in texts.
struct kvoRecordLayout {
    kvoRecordRanges children;
    uint64_t countAt = 0;
    kvoRecordRanges drawn;
};
