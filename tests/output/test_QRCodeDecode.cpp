// Codes of our encoder read back by an independent decoder (zbarimg), byte
// for byte against the code-page-932 text that went in.

#include "QRTestSupport.h"

#include "platform/text/CString.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <string>

namespace {

// Sends chosen texts, full symbols of every version and level, and the eight forced masks through
// one helper, EncodeAndDecode, which encodes, draws a temporary PNG and returns what the decoder
// reads. Encoding and drawing failures come back as "error: ..." text, so the comparison with the
// input fails and names the stage. Levels 0 to 3 stand for L, M, Q and H, version 0 leaves the
// choice to the encoder, and autoExtend lets a forced version grow when the text does not fit.
struct DecodeCase {
    const char* name;
    std::string text;
    int level;
    int version;
    BOOL autoExtend;
    int expectedVersion; // 0: whatever the encoder picks
};

// The step of 7 is coprime to 10, so all ten digits appear before the run 3074185296 repeats.
std::string Digits(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += char('0' + (i * 7 + 3) % 10);
    return s;
}

// Text of bytes outside the alphanumeric set, so that it is one byte segment.
std::string ByteText(int n)
{
    // 37 characters, a prime count, so the step of 11 visits each before repeating; sizeof less
    // one keeps the terminating zero out.
    static const char pool[] = "abcdefghijklmnopqrstuvwxyz!#&()=~<>?_";
    std::string s;
    for (int i = 0; i < n; ++i)
        s += pool[(i * 11 + 5) % (sizeof pool - 1)];
    return s;
}

std::string EncodeAndDecode(const std::string& text, int level, int version, BOOL autoExtend, int mask,
                            int* usedVersion = nullptr)
{
    auto enc = std::make_unique<CQRCodeEncoder>();
    if (!enc->EncodeData(level, version, autoExtend, mask, text.data(), int(text.size())))
        return "error: EncodeData failed";
    // Stays unwritten when encoding fails, so a caller that starts it at 0 also sees the version
    // check fail.
    if (usedVersion)
        *usedVersion = enc->m_nVersion;
    QTemporaryDir dir;
    const QString path = dir.filePath("qr.png");
    if (!WriteQRPng(*enc, path))
        return "error: PNG not written";
    return DecodeWithZbar(path);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class QRDecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(QRDecodeTable, ZbarReadsTheBytesBack)
{
    const DecodeCase& c = GetParam();
    int used = 0;
    EXPECT_EQ(EncodeAndDecode(c.text, c.level, c.version, c.autoExtend, -1, &used), c.text);
    if (c.expectedVersion) {
        EXPECT_EQ(used, c.expectedVersion);
    }
}

// The fixed versions follow from capacity: 50 bytes at level M pass version 3 (42 bytes) and fit
// version 4 (62). 300 bytes at level L pass version 10 (271) and need 11, where the length field
// has grown from 8 to 16 bits.
const DecodeCase kDecodeCases[] = {
    {"Digits", "0123456789", 1, 0, FALSE, 1},
    {"Alphanumerics", "HELLO WORLD $%*+-./:0123", 2, 0, FALSE, 0},
    {"MixedText", ("3LDK 2,980万円 駅徒歩5分 TEL 03-1234-5678 https://example.jp/b?id=42"_sj).str(), 1, 0, FALSE, 0},
    {"Kanji", ("東京都千代田区丸の内一丁目　賃貸マンション"_sj).str(), 3, 0, FALSE, 0},
    {"HalfWidthKatakana", ("ﾏﾝｼｮﾝ ｱﾊﾟｰﾄ 3LDK"_sj).str(), 1, 0, FALSE, 0},
    {"KanjiBetweenBytes", ("a漢b字ｶﾅ123456789ABCDEFGHIJKLM"_sj).str(), 0, 0, FALSE, 0},
    {"ThousandDigits", Digits(1000), 0, 0, FALSE, 13},
    {"LevelL", ("物件番号 A-1024 新築"_sj).str(), 0, 0, FALSE, 0},
    {"LevelM", ("物件番号 A-1024 新築"_sj).str(), 1, 0, FALSE, 0},
    {"LevelQ", ("物件番号 A-1024 新築"_sj).str(), 2, 0, FALSE, 0},
    {"LevelH", ("物件番号 A-1024 新築"_sj).str(), 3, 0, FALSE, 0},
    {"ForcedLargerVersion", "abc", 1, 10, FALSE, 10},
    {"ForcedVersionGroup3", "HELLO 123", 3, 27, FALSE, 27},
    {"ForcedTooSmallExtended", ByteText(50), 1, 2, TRUE, 4},
    {"ForcedTooSmallExtendedToNextGroup", ByteText(300), 0, 5, TRUE, 11},
    {"LargestByteText", ByteText(2953), 0, 0, FALSE, 40},
};

INSTANTIATE_TEST_SUITE_P(QRCodeEncoder, QRDecodeTable, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// Every version at every level, filled to the version's capacity, so that each
// entry of the block tables is read back through Reed-Solomon by the decoder.
class QREveryVersion : public testing::TestWithParam<int> {};

TEST_P(QREveryVersion, FullSymbolsDecode)
{
    const int level = GetParam();
    for (int version = 1; version <= CQRCodeEncoder::MaxVersion; ++version) {
        // Mode indicator plus length field. Version 1 at level L has 19 codewords: (152 - 12) / 8
        // = 17 bytes; the division drops a rest too short for another byte.
        const int headerBits = 4 + (version <= 9 ? 8 : 16);
        const int length = (CQRCodeEncoder::DataCapacity(version, level) * 8 - headerBits) / 8;
        const std::string text = ByteText(length);
        int used = 0;
        EXPECT_EQ(EncodeAndDecode(text, level, version, FALSE, -1, &used), text)
            << "version " << version << " level " << level;
        EXPECT_EQ(used, version);
    }
}

INSTANTIATE_TEST_SUITE_P(QRCodeEncoder, QREveryVersion, testing::Values(0, 1, 2, 3),
                         [](const testing::TestParamInfo<int>& info) { return std::string(1, "LMQH"[info.param]); });

// Each mask pattern, forced, still gives a readable code.
TEST(QRCodeEncoder, EveryForcedMaskDecodes)
{
    const std::string text = ("賃料 12.5万円 ROOM 301"_sj).str();
    // Version 7 also carries version information, which has to stay readable under each mask.
    for (int mask = 0; mask < 8; ++mask)
        EXPECT_EQ(EncodeAndDecode(text, 2, 7, FALSE, mask), text) << "mask " << mask;
}

} // namespace
