/*
 * Turns text into the modules of a QR code symbol. EncodeData drives everything: it packs the text
 * into mode segments, finds a version that holds them, pads the data, adds error correction and
 * lays the bits into the module grid. The steps share the member buffers and must run in that
 * order, because the fixed patterns have to be marked before the codewords flow around them, and
 * masking needs both in place. Until the end each module is a set of flags, which keeps the
 * unmasked data bit apart from the masked colour; the last step reduces the grid to 0 and 1.
 */
#include "output/CQRCodeEncoder.h"

#include "output/CQRCodeEncoder_Tables.h"

#include <array>
#include <cstring>

using namespace qrtables;

namespace {

// The values index kModeIndicator and the columns of kCountBits, so the order of all three must
// stay the same.
enum Mode { ModeNumeric, ModeAlnum, ModeByte, ModeKanji };

constexpr unsigned kModeIndicator[4] = {0x1, 0x2, 0x4, 0x8};

// Character count widths per version group (1-9, 10-26, 27-40) and mode.
constexpr int kCountBits[3][4] = {
    {10, 9, 8, 8},
    {12, 11, 16, 10},
    {14, 13, 16, 12},
};

constexpr int kGroupFirst[3] = {1, 10, 27};
constexpr int kGroupLast[3] = {9, 26, 40};

// Where one mode gives way to another; the longer count fields of the
// larger versions make a switch pay off only for longer runs.
struct Thresholds {
    // The first three fields end a running segment: a run of at least this many digits, or of
    // alphanumeric characters, is worth a segment of its own.
    int byteBeforeDigits;     // a
    int byteBeforeAlnum;      // b
    int alnumBeforeDigits;    // c
    // The last three fields choose the mode at the start of a segment: they say how many bytes,
    // the first included, are searched for one that needs a wider mode.
    int digitToByte;          // d
    int digitToAlnum;         // e
    int letterToByte;         // f
};
constexpr Thresholds kThresholds[3] = {
    {6, 11, 13, 4, 7, 6},
    {8, 15, 15, 4, 8, 7},
    {9, 16, 17, 5, 9, 8},
};

int GroupOf(int version)
{
    return version <= 9 ? 0 : version <= 26 ? 1 : 2;
}

bool IsDigit(BYTE c)
{
    return c >= '0' && c <= '9';
}

// Value in the alphanumeric set, or -1.
int AlnumValue(BYTE c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    switch (c) {
    case ' ': return 36;
    case '$': return 37;
    case '%': return 38;
    case '*': return 39;
    case '+': return 40;
    case '-': return 41;
    case '.': return 42;
    case '/': return 43;
    case ':': return 44;
    default: return -1;
    }
}

bool IsAlnum(BYTE c)
{
    return AlnumValue(c) >= 0;
}

// A Shift-JIS pair that Kanji mode can carry: 0x8140..0x9FFC or 0xE040..0xEBBF.
bool IsKanjiPair(const BYTE* text, int length, int pos)
{
    if (pos + 1 >= length)
        return false;
    BYTE lead = text[pos];
    BYTE trail = text[pos + 1];
    if (trail < 0x40)
        return false;
    if (lead >= 0x81 && lead <= 0x9F)
        return lead < 0x9F || trail <= 0xFC;
    if (lead >= 0xE0 && lead <= 0xEB)
        return lead < 0xEB || trail <= 0xBF;
    return false;
}

// Packs a pair into 13 bits by closing the gap between the two ranges and counting 0xC0 trail
// values per lead. 0x935F gives 0x121F, then 0x12 * 0xC0 + 0x1F = 0xD9F. The last pair, 0xEBBF,
// gives 0x1FFF, just within the 13 bits.
unsigned KanjiValue(BYTE lead, BYTE trail)
{
    unsigned code = (unsigned(lead) << 8) | trail;
    code -= code <= 0x9FFC ? 0x8140 : 0xC140;
    return (code >> 8) * 0xC0 + (code & 0xFF);
}

// Length of the run of bytes matching `pred` from `pos`, counted up to `cap`:
// callers only compare it with a threshold.
template <typename Pred>
int RunLength(const BYTE* text, int length, int pos, int cap, Pred pred)
{
    int n = 0;
    while (pos + n < length && n < cap && pred(text[pos + n]))
        ++n;
    return n;
}

// Whether a byte matching `pred` lies within the first `count` bytes from `pos`.
template <typename Pred>
bool AnyWithin(const BYTE* text, int length, int pos, int count, Pred pred)
{
    for (int i = pos; i < length && i < pos + count; ++i)
        if (pred(text[i]))
            return true;
    return false;
}

// Picks the mode for the segment starting at pos by looking a few bytes ahead. In the first
// version group "12A" starts as alphanumeric, as a letter follows within 7 bytes, while "1234567A"
// starts as numeric. The end of the text counts as no obstacle, so a lone digit is numeric.
Mode ChooseMode(const BYTE* text, int length, int pos, const Thresholds& t)
{
    BYTE c = text[pos];
    auto notAlnum = [](BYTE b) { return !IsAlnum(b); };
    if (IsKanjiPair(text, length, pos))
        return ModeKanji;
    if (!IsAlnum(c))
        return ModeByte;
    if (!IsDigit(c))
        return AnyWithin(text, length, pos, t.letterToByte, notAlnum) ? ModeByte : ModeAlnum;
    if (AnyWithin(text, length, pos, t.digitToByte, notAlnum))
        return ModeByte;
    auto letterOrSymbol = [](BYTE b) { return IsAlnum(b) && !IsDigit(b); };
    if (AnyWithin(text, length, pos, t.digitToAlnum, letterOrSymbol))
        return ModeAlnum;
    return ModeNumeric;
}

// End of the segment of `mode` that starts at `pos`; it holds at least one
// character.
int SegmentEnd(const BYTE* text, int length, int pos, Mode mode, const Thresholds& t)
{
    int end = pos;
    switch (mode) {
    case ModeKanji:
        while (IsKanjiPair(text, length, end))
            end += 2;
        break;
    case ModeNumeric:
        while (end < length && IsDigit(text[end]))
            ++end;
        break;
    case ModeAlnum:
        while (end < length && IsAlnum(text[end])) {
            // Digits belong to the alphanumeric set too, so without this test a long number would
            // stay in the wider mode. In the first group, "AB" followed by 13 digits ends after
            // the B.
            if (end > pos && RunLength(text, length, end, t.alnumBeforeDigits, IsDigit) >= t.alnumBeforeDigits)
                break;
            ++end;
        }
        break;
    case ModeByte:
        while (end < length) {
            if (end > pos
                && (IsKanjiPair(text, length, end)
                    || RunLength(text, length, end, t.byteBeforeDigits, IsDigit) >= t.byteBeforeDigits
                    || RunLength(text, length, end, t.byteBeforeAlnum, IsAlnum) >= t.byteBeforeAlnum))
                break;
            ++end;
        }
        break;
    }
    // EncodeSegments continues from this position, so it must lie beyond pos or its loop would not
    // end.
    return end > pos ? end : pos + 1;
}

// GF(256) with the polynomial 0x11D.
struct Galois {
    // Twice the needed length, so that Mul can use the sum of two logarithms, at most 254 + 254 =
    // 508, without reducing it modulo 255.
    std::array<BYTE, 512> exp {};
    std::array<int, 256> log {};
    constexpr Galois()
    {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[size_t(i)] = BYTE(x);
            log[size_t(x)] = i;
            x <<= 1;
            // A power of 2 that leaves the byte is folded back by the polynomial: 0x80 doubles to
            // 0x100 and becomes 0x1D.
            if (x & 0x100)
                x ^= 0x11D;
        }
        for (int i = 255; i < 512; ++i)
            exp[size_t(i)] = exp[size_t(i - 255)];
    }
    constexpr BYTE Mul(BYTE a, BYTE b) const
    {
        // Zero has no logarithm and its log entry is just the initial 0, so it is handled apart.
        // Otherwise logarithms add up: 0x80 times 2 is exp[7 + 1] = 0x1D.
        return a && b ? exp[size_t(log[a] + log[b])] : 0;
    }
};
constexpr Galois kGF;

