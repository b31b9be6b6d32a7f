// The profile calls against small ini files: matching, trimming, numbers,
// writes that keep the rest of the file, and the one-step replacement.
#include "platform/system/FileSystem.h"
#include "platform/system/Profile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Each test gets its own fixture object and so its own folder, which QTemporaryDir removes
// afterwards. The file itself does not exist until a test writes it.
class ProfileTest : public testing::Test {
protected:
    QTemporaryDir dir;
    CString file;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = FromQString(dir.filePath("test.ini"));
    }

    // The text is written as it stands, so a test chooses its own line ends. A failed ASSERT
    // leaves just this helper, not the calling test.
    void put(const std::string& bytes) { ASSERT_TRUE(WriteFileAtomically(file, bytes)); }

    // Comparing the raw file shows comments, blank lines and line ends, which the profile calls do
    // not return.
    std::string bytes() const
    {
        std::string b;
        ReadWholeFile(file, b);
        return b;
    }
};

TEST_F(ProfileTest, ReadsValuesAsTheSystemDoes)
{
    // Several lines here are irregular on purpose. A key without "=" reads as empty and not as
    // missing. Blanks inside the section brackets and text after them do not count. Window appears
    // twice, and "Late" is found in the second one.
    put("; comment=no\r\n"
        "[Window]\r\n"
        "  Status = 3  \r\n"
        "left=-8\r\n"
        "Quoted=\"  padded  \"\r\n"
        "Single='x'\r\n"
        "Half=\"open\r\n"
        "Empty=\r\n"
        "NoEquals\r\n"
        "[ Grid ] trailing text\r\n"
        "Interval=51abc\r\n"
        "Color=0xC0\r\n"
        "Word=abc\r\n"
        
        "Plus=+12\r\n"
        "[Window]\r\n"
        "Late=1\r\n");
    // The "(none)" passed as default shows up where the key or section was not found, which keeps
    // a missing key apart from an empty value. Matching quotes are taken off after the outer
    // blanks, so the blanks inside Quoted survive; the lone quote of Half stays.
    struct Case {
        const char* section;
        const char* key;
        const char* text;
    } strings[] = {
        {"window", "STATUS", "3"},
        {"Window", "left", "-8"},
        {"Window", "Quoted", "  padded  "},
        {"Window", "Single", "x"},
        {"Window", "Half", "\"open"},
        {"Window", "Empty", ""},
        {"Window", "NoEquals", ""},
        {"GRID", "interval", "51abc"},
        {"Window", "comment", "(none)"},
        {"Window", "Late", "1"},
        {"Missing", "Status", "(none)"},
    };
    for (const Case& c : strings)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "(none)", file), CString(c.text)) << c.section << "/" << c.key;

    // The default 77 comes back for a missing key and for an empty value. Otherwise the leading
    // number counts: "51abc" gives 51, "0xC0" stops at the x and gives 0, and "abc" gives 0, not
    // the default.
    struct IntCase {
        const char* section;
        const char* key;
        int expected;
    } ints[] = {
        {"Window", "Status", 3},   {"Window", "left", -8},     {"Window", "Empty", 77},
        {"Window", "Missing", 77}, {"Grid", "Interval", 51},   {"Grid", "Color", 0},
        {"Grid", "Word", 0},       {"Grid", "Plus", 12},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(int(GetPrivateProfileInt(c.section, c.key, 77, file)), c.expected) << c.key;

    // The default loses its trailing blanks; a missing file gives defaults.
    EXPECT_EQ(GetPrivateProfileString("Window", "nothing", "def  ", file), CString("def"));
    EXPECT_EQ(GetPrivateProfileString("Window", "Status", "d", "/nonexistent/x.ini"), CString("d"));
}

TEST_F(ProfileTest, MatchesDoubleByteNamesByteForByte)
{
    // Trail bytes 0x41 and 0x61 look like 'A' and 'a' but name different characters.
    put("[\x83\x41]\nkey=upper\n[\x83\x61]\nkey=lower\n[Sec]\nK\x83\x41=1\n");
    // The two section names differ in one trail byte. Folding case byte by byte would make them
    // one section, and one of these two lookups would return the wrong value.
    EXPECT_EQ(GetPrivateProfileString("\x83\x41", "key", "", file), CString("upper"));
    EXPECT_EQ(GetPrivateProfileString("\x83\x61", "key", "", file), CString("lower"));
    // The single-byte letters still match without regard to case: "sec" finds "Sec" and "k" finds
    // "K", while the double-byte part must be equal.
    EXPECT_EQ(GetPrivateProfileString("sec", "k\x83\x41", "", file), CString("1"));
    EXPECT_EQ(GetPrivateProfileString("sec", "k\x83\x61", "none", file), CString("none"));
}

TEST_F(ProfileTest, BufferCutKeepsWholeCharacters)
{
    // The value takes 2 bytes for "ab" and 2 for each of the two characters, 6 in all.
    CString value = "ab"_sj + "日本"_sj;
    ASSERT_TRUE(WritePrivateProfileString("S", "K", value, file));
    // Six bytes leave room for 5 and the terminating zero. A plain cut after 5 would keep half of
    // the second character, so the copy ends after 4.
    char buf[6];
    DWORD n = GetPrivateProfileString("S", "K", "", buf, sizeof buf, file);
    EXPECT_EQ(n, 4u); // "ab" and one double-byte character fit in 5 bytes
    EXPECT_EQ(CString(buf), "ab"_sj + "日"_sj);
}

