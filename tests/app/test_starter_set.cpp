// The starter set seeds the common data folder once per set version: new
// files only, the user's own files and changes kept, a deleted file not
// brought back; and the set holds the outline data.
#include "app/qelStarterSet.h"

#include "platform/system/KnownFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

namespace {

bool Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Seeds through the set's own folder and the user's, as the start does.
static int Seed(const QTemporaryDir& starter, const QTemporaryDir& common)
{
    return SeedStarterSet(FromQString(starter.path()), FromQString(common.path()));
}

TEST(StarterSet, AFreshFolderGetsTheSetAndTheUsersChangesSurviveTheNextStarts)
{
    QTemporaryDir starter, common;
    ASSERT_TRUE(Write(starter.filePath(".starter-version"), "1\n"));
    ASSERT_TRUE(Write(starter.filePath("図形/星/星5.dmv"), "star"));
    ASSERT_TRUE(Write(starter.filePath("図形/星/info.txt"), "星5\r\n"));
    ASSERT_TRUE(Write(starter.filePath("サンプル/001新築戸建て.kzb"), "template"));
    ASSERT_TRUE(Write(starter.filePath("make_outline_data.py"), "print()"));
    ASSERT_TRUE(Write(common.filePath("物件情報/db.xdb"), "the user's own"));

    EXPECT_EQ(Seed(starter, common), 3);
    EXPECT_EQ(Read(common.filePath("図形/星/星5.dmv")), "star");
    EXPECT_EQ(Read(common.filePath("サンプル/001新築戸建て.kzb")), "template");
    EXPECT_FALSE(QFile::exists(common.filePath("make_outline_data.py"))) << "the generator's script";
    EXPECT_FALSE(QFile::exists(common.filePath(".starter-version")));
    EXPECT_EQ(Read(common.filePath("物件情報/db.xdb")), "the user's own");

    // The user deletes a part and changes a template; the next starts keep both.
    ASSERT_TRUE(QFile::remove(common.filePath("図形/星/星5.dmv")));
    ASSERT_TRUE(Write(common.filePath("サンプル/001新築戸建て.kzb"), "changed"));
    EXPECT_EQ(Seed(starter, common), 0);
    EXPECT_FALSE(QFile::exists(common.filePath("図形/星/星5.dmv")));
    EXPECT_EQ(Read(common.filePath("サンプル/001新築戸建て.kzb")), "changed");

    // A new version adds only its new files, and the deleted part stays away.
    ASSERT_TRUE(Write(starter.filePath("図形/星/星6.dmv"), "six"));
    ASSERT_TRUE(Write(starter.filePath(".starter-version"), "2\n"));
    ASSERT_TRUE(Write(starter.filePath("サンプル/001新築戸建て.kzb"), "template, version 2"));
    EXPECT_EQ(Seed(starter, common), 1);
    EXPECT_EQ(Read(common.filePath("図形/星/星6.dmv")), "six");
    EXPECT_FALSE(QFile::exists(common.filePath("図形/星/星5.dmv")));
    EXPECT_EQ(Read(common.filePath("サンプル/001新築戸建て.kzb")), "changed");
    EXPECT_EQ(Seed(starter, common), 0);
}

TEST(StarterSet, ASeededVersionIsNotLookedAtAgainButAFailedCopyIsTriedAgain)
{
    QTemporaryDir starter, common;
    ASSERT_TRUE(Write(starter.filePath(".starter-version"), "7\n"));
    ASSERT_TRUE(Write(starter.filePath("テクスチャ/T01.bmp"), "texture"));
    // A file in the way of a folder: its copy cannot be made this time.
    ASSERT_TRUE(Write(common.filePath("パターン"), "a file where a folder goes"));
    ASSERT_TRUE(Write(starter.filePath("パターン/P01.bmp"), "pattern"));
    EXPECT_EQ(Seed(starter, common), 1);
    const QByteArray list = Read(common.filePath(".starter-seeded"));
    EXPECT_FALSE(list.startsWith("version 7\n")) << "not complete: " << list.constData();

    ASSERT_TRUE(QFile::remove(common.filePath("パターン")));
    EXPECT_EQ(Seed(starter, common), 1);
    EXPECT_EQ(Read(common.filePath("パターン/P01.bmp")), "pattern");
    EXPECT_TRUE(Read(common.filePath(".starter-seeded")).startsWith("version 7\n"));

    // Once a version is complete, a start reads nothing but the list.
    ASSERT_TRUE(Write(starter.filePath("テクスチャ/T02.bmp"), "same version"));
    EXPECT_EQ(Seed(starter, common), 0);
    EXPECT_FALSE(QFile::exists(common.filePath("テクスチャ/T02.bmp")));
}

TEST(StarterSet, TheSetIsLookedForWhereTheStartCanFindIt)
{
    // Tests run on an empty data root unless they name a set.
    ASSERT_FALSE(BrinkeltDataRoot().IsEmpty());
    const char* before = getenv("BRINKELT_STARTER_SET");
    const std::string kept = before ? before : "";
    unsetenv("BRINKELT_STARTER_SET");
    EXPECT_TRUE(StarterSetFolder().IsEmpty());
    setenv("BRINKELT_STARTER_SET", "/opt/brinkelt/share/brinkelt/commondata", 1);
    EXPECT_EQ(StarterSetFolder(), CString("/opt/brinkelt/share/brinkelt/commondata"));
    setenv("BRINKELT_STARTER_SET", "", 1);
    EXPECT_TRUE(StarterSetFolder().IsEmpty());
    EXPECT_EQ(SeedStarterSet(StarterSetFolder(), "/nonexistent/common"), 0);
    if (before)
        setenv("BRINKELT_STARTER_SET", kept.c_str(), 1);
    else
        unsetenv("BRINKELT_STARTER_SET");
}

TEST(StarterSet, TheInstalledSetHoldsTheOutlineData)
{
    const QDir ours(QStringLiteral(BRINKELT_SOURCE_DIR "/resources/commondata"));
    for (const char* name : {"表示ルール/参考ルール1（売買戸建）.xml", "表示ルール/参考ルール2（売買マンション）.xml",
                             "表示ルール/参考ルール3（売買土地）.xml", "表示ルール/自動作成.xml", "物件情報/db.xdb",
                             "物件情報CSV/物件一覧サンプル.csv", "物件情報CSV/物件一覧サンプル.xlsx"})
        EXPECT_TRUE(QFile::exists(ours.filePath(QString::fromUtf8(name)))) << name;
}
