/*
 * Checks conversion between UTF-8, UTF-16 and code page 932, then the string classes built on it
 * and their exchange with Qt. Literals marked _sj hold code page 932 bytes, so CString lengths and
 * positions count bytes, while CStringW counts UTF-16 units. Many cases use characters whose
 * second byte equals an ASCII character, which a plain byte search would take for the real one.
 */
#include "platform/text/CString.h"
#include "platform/text/CStringW.h"
#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {
// Takes int values so that bytes above 0x7F can be listed without a narrowing error.
std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int x : b)
        s += char(x);
    return s;
}
} // namespace

TEST(Cp932, EveryTextOfTheDrawingLibraryRoundTrips)
{
    std::ifstream in(BRINKELT_TEST_DATA_DIR "/japanese_texts.txt");
    ASSERT_TRUE(in) << "fixture missing";
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            continue;
        std::string sj = Utf8ToCp932(line);
        // A character without a code becomes '?', so for a line that has none both searches must
        // find nothing.
        EXPECT_EQ(sj.find('?'), line.find('?')) << "not in code page 932: " << line;
        EXPECT_EQ(Cp932ToUtf8(sj), line);
        EXPECT_EQ(Utf16ToCp932(Cp932ToUtf16(sj)), sj);
        ++count;
    }
    // Keeps an empty or cut-off fixture from passing without any checks.
    EXPECT_GT(count, 50);
}

TEST(Cp932, KnownBytesAndWindowsMappings)
{
    EXPECT_EQ("亜"_sj.str(), bytes({0x88, 0x9F}));
    EXPECT_EQ("表"_sj.str(), bytes({0x95, 0x5C})) << "trail byte is a backslash";
    EXPECT_EQ("ソ"_sj.str(), bytes({0x83, 0x5C}));
    EXPECT_EQ("ｱ"_sj.str(), bytes({0xB1})) << "half-width katakana is one byte";
    // Code page 932 maps 0x8160 to the full-width tilde and 0x5C to the backslash.
    EXPECT_EQ(Cp932ToUtf8(bytes({0x81, 0x60})), "～");
    EXPECT_EQ(Cp932ToUtf8("\\"), "\\");
    EXPECT_EQ(Cp932ToUtf8(bytes({0x87, 0x40})), "①") << "NEC extension";
}

TEST(Cp932, BadInputIsReplacedNotFatal)
{
    // A lone lead byte at the end, an undefined pair, and broken UTF-8.
    EXPECT_EQ(Cp932ToUtf8(bytes({'a', 0x88})), "a\xEF\xBF\xBD");
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(Cp932ToUtf8(bytes({0xA0, 'b'})), "\xEF\xBF\xBD" "b");
    EXPECT_EQ(Utf8ToCp932("x\xC3"), "x?");
    // One character gives one '?', although it takes four bytes in UTF-8 and two units in UTF-16.
    EXPECT_EQ(Utf8ToCp932("😀"), "?") << "outside code page 932";
    EXPECT_EQ(Utf16ToCp932(std::u16string(1, char16_t(0xD800))), "?") << "lone surrogate";
    EXPECT_EQ(Cp932ToUtf16(bytes({0x82, 0xA0})), u"あ");
}

TEST(CString, SearchesNeverMatchATrailByte)
{
    // "表" ends in 0x5C, "ソ" too; a search for '\' must find only the real one.
    CString s = "表ソ\\x"_sj;
    EXPECT_EQ(s.GetLength(), 6);
    EXPECT_EQ(s.Find('\\'), 4);
    EXPECT_EQ(s.ReverseFind('\\'), 4);
    EXPECT_EQ(s.Find("\\x"), 4);
    EXPECT_EQ(s.FindOneOf("\\"), 4);

    CString r = s;
    EXPECT_EQ(r.Replace('\\', '/'), 1);
    EXPECT_EQ(r, "表ソ/x"_sj);
    CString rm = s;
    EXPECT_EQ(rm.Remove('\\'), 1);
    EXPECT_EQ(rm, "表ソx"_sj);

    // Trail bytes in the letter range keep their case: "ア" is 0x83 0x41.
    CString mixed = "aアb"_sj;
    mixed.MakeUpper();
    EXPECT_EQ(mixed, "AアB"_sj);
    // Lowering byte by byte would turn the 0x41 in "ア" into 0x61 and make another character of it.
    mixed.MakeLower();
    EXPECT_EQ(mixed, "aアb"_sj);
    CString rev = "abア"_sj;
    // Reversed by characters: the two bytes of "ア" keep their order.
    EXPECT_EQ(rev.MakeReverse(), "アba"_sj);
}

