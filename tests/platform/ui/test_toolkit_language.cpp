// Qt's own windows in Japanese: standard buttons, the file dialog's columns
// and type names, and dates in the Japanese form.
#include "platform/ui/ToolkitLanguage.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The Yes and No labels keep their "(&Y)" and "(&N)" mnemonics, because text() returns the raw
// label with its ampersand. The dates go through a default-constructed QLocale, which follows the
// process default, so they read in Japanese only if the install also reached that default.
TEST(ToolkitLanguage, StandardButtonsAndDatesReadInJapanese)
{
    ASSERT_TRUE(InstallToolkitLanguage());
    QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("はい(&Y)"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text(), QStringLiteral("いいえ(&N)"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 17), QLocale::ShortFormat), QStringLiteral("2026/12/17"));
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 17), QStringLiteral("MMM")), QStringLiteral("12月"));
}

// The type column took the toolkit's untranslated words: a folder read
// "Folder" under Japanese headers.
TEST(ToolkitLanguage, TheFileDialogNamesColumnsAndTypesInJapanese)
{
    ASSERT_TRUE(InstallToolkitLanguage());
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    QFile png(dir.filePath("photo.png"));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write("\x89PNG\r\n\x1a\n");
    png.close();
    QFileDialog dialog(nullptr, QStringLiteral("各種画像ファイル"), dir.path());
    // A native dialog would have no QFileSystemModel child, and the lookup on the next line would
    // find nothing.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex root = model->index(dir.path());
    // The model reads the folder in the background and delivers rows through the event loop, so
    // the test waits, up to ten seconds, for the two entries "sub" and "photo.png".
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 2; }, 10000));
    const QStringList headers = {"名前", "サイズ", "タイプ", "更新日"};
    for (int column = 0; column < headers.size(); ++column)
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), headers[column]) << column;
    // Column 2 is the type column, the one headed "タイプ" in the list above.
    const QModelIndex sub = model->index(dir.filePath("sub"), 2);
    const QModelIndex photo = model->index(dir.filePath("photo.png"), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->data(sub).toString().isEmpty(); }, 10000));
    EXPECT_EQ(model->data(sub).toString(), QStringLiteral("フォルダ"));
    // Only the English wording is ruled out here; the exact Japanese name is left open.
    EXPECT_NE(model->data(photo).toString(), QStringLiteral("PNG image"));
}

} // namespace
