#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Byte ranges [first, second) of a record.
using kvoRecordRanges = std::vector<std::pair<uint64_t, uint64_t>>;

// Where a record of the canvas holds page 1's children and their count, and
// the words painting sets in texts.
struct kvoRecordLayout {
    kvoRecordRanges children;
    uint64_t countAt = 0;
    kvoRecordRanges drawn;
};
