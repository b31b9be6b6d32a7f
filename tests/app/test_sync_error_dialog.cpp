// "共有状況": the rows of the sharing-error list as the cloud-share program
// leaves it, their order after header clicks, the cell text cut to fit, and
// the help page's address.

#include "AppTestSupport.h"
#include "GuiApp.h"

#include "app/CVorlanSyncErrorDlg.h"
#include "app/qelApp.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/ShellOpen.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace {

// The list file and the dialog's strings use the program's double-byte code page, while the
// literals here are UTF-8, so expected bytes go through this conversion.
std::string Sj(const char* utf8) { return CStringFromUtf8(utf8).GetString(); }

class SyncErrorDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiApp();
        app.m_strCommonDataRoot = root.path() + "/common";
        app.m_strCommonDataFolder = root.path() + "/common/Brinkelt/";
        app.m_strAppFolder = root.path() + "/program/";
        CreateFolderTree(app.m_strCommonDataRoot + "/Share");
        CreateFolderTree(app.m_strAppFolder);
        // The direction is static and outlives a dialog, so without this reset the first click in
        // one test would depend on the clicks of another.
        CVorlanSyncErrorDlg::ResetSortDirection();
    }
    CString ListPath() const { return app.m_strCommonDataRoot + "/Share/VorlanSyncError.lst"; }
    // Reads the rows in the order shown at the moment, which lets the same call check both the
    // loaded list and the result of a sort.
    static std::vector<std::string> Rows(const CVorlanSyncErrorDlg& dialog)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = dialog.List()->topLevelItem(i);
            rows.push_back(item->text(0).toStdString() + "|" + item->text(1).toStdString());
        }
        return rows;
    }

    // Declared before the app, so it is constructed first and destroyed last.
    FreshDataRoot root;
    qelApp app;
};

} // namespace

TEST_F(SyncErrorDialog, ShowsTheListAsTheCloudShareProgramLeftIt)
{
    // Code page 932, two TABs in a line, a line without TAB, the end mark
    // and no final line end.
    const std::string bytes = Sj("桜ヶ丘マンション\t2026年12月01日 09:05:07\r\n") + Sj("lost line\r\n")
                              + Sj("本町\tjunk\t2026年12月03日 10:00:00\r\n") + Sj("Apartment\t2026年12月02日 08:00:00")
                              + "\x1a";
    ASSERT_TRUE(WriteFileAtomically(ListPath(), bytes));
    // The constructor itself reads the list, so the file has to be written before this line.
    CVorlanSyncErrorDlg dialog;
    const std::vector<std::string> fileOrder = {"桜ヶ丘マンション|2026年12月01日 09:05:07",
                                                "本町|2026年12月03日 10:00:00", "Apartment|2026年12月02日 08:00:00"};
    EXPECT_EQ(Rows(dialog), fileOrder);
    EXPECT_EQ(dialog.List()->currentItem(), dialog.List()->topLevelItem(0));

    // Clicks on either header: descending, then ascending, then descending.
    QHeaderView* header = dialog.List()->header();
    // The signal is emitted directly, without a mouse click. By date, descending gives the 3rd,
    // 2nd and 1st of December, which are entries 1, 2 and 0 of the file order.
    emit header->sectionClicked(1);
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{fileOrder[1], fileOrder[2], fileOrder[0]}));
    emit header->sectionClicked(1);
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{fileOrder[0], fileOrder[2], fileOrder[1]}));
    // Both columns share one direction, and changing the column does not reset it: this third
    // click is descending because the second was ascending.
    emit header->sectionClicked(0);
    EXPECT_EQ(Rows(dialog).front(), fileOrder[1]) << "本町 sorts after the kana and the Latin letters";
    EXPECT_EQ(Rows(dialog).back(), fileOrder[2]);

    // Opened again: the file's order, the direction kept (ascending next).
    CVorlanSyncErrorDlg again;
    EXPECT_EQ(Rows(again), fileOrder);
    EXPECT_TRUE(CVorlanSyncErrorDlg::NextSortAscending());
}

TEST_F(SyncErrorDialog, AnUnreadableListShowsNoRows)
{
    {
        CVorlanSyncErrorDlg missing;
        EXPECT_EQ(missing.List()->topLevelItemCount(), 0);
    }
    // A folder now stands at the list's path, so the path exists but cannot be read as a file.
    // That has to end like a missing file, with no rows.
    ASSERT_TRUE(CreateFolderTree(ListPath()));
    CVorlanSyncErrorDlg folder;
    EXPECT_EQ(folder.ReadSyncErrorList(), 0);
    EXPECT_EQ(folder.List()->topLevelItemCount(), 0);
}

TEST_F(SyncErrorDialog, CellTextIsCutOnACharacterBoundary)
{
    // One pixel a byte, so "..." takes three.
    const auto measure = [](const CString& s) { return s.GetLength(); };
    struct Case {
        std::string text;
        int width;
        std::string shown;
    };
    // A text must be narrower than the cell, not just as wide: "ABCDE..." would take exactly 8 and
    // is refused for "ABCD...", which takes 7. The second byte of ソ equals a backslash and must
    // not be split off. The last two rows show a limit of 255 bytes that applies without dots
    // however wide the cell is; a double-byte character starting at byte 255 is left out whole.
    const Case cases[] = {
        {"ABCD", 20, "ABCD"},
        {"ABCDEFGHIJ", 8, "ABCD..."},
        {Sj("間取り図"), 8, Sj("間取") + "..."},
        {Sj("Aソ表示"), 7, Sj("Aソ") + "..."},
        {std::string(300, 'x'), 1000, std::string(255, 'x')},
        {std::string(254, 'y') + Sj("あ"), 1000, std::string(254, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(std::string(FitSyncErrorCellText(c.text.c_str(), c.width, measure).GetString()), c.shown);
    }
}

TEST_F(SyncErrorDialog, TheHelpButtonOpensThePageOfTheInstallation)
{
    CString opened;
    // Takes the place of the real browser launch; TRUE reports that the page was opened.
    SetShellOpenHook([&](const CString& target) {
        opened = target;
        return TRUE;
    });
    CVorlanSyncErrorDlg dialog;
    auto* help = qobject_cast<QPushButton*>(GetDlgItem(&dialog, IDC_SYNC_ERROR_HELP));
    ASSERT_NE(help, nullptr);
    help->click();
    EXPECT_TRUE(opened.IsEmpty()) << "nothing without an address";
    // Written while the dialog is already open, so the second click finds the address only if the
    // file is read per click and not once at construction.
    ASSERT_TRUE(WriteFileAtomically(app.m_strAppFolder + "Brinkelt.ini",
                                    "[URL]\r\nVORLANSYNCERROR_URL=https://support.example/vorlan\r\n"));
    help->click();
    EXPECT_EQ(std::string(opened.GetString()), "https://support.example/vorlan");
    // The hook refers to a local string, so it must go before the test returns.
    SetShellOpenHook(nullptr);
}