// Generator polynomial of `degree`, highest coefficient first, the leading 1 left out.
void MakeGenerator(int degree, BYTE* out)
{
    std::memset(out, 0, size_t(degree));
    // Starts from the polynomial 1 and multiplies by (x + root) for the roots 1, 2, 4 and so on.
    // For degree 2 the coefficients go from {0, 1} to {1, 1} and then {3, 2}, which stands for x²
    // + 3x + 2. The degree must be at least 1.
    out[degree - 1] = 1;
    BYTE root = 1;
    for (int i = 0; i < degree; ++i) {
        for (int j = 0; j < degree; ++j) {
            out[j] = kGF.Mul(out[j], root);
            // Works because j ascends: out[j + 1] still holds its value from before this factor.
            if (j + 1 < degree)
                out[j] ^= out[j + 1];
        }
        root = kGF.Mul(root, 2);
    }
}

// True where the pattern inverts a module. Mask numbers are 0 to 7, and the default case is 7.
constexpr bool MaskBit(int mask, int x, int y)
{
    // x is the column, y the row.
    switch (mask) {
    case 0: return (x + y) % 2 == 0;
    case 1: return y % 2 == 0;
    case 2: return x % 3 == 0;
    case 3: return (x + y) % 3 == 0;
    case 4: return (y / 2 + x / 3) % 2 == 0;
    case 5: return x * y % 2 + x * y % 3 == 0;
    case 6: return (x * y % 2 + x * y % 3) % 2 == 0;
    default: return ((x + y) % 2 + x * y % 3) % 2 == 0;
    }
}

