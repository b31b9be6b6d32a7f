// Opening documents in the main window through a temporary copy, the
// recent-file list, the save query and autosave behind a modal dialog.
#include "DocumentTestSupport.h"
#include "GuiApp.h"
#include "RunTool.h"

#include "app/qelMainFrame.h"
#include "app/qelQuerySaveDialog.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoImagePool.h"
#include "drawing/model/kvoRect.h"
#include "platform/image/CDibImage.h"
#include "drawing/view/kvoRulerBar.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/ControlId.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QShortcut>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs the real application object and main window through opening, saving, autosaving and
// remembering documents, and checks the state left behind. A test usually has the fixture save a
// file and put a fresh document in the window, then opens that file and compares path, pages,
// guides, messages and window state. Modal questions are answered by hooks, scripted file dialogs
// or zero timers set up before the blocking call. The document pointer is fetched once, so the
// tests count on the window keeping one document object through new and open. The recent-file test
// at the end uses an application without a window.
CString Upper(CString s)
{
    s.MakeUpper();
    return s;
}

class OpenTest : public ::testing::Test {
protected:
    // The start screen is switched off before the main menu is shown, and frame and doc are
    // fetched only after that. Both are borrowed pointers that the fixture does not delete.
    OpenTest() : setup(app, root.path())
    {
        GuiApp();
        app.m_bShowStartScreen = FALSE;
        app.ShowMainMenu(TRUE);
        frame = app.GetMainWnd();
        doc = frame->GetAppDocument();
    }

    CString Doc(const char* name) const { return app.m_strDocFolder + "/" + name; }
    // A saved document of two pages with guides, then a fresh one in the window.
    CString MakeFile(const char* name)
    {
        AddRect(*doc, 100);
        doc->InsertPage(0);
        // The rulers hold the guides by position and page index: two on the top ruler, on pages 0
        // and 1, and one on the left, on page 1. The first test reads these same numbers back
        // after opening.
        auto* top = static_cast<kvoRulerBar*>(frame->GetTopRuler());
        auto* left = static_cast<kvoRulerBar*>(frame->GetLeftRuler());
        top->AddGuide(450, 0);
        top->AddGuide(1200, 1);
        left->AddGuide(800, 1);
        const CString path = Doc(name);
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions return without a value and
        // do not compile in a function that returns one.
        EXPECT_TRUE(doc->DoSave(path));
        // Empties the window, so whatever an open shows afterwards must have come from the file.
        frame->NewDocument();
        return path;
    }
    void ExpectWindowBack()
    {
        // An open has to restore all of this whether it succeeds, fails or is cancelled. The
        // interval is checked as well, since a timer restarted with another period would still
        // count as running.
        EXPECT_TRUE(frame->isEnabled());
        EXPECT_FALSE(app.m_bOpening);
        EXPECT_TRUE(frame->IsAutoSaveTimerRunning());
        EXPECT_EQ(frame->GetAutoSaveTimerInterval(), 300000);
    }

    // Declaration order matters: setup is built from app and root, so both must stand above it.
    // The recorder is also complete before the constructor body shows the main window.
    FreshDataRoot root;
    qelApp app;
    DocumentAppSetup setup;
    qelMainFrame* frame = nullptr;
    qelDocument* doc = nullptr;
    MessageRecorder messages;
};

