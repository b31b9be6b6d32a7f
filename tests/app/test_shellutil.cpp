// Path tests that respect double-byte characters, the angle mirror and the
// path splitters.
#include "app/qelShellUtil.h"
#include "platform/system/FileSystem.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Tests the path helpers and the angle mirror with tables of inputs and expected results. The
// recurring concern is code page 932 text, where the second byte of a character can equal a
// backslash and must not be taken for a separator. The tests that need real files make them in a
// temporary folder, which is removed when the test ends.
TEST(ShellUtil, FolderAndFileExist)
{
    QTemporaryDir dir;
    const CString base = FromQString(dir.path());
    // "ソ" ends in the byte 0x5C; the folder's name ends in that character.
    const CString dbcs = base + "/" + "ソ"_sj;
    ASSERT_TRUE(CreateDirectory(dbcs));
    ASSERT_TRUE(WriteFileAtomically(base + "/file.txt", "x"));
    struct {
        CString path;
        BOOL folder;
        BOOL exists;
    } cases[] = {
        {"/", TRUE, TRUE},
        {base, TRUE, TRUE},
        {base + "/", TRUE, TRUE},
        {dbcs, TRUE, TRUE},
        {dbcs + "/", TRUE, TRUE},
        {base + "/file.txt", FALSE, TRUE},
        {base + "/missing", FALSE, FALSE},
        {"", FALSE, FALSE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderExists(c.path), c.folder) << c.path.GetString();
        // The empty path is checked against FolderExists alone.
        if (!c.path.IsEmpty()) {
            EXPECT_EQ(FileExists(c.path), c.exists) << c.path.GetString();
        }
    }
    EXPECT_FALSE(FolderExists(nullptr));
    EXPECT_FALSE(FileExists(nullptr));
}

TEST(ShellUtil, FlipAngle)
{
    // The results match 360 minus the angle, moved by at most one full turn. 450 gives -90 and
    // then 270, and -10 gives 370 and then 10, but 800 gives -440 and then -80, which stays
    // outside 0 to 359.
    struct {
        int in, out;
    } cases[] = {{0, 0}, {360, 0}, {90, 270}, {450, 270}, {720, 0}, {1, 359}, {359, 1}, {-10, 10}, {800, -80}};
    for (const auto& c : cases)
        EXPECT_EQ(FlipAngle(c.in), c.out) << c.in;
}

TEST(ShellUtil, ReverseFindCharDbcs)
{
    const CString so = "ソ"_sj;    // 83 5C
    const CString kana = "ぁ"_sj;  // 82 9F: its trail byte looks like a lead byte
    // Indexes count bytes, not characters, so the separator after the two-byte kana is at 2.
    // Whether a byte is a trail byte depends on what precedes it, so looking at the byte just
    // before a match is not enough.
    struct {
        CString s;
        char c;
        int index;
    } cases[] = {
        {"a\\b\\c", '\\', 3},
        {"\\abc", '\\', -1},              // index 0 is never reported
        {so, '\\', -1},                   // only a trail byte
        {"x" + so + "y", '\\', -1},
        {"x\\" + so, '\\', 1},
        {kana + "\\", '\\', 2},           // a real separator after a character whose trail byte is in the lead range
        {"", '\\', -1},
        {"abc", 'c', 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReverseFindCharDbcs(c.s, c.c), c.index) << c.s.GetString();
    EXPECT_EQ(ReverseFindCharDbcs(nullptr, 'a'), -1);
}

TEST(ShellUtil, FolderPartAndSplitPath)
{
    // The folder comes back without its closing slash, except for the root, which stays "/". A
    // bare file name has an empty folder.
    struct {
        const char* path;
        const char* folder;
    } parts[] = {
        {"/home/u/a.kzb", "/home/u"},
        {"/a.kzb", "/"},
        {"a.kzb", ""},
        {"/home/u/", "/home/u"},
    };
    for (const auto& p : parts)
        EXPECT_EQ(GetFolderPart(p.path), CString(p.folder)) << p.path;

    // The extension comes back in upper case without its dot, while the file name keeps its case.
    // The title ends at the last dot, so my.flyer.Kmv gives my.flyer and KMV.
    struct {
        CString path;
        CString fileName, folder, title, ext;
    } splits[] = {
        {"/home/u/flyer.kzb", "flyer.kzb", "/home/u", "flyer", "KZB"},
        {"/home/u/my.flyer.Kmv", "my.flyer.Kmv", "/home/u", "my.flyer", "KMV"},
        {"/noext", "noext", "/", "noext", ""},
        {"/d/" + "物件"_sj + ".csv", "物件"_sj + ".csv", "/d", "物件"_sj, "CSV"},
        {"name.jpg", "name.jpg", "", "name", "JPG"},
    };
    for (const auto& s : splits) {
        // Declared inside the loop so that no result of one path can pass for that of the next.
        CString name, folder, title, ext;
        SplitPath(s.path, &name, &folder, &title, &ext);
        EXPECT_EQ(name, s.fileName) << s.path.GetString();
        EXPECT_EQ(folder, s.folder) << s.path.GetString();
        EXPECT_EQ(title, s.title) << s.path.GetString();
        EXPECT_EQ(ext, s.ext) << s.path.GetString();
    }
}

TEST(ShellUtil, LongPathOfExistingPathsOnly)
{
    QTemporaryDir dir;
    const CString base = FromQString(dir.path());
    ASSERT_TRUE(CreateFolderTree(base + "/a/b"));
    // Doubled and closing slashes are removed from a path that exists; a missing or empty one
    // gives an empty string.
    EXPECT_EQ(GetLongPathFromShort(base + "//a/b/"), base + "/a/b");
    EXPECT_EQ(GetLongPathFromShort(base + "/a/missing"), CString());
    EXPECT_EQ(GetLongPathFromShort(""), CString());
}

} // namespace