constexpr int kLevelFormatBits[4] = {1, 0, 3, 2}; // L, M, Q, H

// Penalties of one row or column of 0/1 modules: each run of five or more
// (3 + length - 5), and each 1011101 with light or the edge on both sides (40).
int LineScore(const BYTE* line, int size)
{
    int score = 0;
    int run = 1;
    unsigned window = line[0];
    for (int k = 1; k < size; ++k) {
        if (line[k] == line[k - 1]) {
            ++run;
        } else {
            if (run >= 5)
                score += 3 + (run - 5);
            run = 1;
        }
        // Keeps the last seven modules as bits, newest lowest, so 1011101 reads as 0x5D. This
        // needs the line to hold plain 0 and 1.
        window = ((window << 1) | line[k]) & 0x7F;
        // From k = 6 on the window holds seven real modules; before that, its leading zeros would
        // pass for light modules.
        if (k >= 6 && window == 0x5D) {
            const int first = k - 6;
            if ((first == 0 || !line[first - 1]) && (k + 1 == size || !line[k + 1]))
                score += 40;
        }
    }
    // The loop closes a run when the colour changes, so one that reaches the edge is counted here.
    // A run of 7 costs 3 + 2 = 5.
    if (run >= 5)
        score += 3 + (run - 5);
    return score;
}

template <int Mask>
void ApplyMaskPattern(BYTE (*modules)[CQRCodeEncoder::MaxSymbolSize], int size)
{
    for (int x = 0; x < size; ++x) {
        BYTE* column = modules[x];
        for (int y = 0; y < size; ++y) {
            BYTE m = column[y];
            if (m & CQRCodeEncoder::ModuleFunction)
                continue;
            // Reads the data flag and writes the masked flag, leaving the data as it was. Masks
            // can therefore be tried one after another without undoing the previous one.
            bool dark = ((m & CQRCodeEncoder::ModuleData) != 0) != MaskBit(Mask, x, y);
            column[y] = BYTE((m & ~CQRCodeEncoder::ModuleMasked) | (dark ? CQRCodeEncoder::ModuleMasked : 0));
        }
    }
}

} // namespace

