// MY templates: the name-and-description dialog of a template document's
// save, and the file dialog of "MYテンプレートとして保存" with its folder
// rule; the names they refuse and the file they write.
#include "AppTestSupport.h"
#include "GuiApp.h"

#include "app/qelApp.h"
#include "app/qelDocument.h"
#include "app/qelMainFrame.h"
#include "app/qelTemplateSaveDialog.h"
#include "drawing/model/kvoFileHeader.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "resources/AppIds.h"
#include "resources/DocumentIds.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Kept as UTF-8 here and converted for each comparison, because the recorded box texts are in the
// program's own code page.
const char* const kForbidden = "ひな型の名前には次の文字(\\/:,;*?\"<>|)を含むことはできません。";

struct TemplateSave : ::testing::Test {
    void SetUp() override
    {
        GuiApp();
        app = std::make_unique<qelApp>();
        app->PrepareFolders();
        app->UseUserSettingsFile();
        app->m_bShowStartScreen = FALSE;
        // The name dialog cancels itself when this folder does not exist, so nearly every test
        // here needs it.
        CreateFolderTree(TemplateFolder());
        // Answers in place of a real box, which would wait for a user. The answer is read when the
        // box comes up, so a test can change it between two dialogs.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.push_back(call.text);
            return answer;
        });
    }
    // One hook holds this fixture and the other may hold locals of a test, so both go before those
    // objects do.
    void TearDown() override
    {
        SetMessageBoxHook({});
        SetFileDialogHook({});
    }
    // Types into the dialog and presses OK; whether it closed with OK.
    bool TypeAndConfirm(qelTemplateSaveDialog& dialog, const QString& name, const QString& description)
    {
        dialog.show();
        qobject_cast<QLineEdit*>(GetDlgItem(&dialog, IDC_TEMPLATE_NAME))->setText(name);
        qobject_cast<QPlainTextEdit*>(GetDlgItem(&dialog, IDC_TEMPLATE_DESCRIPTION))->setPlainText(description);
        // Calls the dialog's own OK handling, which can refuse and leave the window open. Success
        // therefore needs both the accepted result and a window that has gone.
        dialog.accept();
        const bool ok = dialog.result() == QDialog::Accepted && !dialog.isVisible();
        // A refused dialog is still on screen, so it is put away here.
        dialog.hide();
        return ok;
    }
    CString TemplateFile(const char* name) const { return TemplateFolder() + "/" + CStringFromUtf8(name); }

    // Declared before the app and so destroyed after it.
    FreshDataRoot root;
    std::unique_ptr<qelApp> app;
    std::vector<CString> boxes;
    int answer = IDOK;
};

TEST_F(TemplateSave, TheNameDialogRefusesEachForbiddenCharacter)
{
    // One name per character in the message, with the character in the middle so that nothing else
    // about the name could be the reason for the refusal.
    const char* const names[] = {"a\\b", "a/b", "a:b", "a,b", "a;b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b"};
    for (const char* name : names) {
        boxes.clear();
        qelTemplateSaveDialog dialog;
        EXPECT_FALSE(TypeAndConfirm(dialog, QString::fromUtf8(name), QString())) << name;
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_EQ(boxes[0], CStringFromUtf8(kForbidden)) << name;
    }
    // Double-byte characters whose second byte is a backslash are no backslash.
    boxes.clear();
    // In code page 932 ソ is 83 5C and 表 is 95 5C. A search byte by byte would find 5C, the
    // backslash, and refuse a valid name.
    qelTemplateSaveDialog dialog;
    EXPECT_TRUE(TypeAndConfirm(dialog, QStringLiteral("ソフト表"), QString()));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog.m_strName, CStringFromUtf8("ソフト表"));
}

TEST_F(TemplateSave, TheNameDialogChecksNameFolderOverwriteAndDescription)
{
    // Gives the two rows for an existing name something to collide with; the other names have no
    // file and bring up no overwrite question.
    ASSERT_TRUE(WriteFileAtomically(TemplateFile("既存.KZB"), "old"));
    const CString longest(std::string(1024, 'x').c_str());
    const struct {
        const char* what;
        const char* name;
        CString description;
        int answer;
        bool closed;
        const char* message;  // the box shown, or none
    } cases[] = {
        {"no name", "", CString(), IDOK, false, "ひな型の名前が入力されていません。"},
        {"a new name", "新しい", CString("desc"), IDOK, true, nullptr},
        {"an existing name, No", "既存", CString(), IDNO, false, "同名のひな型ファイルが既に存在します。上書きしますか?"},
        {"an existing name, Yes", "既存", CString(), IDYES, true, "同名のひな型ファイルが既に存在します。上書きしますか?"},
        {"1,024 characters of description", "長い", longest, IDOK, true, nullptr},
        {"1,025 characters of description", "長い", longest + "x", IDOK, false, "1024 文字以内で入力してください。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        // This is what the hook returns to a box; in rows without a question it has no effect on
        // the outcome.
        answer = c.answer;
        qelTemplateSaveDialog dialog;
        EXPECT_EQ(TypeAndConfirm(dialog, QString::fromUtf8(c.name), ToQString(c.description)), c.closed);
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], CStringFromUtf8(c.message));
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        if (c.closed) {
            EXPECT_EQ(dialog.m_strName, CStringFromUtf8(c.name));
            EXPECT_EQ(dialog.m_strDescription, c.description);
            // The description is held twice, as a string and as a character buffer, and both must
            // carry the full 1,024 characters.
            EXPECT_EQ(CString(dialog.m_szDescription), c.description);
        }
    }
}

