// The save dialog as the user works it: a name typed without an extension
// takes the extension of the type chosen in the dialog; its columns show
// their whole titles and texts, side by side.
#include "platform/ui/FileDialog.h"
#include "platform/ui/ToolkitLanguage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Answers the dialog once it shows: the type of that index, then the name.
void AnswerWhenShown(int typeIndex, const QString& name)
{
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            AnswerWhenShown(typeIndex, name);
            return;
        }
        dialog->selectNameFilter(dialog->nameFilters().value(typeIndex));
        dialog->selectFile(name);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST(SaveFileDialog, ANameWithoutExtensionTakesTheChosenTypes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileDialogCall call;
    call.open = false;
    call.title = "save";
    call.folder = FromQString(dir.path());
    call.filters = {{CString("Bitmap(*.BMP)"), CString("*.BMP")},
                    {CString("JPEG(*.JPG)"), CString("*.JPG")},
                    {CString("Any(*.BMP;*.JPG)"), CString("*.BMP;*.JPG")}};
    call.defaultExtension = "bmp";
    const struct {
        int type;
        const char* typed;
        const char* chosen;
    } cases[] = {
        {0, "a", "a.BMP"},
        {1, "b", "b.JPG"},
        // A type of several patterns leaves the default extension.
        {2, "c", "c.bmp"},
        // A typed extension stands.
        {1, "d.png", "d.png"},
    };
    for (const auto& c : cases) {
        AnswerWhenShown(c.type, QString::fromLatin1(c.typed));
        CString chosen;
        ASSERT_TRUE(ShowFileDialog(call, chosen)) << c.typed;
        EXPECT_EQ(ToQString(chosen), dir.filePath(QString::fromLatin1(c.chosen))) << c.typed;
    }
}

} // namespace

TEST(FileDialogColumns, SizeTypeAndDateShowTheirWholeTitlesAndTexts)
{
    InstallToolkitLanguage();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("物件チラシ 12月"));
    for (const char* name : {"桜ヶ丘三丁目 新築戸建て.kzb", "現地案内板.kzb", "写真.JPG"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(123456, 'x'));
    }
    FileDialogCall call;
    call.open = true;
    call.title = "open";
    call.folder = FromQString(dir.path());
    call.filters = {{CString("All(*.*)"), CString("*.*")}};
    QStringList cramped;
    int looked = 0;
    std::function<void()> look = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* list = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        // The folder's rows come in after the dialog shows.
        if (!list || list->model()->rowCount(list->rootIndex()) < 4) {
            QTimer::singleShot(20, look);
            return;
        }
        // One more turn, for the fit that follows the listing.
        QTimer::singleShot(50, [&, dialog, list] {
            dialog->setViewMode(QFileDialog::Detail);
            QHeaderView* header = list->header();
            const QAbstractItemView* view = list;
            for (int column = 1; column < header->count(); ++column) {
                ++looked;
                const int want = std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column));
                if (header->sectionSize(column) < want)
                    cramped << QStringLiteral("%1: %2 < %3")
                                   .arg(list->model()->headerData(column, Qt::Horizontal).toString())
                                   .arg(header->sectionSize(column))
                                   .arg(want);
            }
            // The dialog grew until all of them show side by side.
            if (header->length() > list->viewport()->width())
                cramped << QStringLiteral("the columns need %1, the list shows %2")
                               .arg(header->length())
                               .arg(list->viewport()->width());
            dialog->reject();
        });
    };
    QTimer::singleShot(0, look);
    CString chosen;
    EXPECT_FALSE(ShowFileDialog(call, chosen));
    EXPECT_EQ(looked, 3);
    EXPECT_TRUE(cramped.isEmpty()) << cramped.join(QStringLiteral(", ")).toStdString();
}