CQRCodeEncoder::CQRCodeEncoder()
{
    std::memset(m_modules, 0, sizeof m_modules);
    std::memset(m_dataCodewords, 0, sizeof m_dataCodewords);
    std::memset(m_allCodewords, 0, sizeof m_allCodewords);
    std::memset(m_rsWork, 0, sizeof m_rsWork);
}

// Codewords left for data once every block has its error correction. Version 1 at level L has 26 -
// 7 * 1 = 19. The tables are indexed unchecked, so version must be 1 to 40 and level 0 to 3.
int CQRCodeEncoder::DataCapacity(int version, int level)
{
    return kTotalCodewords[version] - kEccPerBlock[level][version] * kBlockCount[level][version];
}

// Version 0 picks the smallest version that fits, and mask -1 the mask with the lowest penalty. A
// length below 1 means that the text ends at its first zero byte, so text containing zero bytes
// needs its length given. FALSE comes with m_nDataBits at -1 and the module grid untouched.
BOOL CQRCodeEncoder::EncodeData(int level, int version, BOOL autoExtend, int mask, const char* text, int length)
{
    m_nDataBits = -1;
    if (level < 0 || level > 3 || version < 0 || version > MaxVersion || mask < -1 || mask > 7 || !text)
        return FALSE;
    if (length < 1)
        length = int(std::strlen(text));
    if (length < 1)
        return FALSE;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text);

    int needed = 0;
    // The width of the count fields depends on the version, and the version on the encoded length,
    // so the text is encoded anew for each group until one of its versions is large enough. The
    // codewords left in the buffer then belong to the group of the final version.
    for (int group = version == 0 ? 0 : GroupOf(version); group < 3 && !needed; ++group) {
        if (!EncodeSegments(bytes, length, group))
            continue;
        int dataBytes = (m_nDataBits + 7) / 8;
        for (int v = kGroupFirst[group]; v <= kGroupLast[group]; ++v) {
            if (DataCapacity(v, level) >= dataBytes) {
                needed = v;
                break;
            }
        }
    }
    if (!needed || (version && needed > version && !autoExtend)) {
        m_nDataBits = -1;
        return FALSE;
    }

    m_nLevel = level;
    // A larger version than needed is kept as asked, a smaller one gives way. If 5 is asked for
    // and the text needs 3, the result is 5; if it needs 7, it is 7, provided autoExtend let it
    // get this far.
    m_nVersion = version && needed <= version ? version : needed;
    m_nSymbolSize = 4 * m_nVersion + 17;
    PadDataCodewords(DataCapacity(m_nVersion, level));
    MakeAllCodewords();

    // Flags left from an earlier symbol would make PlaceCodewords skip modules, so the grid starts
    // empty.
    std::memset(m_modules, 0, sizeof m_modules);
    PlaceFunctionPatterns();
    PlaceCodewords();

    if (mask < 0) {
        int bestScore = 0;
        for (int m = 0; m < 8; ++m) {
            ApplyMask(m);
            // The format bits differ per mask and count towards the penalty, so they go in before
            // scoring. On a tie the lower mask number stays.
            PlaceFormatInfo(m);
            int score = MaskScore(m_modules, m_nSymbolSize);
            if (m == 0 || score < bestScore) {
                bestScore = score;
                mask = m;
            }
        }
    }
    m_nMask = mask;
    // After a search the grid still carries mask 7 and its format bits, so the chosen mask is
    // applied once more.
    ApplyMask(mask);
    PlaceFormatInfo(mask);

    // Reduces the flags to the final colours. After this, data and fixed patterns can no longer be
    // told apart, so no other mask can be applied.
    for (int x = 0; x < m_nSymbolSize; ++x)
        for (int y = 0; y < m_nSymbolSize; ++y)
            m_modules[x][y] = m_modules[x][y] & ModuleMasked ? 1 : 0;
    return TRUE;
}

