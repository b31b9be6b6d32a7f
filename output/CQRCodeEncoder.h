#pragma once

// QR code encoder (model 2, versions 1 to 40, levels L, M, Q and H) for a
// code-page-932 byte string. The result is a matrix of dark (1) and light (0)
// modules. All state, the largest matrix and codeword buffers included, lives
// in the object, so an encoding allocates nothing.

#include "platform/base/Types.h"

class CQRCodeEncoder {
public:
    enum {
        MaxVersion = 40,
        MaxSymbolSize = 177,       // 4 * 40 + 17
        MaxDataCodewords = 2956,   // version 40-L
        MaxDataBits = 23648,       // MaxDataCodewords * 8
        MaxAllCodewords = 3706,    // version 40
        MaxBlockCodewords = 255,   // a Reed-Solomon block over GF(256)
    };

    // Bits of a module while the symbol is being built; after EncodeData each
    // module is just 1 (dark) or 0 (light).
    enum : BYTE {
        ModuleMasked = 0x01,       // colour after masking (function modules: their colour)
        ModuleData = 0x02,         // the data bit before masking
        ModuleFunctionDark = 0x10, // colour of a function module
        ModuleFunction = 0x20,     // finder, separator, timing, alignment, format, version, dark module
    };

    CQRCodeEncoder();

    // level 0..3 (L, M, Q, H); version 0 = automatic, else 1..40; mask -1 =
    // automatic, else 0..7; length below 1 = the text's string length.
    // FALSE for an empty text, a text that does not fit version 40 at the
    // level, a requested version too small without autoExtend, or an
    // argument out of range.
    BOOL EncodeData(int level, int version, BOOL autoExtend, int mask, const char* text, int length);

    // Penalty score of a symbol, read from the ModuleMasked bit of each
    // module (so it works both during encoding and on the final matrix).
    static int MaskScore(const BYTE modules[MaxSymbolSize][MaxSymbolSize], int size);

    // Data capacity in codewords of a version (1..40) at a level (0..3).
    static int DataCapacity(int version, int level);

    int m_nLevel = 0;
    int m_nVersion = 0;
    int m_nMask = -1;
    int m_nSymbolSize = 0;
    BYTE m_modules[MaxSymbolSize][MaxSymbolSize]; // [column][row]
    int m_nDataBits = -1;                         // -1 when the data did not fit
    BYTE m_dataCodewords[MaxDataCodewords];
    int m_nAllCodewords = 0;
    BYTE m_allCodewords[MaxAllCodewords];
    BYTE m_rsWork[MaxBlockCodewords];

private:
    bool EncodeSegments(const BYTE* text, int length, int group);
    bool PutBits(unsigned value, int count);
    void PadDataCodewords(int capacity);
    void MakeAllCodewords();
    void PlaceFunctionPatterns();
    void PlaceFinder(int left, int top);
    void PlaceAlignment(int cx, int cy);
    void SetFunction(int x, int y, bool dark);
    void PlaceVersionInfo();
    void PlaceCodewords();
    void ApplyMask(int mask);
    void PlaceFormatInfo(int mask);
};
