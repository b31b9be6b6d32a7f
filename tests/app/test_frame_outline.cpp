// 物件一覧から物件概要を作成 (33039) in the main window: a folder is refused,
// a list named in capitals is read as CSV, the rule choice and the import
// dialog follow, a paste lands on the page, and the folder and rule are kept
// for next time; a list that does not read opens no dialog.
#include "DocumentTestSupport.h"
#include "GuiApp.h"

#include "app/qelMainFrame.h"
#include "app/qelView.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoPaper.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "propertydata/ReadingRule.h"
#include "resources/OutlineIds.h"
#include "resources/navi/NaviIds.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the command in a real main window. The command blocks while a dialog is up, so a repeating
// timer answers each known dialog by its title and notes the title in seen. The tests then compare
// seen, the recorded messages and the number of text objects on the page.
class OutlineFromList : public ::testing::Test {
protected:
    OutlineFromList() : setup(app, root.path())
    {
        GuiApp();
        app.m_bShowStartScreen = FALSE;
        app.ShowMainMenu(TRUE);
        frame = app.GetMainWnd();
        frame->resize(1024, 768);
        frame->show();
        // The rule folder follows the fresh data root.
        const QString rules = ToQString(GetRuleFolder());
        QDir().mkpath(rules);
        QFile::copy(QStringLiteral(BRINKELT_SOURCE_DIR "/resources/commondata/表示ルール/自動作成.xml"),
                    rules + "/自動作成.xml");
        // Our dialogs, answered as they come up.
        connect = new QTimer;
        // The timer fires inside the dialog's own event loop, which is what lets a blocked
        // OnCommand go on.
        QObject::connect(connect, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // A dialog met by more than one tick is noted again, so tests drop duplicates before
            // they compare.
            seen << modal->windowTitle();
            if (modal->windowTitle() == QStringLiteral("読み込みルールを選択")) {
                qobject_cast<QPushButton*>(GetDlgItem(modal, IDOK))->click();
            } else if (modal->windowTitle() == QStringLiteral("物件一覧から物件概要を作成")) {
                // Paste has to be pressed while the dialog is still up, so it goes before OK.
                qobject_cast<QPushButton*>(GetDlgItem(modal, IDC_CSVEX_PASTE))->click();
                qobject_cast<QPushButton*>(GetDlgItem(modal, IDOK))->click();
            }
        });
        connect->start(20);
    }
    // Ends the ticks before seen and the other members the lambda reaches through this are
    // destroyed.
    ~OutlineFromList() override { delete connect; }

    // Counts the page's direct children of the text kind; each comparison adds 1 or 0. Text inside
    // a group would not be counted.
    int Texts()
    {
        int n = 0;
        kvoPaper* page = frame->GetAppDocument()->GetCanvas()->GetCurrentPage();
        for (int i = 0; i < page->GetChildCount(); ++i)
            n += page->GetChild(i)->GetKind() == KVO_KIND_TEXT;
        return n;
    }
    QStringList Messages() const
    {
        QStringList out;
        for (const CString& t : messages.texts)
            out << ToQString(t);
        return out;
    }

    // Declaration order matters: setup is built from app and root, so both must stand before it.
    FreshDataRoot root;
    qelApp app;
    DocumentAppSetup setup;
    MessageRecorder messages;
    FileDialogScript files;
    qelMainFrame* frame = nullptr;
    QTimer* connect = nullptr;
    QStringList seen;
};

} // namespace

TEST_F(OutlineFromList, AFolderIsRefusedAndACancelledChoiceDoesNothing)
{
    ASSERT_TRUE(frame->GetRoute().IsEnabled(ID_NAVI_OUTLINE_FROM_LIST));
    // One answer for each command below: first a folder, then an empty path for a cancelled file
    // dialog.
    files.answers = {root.path(), CString()};
    frame->OnCommand(ID_NAVI_OUTLINE_FROM_LIST);
    // Checked between the two commands, so the message can only come from the folder.
    EXPECT_EQ(Messages(), QStringList{"ファイルを指定してください。"});
    frame->OnCommand(ID_NAVI_OUTLINE_FROM_LIST);
    ASSERT_EQ(files.calls.size(), 2u);
    EXPECT_EQ(files.calls[0].title, "物件一覧を開く"_sj);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(Texts(), 0);
}

TEST_F(OutlineFromList, ACapitalisedCsvListIsReadAndPastedAndItsFolderAndRuleKept)
{
    const QString folder = ToQString(root.path()) + "/lists";
    QDir().mkpath(folder);
    QFile list(folder + "/LIST.CSV");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // One heading row and one data row, which is why a single text object is expected on the page.
    list.write(CStringFromUtf8("価格,所在地\r\n3980,横浜市\r\n").GetString());
    list.close();
    files.answers = {FromQString(folder + "/LIST.CSV")};
    frame->OnCommand(ID_NAVI_OUTLINE_FROM_LIST);
    seen.removeDuplicates();
    EXPECT_EQ(seen, (QStringList{"読み込みルールを選択", "物件一覧から物件概要を作成"}));
    EXPECT_EQ(Texts(), 1);
    EXPECT_TRUE(Messages().contains("物件概要をチラシ作成画面に貼り付けました。"));
    EXPECT_EQ(app.m_strCsvFileImportFolder, FromQString(folder));
    // The rule is kept under its file name without .xml, as copied by the constructor.
    EXPECT_EQ(app.m_strSelectRule, "自動作成"_sj);
}

TEST_F(OutlineFromList, AListThatDoesNotReadOpensNoDialog)
{
    const QString path = ToQString(root.path()) + "/broken.xlsx";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The extension is that of a workbook but the content is not, so the failure comes from
    // reading.
    f.write("not a workbook");
    f.close();
    files.answers = {FromQString(path)};
    frame->OnCommand(ID_NAVI_OUTLINE_FROM_LIST);
    seen.removeDuplicates();
    // The rule is chosen before the list is read, so that dialog still appears; the import dialog
    // must not.
    EXPECT_EQ(seen, QStringList{"読み込みルールを選択"});
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_EQ(Texts(), 0);
}