// Appends the low count bits of value, highest first. Bits are only ever set, so the buffer must
// be zero beyond m_nDataBits; the mode bits 0100 in an empty buffer give the byte 0x40. When the
// bits would not fit, nothing is written.
bool CQRCodeEncoder::PutBits(unsigned value, int count)
{
    if (m_nDataBits + count > MaxDataBits)
        return false;
    for (int i = count - 1; i >= 0; --i) {
        if ((value >> i) & 1)
            m_dataCodewords[m_nDataBits >> 3] |= BYTE(0x80 >> (m_nDataBits & 7));
        ++m_nDataBits;
    }
    return true;
}

// Segments the text with the count widths of `group` and packs it into the
// data codewords; false when it passes the bit limit or a count field.
bool CQRCodeEncoder::EncodeSegments(const BYTE* text, int length, int group)
{
    std::memset(m_dataCodewords, 0, sizeof m_dataCodewords);
    m_nDataBits = 0;
    const Thresholds& t = kThresholds[group];
    int pos = 0;
    while (pos < length) {
        Mode mode = ChooseMode(text, length, pos, t);
        int end = SegmentEnd(text, length, pos, mode, t);
        // Kanji segments count characters of two bytes each, the other modes count bytes.
        int count = mode == ModeKanji ? (end - pos) / 2 : end - pos;
        int countBits = kCountBits[group][mode];
        // A count too long for its field would not fit the group's largest
        // version anyway; refusing it keeps a wrong count out of the stream.
        if (count >= (1 << countBits))
            return false;
        if (!PutBits(kModeIndicator[mode], 4) || !PutBits(unsigned(count), countBits))
            return false;
        bool ok = true;
        switch (mode) {
        case ModeNumeric:
            for (int i = pos; i < end && ok; i += 3) {
                int n = end - i < 3 ? end - i : 3;
                unsigned v = 0;
                for (int k = 0; k < n; ++k)
                    v = v * 10 + unsigned(text[i + k] - '0');
                // Three digits reach 999 and fit 10 bits, two fit 7 and one fits 4. "12345"
                // becomes 123 in 10 bits and 45 in 7.
                ok = PutBits(v, n == 3 ? 10 : n == 2 ? 7 : 4);
            }
            break;
        case ModeAlnum:
            for (int i = pos; i < end && ok; i += 2) {
                if (i + 1 < end)
                    ok = PutBits(unsigned(AlnumValue(text[i]) * 45 + AlnumValue(text[i + 1])), 11);
                else
                    ok = PutBits(unsigned(AlnumValue(text[i])), 6);
            }
            break;
        case ModeByte:
            for (int i = pos; i < end && ok; ++i)
                ok = PutBits(text[i], 8);
            break;
        case ModeKanji:
            for (int i = pos; i < end && ok; i += 2)
                ok = PutBits(KanjiValue(text[i], text[i + 1]), 13);
            break;
        }
        if (!ok)
            return false;
        pos = end;
    }
    return true;
}

// Terminator, byte alignment and pad bytes; m_nDataBits keeps the length of
// the segments alone.
void CQRCodeEncoder::PadDataCodewords(int capacity)
{
    const int dataBits = m_nDataBits;
    int capacityBits = capacity * 8;
    // The terminator is cut short when fewer than 4 bits remain, so data may fill the capacity
    // exactly. With 152 bits of capacity, 150 bits of data get 2 zero bits. The capacity is in
    // whole bytes, so the alignment that follows cannot pass it either.
    int terminator = capacityBits - m_nDataBits < 4 ? capacityBits - m_nDataBits : 4;
    PutBits(0, terminator);
    if (m_nDataBits % 8)
        PutBits(0, 8 - m_nDataBits % 8);
    int used = m_nDataBits / 8;
    // The alternation starts with 0xEC at the first free byte, wherever that is. With 41 data bits
    // and a capacity of 19, the terminator and alignment end at bit 48, and 13 pad bytes follow.
    for (int i = used; i < capacity; ++i)
        m_dataCodewords[i] = (i - used) % 2 == 0 ? 0xEC : 0x11;
    m_nDataBits = dataBits;
}