TEST_F(TemplateSave, WithoutTheTemplatesFolderTheNameDialogEndsCancelled)
{
    // RemoveDirectory takes away empty folders only, which works because nothing has been saved
    // there yet.
    ASSERT_TRUE(RemoveDirectory(TemplateFolder()));
    qelTemplateSaveDialog dialog;
    EXPECT_FALSE(TypeAndConfirm(dialog, QStringLiteral("名前"), QString()));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(boxes.size(), 1u);
    // Looks for a part of the message, so the text around it may differ.
    EXPECT_NE(boxes[0].Find(CStringFromUtf8("フォルダ内にテンプレートフォルダが必要です。")), -1);
}

TEST_F(TemplateSave, SavingAsMyTemplateAsksAgainUntilTheTemplatesFolder)
{
    app->ShowMainMenu(TRUE);
    qelMainFrame* frame = app->GetMainWnd();
    ASSERT_NE(frame, nullptr);
    const CString elsewhere = root.path() + "/elsewhere";
    CreateFolderTree(elsewhere);
    // Given out in order, one per question: a wrong folder, a forbidden character in the right
    // folder, then a valid path without extension.
    std::vector<CString> answers = {elsewhere + "/mine", CString(TemplateFolder() + "/a;b"), TemplateFolder() + "/mine"};
    std::vector<FileDialogCall> asked;
    SetFileDialogHook([&](const FileDialogCall& call, CString& chosen) {
        asked.push_back(call);
        // The call has already been counted, hence the - 1 below. After the third answer the hook
        // acts like Cancel, so a program that kept asking would end and fail the count instead of
        // looping.
        if (asked.size() > answers.size())
            return false;
        chosen = answers[asked.size() - 1];
        return true;
    });
    EXPECT_TRUE(frame->GetRoute().IsEnabled(32936));
    frame->OnCommand(32936);
    // The wrong folder ends that dialog with its message; the next one
    // refuses a name with a semicolon and stays open for the last answer.
    ASSERT_EQ(asked.size(), 3u);
    for (const auto& call : asked) {
        // Every question starts in the templates folder, also the one after a path elsewhere was
        // chosen.
        EXPECT_EQ(call.folder, TemplateFolder());
        EXPECT_EQ(call.title, CStringFromUtf8("MYテンプレート"));
        EXPECT_FALSE(call.open);
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], CStringFromUtf8("ファイル保存位置が異なります。"));
    EXPECT_EQ(boxes[1], CStringFromUtf8(kForbidden));
    // The chosen path had no extension, so finding mine.kzb shows that it was appended. The
    // refused path must have left no file behind.
    EXPECT_NE(GetFileAttributes(TemplateFolder() + "/mine.kzb"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributes(elsewhere + "/mine.kzb"), INVALID_FILE_ATTRIBUTES);
    // The document stays what it was: untitled, and out of the recent files.
    EXPECT_TRUE(app->GetRecentFileList().empty());
}

