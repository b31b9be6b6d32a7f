// The file dialog's list of a folder as assistive technology reads it: the
// items of the folder shown, none for an empty one, and nothing printed.
#include "platform/ui/FolderListAccessible.h"

#include <QAccessible>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A Qt message handler is a plain function pointer and cannot capture, so the test's local vector
// is reached through this pointer. While it is null, the handler drops the text.
std::vector<std::string>* g_messages = nullptr;

// Null children are skipped, and the names are sorted so that the result does not hang on the
// view's order.
QStringList ChildNames(QAccessibleInterface* list)
{
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i)
        if (QAccessibleInterface* item = list->child(i))
            names << item->text(QAccessible::Name);
    names.sort();
    return names;
}

TEST(FolderListAccessible, TheListHoldsTheItemsOfTheFolderShown)
{
    // Comes before the list is first queried, because Qt keeps the interface it has made for an
    // object and would go on returning an earlier one.
    InstallFolderListAccessible();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("empty"));
    for (const char* name : {"a.png", "b.png"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFileDialog dialog(nullptr, QStringLiteral("files"), dir.path());
    // The widgets searched for below exist only in Qt's own dialog, not in a native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_TRUE(list && model);
    // The file system model lists a folder in the background, so the test waits for all three
    // rows: two files and one subfolder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(dir.path())) == 3; }, 10000));

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::List);
    EXPECT_EQ(ChildNames(a), (QStringList{"a.png", "b.png", "empty"}));
    QAccessibleInterface* second = a->child(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(a->indexOfChild(second), 1);
    EXPECT_EQ(second->parent(), a);
    EXPECT_EQ(second->role(), QAccessible::ListItem);
    // Asking again must give the same interface object, not a new one for each call.
    EXPECT_EQ(a->child(1), second);

    // An empty folder has no items; asking for some says nothing.
    std::vector<std::string> messages;
    g_messages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (g_messages)
            g_messages->push_back(text.toStdString());
    });
    dialog.setDirectory(dir.filePath("empty"));
    // Runs the event loop while the handler is still in place, so messages from the change of
    // folder are caught too.
    QTest::qWait(200);
    const int count = a->childCount();
    QAccessibleInterface* items[4];
    // Indexes 0 to 2 had items in the previous folder, and 3 was past the end even there.
    for (int i = 0; i < 4; ++i)
        items[i] = a->child(i);
    // The handler is restored and the pointer cleared before the checks, so the vector holds only
    // what the dialog and the list printed.
    qInstallMessageHandler(previous);
    g_messages = nullptr;
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(std::all_of(std::begin(items), std::end(items), [](auto* item) { return item == nullptr; }));
    EXPECT_EQ(messages, std::vector<std::string>{});
}

} // namespace
