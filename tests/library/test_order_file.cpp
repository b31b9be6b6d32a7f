// Order files: what a palette folder shows and in which order, and the
// file's own bytes (code page 932, CR LF after every line).

#include "library/qelOrderFile.h"
#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>; // UTF-8, for readable failures

QString Root()
{
    return QString::fromLocal8Bit(std::getenv("BRINKELT_ROOT"));
}

// A fresh folder holding an (empty) object file per name.
CString MakeFolder(const char* leaf, const Names& files)
{
    // Every case of a test may reuse the same leaf, so removing it first also clears the order
    // file left by the case before.
    const QString dir = Root() + "/" + leaf;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (const std::string& f : files) {
        QFile file(dir + "/" + QString::fromStdString(f));
        file.open(QIODevice::WriteOnly);
    }
    return CStringFromUtf8(dir.toStdString());
}

// Writes the bytes as given. Without the Text flag Qt translates no line ends, so the tests
// control every CR and LF.
void WriteRaw(const CString& path, const std::string& cp932)
{
    QFile f(QString::fromStdString(Cp932ToUtf8(path.str())));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(cp932.data(), qint64(cp932.size()));
}

// The marker keeps a missing file apart from an empty one, which reads as "".
std::string ReadRaw(const CString& path)
{
    QFile f(QString::fromStdString(Cp932ToUtf8(path.str())));
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

Names Utf8(const std::vector<CString>& names)
{
    Names out;
    for (const CString& n : names)
        out.push_back(Cp932ToUtf8(n.str()));
    return out;
}

std::string Sj(const char* utf8)
{
    return Utf8ToCp932(utf8);
}

TEST(OrderFile, WhatAFolderShows)
{
    struct Case {
        const char* name;
        Names files;
        const char* orderFile; // UTF-8; NULL: none
        Names shown;
        BOOL fromOrderFile;
    };
    // A bare LF ends a line as CR LF does, and blanks around a name belong to it. Without an order
    // file the extension matches in any case, while hidden files and other extensions are left
    // out.
    const Case cases[] = {
        {"order file first, unlisted files left out", {"a.dmv", "b.dmv", "c.dmv"}, "c\r\na\r\n", {"c", "a"}, TRUE},
        // Missing files are the caller's to skip when it reads them.
        {"a missing name stays in the list", {"a.dmv"}, "gone\r\na\r\n", {"gone", "a"}, TRUE},
        {"a name twice is shown twice", {"a.dmv"}, "a\r\na\r\n", {"a", "a"}, TRUE},
        {"no final CR LF", {"a.dmv", "b.dmv"}, "b\r\na", {"b", "a"}, TRUE},
        {"blank lines skipped, blanks kept", {}, "\r\n x \r\n\r\n\ny\n", {" x ", "y"}, TRUE},
        {"an empty file shows nothing", {"a.dmv"}, "", {}, TRUE},
        {"no file: every object file by name", {"b.dmv", "A.DMV", "c.txt", ".hidden.dmv", "a.Dmv"}, nullptr,
         {"A", "a", "b"}, FALSE},
        {"no file: half-width kana before full-width", {"ア.dmv", "ｱ.dmv", "z.dmv"}, nullptr, {"z", "ｱ", "ア"},
         FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString folder = MakeFolder("order", c.files);
        if (c.orderFile)
            WriteRaw(JoinPath(folder, kOrderFileName), Sj(c.orderFile));
        // Neither TRUE nor FALSE, so the check fails if the call leaves it unset.
        BOOL fromOrderFile = -1;
        EXPECT_EQ(Utf8(LoadOrderedNames(folder, &fromOrderFile)), c.shown);
        EXPECT_EQ(fromOrderFile, c.fromOrderFile);
    }
}

TEST(OrderFile, WritingAppendingAndRebuilding)
{
    const CString folder = MakeFolder("write", {"ア.dmv", "ｱ.dmv", "b.dmv"});
    const CString path = JoinPath(folder, kOrderFileName);

    // The last argument says whether a missing file may be created. FALSE refuses and leaves
    // nothing behind.
    EXPECT_FALSE(AppendOrderFile(path, "x", FALSE)) << "appends only to an existing file";
    EXPECT_EQ(ReadRaw(path), "<missing>");
    ASSERT_TRUE(RebuildOrderFile(folder));
    EXPECT_EQ(ReadRaw(path), "b\r\n" + Sj("ｱ") + "\r\n" + Sj("ア") + "\r\n");

    // The second byte of ソ in code page 932 is 0x5C, a backslash, and must reach the file
    // unchanged.
    ASSERT_TRUE(AppendOrderFile(path, CStringFromUtf8("ソ棟"), FALSE));
    EXPECT_EQ(ReadRaw(path), "b\r\n" + Sj("ｱ") + "\r\n" + Sj("ア") + "\r\n" + Sj("ソ棟") + "\r\n");

    // An empty list is a valid one: the write succeeds and empties the file, unlike a rebuild that
    // finds no parts.
    ASSERT_TRUE(WriteOrderFile(path, {}));
    EXPECT_EQ(ReadRaw(path), "");
    ASSERT_TRUE(WriteOrderFile(path, {CString("one"), CString("two")}));
    EXPECT_EQ(ReadRaw(path), "one\r\ntwo\r\n");

    const CString fresh = JoinPath(MakeFolder("fresh", {}), kOrderFileName);
    ASSERT_TRUE(AppendOrderFile(fresh, "new", TRUE));
    EXPECT_EQ(ReadRaw(fresh), "new\r\n");
    // Missing parent folders are not created, so the write fails.
    EXPECT_FALSE(WriteOrderFile(JoinPath(folder, "no/such/info.txt"), {CString("x")}));
}

TEST(OrderFile, ARebuildWithoutPartsLeavesTheOrderFile)
{
    // Neither a missing file made empty nor an existing one emptied.
    const CString empty = MakeFolder("no-parts", {"readme.txt"});
    const CString path = JoinPath(empty, kOrderFileName);
    EXPECT_FALSE(RebuildOrderFile(empty));
    EXPECT_EQ(ReadRaw(path), "<missing>");
    // Names a part that is not in the folder, so a rebuild that touched the file would show in its
    // bytes.
    ASSERT_TRUE(WriteOrderFile(path, {CString("gone")}));
    EXPECT_FALSE(RebuildOrderFile(empty));
    EXPECT_EQ(ReadRaw(path), "gone\r\n");
}

TEST(OrderFile, PathsAndComparison)
{
    // Either kind of separator at the end is kept as it is, and a slash is added only when there
    // is none.
    EXPECT_EQ(JoinPath("dir/", "x"), CString("dir/x"));
    EXPECT_EQ(JoinPath("dir\\", "x"), CString("dir\\x"));
    EXPECT_EQ(JoinPath("dir", "x"), CString("dir/x"));
    // ソ ends in the byte of a backslash, but is no separator.
    const CString so = CStringFromUtf8("ソ");
    EXPECT_EQ(JoinPath(so, "x"), so + "/x");

    // Characters are compared by code, not byte by byte: ｱ is 0xB1 and ア is 0x8341, so the
    // half-width one is smaller. By bytes 0x83 would come before 0xB1 and turn the order round.
    EXPECT_LT(CompareCp932(CStringFromUtf8("ｱ"), CStringFromUtf8("ア")), 0);
    // Case is not folded: B is 0x42 and a is 0x61.
    EXPECT_LT(CompareCp932("B", "a"), 0);
    EXPECT_LT(CompareCp932("a", "ab"), 0);
    EXPECT_EQ(CompareCp932(so, so), 0);
}

} // namespace
