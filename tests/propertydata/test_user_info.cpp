// The company-information record: its User.xdb as written and as read, a
// failed write that keeps the old file, and the company tokens.
#include "PropertyDataTestSupport.h"

#include "propertydata/CUserInfo.h"
#include "propertydata/PropertyDataRecords.h"

#include <gtest/gtest.h>

namespace {

class UserInfoTest : public CommonDataFolderTest {
protected:
    // The path starts at the fixture's own root, and the reset test checks that GetPath gives this
    // same path. Bytes the tests write here are therefore the ones Load reads.
    QString filePath() const { return m_root.filePath("自社情報/User.xdb"); }
};

// Wraps the given items in a declaration, a DATA root and a single SET. The items bring their own
// tabs and line ends, if a case wants any.
QByteArray setOf(const QByteArray& items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DATA>\n\t<SET>\n" + items + "\t</SET>\n</DATA>\n";
}

} // namespace

TEST_F(UserInfoTest, ResetWritesTheEmptyRecordByteForByteInAFolderItMakes)
{
    CUserInfo info;
    // A value set beforehand shows that Reset clears the record in memory as well as writing the
    // file.
    info.Company = "x";
    EXPECT_FALSE(info.Exists());
    ASSERT_TRUE(info.Reset());
    EXPECT_TRUE(info.Exists());
    EXPECT_EQ(info.Company, "");
    // The comparison is with a stored reference file, so a change in field order, layout or line
    // ends fails here even if the XML still means the same.
    EXPECT_EQ(ReadBytes(filePath()), ReadBytes(BRINKELT_TEST_DATA_DIR "/User_reset.xdb"));
    EXPECT_TRUE(XmllintAccepts(filePath()));
    EXPECT_EQ(info.GetPath(), FromQString(filePath()));
}

TEST_F(UserInfoTest, FieldsSurviveASaveAndALoad)
{
    // Every row needs a field of its own: all rows go into one record that is saved once, so a
    // repeated field would lose the earlier row's value. Where the round trip loses something,
    // read differs from written. Literals such as "03\xFF" "1234" are split because a hex escape
    // would otherwise take in the digits after it.
    const struct {
        const char* what;
        CString CUserInfo::*field;
        CString written;
        CString read;
    } cases[] = {
        {"markup characters", &CUserInfo::Company, "a&b<c>", "a&b<c>"},
        {"quotes stay as they are", &CUserInfo::Branch, "\"q\" 'a'", "\"q\" 'a'"},
        {"two lines come back with LF", &CUserInfo::License, "東京都知事(1)第1号\r\n宅建協会"_sj,
         "東京都知事(1)第1号\n宅建協会"_sj},
        {"double-byte text", &CUserInfo::station, "表参道"_sj, "表参道"_sj},
        {"a bad byte costs only itself", &CUserInfo::TEL, CString("03\xFF" "1234"), "03?1234"},
        {"a lone lead byte at the end", &CUserInfo::FAX, CString("03\x81"), "03?"},
        {"control characters are left out", &CUserInfo::Email, CString("a\x01" "b\x1f" "c\td"), "abc\td"},
        {"white space is kept", &CUserInfo::ZIP, "  100-0001\t", "  100-0001\t"},
    };
    CUserInfo out;
    for (const auto& c : cases)
        out.*c.field = c.written;
    ASSERT_TRUE(out.Save());
    EXPECT_TRUE(XmllintAccepts(filePath()));
    const QByteArray bytes = ReadBytes(filePath());
    // In element text the ampersand and angle brackets are escaped, while both kinds of quote are
    // written as they are.
    EXPECT_TRUE(bytes.contains("\t\t<Company>a&amp;b&lt;c&gt;</Company>\n"));
    EXPECT_TRUE(bytes.contains("\t\t<Branch>\"q\" 'a'</Branch>\n"));

    CUserInfo in;
    // Portrait is not among the cases, so it was saved empty. Starting from "kept" tells a field
    // that Load emptied from one it never touched.
    in.Portrait = "kept";
    ASSERT_TRUE(in.Load());
    for (const auto& c : cases)
        EXPECT_EQ(in.*c.field, c.read) << c.what;
    EXPECT_EQ(in.Portrait, "") << "a field the file holds empty is emptied";
    // The loaded field holds a bare LF, yet the token gives CR LF: the line end is restored when
    // the token is resolved, not when the file is read.
    EXPECT_EQ(in.ResolvePlaceholder("%%免許番号%%"_sj), "東京都知事(1)第1号\r\n宅建協会"_sj);
}

