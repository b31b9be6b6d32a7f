// How the encoder splits a text into mode segments, chooses the version and
// fills the data codewords, read back from the data bit stream it wrote.

#include "QRTestSupport.h"

#include "platform/text/CString.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

struct SegmentCase {
    const char* name;
    std::string text;
    int version; // 0, 10 or 27: picks the group of count widths and thresholds
    const char* segments;
};

void PrintTo(const SegmentCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string Bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += char(b);
    return s;
}

class QRSegmentTable : public testing::TestWithParam<SegmentCase> {};

TEST_P(QRSegmentTable, SplitsAsTheRulesSay)
{
    const SegmentCase& c = GetParam();
    auto enc = std::make_unique<CQRCodeEncoder>();
    ASSERT_TRUE(enc->EncodeData(0, c.version, FALSE, -1, c.text.data(), int(c.text.size())));
    std::vector<QRSegment> segments;
    std::string bytes;
    ASSERT_TRUE(ParseQRDataStream(*enc, segments, bytes));
    EXPECT_EQ(SegmentsToString(segments), c.segments);
    EXPECT_EQ(bytes, c.text);
}

const SegmentCase kSegmentCases[] = {
    {"TenDigits", "0123456789", 0, "N10"},
    {"LettersThenDigits", "ABC123", 0, "A6"},
    {"LowerCase", "abc", 0, "B3"},
    // d: a non-alphanumeric byte within the first 4 bytes of a digit run.
    {"DigitsThenByteWithinD", "123abc", 0, "B6"},
    {"DigitsThenByteBeyondD", "1234abc", 0, "N4 B3"},
    {"DigitsThenByteWithinDGroup3", "1234a", 27, "B5"},
    {"DigitsThenByteBeyondDGroup3", "12345a", 27, "N5 B1"},
    // e: a letter or symbol within the first 7 bytes of a digit run.
    {"DigitsThenLetterWithinE", "123456A", 0, "A7"},
    {"DigitsThenLetterBeyondE", "1234567A", 0, "N7 A1"},
    {"DigitsThenLetterWithinEGroup2", "1234567A", 10, "A8"},
    // f: a non-alphanumeric byte within the first 6 bytes from a letter.
    {"LetterThenByteWithinF", "ABCDEa", 0, "B6"},
    {"LetterThenByteBeyondF", "ABCDEFa", 0, "A6 B1"},
    {"LetterThenByteWithinFGroup2", "ABCDEFa", 10, "B7"},
    // a: a byte segment ends before 6 digits (8 in group 2, 9 in group 3).
    {"ByteBeforeSixDigits", "a123456", 0, "B1 N6"},
    {"ByteBeforeFiveDigits", "a12345", 0, "B6"},
    {"ByteBeforeSevenDigitsGroup2", "a1234567", 10, "B8"},
    {"ByteBeforeEightDigitsGroup2", "a12345678", 10, "B1 N8"},
    {"ByteBeforeEightDigitsGroup3", "a12345678", 27, "B9"},
    // b: a byte segment ends before 11 alphanumerics (15, 16).
    {"ByteBeforeElevenAlnum", "aABCDEFGHIJK", 0, "B1 A11"},
    {"ByteBeforeTenAlnum", "aABCDEFGHIJ", 0, "B11"},
    {"ByteBeforeMixedAlnumRun", "a12345ABCDEF", 0, "B1 A11"},
    {"ByteBeforeFifteenAlnumGroup2", "aABCDEFGHIJKLMNO", 10, "B1 A15"},
    {"ByteBeforeFifteenAlnumGroup3", "aABCDEFGHIJKLMNO", 27, "B16"},
    // c: an alphanumeric segment ends before 13 digits (15, 17).
    {"AlnumBeforeThirteenDigits", "AB1234567890123", 0, "A2 N13"},
    {"AlnumBeforeTwelveDigits", "AB123456789012", 0, "A14"},
    {"AlnumBeforeFourteenDigitsGroup2", "AB12345678901234", 10, "A16"},
    {"AlnumBeforeSeventeenDigitsGroup3", "AB12345678901234567", 27, "A2 N17"},
    // Kanji pairs, and where Kanji mode ends.
    {"Kanji", ("漢字"_sj).str(), 0, "K2"},
    {"LetterBeforeKanji", ("A漢字"_sj).str(), 0, "B1 K2"},
    {"DigitsAroundKanji", ("1234漢5678"_sj).str(), 0, "N4 K1 N4"},
    {"HalfWidthKatakana", ("ｱｲｳ"_sj).str(), 0, "B3"},
    {"KatakanaBeforeKanji", ("ｱｲ漢ｳ"_sj).str(), 0, "B2 K1 B1"},
    {"KanjiRangeLowestPair", Bytes({0x81, 0x40}), 0, "K1"},
    {"KanjiRangeTrailBelow40", Bytes({0x81, 0x3F}), 0, "B2"},
    {"KanjiRangeEndOf9F", Bytes({0x9F, 0xFC, 0x9F, 0xFD}), 0, "K1 B2"},
    {"KanjiRangeStartOfE0", Bytes({0xE0, 0x40}), 0, "K1"},
    {"KanjiRangeEndOfEB", Bytes({0xEB, 0xBF, 0xEB, 0xC0}), 0, "K1 B2"},
    {"ExtensionLeadByteIsNotKanji", Bytes({0xED, 0x40, 0xFA, 0x55}), 0, "B4"},
    {"LoneLeadByteAtEnd", Bytes({'a', 0x88}), 0, "B2"},
    {"EmbeddedNul", std::string("ab\0cd", 5), 0, "B5"},
};

