// The penalty score of a symbol and the choice of the mask pattern.

#include "QRTestSupport.h"

#include "platform/text/CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a matrix from rows of '#' (dark) and '.' (light).
struct Pattern {
    BYTE modules[CQRCodeEncoder::MaxSymbolSize][CQRCodeEncoder::MaxSymbolSize] {};
    int size = 0;
    explicit Pattern(const std::vector<std::string>& rows)
    {
        size = int(rows.size());
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                modules[x][y] = rows[size_t(y)][size_t(x)] == '#' ? 1 : 0;
    }
};

struct ScoreCase {
    const char* name;
    std::vector<std::string> rows;
    int score;
};

void PrintTo(const ScoreCase& c, std::ostream* os)
{
    *os << c.name;
}

class QRMaskScore : public testing::TestWithParam<ScoreCase> {};

TEST_P(QRMaskScore, AddsThePenalties)
{
    const auto pattern = std::make_unique<Pattern>(GetParam().rows);
    EXPECT_EQ(CQRCodeEncoder::MaskScore(pattern->modules, pattern->size), GetParam().score);
}

// Scores worked out by hand: runs (3 + length - 5), 2 x 2 blocks (3 each),
// finder-like 1011101 with light or the edge on both sides (40), and 10 per
// full 5 % of dark share away from half.
const ScoreCase kScoreCases[] = {
    // 10 runs of 5 (30), 16 blocks (48), no dark: 10 steps (100).
    {"AllLight5", {".....", ".....", ".....", ".....", "....."}, 178},
    // No run, no block, 13 of 25 dark: 52 %, under one step.
    {"Checkerboard5", {"#.#.#", ".#.#.", "#.#.#", ".#.#.", "#.#.#"}, 0},
    // Six light rows of 7 (30), two light columns (10), 24 blocks (72), the
    // middle row from edge to edge (40), 5 of 49 dark: 7 steps (70).
    {"FinderLikeRowEdgeToEdge", {".......", ".......", ".......", "#.###.#", ".......", ".......", "......."}, 222},
    // Eight light rows of 9 (56), four light columns (28), 48 blocks (144),
    // the pattern with light on both sides (40), 5 of 81 dark: 8 steps (80).
    {"FinderLikeRowLightAround",
     {".........", ".........", ".........", ".........", ".#.###.#.", ".........", ".........", ".........", "........."},
     348},
    // The same with a dark module before it: no finder-like penalty, one
    // light column less (21) and 6 of 81 dark (still 8 steps).
    {"FinderLikeRowDarkBefore",
     {".........", ".........", ".........", ".........", "##.###.#.", ".........", ".........", ".........", "........."},
     301},
    // The column direction counts the same as the row direction.
    {"FinderLikeColumnLightAround",
     {".........", "....#....", ".........", "....#....", "....#....", "....#....", ".........", "....#....", "........."},
     348},
};

INSTANTIATE_TEST_SUITE_P(QRCodeEncoder, QRMaskScore, testing::ValuesIn(kScoreCases),
                         [](const testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

int ScoreWithMask(CQRCodeEncoder& enc, int level, int version, int mask, const std::string& text)
{
    if (!enc.EncodeData(level, version, FALSE, mask, text.data(), int(text.size())))
        return -1;
    return CQRCodeEncoder::MaskScore(enc.m_modules, enc.m_nSymbolSize);
}

// The automatic choice is the first mask with the lowest score of the whole
// symbol (format information of that mask included).
TEST(QRCodeEncoder, AutomaticMaskIsTheLowestScoreFirst)
{
    struct Input {
        std::string text;
        int level;
        int version;
    };
    const Input inputs[] = {
        {"0123456789", 1, 0},
        {"HELLO WORLD", 2, 0},
        {("東京都港区 3LDK ¥12,000,000"_sj).str(), 0, 0},
        {std::string(300, 'q'), 3, 0},
        {"short", 0, 7},
        {std::string(1000, '8'), 1, 0},
    };
    auto enc = std::make_unique<CQRCodeEncoder>();
    auto forced = std::make_unique<CQRCodeEncoder>();
    for (const Input& in : inputs) {
        int best = -1;
        int bestScore = 0;
        for (int mask = 0; mask < 8; ++mask) {
            int score = ScoreWithMask(*forced, in.level, in.version, mask, in.text);
            ASSERT_GE(score, 0);
            if (best < 0 || score < bestScore) {
                best = mask;
                bestScore = score;
            }
        }
        ASSERT_TRUE(enc->EncodeData(in.level, in.version, FALSE, -1, in.text.data(), int(in.text.size())));
        EXPECT_EQ(enc->m_nMask, best) << in.text.substr(0, 20);
        ASSERT_TRUE(forced->EncodeData(in.level, in.version, FALSE, best, in.text.data(), int(in.text.size())));
        EXPECT_EQ(std::memcmp(enc->m_modules, forced->m_modules, sizeof enc->m_modules), 0);
    }
}

TEST(QRCodeEncoder, TieBetweenMasksTwoAndFiveKeepsTwo)
{
    // "TIE33" at level M: masks 2 and 5 share the lowest score.
    const std::string text = "TIE33";
    auto enc = std::make_unique<CQRCodeEncoder>();
    int scores[8];
    for (int mask = 0; mask < 8; ++mask)
        scores[mask] = ScoreWithMask(*enc, 1, 0, mask, text);
    ASSERT_EQ(scores[2], scores[5]);
    for (int mask = 0; mask < 8; ++mask) {
        if (mask != 2 && mask != 5) {
            ASSERT_GT(scores[mask], scores[2]) << "mask " << mask;
        }
    }
    ASSERT_TRUE(enc->EncodeData(1, 0, FALSE, -1, text.data(), int(text.size())));
    EXPECT_EQ(enc->m_nMask, 2);
}

TEST(QRCodeEncoder, MatrixHoldsOnlyZeroAndOne)
{
    auto enc = std::make_unique<CQRCodeEncoder>();
    ASSERT_TRUE(enc->EncodeData(3, 0, FALSE, -1, "A", 0));
    for (int x = 0; x < enc->m_nSymbolSize; ++x)
        for (int y = 0; y < enc->m_nSymbolSize; ++y)
            ASSERT_LE(enc->m_modules[x][y], 1) << x << "," << y;
    // The dark module beside the lower-left finder.
    EXPECT_EQ(enc->m_modules[8][enc->m_nSymbolSize - 8], 1);
}

} // namespace