TEST_F(OpenTest, AFileOpensThroughACopyWithItsGuidesAndPath)
{
    const CString path = MakeFile("flyer.kzb");
    ASSERT_TRUE(app.OpenDocumentFile(path));
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(frame->GetDocumentTitle(), "flyer.kzb - ブリンケルトデザイナー3"_sj);
    EXPECT_EQ(doc->GetCanvas()->GetPageCount(), 2);
    // The copy is what was read, in the private temporary folder.
    EXPECT_TRUE(FileNameOfPath(app.m_szOpenCopy).Left(7) == "qelopen");
    EXPECT_TRUE(ReadBytes(app.m_szOpenCopy) == ReadBytes(path));
    kvoGuideSource* top = frame->GetHorzGuides();
    kvoGuideSource* left = frame->GetVertGuides();
    // The counts are fatal checks because the guides are read by index below.
    ASSERT_EQ(top->GetGuideCount(), 2);
    ASSERT_EQ(left->GetGuideCount(), 1);
    EXPECT_EQ(top->GetGuidePosition(1), 1200);
    EXPECT_EQ(top->GetPageIndex(1), 1);
    EXPECT_EQ(left->GetPageIndex(0), 1);
    EXPECT_EQ(app.GetRecentFileList().front(), path);
    ExpectWindowBack();

    // The next open deletes the previous copy.
    const CString firstCopy = app.m_szOpenCopy;
    // The old path was taken by value because this call changes m_szOpenCopy. The two checks after
    // it can hold together only if the second copy has another name.
    ASSERT_TRUE(app.OpenDocumentFile(path));
    EXPECT_FALSE(FileExistsAt(firstCopy));
    EXPECT_TRUE(FileExistsAt(app.m_szOpenCopy));
}

TEST_F(OpenTest, AnAutosaveOpensAsAnUntitledDocumentInTheDocumentFolder)
{
    AddRect(*doc, 100);
    // The autosave file name contains the time, so the clock must be fixed for the name below to
    // be predictable.
    TestClock clock;
    doc->AutoSave();
    const CString autosave = root.path() + "/autosave/" + "自動保存_20261215093000.kzb"_sj;
    ASSERT_TRUE(FileExistsAt(autosave));
    frame->NewDocument();
    // Set to a different folder first, so the comparison after the open shows that opening an
    // autosave resets it.
    app.m_strMainDocFolder = root.path() + "/elsewhere";
    ASSERT_TRUE(app.OpenDocumentFile(autosave));
    EXPECT_EQ(app.m_strMainDocFolder, app.m_strDocFolder);
    // The document does not keep the autosave's own path, so a later save cannot silently write to
    // the autosave file.
    EXPECT_EQ(doc->GetPathName(), app.m_strDocFolder + "/" + "無題"_sj);
    EXPECT_TRUE(doc->IsUntitledPlaceholder());
    EXPECT_TRUE(app.GetRecentFileList().empty());
    // Saving it asks for a name.
    FileDialogScript dialogs;
    dialogs.answers = {CString()};
    EXPECT_FALSE(doc->OnFileSave());
    EXPECT_EQ(dialogs.calls.size(), 1u);
}

