// "フォルダの選択" offscreen: the labels of the link file, the folder chosen or
// the last image-import folder in place of a missing one, and cancelling.
#include "PropertyDataTestSupport.h"

#include "platform/ui/MessageBox.h"
#include "propertydata/CFolderSelectDlg.h"
#include "propertydata/CLinkFileData.h"
#include "resources/PropertyDataIds.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QPushButton>
#include <QTimer>

namespace {

// Joins the rows with '|' so that one comparison checks the labels, their order and their number.
QString Labels(QListWidget* list)
{
    QStringList labels;
    for (int i = 0; i < list->count(); ++i)
        labels << list->item(i)->text();
    return labels.join('|');
}

// Runs the dialog and presses the button with that name once it is shown.
// With BRINKELT_SCREENSHOT_DIR set (a run on a real X server), the screen is
// saved there first.
int RunAndPress(CFolderSelectDlg& dlg, const char* button, int row = -1)
{
    const QString shots = qEnvironmentVariable("BRINKELT_SCREENSHOT_DIR");
    // Queued before DoModal blocks, so the lambda runs inside the dialog's own event loop. The
    // one-second wait with screenshots gives the window time to be painted. With dlg as the
    // context object, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(shots.isEmpty() ? 0 : 1000, &dlg, [&dlg, button, row, shots] {
        if (!shots.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(shots + "/folder_select_dlg.png");
        // Controls are found by object name, "IDC_" and the number of the id. A row of -1 leaves
        // the dialog's own selection alone.
        auto* list = dlg.findChild<QListWidget*>(QStringLiteral("IDC_%1").arg(IDC_FOLDER_LIST));
        if (list && row >= 0)
            list->setCurrentRow(row);
        // Without the fallback to reject, a missing or renamed button would leave DoModal waiting
        // and hang the test run instead of failing it.
        if (auto* b = dlg.findChild<QPushButton*>(button))
            b->click();
        else
            dlg.reject();
    });
    return dlg.DoModal();
}

} // namespace

TEST(CFolderSelectDlg, ListsTheLabelsInOrderAndGivesTheChosenFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("b");
    QDir(dir.path()).mkpath("a");
    // The lines stand in another order than their labels: folder b comes first in the file but is
    // labelled "2 second". The folder "gone" is listed but never created.
    const QByteArray file = "IMAGE_FOLDER," + dir.filePath("b").toUtf8() + ",2 second\n" +
                            "IMAGE_FOLDER," + dir.filePath("a").toUtf8() + ",1 first\n" +
                            "IMAGE_FOLDER," + dir.filePath("gone").toUtf8() + ",3 gone\n";
    ASSERT_TRUE(WriteBytes(dir.filePath("link.txt"), file));
    CLinkFileData link;
    ASSERT_TRUE(link.Load(FromQString(dir.filePath("link.txt"))));
    const CString last = "/last/import";

    CFolderSelectDlg dlg(link, last);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("フォルダの選択"));
    EXPECT_EQ(dlg.objectName(), QStringLiteral("IDD_718"));
    auto* list = dlg.findChild<QListWidget*>(QStringLiteral("IDC_1583"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Labels(list), "1 first|2 second|3 gone");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    for (const char* name : {"IDOK", "IDCANCEL"}) {
        auto* b = dlg.findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->accessibleName(), b->text());
    }
    EXPECT_EQ(dlg.findChild<QPushButton*>("IDOK")->text(), QStringLiteral("選択"));
    EXPECT_EQ(dlg.findChild<QPushButton*>("IDCANCEL")->text(), QStringLiteral("キャンセル"));

    // Row -1 accepts the preselected first row, folder a. Row 2 is the folder that does not exist,
    // so the answer is the last import folder.
    const struct {
        int row;
        CString folder;
    } cases[] = {
        {-1, FromQString(dir.filePath("a"))},
        {1, FromQString(dir.filePath("b"))},
        {2, last},
    };
    for (const auto& c : cases) {
        CFolderSelectDlg run(link, last);
        EXPECT_EQ(RunAndPress(run, "IDOK", c.row), IDOK);
        EXPECT_EQ(run.GetFolder(), c.folder) << c.row;
    }

    CFolderSelectDlg cancelled(link, last);
    // Row 1 is an existing folder, so the empty result comes from cancelling and not from a
    // missing choice.
    EXPECT_EQ(RunAndPress(cancelled, "IDCANCEL", 1), IDCANCEL);
    EXPECT_EQ(cancelled.GetFolder(), "");
}