TEST_F(ProfileTest, WritesChangeOnlyTheirLine)
{
    put("; settings\n[Window]\nStatus=3\n\n[Grid]\nColor=1\n");
    // The key is found without regard to case and the line keeps its spelling: "Status=5" stays,
    // not "status=5".
    ASSERT_TRUE(WritePrivateProfileString("WINDOW", "status", "5", file));
    // A new key goes after the last key of its section, before the blank line that separates it
    // from [Grid].
    ASSERT_TRUE(WritePrivateProfileString("Window", "left", "10", file));
    // A new section is added at the end of the file, set off by a blank line.
    ASSERT_TRUE(WritePrivateProfileString("New", "Key", "v", file));
    EXPECT_EQ(bytes(), "; settings\n[Window]\nStatus=5\nleft=10\n\n[Grid]\nColor=1\n\n[New]\nKey=v\n");

    // A null value deletes the key; a null key, in the next call, deletes the whole section. The
    // blank line after [Grid] goes with it, so one blank line remains before [New].
    ASSERT_TRUE(WritePrivateProfileString("Window", "Status", nullptr, file));
    ASSERT_TRUE(WritePrivateProfileString("grid", nullptr, nullptr, file));
    EXPECT_EQ(bytes(), "; settings\n[Window]\nleft=10\n\n[New]\nKey=v\n");
}

TEST_F(ProfileTest, KeepsWindowsLineEndsAndTheFileBytes)
{
    put("[A]\r\nx=1\r\n");
    CString text = "自動保存"_sj;
    ASSERT_TRUE(WritePrivateProfileString("A", "y", text, file));
    // The added line takes over the CRLF of the file, and the value is stored in its code page 932
    // bytes without conversion.
    EXPECT_EQ(bytes(), "[A]\r\nx=1\r\ny=" + text.str() + "\r\n");
    EXPECT_EQ(GetPrivateProfileString("a", "Y", "", file), text);
}

TEST_F(ProfileTest, NewFileNeedsItsFolder)
{
    CString missing = FromQString(dir.filePath("no/such/folder.ini"));
    // Writing creates a missing file but not a missing folder.
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", missing));
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "1", file));
    EXPECT_EQ(bytes(), "[A]\nx=1\n");
    // Deleting from a file that does not exist creates nothing.
    CString other = FromQString(dir.filePath("other.ini"));
    // The key is already absent, so the deletion counts as done.
    EXPECT_TRUE(WritePrivateProfileString("A", "x", nullptr, other));
    EXPECT_EQ(GetFileAttributes(other), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ProfileTest, ValuesCannotAddKeysOrSections)
{
    // Written as it is, this value would add a [Window] section with its own Status key. Each line
    // break character becomes one blank: "\n" gives one and "\r\n" gives two, so everything stays
    // on the line of neme.
    ASSERT_TRUE(WritePrivateProfileString("SelectRule", "neme", "rule\n[Window]\r\nStatus=0", file));
    EXPECT_EQ(GetPrivateProfileString("SelectRule", "neme", "", file), CString("rule [Window]  Status=0"));
    EXPECT_EQ(GetPrivateProfileString("Window", "Status", "absent", file), CString("absent"));

    // These names would read back as something else: "]" ends a section name early, "=" ends a
    // key, a line break splits the line, and a leading "[" looks like a section. The write fails,
    // and the comparison below shows the file unchanged.
    EXPECT_FALSE(WritePrivateProfileString("Bad]Name", "k", "v", file));
    EXPECT_FALSE(WritePrivateProfileString("S", "k=v", "v", file));
    EXPECT_FALSE(WritePrivateProfileString("S", "k\nx", "v", file));
    EXPECT_FALSE(WritePrivateProfileString("S", "[k", "v", file));
    EXPECT_EQ(bytes(), "[SelectRule]\nneme=rule [Window]  Status=0\n");
}

TEST_F(ProfileTest, WriteReplacesTheFileInOneStep)
{
    put("[A]\nx=1\n");
    // A reader that opened the old file keeps seeing it whole.
    int fd = open(NativePath(file).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The descriptor is still open on the old file during this write. Overwriting in place would
    // let the read below see "x=2"; replacing the file leaves the opened one as it was.
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", file));
    char buf[64] = {};
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    EXPECT_EQ(std::string(buf, size_t(n)), "[A]\nx=1\n");
    EXPECT_EQ(bytes(), "[A]\nx=2\n");
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ProfileTest, AppProfileWritesDecimalNumbers)
{
    CAppProfile profile;
    // The profile works on the file named here, so the name is set before the first call.
    profile.m_strProfileName = file;
    ASSERT_TRUE(profile.WriteProfileInt("Grid", "Interval", -50));
    ASSERT_TRUE(profile.WriteProfileString("Window", "Name", "x"));
    EXPECT_EQ(bytes(), "[Grid]\nInterval=-50\n\n[Window]\nName=x\n");
    // The cast turns the result back into a signed number, so that -50 compares equal.
    EXPECT_EQ(int(profile.GetProfileInt("grid", "interval", 0)), -50);
    EXPECT_EQ(profile.GetProfileString("Window", "Missing", "d"), CString("d"));
}

} // namespace
