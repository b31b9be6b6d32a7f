#include "propertydata/TextCodeConversion.h"

#include "platform/text/CString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Takes over a malloc block and returns it as a string.
template <typename Ch>
std::basic_string<Ch> take(Ch* p, const int* len)
{
    if (!p)
        return {};
    std::basic_string<Ch> s(p, size_t(*len));
    std::free(p);
    return s;
}

} // namespace

TEST(TextCodeConversion, UnicodeToSjis)
{
    struct Case {
        std::u16string in;
        std::string out;
    };
    const Case cases[] = {
        {u"\uFEFF表示", "表示"_sj.str()},       // mark in native order: no bytes
        {u"\uFFFEソ", "ソ"_sj.str()},           // and swapped
        {u"a\uD55Cb", "a b"},                   // Hangul: no Shift-JIS form
        {u"x\U0001F600y", "x  y"},              // each surrogate unit on its own
        {u"a?\u00E9?", "a? ?"},                 // a real '?' stays
        {u"ｶﾅ能", "ｶﾅ能"_sj.str()},
        {u"", ""},
    };
    for (const Case& c : cases) {
        int len = -1;
        EXPECT_EQ(take(UnicodeToSjis(c.in.c_str(), &len), &len), c.out);
        EXPECT_EQ(len, int(c.out.size()));
    }
    int len = -1;
    EXPECT_EQ(UnicodeToSjis(nullptr, &len), nullptr);
    EXPECT_EQ(len, 0);
}

TEST(TextCodeConversion, SjisToUnicodeGivesTheRealLength)
{
    int len = -1;
    EXPECT_EQ(take(SjisToUnicode("表a"_sj, &len), &len), u"表a");
    EXPECT_EQ(len, 2);
    // A broken byte keeps the rest of the text.
    EXPECT_EQ(take(SjisToUnicode("ab\x81", &len), &len), u"ab\uFFFD");
}

TEST(TextCodeConversion, Utf8)
{
    int len = -1;
    EXPECT_EQ(take(SjisToUtf8("", &len), &len), "");
    EXPECT_EQ(len, 0);
    EXPECT_EQ(take(SjisToUtf8("能ソ表"_sj, &len), &len), "能ソ表");
    EXPECT_EQ(len, 9);

    // A surrogate pair is one four-byte sequence, not two three-byte ones.
    EXPECT_EQ(take(UnicodeToUtf8(u"\U0001F600", &len), &len), "\xF0\x9F\x98\x80");
    EXPECT_EQ(take(Utf8ToUnicode("\xF0\x9F\x98\x80" "a", &len, 1), &len), u"\U0001F600a");
    EXPECT_EQ(take(Utf8ToUnicode("\xE8\xA1\xA8", &len, 0), &len), u"\u6888"); // 表 (8868h) byte-swapped

    EXPECT_EQ(take(Utf8ToSjis("\xEF\xBB\xBF" "十条", &len), &len), "十条"_sj.str());
    EXPECT_EQ(UnicodeToUtf8(nullptr, &len), nullptr);
}