// Splits the data codewords into blocks, adds each block's error correction
// codewords and interleaves everything into m_allCodewords.
void CQRCodeEncoder::MakeAllCodewords()
{
    const int total = kTotalCodewords[m_nVersion];
    const int ecc = kEccPerBlock[m_nLevel][m_nVersion];
    const int blocks = kBlockCount[m_nLevel][m_nVersion];
    const int dataTotal = total - ecc * blocks;
    // When the total does not divide evenly, the last blocks carry one data codeword more. Version
    // 5 at level Q has 134 codewords in 4 blocks with 18 for correction each, which gives two
    // blocks of 15 data codewords followed by two of 16.
    const int shortBlocks = blocks - total % blocks;
    const int shortData = total / blocks - ecc;
    m_nAllCodewords = total;

    BYTE generator[MaxBlockCodewords];
    MakeGenerator(ecc, generator);

    int offset = 0;
    for (int b = 0; b < blocks; ++b) {
        const int dataLen = shortData + (b < shortBlocks ? 0 : 1);
        const BYTE* data = m_dataCodewords + offset;
        for (int i = 0; i < dataLen; ++i) {
            // Takes one codeword from each block in turn. The extra codeword of the long blocks
            // goes behind all full rounds, with the short blocks left out: in the version 5
            // example, blocks 2 and 3 put theirs at 60 and 61.
            int at = i < shortData ? i * blocks + b : shortData * blocks + (b - shortBlocks);
            m_allCodewords[at] = data[i];
        }
        // Polynomial division by the generator, one data byte a step. m_rsWork holds the running
        // remainder, highest coefficient first, and ends as the block's correction codewords. It
        // must start at zero for each block.
        std::memset(m_rsWork, 0, size_t(ecc));
        for (int i = 0; i < dataLen; ++i) {
            BYTE factor = data[i] ^ m_rsWork[0];
            std::memmove(m_rsWork, m_rsWork + 1, size_t(ecc - 1));
            m_rsWork[ecc - 1] = 0;
            for (int j = 0; j < ecc; ++j)
                m_rsWork[j] ^= kGF.Mul(generator[j], factor);
        }
        // All blocks have the same number of correction codewords, so plain interleaving behind
        // the data is enough.
        for (int i = 0; i < ecc; ++i)
            m_allCodewords[dataTotal + i * blocks + b] = m_rsWork[i];
        offset += dataLen;
    }
}

// A dark fixed module gets the masked flag as well, so scoring and the final reduction read one
// flag for every kind of module. ModuleFunction keeps data and masks off it.
void CQRCodeEncoder::SetFunction(int x, int y, bool dark)
{
    m_modules[x][y] = BYTE(ModuleFunction | (dark ? ModuleFunctionDark | ModuleMasked : 0));
}

void CQRCodeEncoder::PlaceFinder(int left, int top)
{
    // The 7 x 7 finder and its light separator, clipped at the symbol edge.
    for (int dx = -1; dx <= 7; ++dx) {
        for (int dy = -1; dy <= 7; ++dy) {
            int x = left + dx;
            int y = top + dy;
            if (x < 0 || y < 0 || x >= m_nSymbolSize || y >= m_nSymbolSize)
                continue;
            bool inside = dx >= 0 && dx <= 6 && dy >= 0 && dy <= 6;
            bool ring = dx == 0 || dx == 6 || dy == 0 || dy == 6;
            bool core = dx >= 2 && dx <= 4 && dy >= 2 && dy <= 4;
            SetFunction(x, y, inside && (ring || core));
        }
    }
}

