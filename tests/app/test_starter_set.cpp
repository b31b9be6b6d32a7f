// The starter set seeds the common data folder: new files once, the user's
// own files and changes kept, a deleted file not brought back; and the set
// installed with the program holds the outline data.
#include "app/qelStarterSet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

TEST(StarterSet, SeedsOnceKeepsTheUsersFilesAndDoesNotBringBackADeletedOne)
{
    QTemporaryDir starter, common;
    ASSERT_TRUE(Write(starter.filePath("表示ルール/自動作成.xml"), "rule"));
    ASSERT_TRUE(Write(starter.filePath("物件情報/db.xdb"), "samples"));
    ASSERT_TRUE(Write(starter.filePath("make_outline_data.py"), "print()"));
    ASSERT_TRUE(Write(common.filePath("物件情報/db.xdb"), "the user's own"));

    EXPECT_EQ(SeedStarterSet(FromQString(starter.path()), FromQString(common.path())), 1);
    EXPECT_EQ(Read(common.filePath("表示ルール/自動作成.xml")), "rule");
    EXPECT_EQ(Read(common.filePath("物件情報/db.xdb")), "the user's own");
    EXPECT_FALSE(QFile::exists(common.filePath("make_outline_data.py")));

    ASSERT_TRUE(QFile::remove(common.filePath("表示ルール/自動作成.xml")));
    ASSERT_TRUE(Write(starter.filePath("表示ルール/参考ルール1（売買戸建）.xml"), "new in a later version"));
    EXPECT_EQ(SeedStarterSet(FromQString(starter.path()), FromQString(common.path())), 1);
    EXPECT_FALSE(QFile::exists(common.filePath("表示ルール/自動作成.xml"))) << "deleted by the user";
    EXPECT_EQ(Read(common.filePath("表示ルール/参考ルール1（売買戸建）.xml")), "new in a later version");
    EXPECT_EQ(SeedStarterSet(FromQString(starter.path()), FromQString(common.path())), 0);
    EXPECT_EQ(SeedStarterSet("/nonexistent/starter", FromQString(common.path())), 0);
}

TEST(StarterSet, TheInstalledSetHoldsTheOutlineData)
{
    const QDir ours(QStringLiteral(BRINKELT_SOURCE_DIR "/resources/commondata"));
    for (const char* name : {"表示ルール/参考ルール1（売買戸建）.xml", "表示ルール/参考ルール2（売買マンション）.xml",
                             "表示ルール/参考ルール3（売買土地）.xml", "表示ルール/自動作成.xml", "物件情報/db.xdb",
                             "物件情報CSV/物件一覧サンプル.csv", "物件情報CSV/物件一覧サンプル.xlsx"})
        EXPECT_TRUE(QFile::exists(ours.filePath(QString::fromUtf8(name)))) << name;
}