TEST_F(TemplateSave, TheExtensionIsAppendedOnce)
{
    // The ending is compared without regard to case and kept as typed, so plan.KZB stays
    // unchanged. What counts is the end of the name: plan.kzb.txt ends in .txt and gets a further
    // .kzb.
    const struct {
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"plan", "plan.kzb"},
        {"plan.KZB", "plan.KZB"},
        {"plan.Kzb", "plan.Kzb"},
        {"plan.kzb.txt", "plan.kzb.txt.kzb"},
        {"チラシ", "チラシ.kzb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TemplatePathWithExtension(CStringFromUtf8(c.chosen)), CStringFromUtf8(c.saved)) << c.chosen;
}

TEST_F(TemplateSave, ATemplateDocumentIsSavedWithItsNameAndDescription)
{
    app->ShowMainMenu(TRUE);
    qelMainFrame* frame = app->GetMainWnd();
    qelDocument* doc = app->GetActiveDocument();
    // With this mark, Save As brings up the name-and-description dialog and not the file dialog.
    doc->SetTemplateDocument(TRUE);
    doc->GetFileHeader()->AddValue("ひながた説明"_sj, "古い説明"_sj);
    // As it was opened from the templates folder.
    doc->SetPathName(TemplateFolder() + "/" + "物件チラシ.KZB"_sj, FALSE);
    // The title is made from the file name without folder and extension, followed by the template
    // mark.
    ASSERT_EQ(frame->GetDocumentTitle(), "物件チラシ[ひな型] - ブリンケルトデザイナー3"_sj);
    QString shownName, shownDescription;
    // The user types once the dialog is up.
    QTimer typist;
    // OnCommand() below does not return until the modal dialog has closed, so the typing has to
    // come from a timer that runs inside the dialog's event loop.
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<qelTemplateSaveDialog*>(QApplication::activeModalWidget());
        // The timer can fire before the dialog is up. Returning without stopping it means another
        // try 20 ms later.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before accept(), so a further tick cannot type into the dialog again.
        typist.stop();
        auto* name = qobject_cast<QLineEdit*>(GetDlgItem(dialog, IDC_TEMPLATE_NAME));
        auto* description = qobject_cast<QPlainTextEdit*>(GetDlgItem(dialog, IDC_TEMPLATE_DESCRIPTION));
        shownName = name->text();
        shownDescription = description->toPlainText();
        name->setText(QStringLiteral("駅前物件"));
        description->setPlainText(QStringLiteral("駅前の物件用"));
        dialog->accept();
    });
    typist.start(20);
    frame->OnCommand(ID_FILE_SAVE_AS);
    // Covers the case that no dialog came up, where the timer would still be running. The two
    // texts then stay empty and the next checks fail.
    typist.stop();
    // The dialog starts with the file's name without its extension and with the description from
    // the file header.
    EXPECT_EQ(shownName, QStringLiteral("物件チラシ"));
    EXPECT_EQ(shownDescription, QStringLiteral("古い説明"));

    // A template document gets the extension in capitals, unlike the .kzb appended to a path from
    // the file dialog.
    const CString saved = TemplateFolder() + "/" + "駅前物件.KZB"_sj;
    ASSERT_NE(GetFileAttributes(saved), INVALID_FILE_ATTRIBUTES);
    // A separate program reads the file back, so the check rests on the bytes on disk and not on
    // the document still in memory.
    QProcess tool;
    tool.start(KZBTOOL_PATH, {"dump", QString::fromStdString(NativePath(saved))});
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QJsonObject dump = QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
    EXPECT_EQ(dump["header"].toObject()["applicationFlag"].toInt(), 1) << "the template mark";
    const QJsonArray pairs = dump["pairs"].toArray();
    // One pair means that the new description replaced the old one under the same key instead of
    // being added beside it.
    ASSERT_EQ(pairs.size(), 1);
    EXPECT_EQ(pairs[0].toObject()["key"].toString(), QStringLiteral("ひながた説明"));
    EXPECT_EQ(pairs[0].toObject()["value"].toString(), QStringLiteral("駅前の物件用"));
}

} // namespace

namespace {

// Run by hand under Xvfb on the xcb platform with BRINKELT_SHOT_DIR set:
// the name dialog over the main window, as a picture for review.
TEST_F(TemplateSave, ScreenshotOfTheNameDialogOverTheMainWindow)
{
    const QByteArray dir = qgetenv("BRINKELT_SHOT_DIR");
    if (dir.isEmpty() || QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "only for a picture under Xvfb";
    app->ShowMainMenu(TRUE);
    qelMainFrame* frame = app->GetMainWnd();
    frame->setGeometry(0, 0, 1024, 768);
    frame->OnDocumentTitleChanged("物件チラシ[ひな型]"_sj);
    qelTemplateSaveDialog dialog(frame);
    dialog.m_strName = "物件チラシ"_sj;
    dialog.m_strDescription = "駅前の物件用のチラシ"_sj;
    dialog.show();
    // Puts the two centres on each other: the frame's is (511, 383), so a dialog of 400 by 300,
    // with its centre at (199, 149), goes to (312, 234).
    dialog.move(frame->geometry().center() - dialog.rect().center());
    QTest::qWait(1500);
    // Takes the whole screen, because a grab of the frame alone would not contain the dialog,
    // which is a window of its own. The wait before it gives both windows time to be drawn.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(shot.save(QString::fromLocal8Bit(dir) + "/template-name-dialog.png"));
}

} // namespace