void CQRCodeEncoder::PlaceAlignment(int cx, int cy)
{
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            SetFunction(cx + dx, cy + dy, dx == -2 || dx == 2 || dy == -2 || dy == 2 || (dx == 0 && dy == 0));
}

void CQRCodeEncoder::PlaceFunctionPatterns()
{
    const int size = m_nSymbolSize;
    // The timing lines run the full length and come first, so that the finders and separators
    // placed next overwrite their ends.
    for (int i = 0; i < size; ++i) {
        SetFunction(6, i, i % 2 == 0);
        SetFunction(i, 6, i % 2 == 0);
    }
    PlaceFinder(0, 0);
    PlaceFinder(size - 7, 0);
    PlaceFinder(0, size - 7);

    const int* centres = kAlignmentCentres[m_nVersion];
    int count = 0;
    // A zero ends the list of centres, unless all 8 entries are in use.
    while (count < 8 && centres[count])
        ++count;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            // The centres form a grid whose top-left, top-right and bottom-left points fall on the
            // finders, so those three are left out.
            bool nearFinder = (i == 0 && j == 0) || (i == 0 && j == count - 1) || (i == count - 1 && j == 0);
            if (!nearFinder)
                PlaceAlignment(centres[i], centres[j]);
        }
    }

    // Reserve the format areas now; PlaceFormatInfo fills them per mask.
    PlaceFormatInfo(0);
    PlaceVersionInfo();
}

void CQRCodeEncoder::PlaceVersionInfo()
{
    if (m_nVersion < 7)
        return;
    // Appends 12 check bits to the version by polynomial division: rem >> 11 is the bit about to
    // leave, and the generator is applied when it is 1. Version 7 gives 0x07C94.
    unsigned rem = unsigned(m_nVersion);
    for (int i = 0; i < 12; ++i)
        rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
    unsigned bits = (unsigned(m_nVersion) << 12) | rem;
    for (int i = 0; i < 18; ++i) {
        bool dark = (bits >> i) & 1;
        int a = m_nSymbolSize - 11 + i % 3;
        int b = i / 3;
        // The same bits go in twice, mirrored across the diagonal: beside the top-right finder and
        // above the bottom-left one.
        SetFunction(a, b, dark);
        SetFunction(b, a, dark);
    }
}

void CQRCodeEncoder::PlaceFormatInfo(int mask)
{
    const int size = m_nSymbolSize;
    // Two level bits and three mask bits, followed by 10 check bits. The final XOR keeps the
    // pattern from being blank: level M with mask 0 has all 15 bits zero and becomes 0x5412.
    unsigned data = unsigned(kLevelFormatBits[m_nLevel] << 3 | mask);
    unsigned rem = data;
    for (int i = 0; i < 10; ++i)
        rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    unsigned bits = ((data << 10) | rem) ^ 0x5412;
    auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };

    // Around the top-left finder.
    for (int i = 0; i <= 5; ++i)
        SetFunction(8, i, bit(i));
    // Row 6 and column 6 hold the timing lines, so the bits around the corner step over them.
    SetFunction(8, 7, bit(6));
    SetFunction(8, 8, bit(7));
    SetFunction(7, 8, bit(8));
    for (int i = 9; i < 15; ++i)
        SetFunction(14 - i, 8, bit(i));

    // The copy beside the other two finders.
    for (int i = 0; i < 8; ++i)
        SetFunction(size - 1 - i, 8, bit(i));
    for (int i = 8; i < 15; ++i)
        SetFunction(8, size - 15 + i, bit(i));
    // This module carries no format bit and is dark for every mask; the loop above starts one row
    // below it.
    SetFunction(8, size - 8, true);
}

