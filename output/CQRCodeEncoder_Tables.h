#pragma once

// The fixed tables of the QR code symbol: codeword counts, block structure
// per version and level, and the centres of the alignment patterns.

namespace qrtables {

// Total codewords (data and error correction) of versions 1..40; [0] unused.
extern const int kTotalCodewords[41];

// Per level (L, M, Q, H) and version: error correction codewords per block
// and number of blocks; [level][0] unused.
extern const int kEccPerBlock[4][41];
extern const int kBlockCount[4][41];

// Centres of the alignment patterns of each version, ended by 0.
extern const int kAlignmentCentres[41][8];

} // namespace qrtables
