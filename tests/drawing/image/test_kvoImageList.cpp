// The texture and pattern lists: read from their index files and sorted by
// path.

#include "ImageTestSupport.h"

#include "drawing/model/kvoImageList.h"
#include "platform/image/CBaseImage.h"
#include "platform/io/CFile.h"
#include "platform/text/CString.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace imagetest;

namespace {

// The program's form of a test folder: backslashes.
CString ProgramFolder(const std::string& name)
{
    // Qt gets the path in the form of the system to create the folder, and the tests get the same
    // folder with backslashes.
    const std::string os = TempPath(name);
    QDir().mkpath(QString::fromStdString(os));
    return FromOsPath(os);
}

std::string OsFile(const CString& folder, const char* file)
{
    return OsPath(folder + "\\" + file);
}

} // namespace

TEST(kvoImageList, SortByPathUpperCaseFirst)
{
    const CString folder = ProgramFolder("sort");
    kvoImageList list;
    int id = 0;
    // Order is by byte value, so capitals come before small letters: B is 0x42, C is 0x43 and a is
    // 0x61. The ids 1, 2 and 3 are given in the order of adding, which leaves id 2 in the last
    // place after sorting.
    for (const char* name : {"B.bmp", "a.bmp", "C.bmp"}) {
        WriteBmp(("sort/" + std::string(name)), 4, 4, 0, 0);
        list.Add(new _kvoImageListItem(++id, name, (folder + "\\" + name).GetString()));
    }
    list.Sort();
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_STREQ(list.GetAt(0)->GetName().GetString(), "B.bmp");
    EXPECT_STREQ(list.GetAt(1)->GetName().GetString(), "C.bmp");
    EXPECT_STREQ(list.GetAt(2)->GetName().GetString(), "a.bmp");
    EXPECT_EQ(list.GetAt(2)->GetId(), 2) << "items keep their ids";
    EXPECT_TRUE(list.GetAt(0)->GetImage());
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
}

namespace {

// The bytes are written as they stand, without a terminator, so the last line may lack its line
// end. The file closes when the function returns and is complete before LoadIndexFile opens it.
void WriteIndex(const CString& folder, const CString& text)
{
    CFile f((folder + "\\TINDEX.DAT").GetString(), CFile::modeCreate | CFile::modeWrite);
    f.Write(text.GetString(), UINT(text.GetLength()));
}

} // namespace

TEST(kvoImageList, IndexFileLinesBecomeItemsOfTheFolder)
{
    const CString folder = ProgramFolder("textures");
    WriteBmp("textures/wood.bmp", 8, 8, 0, 0);
    // Of six lines three are kept. The empty line, the one with an empty name before its slash and
    // the one without a slash are skipped. Both kinds of line end occur, and the last line has
    // none.
    WriteIndex(folder, "木目/wood.bmp\r\n"_sj + "\r\n" + "/lead.bmp\n" + "no separator\n" + "a/b/wood.bmp\n" +
                           "ソ/missing.bmp"_sj);
    kvoImageList list;
    ASSERT_TRUE(LoadIndexFile(folder.GetString(), &list, "TINDEX.DAT"));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0)->GetId(), 1);
    EXPECT_EQ(list.GetAt(0)->GetName(), "木目"_sj);
    EXPECT_EQ(list.GetAt(0)->GetPath(), folder + "\\wood.bmp");
    ASSERT_TRUE(list.GetAt(0)->GetImage());
    EXPECT_EQ(list.GetAt(1)->GetId(), 2) << "skipped lines leave no gaps";
    EXPECT_STREQ(list.GetAt(1)->GetName().GetString(), "a/b") << "the last slash parts the line";
    EXPECT_TRUE(list.GetAt(1)->GetImage());
    EXPECT_EQ(list.GetAt(2)->GetPath(), folder + "\\missing.bmp");
    // A picture that cannot be loaded does not cost the entry its place: the item is listed with
    // its path and a null image, so users of the list must check for null.
    EXPECT_EQ(list.GetAt(2)->GetImage(), nullptr);

    // A folder given with its backslash is taken as it is.
    kvoImageList again;
    ASSERT_TRUE(LoadIndexFile((folder + "\\").GetString(), &again, "TINDEX.DAT"));
    EXPECT_EQ(again.GetAt(0)->GetPath(), folder + "\\wood.bmp");

    kvoImageList none;
    EXPECT_FALSE(LoadIndexFile(folder.GetString(), &none, "PINDEX.DAT"));
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(kvoImageList, AFolderEndingInADoubleByteCharacterGetsItsBackslash)
{
    // The second byte of "ソ" is a backslash; it does not end the folder.
    const CString folder = ProgramFolder("ソ");
    // This guards the test itself. If the folder name did not end in the byte 0x5C, the checks
    // below would pass without touching the case they are for.
    ASSERT_EQ(BYTE(folder[folder.GetLength() - 1]), 0x5C);
    WriteBmp("ソ/p.bmp", 4, 4, 0, 0);
    WriteIndex(folder, "p/p.bmp");
    kvoImageList list;
    ASSERT_TRUE(LoadIndexFile(folder.GetString(), &list, "TINDEX.DAT"));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0)->GetPath(), folder + "\\p.bmp");
    EXPECT_TRUE(list.GetAt(0)->GetImage());
}