// Places the codeword bits upwards and downwards in two-module columns from
// the bottom right, skipping the vertical timing pattern; remainder bits stay 0.
void CQRCodeEncoder::PlaceCodewords()
{
    const int size = m_nSymbolSize;
    const int totalBits = m_nAllCodewords * 8;
    int i = 0;
    for (int right = size - 1; right >= 1; right -= 2) {
        // Moving one column left here makes the remaining pairs 5-4, 3-2 and 1-0, so no pair
        // contains the timing column.
        if (right == 6)
            right = 5;
        // The size is a multiple of 4 plus 1, so the first pair runs upward and the direction then
        // alternates. At size 21, right = 20 goes up and 18 down; after the step over column 6,
        // right = 5 goes down, following 8, which goes up.
        bool upward = ((right + 1) & 2) == 0;
        for (int vert = 0; vert < size; ++vert) {
            int y = upward ? size - 1 - vert : vert;
            for (int j = 0; j < 2; ++j) {
                int x = right - j;
                if (m_modules[x][y] & ModuleFunction)
                    continue;
                bool dark = i < totalBits && ((m_allCodewords[i >> 3] >> (7 - (i & 7))) & 1);
                m_modules[x][y] = dark ? ModuleData : 0;
                ++i;
            }
        }
    }
}

void CQRCodeEncoder::ApplyMask(int mask)
{
    // One loop per pattern, so that the pattern test is not a switch per module.
    switch (mask) {
    case 0: ApplyMaskPattern<0>(m_modules, m_nSymbolSize); break;
    case 1: ApplyMaskPattern<1>(m_modules, m_nSymbolSize); break;
    case 2: ApplyMaskPattern<2>(m_modules, m_nSymbolSize); break;
    case 3: ApplyMaskPattern<3>(m_modules, m_nSymbolSize); break;
    case 4: ApplyMaskPattern<4>(m_modules, m_nSymbolSize); break;
    case 5: ApplyMaskPattern<5>(m_modules, m_nSymbolSize); break;
    case 6: ApplyMaskPattern<6>(m_modules, m_nSymbolSize); break;
    default: ApplyMaskPattern<7>(m_modules, m_nSymbolSize); break;
    }
}

// Adds up four penalties: long runs and finder-like patterns along each column and row, 2 x 2
// blocks of one colour, and an uneven share of dark modules. Lower is better.
int CQRCodeEncoder::MaskScore(const BYTE modules[MaxSymbolSize][MaxSymbolSize], int size)
{
    if (size < 1)
        return 0;
    BYTE line[MaxSymbolSize];
    int score = 0;
    int darkCount = 0;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            // LineScore and the dark count both need 0 or 1 here, so ModuleMasked has to be the
            // lowest bit.
            line[y] = modules[x][y] & ModuleMasked;
            darkCount += line[y];
        }
        score += LineScore(line, size);
    }
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            line[x] = modules[x][y] & ModuleMasked;
        score += LineScore(line, size);
    }

    for (int x = 0; x + 1 < size; ++x) {
        const BYTE* a = modules[x];
        const BYTE* b = modules[x + 1];
        // Every 2 x 2 position counts by itself, so overlapping blocks add up: a 3 x 3 area of one
        // colour holds four and costs 12.
        for (int y = 0; y + 1 < size; ++y)
            if ((((a[y] ^ a[y + 1]) | (a[y] ^ b[y]) | (a[y] ^ b[y + 1])) & ModuleMasked) == 0)
                score += 3;
    }

    const int total = size * size;
    // Integer form of the distance from half dark, in steps of 5 percent with 10 points each. At
    // size 21, 265 dark modules of 441 give 5300 - 4410 = 890, and 890 / 441 makes 2 steps, or 20
    // points.
    int deviation = 20 * darkCount - 10 * total;
    if (deviation < 0)
        deviation = -deviation;
    score += 10 * (deviation / total);
    return score;
}