TEST_F(OpenTest, FailuresReportAndGiveTheWindowBack)
{
    const CString good = MakeFile("good.kzb");
    const std::string bytes = ReadBytes(good);
    const CString damaged = Doc("damaged.kzb");
    // Integer division: 1001 bytes would leave 500. The last check of the test divides the same
    // way.
    ASSERT_TRUE(WriteFileAtomically(damaged, bytes.substr(0, bytes.size() / 2)));
    const struct {
        const char* name;
        CString path;
        // TRUE does not mean that the contents were read: the damaged file returns TRUE and still
        // reports one message.
        BOOL result;
    } cases[] = {
        // A damaged file leaves a blank, untitled document that no save
        // writes over the file.
        {"damaged", damaged, TRUE},
        {"missing", Doc("missing.kzb"), FALSE},
        {"a folder", app.m_strDocFolder, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window and recorder, so clearing here makes the count of one belong
        // to this case alone.
        messages.texts.clear();
        EXPECT_EQ(app.OpenDocumentFile(c.path), c.result);
        EXPECT_EQ(messages.texts.size(), 1u);
        EXPECT_TRUE(doc->GetPathName().IsEmpty());
        EXPECT_EQ(doc->GetCanvas()->GetPageCount(), 1);
        EXPECT_EQ(doc->GetCanvas()->GetCurrentPage()->GetChildCount(), 0);
        ExpectWindowBack();
    }
    EXPECT_EQ(ReadBytes(damaged).size(), bytes.size() / 2);
}

TEST_F(OpenTest, PicturesThatCannotBeReadAreNamedOnOpening)
{
    // Two picture fills: one whose picture the pool holds, one whose picture
    // went missing, as when its stored record could not be unpacked.
    kvoImagePool* pool = doc->GetImagePool();
    // Each object is handed on to the next, picture to fill, fill to rectangle, rectangle to page,
    // and nothing is deleted here. With left 100 and 500 the rectangles span 100 to 400 and 500 to
    // 800, so they do not overlap.
    auto addPicture = [&](int left) {
        CDib dib;
        EXPECT_TRUE(dib.Create(4, 4, 24));
        auto* picture = new CDibImage;
        EXPECT_TRUE(picture->CreateFromHandle(dib.GetPacked(), size_t(dib.GetSize())));
        auto* fill = new kvoImageDraw;
        fill->SetImage(picture, pool);
        const RECT r{left, 100, left + 300, 400};
        auto* rect = new kvoRect(&r, nullptr, 0x311);
        rect->SetFillDraw(fill);
        doc->GetCanvas()->GetCurrentPage()->AddChild(rect);
        return fill->GetImageId();
    };
    addPicture(100);
    const int lost = addPicture(500);
    // Only the pool entry goes; the fill stays on the page, so the saved file refers to a picture
    // it does not hold.
    pool->Remove(pool->FindItem(lost));
    const CString path = Doc("pictures.kzb");
    ASSERT_TRUE(doc->DoSave(path));
    frame->NewDocument();
    messages.texts.clear();
    ASSERT_TRUE(app.OpenDocumentFile(path));
    ASSERT_EQ(messages.texts.size(), 1u);
    // A headline, then the missing pictures one a line: only the lost one.
    const QStringList lines = ToQString(messages.texts[0]).split('\n');
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    // The picture is named by its id alone: id 7 would give "#7".
    EXPECT_EQ(lines[1], QString("#%1").arg(lost));
    EXPECT_EQ(doc->GetPathName(), path);
    ExpectWindowBack();
    // A document whose pictures all read opens without a word.
    frame->NewDocument();
    messages.texts.clear();
    // The argument is evaluated first, so the file is saved and the window emptied before the open
    // starts. A message from that save would fail the check too.
    ASSERT_TRUE(app.OpenDocumentFile(MakeFile("plain.kzb")));
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(OpenTest, OpeningIsRefusedWhileTheSaveQueryRuns)
{
    const CString path = MakeFile("other.kzb");
    AddRect(*doc, 100);
    doc->SetModifiedFlag();
    // Starts as TRUE, so the FALSE expected later also proves that the hook ran and the inner open
    // was tried.
    BOOL inner = TRUE;
    CString refusal;
    // The hook is entered twice, nested. The outer open raises the save query, the inner open
    // started from it is refused with a second message, which is stored, and the query is then
    // cancelled.
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        if (call.text.Find("変更を保存しますか"_sj) >= 0) {
            inner = app.OpenDocumentFile(path);
            return IDCANCEL;
        }
        refusal = call.text;
        return IDOK;
    });
    EXPECT_FALSE(app.OpenDocumentFile(path));
    // The hook captures locals by reference, so it must be removed before they go out of scope.
    SetMessageBoxHook(nullptr);
    EXPECT_FALSE(inner);
    EXPECT_EQ(refusal, "保存中です。\nしばらくしてからやり直してください。"_sj);
    // Cancelled: the document in the window stays.
    EXPECT_EQ(doc->GetCanvas()->GetCurrentPage()->GetChildCount(), 1);
    ExpectWindowBack();
}

