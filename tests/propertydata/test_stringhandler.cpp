/*
 * Exercises a holder of Shift-JIS text that splits, replaces, removes, expands tabs and reads
 * files without cutting a double-byte character in two. The text and its tokens are state of one
 * object: Split adds tokens made from the text, SetText drops them, and GetAt reads a token by its
 * index or the whole text at -1. Most inputs are written in UTF-8, converted to Shift-JIS and
 * compared byte for byte, so a character cut in half shows up as a mismatch.
 */
#include "propertydata/CStringHandler.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Copies the tokens into a vector, so that one comparison covers their number, order and bytes.
std::vector<std::string> tokens(const CStringHandler& h)
{
    std::vector<std::string> v;
    for (int i = 0; i < h.GetTokens().GetCount(); ++i)
        v.emplace_back(h.GetAt(i));
    return v;
}

// Converts expected tokens to Shift-JIS, the form in which the handler keeps them.
std::vector<std::string> sj(std::initializer_list<const char*> utf8)
{
    std::vector<std::string> v;
    for (const char* s : utf8)
        v.push_back(CStringFromUtf8(s).str());
    return v;
}

} // namespace

// "表", "ソ", "能", "十" and "予" end in 5Ch ('\'); "亜" ends in 9Fh, itself a
// lead-byte value, so a rule that judges a byte by the one before it goes wrong
// right after it.
TEST(CStringHandler, SplitKeepsDoubleByteCharactersWhole)
{
    struct Case {
        const char* text;
        char delimiter;
        std::vector<std::string> expected;
    };
    // A delimiter at the start or right after another gives an empty token, but one at the end
    // adds none: "\十\予\" gives "", "十" and "予". An empty text gives no token at all. Splitting at
    // LF leaves the CR in its token.
    const Case cases[] = {
        {"C:\\表示ルール\\ソフト\\能力.txt", '\\', sj({"C:", "表示ルール", "ソフト", "能力.txt"})},
        {"表\\\\ソ", '\\', sj({"表", "", "ソ"})},
        {"\\十\\予\\", '\\', sj({"", "十", "予"})},
        {"亜,能,", ',', sj({"亜", "能"})},
        {"亜\n表\r\n", '\n', sj({"亜", "表\r"})},
        {"ﾊﾝ,ｶｸ", ',', sj({"ﾊﾝ", "ｶｸ"})},
        {"no delimiter", ',', sj({"no delimiter"})},
        {"", ',', {}},
    };
    for (const Case& c : cases) {
        CStringHandler h(CStringFromUtf8(c.text));
        h.Split(c.delimiter);
        EXPECT_EQ(tokens(h), c.expected) << c.text;
    }
}

TEST(CStringHandler, SplitAppendsAndGetAtBounds)
{
    CStringHandler h("a,b");
    h.Split(',');
    // The second call splits the same text again and adds to the tokens of the first, which makes
    // four. Valid indexes are then 0 to 3, besides -1 for the text.
    h.Split(',');
    EXPECT_EQ(tokens(h), (std::vector<std::string>{"a", "b", "a", "b"}));
    EXPECT_STREQ(h.GetAt(-1), "a,b");
    EXPECT_EQ(h.GetAt(4), nullptr);
    EXPECT_EQ(h.GetAt(-2), nullptr);

    h.SetText(nullptr); // keeps the text, drops the tokens
    EXPECT_STREQ(h.GetAt(-1), "a,b");
    EXPECT_EQ(h.GetTokens().GetCount(), 0);
    h.SetText("x");
    EXPECT_STREQ(h.GetAt(-1), "x");

    // A null text is taken as an empty one.
    CStringHandler empty(nullptr);
    EXPECT_STREQ(empty.GetAt(-1), "");
}