TEST(CString, CutsTrimsAndFormats)
{
    CString s("Hello, World");
    EXPECT_EQ(s.Left(5), "Hello");
    EXPECT_EQ(s.Right(5), "World");
    EXPECT_EQ(s.Mid(7), "World");
    EXPECT_EQ(s.Mid(7, 2), "Wo");
    EXPECT_EQ(s.Mid(50), "");
    EXPECT_EQ(s.Left(-1), "");
    // The search starts at 5, behind the "o" of "Hello", and finds the one in "World".
    EXPECT_EQ(s.Find("o", 5), 8);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.SpanExcluding(","), "Hello");

    CString t("  \t padded \r\n");
    EXPECT_EQ(t.Trim(), "padded");
    CString dots("..x..");
    EXPECT_EQ(dots.Trim('.'), "x");
    // A double-byte space survives an ASCII trim.
    CString wide = " 　a　 "_sj;
    EXPECT_EQ(wide.Trim(), "　a　"_sj);

    CString f;
    f.Format("hwj_%04d%02d%02d.log", 2026, 3, 7);
    EXPECT_EQ(f, "hwj_20260307.log");
    f.AppendFormat(" %s : (%d)", "x", -5);
    EXPECT_EQ(f, "hwj_20260307.log x : (-5)");

    EXPECT_EQ(CString("abc").Compare("abd"), -1);
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    // As a signed char 0x81 would be negative and sort before "a".
    EXPECT_LT(CString("a"), CString("\x81\x40"));  // byte-wise, unsigned

    CString ins("ac");
    ins.Insert(1, 'b');
    ins.Delete(0);
    EXPECT_EQ(ins, "bc");
    EXPECT_EQ(CString("a.b.c").Replace(".", "::"), 2);
}

TEST(CString, SafeCutsNeverSplitACharacter)
{
    CString s = "aあいb"_sj;  // a, 2 bytes, 2 bytes, b
    struct Case { int n; const char* want; };
    // A cut at 2 falls inside "あ", which takes bytes 1 and 2, so it moves back to 1. Counts past
    // the end give the whole string.
    const Case lefts[] = {{0, ""}, {1, "a"}, {2, "a"}, {3, "aあ"}, {4, "aあ"}, {5, "aあい"}, {6, "aあいb"}, {99, "aあいb"}};
    for (const Case& c : lefts)
        EXPECT_EQ(LeftSafe(s, c.n), CStringFromUtf8(c.want)) << c.n;
    // Bytes 1 to 3 hold "あ" and the first half of "い"; the half is dropped.
    EXPECT_EQ(MidSafe(s, 1, 3), "あ"_sj);
    EXPECT_EQ(MidSafe(s, 2, 2), "い"_sj) << "a start on a trail byte skips that character";
    EXPECT_EQ(MidSafe(s, 3, 10), "いb"_sj);
}

TEST(CString, QtBoundaryRoundTrips)
{
    CString s = "物件情報 ①～"_sj;
    QString q = ToQString(s);
    EXPECT_EQ(q, QString::fromUtf8("物件情報 ①～"));
    EXPECT_EQ(FromQString(q), s);

    CStringW w(s);
    // Seven units, though the same text takes 13 bytes in code page 932.
    EXPECT_EQ(w.GetLength(), 7);
    EXPECT_EQ(w.ToCString(), s);
    EXPECT_EQ(w.Mid(5, 1).ToUtf8(), "①");
    EXPECT_EQ(CStringW::FromUtf8("Share").CompareNoCase(CStringW(u"SHARE")), 0);
}