TEST_F(OpenTest, TheSaveQueryOfTheStartScreenSavesDiscardsOrGoesBack)
{
    const CString path = Doc("query.kzb");
    // Gives the document a path, so the question can name the file and a yes can write without
    // asking for a name.
    ASSERT_TRUE(doc->DoSave(path));
    const std::string saved = ReadBytes(path);
    app.m_bStartScreenRunning = TRUE;
    const struct {
        int button;
        BOOL result;
        BOOL answered;
        bool written;
    } cases[] = {{IDCANCEL, FALSE, FALSE, false}, {IDNO, TRUE, TRUE, false}, {IDYES, TRUE, TRUE, true}};
    // IDYES must stay last. The file is compared with the bytes saved before the loop, so a case
    // after it would see a difference it had not made.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        AddRect(*doc, 100);
        doc->SetModifiedFlag();
        QString question;
        // SaveModified blocks in the dialog's own event loop. The zero timer is queued beforehand
        // and fires inside that loop, where the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<qelQuerySaveDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            question = dialog->GetQuestion();
            static_cast<QAbstractButton*>(GetDlgItem(dialog, c.button))->click();
        });
        EXPECT_EQ(doc->SaveModified(), c.result);
        EXPECT_EQ(question, "作業中のファイル\"query.kzb\"は編集中です。\r\n保存しますか？");
        EXPECT_EQ(app.m_bSaveQueryAnswered, c.answered);
        EXPECT_EQ(ReadBytes(path) != saved, c.written);
        EXPECT_FALSE(doc->IsInSaveQuery());
    }
}

TEST_F(OpenTest, TheOpenCommandAsksForAFileInTheDocumentFolder)
{
    const CString path = MakeFile("asked.kzb");
    FileDialogScript dialogs;
    dialogs.answers = {path};
    frame->OnCommand(57601);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.calls[0].open);
    EXPECT_EQ(dialogs.calls[0].folder, app.m_strDocFolder);
    EXPECT_EQ(doc->GetPathName(), path);
}

// The file popup's open entry and Ctrl+O prompt over the document being
// edited; a cancelled prompt leaves it as it was, its changes unasked for.
TEST_F(OpenTest, TheMenusOpenCancelledLeavesTheChangedDocument)
{
    ASSERT_TRUE(doc->DoSave(Doc("kept.kzb")));
    const RECT r{100, 100, 400, 400};
    auto* rect = new kvoRect(&r, nullptr, 0x311);
    doc->GetCanvas()->GetCurrentPage()->AddChild(rect);
    // Gives the undo history a step, so the loop below can show that a cancelled open leaves the
    // history alone.
    GetCareTaker().RecordAdded(rect);
    doc->SetModifiedFlag();
    const CString title = frame->GetDocumentTitle();
    const int step = GetCareTaker().GetCurrentStep();

    QAction* entry = nullptr;
    // Actions without a submenu are skipped. The text must match exactly, including the tab and
    // the shortcut after it.
    for (QAction* popup : frame->GetMainMenu()->actions())
        if (popup->menu())
            for (QAction* a : popup->menu()->actions())
                if (a->text() == QStringLiteral("開く(&O)...\tCtrl+O"))
                    entry = a;
    ASSERT_NE(entry, nullptr);
    QShortcut* key = nullptr;
    for (QShortcut* s : frame->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::CTRL | Qt::Key_O))
            key = s;
    ASSERT_NE(key, nullptr);
    // Both send the open command, not the start screen's open page.
    ASSERT_EQ(entry->data().toUInt(), 57601u);
    ASSERT_EQ(key->objectName(), QStringLiteral("57601"));

    // Emitting the signal stands in for the key press, which would depend on window focus.
    const std::function<void()> ways[] = {[&] { entry->trigger(); }, [&] { emit key->activated(); }};
    for (const auto& way : ways) {
        // A new script for each way, so the call count starts at zero. It is given no answers,
        // which serves as the cancelled prompt.
        FileDialogScript dialogs;
        way();
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_TRUE(dialogs.calls[0].open);
        EXPECT_EQ(frame->GetAppDocument(), doc);
        EXPECT_EQ(frame->GetDocumentTitle(), title);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->GetPathName(), Doc("kept.kzb"));
        EXPECT_EQ(doc->GetCanvas()->GetCurrentPage()->GetChildCount(), 1);
        EXPECT_EQ(GetCareTaker().GetCurrentStep(), step);
        EXPECT_TRUE(GetCareTaker().CanUndo());
        // No message at all: the changed document is not asked about before a file has been
        // chosen.
        EXPECT_TRUE(messages.texts.empty());
    }
}