TEST(CStringHandler, ReplaceAndRemoveJudgeTrailBytesFromTheStart)
{
    // Regression: CR or LF right after "亜" was taken for its trail byte and
    // stayed in the text.
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
        int count;
    };
    // The count is the number of replacements made. The search goes on behind each match, so "aaa"
    // with "aa" gives one "b" and leaves the last "a". An empty search text matches nothing. "ソ"
    // counts 0 because its 5Ch is a trail byte.
    const Case cases[] = {
        {"亜\r\n能\r\n", "\r\n", "\n", "亜\n能\n", 2},
        {"亜\r\n", "\r\n", "\x07", "亜\x07", 1},
        {"表\\x\\", "\\", "/", "表/x/", 2},
        {"ソ", "\\", "/", "ソ", 0},
        {"aaa", "aa", "b", "ba", 1},
        {"abc", "", "x", "abc", 0},
    };
    for (const Case& c : cases) {
        CStringHandler h(CStringFromUtf8(c.text));
        EXPECT_EQ(h.Replace(c.search, c.replacement), c.count) << c.text;
        EXPECT_EQ(std::string(h.GetAt(-1)), CStringFromUtf8(c.expected).str()) << c.text;
    }

    struct RemoveCase {
        const char* text;
        char c;
        const char* expected;
    };
    // In the last row the lone backslash goes while the 5Ch inside both characters stays.
    const RemoveCase removes[] = {
        {",1,234,567", ',', "1234567"},
        {"亜\r", '\r', "亜"},
        {"亜\n表\n", '\n', "亜表"},
        {"表\\能", '\\', "表能"},
    };
    for (const RemoveCase& c : removes) {
        CStringHandler h(CStringFromUtf8(c.text));
        h.RemoveChar(c.c);
        EXPECT_EQ(std::string(h.GetAt(-1)), CStringFromUtf8(c.expected).str()) << c.text;
    }
}

TEST(CStringHandler, ExpandTabs)
{
    struct Case {
        const char* text;
        int width;
        const char* expected;
        int columns;
    };
    // A double-byte character takes two columns and a half-width one takes one. A tab fills up to
    // the next multiple of the width: "a" with width 4 gets three spaces, and "b" makes five
    // columns. At width 0 or below the tab stays in the text and counts as one column.
    const Case cases[] = {
        {"表ソ能\tx", 16, "表ソ能          x", 17}, // 6 columns, then 10 spaces
        {"\t", 16, "                ", 16},
        {"a\tb", 4, "a   b", 5},
        {"亜\t", 4, "亜  ", 4},
        {"ab\n\tc", 4, "ab\n c", 5}, // columns run on across the line break
        {"ｶﾅ\t", 4, "ｶﾅ  ", 4},
        {"a\tb", 0, "a\tb", 3},
        {"a\tb", -1, "a\tb", 3},
    };
    for (const Case& c : cases) {
        CStringHandler h(CStringFromUtf8(c.text));
        EXPECT_EQ(h.ExpandTabs(c.width), c.columns) << c.text;
        EXPECT_EQ(std::string(h.GetAt(-1)), CStringFromUtf8(c.expected).str()) << c.text;
    }
}

TEST(CStringHandler, ReadFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    CStringHandler h("old");
    // Gives the handler a token as well as a text, so the failed read below has both to clear.
    h.Split(',');
    EXPECT_FALSE(h.ReadFile((dir.path() + "/missing.txt").toLocal8Bit().constData()));
    EXPECT_STREQ(h.GetAt(-1), "");
    EXPECT_EQ(h.GetTokens().GetCount(), 0);

    // Longer than one read chunk, Shift-JIS, with a NUL byte that must not
    // hide what follows it.
    std::string bytes;
    for (int i = 0; i < 300; ++i)
        bytes += CStringFromUtf8("表示\r\n").str();
    // The length is given because a string made from the literal alone would end at the NUL.
    bytes += std::string("x\0y", 3);
    const QString path = dir.path() + "/info.txt";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
    f.close();

    ASSERT_TRUE(h.ReadFile(path.toLocal8Bit().constData()));
    // The NUL is dropped and its neighbours close up: the last three bytes become "xy".
    std::string expected = bytes.substr(0, bytes.size() - 3) + "xy";
    EXPECT_EQ(h.GetAt(-1), expected);
    EXPECT_EQ(h.Replace("\r\n", "\n"), 300);
    h.Split('\n');
    // The 300 line breaks end 300 tokens, and the "xy" behind the last one is the 301st.
    EXPECT_EQ(h.GetTokens().GetCount(), 301);
    EXPECT_EQ(std::string(h.GetAt(0)), CStringFromUtf8("表示").str());
}