TEST_F(UserInfoTest, ReadingIsTolerant)
{
    // Each row gives the file and the three fields expected afterwards, where "before" means that
    // Load left the field alone. With two SETs, the first gives A and F and the second just B, so
    // Company ends as B, FirstName stays F and FamilyName is untouched. In the nested case A, B
    // and C join to "ABC" across the comment, and the Company outside SET is ignored. The four
    // UTF-8 bytes of the character outside code page 932 become a single question mark.
    const struct {
        const char* what;
        QByteArray file;
        CString company, family, first;
    } cases[] = {
        {"an old PersonCharge stands for FamilyName",
         setOf("\t\t<PersonCharge>Sato</PersonCharge>\n"), "before", "Sato", "before"},
        {"the later of FamilyName and PersonCharge wins",
         setOf("<PersonCharge>Old</PersonCharge><FamilyName>New</FamilyName>"), "before", "New", "before"},
        {"two SETs: the second wins where both hold a tag",
         "<DATA><SET><Company>A</Company><FirstName>F</FirstName></SET><SET><Company>B</Company></SET></DATA>",
         "B", "before", "F"},
        {"any root, unknown tags, nested text and comments",
         "<X><SET><Unknown>u</Unknown><Company>A<!-- c -->B<i>C</i></Company></SET><Other><Company>no</Company></Other></X>",
         "ABC", "before", "before"},
        {"tags differ by case", setOf("<company>lower</company>"), "before", "before", "before"},
        {"a character outside code page 932 is lost on its own", setOf("<Company>a\xF0\x9F\x98\x80" "b</Company>"),
         "a?b", "before", "before"},
        {"a root without SET", "<DATA/>", "before", "before", "before"},
        {"a broken file changes nothing", "<DATA><SET><Company>x</Company>", "before", "before", "before"},
        {"an empty file changes nothing", "", "before", "before", "before"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteBytes(filePath(), c.file));
        CUserInfo info;
        info.Company = info.FamilyName = info.FirstName = "before";
        info.Load();
        EXPECT_EQ(info.Company, c.company) << c.what;
        EXPECT_EQ(info.FamilyName, c.family) << c.what;
        EXPECT_EQ(info.FirstName, c.first) << c.what;
    }
    // The last case left an empty file behind; it has to go before the missing-file case can be
    // tried.
    QFile::remove(filePath());
    CUserInfo info;
    info.Company = "before";
    EXPECT_FALSE(info.Load());
    EXPECT_EQ(info.Company, "before") << "a missing file changes nothing";
}

TEST_F(UserInfoTest, AFailedWriteReturnsFalseAndKeepsTheOldFile)
{
    CUserInfo info;
    info.Company = "old";
    ASSERT_TRUE(info.Save());
    const QByteArray old = ReadBytes(filePath());
    info.Company = "a new name that makes the file larger than before";
    {
        // The limit is the size of the old file, and the longer company name cannot fit in it. The
        // block ends the limit's life before the files are looked at again.
        FileSizeLimit full(old.size());
        EXPECT_FALSE(info.Save());
    }
    EXPECT_EQ(ReadBytes(filePath()), old);
    // User.xdb as the sole entry shows that the failed save left no second file beside it.
    EXPECT_EQ(QDir(m_root.filePath("自社情報")).entryList(QDir::Files), QStringList{"User.xdb"});
}

TEST(CUserInfoPlaceholder, EveryTokenResolvesToItsField)
{
    CUserInfo info;
    // Each field is filled with its own tag and an exclamation mark, so a token wired to the wrong
    // field shows that field's name in the failure.
    for (int i = 0; i < CUserInfo::kFieldCount; ++i)
        info.Field(i) = CString(CUserInfo::FieldTag(i)) + "!";
    // These two are set after the loop, which would overwrite them. One has LF and the other CR
    // LF, and both must resolve to CR LF: a bare LF gains its CR, and an existing pair is not
    // doubled.
    info.License = "L1\nL2";
    info.JoiningGroup = "G1\r\nG2";
    const struct {
        const char* token;
        CString value;
    } cases[] = {
        {"%%会社名%%", "Company!"},
        {"%%支店名%%", "Branch!"},
        {"%%URL%%", "URL!"},
        {"%%Email%%", "Email!"},
        {"%%TEL%%", "TEL!"},
        {"%%FAX%%", "FAX!"},
        {"%%郵便番号%%", "〒ZIP!"_sj},
        {"%%所在地%%", "Location!"},
        {"%%最寄路線%%", "line!"},
        {"%%最寄駅%%", "station!"},
        {"%%営業時間%%", "BusinessHours!"},
        {"%%定休日%%", "RegularHoliday!"},
        {"%%免許番号%%", "L1\r\nL2"},
        {"%%加盟団体%%", "G1\r\nG2"},
        {"%%担当者%%", "FamilyName!"},
        {"%%担当者姓%%", "FamilyName!"},
        {"%%担当者名%%", "FirstName!"},
        {"%%担当者姓名%%", "FamilyName! FirstName!"},
        {"%%携帯番号%%", "PortableNumber!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(info.ResolvePlaceholder(CStringFromUtf8(c.token)), c.value) << c.token;
        EXPECT_TRUE(CUserInfo::IsPlaceholder(CStringFromUtf8(c.token))) << c.token;
    }
}

TEST(CUserInfoPlaceholder, OnlyAWholeTokenIsReplaced)
{
    CUserInfo info;
    info.Company = "ブリンケルト不動産"_sj;
    // Line breaks are dropped before the match, even inside a token, but a space or any other
    // extra text returns the input unchanged. The postal mark is put in front unless the value
    // already begins with it: an empty ZIP gives the mark alone, and "123〒" still gets one in
    // front. The full name keeps its joining space when both parts are empty.
    const struct {
        const char* text;
        const char* zip;
        const char* result;
    } cases[] = {
        {"%%会社名%%\r\n", "", "ブリンケルト不動産"},
        {"%%会社\r\n名%%", "", "ブリンケルト不動産"},
        {" %%会社名%%", "", " %%会社名%%"},
        {"%%会社名%% 様", "", "%%会社名%% 様"},
        {"%%url%%", "", "%%url%%"},
        {"", "", ""},
        {"%%郵便番号%%", "", "〒"},
        {"%%郵便番号%%", "〒100-0001", "〒100-0001"},
        {"%%郵便番号%%", "123〒", "〒123〒"},
        {"%%担当者姓名%%", "", " "},
        {"%%担当者名%%", "", ""},
    };
    for (const auto& c : cases) {
        info.ZIP = CStringFromUtf8(c.zip);
        EXPECT_EQ(info.ResolvePlaceholder(CStringFromUtf8(c.text)), CStringFromUtf8(c.result)) << c.text;
    }
    // Percent signs at both ends are not enough; the name between them must be a known one.
    EXPECT_FALSE(CUserInfo::IsPlaceholder("%%KEY[x]%%"));
}