INSTANTIATE_TEST_SUITE_P(QRCodeEncoder, QRSegmentTable, testing::ValuesIn(kSegmentCases),
                         [](const testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

struct VersionCase {
    const char* name;
    std::string text;
    int level;
    int version;
    BOOL autoExtend;
    int expected; // 0: EncodeData fails
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.name;
}

class QRVersionTable : public testing::TestWithParam<VersionCase> {};

TEST_P(QRVersionTable, ChoosesTheVersion)
{
    const VersionCase& c = GetParam();
    auto enc = std::make_unique<CQRCodeEncoder>();
    const BOOL ok = enc->EncodeData(c.level, c.version, c.autoExtend, -1, c.text.data(), int(c.text.size()));
    if (!c.expected) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(enc->m_nDataBits, -1);
        return;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(enc->m_nVersion, c.expected);
    EXPECT_EQ(enc->m_nSymbolSize, 4 * c.expected + 17);
    EXPECT_EQ(enc->m_nLevel, c.level);
}

const VersionCase kVersionCases[] = {
    // 41 digits are 151 bits, the 19 codewords of 1-L; 42 digits are 154.
    {"FortyOneDigitsFitOneL", std::string(41, '7'), 0, 0, FALSE, 1},
    {"FortyTwoDigitsNeedTwoL", std::string(42, '7'), 0, 0, FALSE, 2},
    {"SeventeenBytesFitOneL", std::string(17, 'x'), 0, 0, FALSE, 1},
    {"EighteenBytesNeedTwoL", std::string(18, 'x'), 0, 0, FALSE, 2},
    {"RequestedTooSmall", std::string(50, 'x'), 1, 2, FALSE, 0},
    {"RequestedTooSmallExtended", std::string(50, 'x'), 1, 2, TRUE, 4},
    {"RequestedLargerKept", "abc", 1, 5, FALSE, 5},
    {"RequestedExactlyEnough", std::string(50, 'x'), 1, 4, FALSE, 4},
    // 300 bytes pass every version of 1-9, so the count widths of 10-26 are used.
    {"NextGroupWhenFirstIsFull", std::string(300, 'x'), 0, 0, FALSE, 11},
    {"RequestedGroupTwoSmallText", "abc", 0, 12, FALSE, 12},
    {"LargestNumericL", std::string(7089, '5'), 0, 0, FALSE, 40},
    {"NumericTooLongL", std::string(7090, '5'), 0, 0, FALSE, 0},
    {"LargestByteH", std::string(1273, 'x'), 3, 0, FALSE, 40},
    {"ByteTooLongH", std::string(1274, 'x'), 3, 0, FALSE, 0},
    {"FarTooLong", std::string(100000, 'x'), 0, 0, TRUE, 0},
    {"LevelOutOfRange", "abc", 4, 0, FALSE, 0},
    {"NegativeLevel", "abc", -1, 0, FALSE, 0},
    {"VersionOutOfRange", "abc", 0, 41, TRUE, 0},
};

INSTANTIATE_TEST_SUITE_P(QRCodeEncoder, QRVersionTable, testing::ValuesIn(kVersionCases),
                         [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST(QRCodeEncoder, EmptyTextFailsAndLengthBelowOneMeansStringLength)
{
    auto enc = std::make_unique<CQRCodeEncoder>();
    EXPECT_FALSE(enc->EncodeData(1, 0, TRUE, -1, "", 0));
    EXPECT_FALSE(enc->EncodeData(1, 0, TRUE, -1, "", -5));
    EXPECT_FALSE(enc->EncodeData(1, 0, TRUE, -1, nullptr, 3));
    EXPECT_FALSE(enc->EncodeData(1, 0, TRUE, 8, "abc", 3));
    EXPECT_FALSE(enc->EncodeData(1, 0, TRUE, -2, "abc", 3));

    ASSERT_TRUE(enc->EncodeData(1, 0, FALSE, -1, "HELLO", 0));
    std::vector<QRSegment> segments;
    std::string bytes;
    ASSERT_TRUE(ParseQRDataStream(*enc, segments, bytes));
    EXPECT_EQ(bytes, "HELLO");
    ASSERT_TRUE(enc->EncodeData(1, 0, FALSE, -1, "HELLO", 3));
    ASSERT_TRUE(ParseQRDataStream(*enc, segments, bytes));
    EXPECT_EQ(bytes, "HEL");
}

TEST(QRCodeEncoder, TerminatorAndPadBytes)
{
    auto enc = std::make_unique<CQRCodeEncoder>();
    // 36 bits: four terminator bits end on a byte, then EC 11 EC ... up to 19.
    ASSERT_TRUE(enc->EncodeData(0, 1, FALSE, -1, "abc", 3));
    EXPECT_EQ(enc->m_nDataBits, 36);
    const BYTE head[] = {0x40, 0x36, 0x16, 0x26, 0x30};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(enc->m_dataCodewords[i], head[i]) << i;
    for (int i = 5; i < 19; ++i)
        EXPECT_EQ(enc->m_dataCodewords[i], (i - 5) % 2 == 0 ? 0xEC : 0x11) << i;

    // 41 digits are 151 bits of the 152: one terminator bit is all that fits.
    ASSERT_TRUE(enc->EncodeData(0, 0, FALSE, -1, std::string(41, '9').c_str(), 0));
    EXPECT_EQ(enc->m_nVersion, 1);
    EXPECT_EQ(enc->m_nDataBits, 151);
    EXPECT_EQ(enc->m_dataCodewords[18], 0xC6); // "99" as 1100011, then 0

    // 37 digits are 138 bits: four terminator bits, two to the byte, one pad.
    ASSERT_TRUE(enc->EncodeData(0, 0, FALSE, -1, std::string(37, '9').c_str(), 0));
    EXPECT_EQ(enc->m_nDataBits, 138);
    EXPECT_EQ(enc->m_dataCodewords[17], 0x40); // "9" ends as 01, then six zero bits
    EXPECT_EQ(enc->m_dataCodewords[18], 0xEC);
}

} // namespace
