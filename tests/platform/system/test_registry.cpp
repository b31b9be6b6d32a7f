// The file-backed registry: typed values, name matching, access rights,
// persistence in the configuration folder and damaged files.
#include "platform/system/FileSystem.h"
#include "platform/system/KnownFolders.h"
#include "platform/system/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class RegistryTest : public testing::Test {
protected:
    // The registry files lie in the shared data root and survive a test, so each test starts by
    // deleting them. The ".damaged" copy goes too, or one left by an earlier test would look as if
    // this one had made it. The results are ignored because the files may not exist.
    void SetUp() override
    {
        DeleteFile(RegistryFileOf(HKEY_CURRENT_USER));
        DeleteFile(RegistryFileOf(HKEY_LOCAL_MACHINE));
        DeleteFile(RegistryFileOf(HKEY_CURRENT_USER) + ".damaged");
    }

    static HKEY create(HKEY root, const char* path)
    {
        HKEY key = nullptr;
        // EXPECT and not ASSERT, because the fatal macros return without a value and this function
        // returns a handle. On failure the test gets whatever key holds, which starts as null.
        EXPECT_EQ(RegCreateKeyEx(root, path, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        return key;
    }

    static void setDword(HKEY key, const char* name, DWORD v)
    {
        // The size 4 is that of a DWORD, the length of a REG_DWORD value.
        ASSERT_EQ(RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
    }

    static void setString(HKEY key, const char* name, const CString& s)
    {
        // The stored length includes the terminating zero, and GetLength counts bytes: four
        // double-byte characters give 8, plus 1 makes 9.
        ASSERT_EQ(RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(s.GetString()), DWORD(s.GetLength() + 1)),
                  ERROR_SUCCESS);
    }
};

TEST_F(RegistryTest, KeepsTypedValuesAcrossHandles)
{
    // One call creates every missing level of the path.
    HKEY key = create(HKEY_CURRENT_USER, "SOFTWARE\\Corvanel\\Tolbreck Brinkelt 3\\Environment");
    setDword(key, "LastFolder", 1);
    setString(key, "Text", "フォルダ"_sj);
    // Zero bytes are part of the data, so the length is passed along and the comparison later uses
    // memcmp instead of a string compare.
    const BYTE bin[8] = {0, 1, 2, 0xFF, 0x0A, 0x5C, 0x22, 0};
    ASSERT_EQ(RegSetValueEx(key, "Bin", REG_BINARY, bin, 8), ERROR_SUCCESS);
    RegCloseKey(key);

    HKEY read = nullptr;
    // The path is spelled in other letter case than at creation and must lead to the same key; the
    // value names below vary in the same way.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\CORVANEL\\tolbreck brinkelt 3\\environment", 0, KEY_READ, &read),
              ERROR_SUCCESS);
    // size goes in as the room in the buffer and comes back as the length of the data, so it is
    // set again before a query that needs a different room.
    DWORD type = 0, v = 0, size = 4;
    ASSERT_EQ(RegQueryValueEx(read, "lastfolder", &type, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(v, 1u);

    char text[64] = {};
    size = sizeof text;
    ASSERT_EQ(RegQueryValueEx(read, "TEXT", &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // The reported length counts the terminating zero, as it did when the value was set.
    EXPECT_EQ(size, DWORD("フォルダ"_sj.GetLength() + 1));
    EXPECT_EQ(CString(text), "フォルダ"_sj);

    BYTE out[8] = {};
    size = sizeof out;
    ASSERT_EQ(RegQueryValueEx(read, "Bin", &type, out, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(memcmp(out, bin, 8), 0);

    // Too small a buffer says how much is needed.
    size = 3;
    // Three bytes cannot hold the 9 of the text, so the call copies no complete value and puts the
    // needed 9 into size.
    EXPECT_EQ(RegQueryValueEx(read, "Text", &type, reinterpret_cast<BYTE*>(text), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, DWORD("フォルダ"_sj.GetLength() + 1));
    EXPECT_EQ(RegQueryValueEx(read, "Absent", &type, out, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(read);

    // The values live in the configuration folder below the data root.
    EXPECT_EQ(RegistryFileOf(HKEY_CURRENT_USER), BrinkeltDataRoot() + "/config/brinkelt/HKEY_CURRENT_USER.reg");
    std::string file;
    ASSERT_TRUE(ReadWholeFile(RegistryFileOf(HKEY_CURRENT_USER), file));
    // The file keeps the spelling the name was set with, and a DWORD is written as eight
    // hexadecimal digits.
    EXPECT_NE(file.find("\"LastFolder\"=dword:00000001\n"), std::string::npos) << file;
}

TEST_F(RegistryTest, MissingKeysAndRights)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Nobody", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A failed open leaves the handle null.
    EXPECT_EQ(key, nullptr);

    // Creating B also creates A, although A never gets a handle of its own here.
    HKEY made = create(HKEY_CURRENT_USER, "SOFTWARE\\A\\B");
    RegCloseKey(made);
    // A parent exists once a child does; a read-only handle cannot write.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\A", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    DWORD v = 1;
    // KEY_QUERY_VALUE grants reading alone, so the write is refused even though the key exists.
    EXPECT_EQ(RegSetValueEx(key, "x", REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle is no longer a key.
    DWORD size = 4;
    // key still holds the old handle value after closing. The registry has to recognise it as
    // closed, both in a query and in a second close.
    EXPECT_EQ(RegQueryValueEx(key, "x", nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // The two roots do not share keys.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\A", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DoubleByteNamesAreNotSplitAtTrailBackslash)
{
    // "ソ表" is 83 5C 95 5C in code page 932: both 0x5C are trail bytes.
    CString name = "ソ表"_sj;
    // Cutting at each 0x5C byte would break the name in two places. The path must give three
    // levels: SOFTWARE, the name and Sub.
    HKEY key = create(HKEY_CURRENT_USER, ("SOFTWARE\\" + name + "\\Sub").GetString());
    setDword(key, "v", 7);
    RegCloseKey(key);
    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, ("SOFTWARE\\" + name).GetString(), 0, KEY_READ, &parent), ERROR_SUCCESS);
    HKEY sub = nullptr;
    // The path is taken relative to the open parent key, and "sub" finds "Sub".
    ASSERT_EQ(RegOpenKeyEx(parent, "sub", 0, KEY_READ, &sub), ERROR_SUCCESS);
    DWORD v = 0, size = 4;
    EXPECT_EQ(RegQueryValueEx(sub, "V", nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 7u);
    RegCloseKey(sub);
    RegCloseKey(parent);
    // The first character alone is not a key of its own.
    HKEY none = nullptr;
    // A cut at the first 0x5C would have left a key named by the lone byte 0x83, and this open
    // would find it.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\\x83", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DamagedFileKeepsWhatItCan)
{
    CString file = RegistryFileOf(HKEY_CURRENT_USER);
    // This test may be the first to need the configuration folder, so the folder is made before
    // the file.
    ASSERT_TRUE(CreateFolderTree(GetConfigFolder()));
    // One value is well formed, one has digits that are not hexadecimal, and one line is no value
    // at all. 0x2a is the 42 expected below.
    const std::string damaged = "REGEDIT4\n\n[SOFTWARE\\P]\n\"Good\"=dword:0000002a\n\"Bad\"=dword:zz\n%%garbage\n";
    ASSERT_TRUE(WriteFileAtomically(file, damaged));

    HKEY key = nullptr;
    // The key opens in spite of the bad lines, since the rest of the file is still read.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\P", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    DWORD v = 0, size = 4;
    EXPECT_EQ(RegQueryValueEx(key, "Good", nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 42u);
    size = 4;
    // A value that cannot be parsed is treated as absent, not as 0.
    EXPECT_EQ(RegQueryValueEx(key, "Bad", nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_FILE_NOT_FOUND);

    // The first write keeps the damaged file beside the new one.
    setDword(key, "New", 1);
    RegCloseKey(key);
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(file + ".damaged", kept));
    // The kept copy is the damaged file byte for byte, so what the parser dropped can still be
    // recovered from it.
    EXPECT_EQ(kept, damaged);
    std::string now;
    ASSERT_TRUE(ReadWholeFile(file, now));
    // The new file holds just what was understood plus the new value; "Bad" and the garbage line
    // remain in the copy alone.
    EXPECT_EQ(now, "REGEDIT4\n\n[SOFTWARE\\P]\n\"Good\"=dword:0000002a\n\"New\"=dword:00000001\n");
}

TEST_F(RegistryTest, StringsWithQuotesAndLineBreaksRoundTrip)
{
    HKEY key = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\P");
    // Quote, backslash, line breaks, "=" and brackets all have a meaning in the file format, so an
    // unescaped one could end the value or start a new line or key.
    CString tricky = "a\"b\\c\nd=e\r[f]";
    setString(key, "na\"me", tricky);
    char out[64] = {};
    DWORD size = sizeof out, type = 0;
    ASSERT_EQ(RegQueryValueEx(key, "NA\"ME", &type, reinterpret_cast<BYTE*>(out), &size), ERROR_SUCCESS);
    EXPECT_EQ(CString(out), tricky);
    RegCloseKey(key);
    std::string file;
    ASSERT_TRUE(ReadWholeFile(RegistryFileOf(HKEY_LOCAL_MACHINE), file));
    // Quotes and backslashes get a backslash in front, and the line breaks become \n and \r, which
    // keeps the value on one line. Inside the quotes "=" and the brackets need no escape.
    EXPECT_EQ(file, "REGEDIT4\n\n[SOFTWARE\\P]\n\"na\\\"me\"=\"a\\\"b\\\\c\\nd=e\\r[f]\"\n");
}

TEST_F(RegistryTest, AValueOnTheRootKeyReadsBackAndDamagesNothing)
{
    // The predefined root serves as a key handle directly, without being created or closed.
    setDword(HKEY_CURRENT_USER, "AtRoot", 7);
    // A key below the root shares the file with the root's own value, so both have to be readable
    // after each write.
    HKEY key = create(HKEY_CURRENT_USER, "SOFTWARE\\P");
    setDword(key, "Below", 8);
    RegCloseKey(key);
    DWORD v = 0, size = 4;
    EXPECT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, "AtRoot", nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 7u);
    // Writing again must not find the file damaged and set it aside.
    setDword(HKEY_CURRENT_USER, "AtRoot", 9);
    // missing tells a file that is not there from one that could not be read. SetUp removed any
    // older copy, so one found here would come from this test.
    bool missing = false;
    std::string kept;
    ReadWholeFile(RegistryFileOf(HKEY_CURRENT_USER) + ".damaged", kept, &missing);
    EXPECT_TRUE(missing);
    size = 4;
    EXPECT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, "AtRoot", nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 9u);
}

} // namespace