TEST_F(OpenTest, AutosaveSkipsWhileAModalDialogIsOpen)
{
    TestClock clock;
    QDialog dialog(frame);
    bool ran = false;
    QTimer::singleShot(0, [&] {
        doc->AutoSave();
        // Without this flag the empty folder would also satisfy the test if the timer had never
        // fired.
        ran = true;
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(ListFolderFiles(root.path() + "/autosave").empty());
    // Without the dialog the timer's message saves.
    PostMessage(frame, 0x6BD, 0, 0);
    // The message is only queued, and no event loop runs here, so it has to be delivered by hand
    // before the folder is listed.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ListFolderFiles(root.path() + "/autosave").size(), 1u);
}

TEST(RecentFiles, TemplatesAndSamplesOfTheCommonDataStayOut)
{
    GuiApp();
    FreshDataRoot root;
    qelApp app;
    DocumentAppSetup setup(app, root.path());
    // Another reader of the ini file sees the plain names, newest first.
    for (const char* path : {"/home/u/a.kzb", "/home/u/b.WQZ", "/home/u/c.txt"})
        app.AddToRecentFileList(path);
    bool ok = false;
    const QString ini = QString::fromStdString(NativePath(app.m_strProfileName));
    QProcess crudini;
    crudini.start("crudini", {"--get", ini, "Recent File List"});
    ASSERT_TRUE(crudini.waitForFinished(60000));
    // Asking for the section without a key lists its key names. Two keys for three added paths
    // show that the .txt file was left out, while .WQZ passed despite its capitals.
    EXPECT_EQ(QString::fromUtf8(crudini.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"File1", "File2"}));
    EXPECT_EQ(RunTool("crudini", {"--get", ini, "Recent File List", "File1"}, &ok).trimmed(), "/home/u/b.WQZ");
    EXPECT_EQ(RunTool("crudini", {"--get", ini, "Recent File List", "File2"}, &ok).trimmed(), "/home/u/a.kzb");

    const CString common = app.m_strCommonDataFolder;
    // Only the two folders directly under the common data folder are kept out, in any letter case.
    // The same folder name elsewhere, or one level deeper, does not count. The paths are joined
    // without a slash, so the common folder string must end with one.
    const struct {
        CString path;
        bool kept;
    } cases[] = {
        {common + "テンプレート/t.kzb"_sj, false},
        {common + "サンプル/s.kzb"_sj, false},
        {Upper(common) + "サンプル/S2.KZB"_sj, false},
        {"/home/u/テンプレート/mine.kzb"_sj, true},
        {common + "mine/テンプレート/x.kzb"_sj, true},
    };
    std::vector<CString> expected = {"/home/u/b.WQZ", "/home/u/a.kzb"};
    for (const auto& c : cases) {
        app.AddToRecentFileList(c.path);
        // Kept paths go to the front, as in the real list: two entries before the loop and two
        // kept cases make four.
        if (c.kept)
            expected.insert(expected.begin(), c.path);
    }
    EXPECT_EQ(app.GetRecentFileList(), expected);
    // The same file again moves to the top without a second entry.
    app.AddToRecentFileList("/home/u/A.KZB");
    // The path differs from a.kzb only in case, so it replaces that entry: the count stays at four
    // and the newer spelling is stored.
    EXPECT_EQ(app.GetRecentFileList().size(), expected.size());
    EXPECT_EQ(app.GetRecentFileList().front(), "/home/u/A.KZB");
}

} // namespace
