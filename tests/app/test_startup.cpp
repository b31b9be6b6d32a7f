// Start-up pieces without the program: the launcher dispatch, the command
// line, the application's commands, the clean-up at exit.
#include "AppTestSupport.h"
#include "GuiApp.h"

#include "app/qelApp.h"
#include "app/qelMainFrame.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoView.h"
#include "platform/system/FileSystem.h"
#include "platform/system/MessageChannel.h"
#include "platform/ui/Messages.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The existence check is passed in as a function, so no file has to be on disk. Only S depends on
// it: "doc.kzb" gives ShownThenShell when it exists and ShellCommand when it does not. B and b
// both mean Blank, but m, t and r count as ordinary text.
TEST(LaunchDispatch, FirstParameterChoosesThePath)
{
    using P = qelLaunchPath;
    const struct {
        const char* p0;
        const char* p2;
        bool p2Exists;
        P path;
    } cases[] = {
        {"", "", false, P::ShellCommand},
        {"b", "", false, P::Blank},
        {"B", "t.KMV", true, P::Blank},
        {"M", "", false, P::FloorPlan},
        {"T", "", false, P::Perspective},
        {"R", "", false, P::ShellCommand},
        {"S", "doc.kzb", true, P::ShownThenShell},
        {"S", "doc.kzb", false, P::ShellCommand},
        {"S", "", false, P::ShellCommand},
        {"m", "", false, P::ShownThenShell},   // exact letters only
        {"t", "", false, P::ShownThenShell},
        {"r", "", false, P::ShownThenShell},
        {"/home/u/a.kzb", "", false, P::ShownThenShell},
        {"anything", "", false, P::ShownThenShell},
    };
    for (const auto& c : cases) {
        CString asked;
        // Answers from the table and notes the path it was asked about. The note starts empty for
        // each case, so a path left by an earlier row cannot satisfy the check below.
        auto exists = [&](const char* p) {
            asked = p;
            return BOOL(c.p2Exists);
        };
        EXPECT_EQ(ChooseLaunchPath(c.p0, c.p2, exists), c.path) << c.p0 << " " << c.p2;
        if (CString(c.p0) == "S") {
            EXPECT_EQ(asked, CString(c.p2));
        }
    }
}

// Zero means there is nothing to forward. The match is exact, so "m" gives 0 where "M" gives
// 32985. The two command numbers are also the ones the AppCommands tests give to the application,
// so a change to one needs the same change there.
TEST(LaunchDispatch, SecondStartForwardsOnlyMAndT)
{
    const struct {
        const char* p0;
        UINT command;
    } cases[] = {{"M", 32985}, {"T", 32982}, {"", 0}, {"R", 0}, {"S", 0}, {"b", 0}, {"m", 0}, {"x.kzb", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SecondStartCommand(c.p0), c.command) << c.p0;
}

// An unknown letter such as X still counts as a plain start and lets the updater run. M, T, R and
// S hold it back, and so does a start with a document name.
TEST(LaunchDispatch, UpdaterRunsOnlyForPlainStarts)
{
    const struct {
        const char* fileName;
        const char* p0;
        BOOL runs;
    } cases[] = {
        {"", "", TRUE},     {"", "b", TRUE},   {"", "X", TRUE},  {"", "M", FALSE}, {"", "T", FALSE},
        {"", "R", FALSE},   {"", "S", FALSE},  {"/d/a.kzb", "/d/a.kzb", FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunsOnlineUpdater(c.fileName, c.p0), c.runs) << c.fileName << " " << c.p0;
}

// Only the end of the whole text counts, in either case, and the named files need not exist.
// ".kzb" passes without a stem, while "/folder.kzb/" fails on its last slash and "/x.kzb/kz"
// because the extension belongs to the folder.
TEST(LaunchDispatch, DocumentNamesEndInKzbOrWqz)
{
    const struct {
        const char* name;
        BOOL ok;
    } cases[] = {
        {"a.kzb", TRUE},          {"/x/y/Plan.KZB", TRUE}, {"b.Wqz", TRUE},     {".kzb", TRUE},
        {"/x/kzb", FALSE},        {"/x.kzb/kz", FALSE},    {"a.kzbx", FALSE},   {"a.txt", FALSE},
        {"/folder.kzb/", FALSE},  {"", FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDocumentFileName(c.name), c.ok) << c.name;
}

TEST(CommandLine, KeepsEveryParameterAndFillsTheClassLibraryFields)
{
    CMyAppCommandLineInfo info;
    // A switch loses one leading sign only: "-/pics/p.jpg" becomes "/pics/p.jpg". A slash can also
    // begin a path, so "/home/u/doc.kzb" must stay whole while "/Embedding" loses its slash.
    ParseCommandLine({"-b", "-/pics/p.jpg", "/Embedding", "/home/u/doc.kzb", "second.kzb"}, info);
    ASSERT_EQ(info.GetParamCount(), 5);
    EXPECT_EQ(info.GetParam(0), CString("b"));
    EXPECT_EQ(info.GetParam(1), CString("/pics/p.jpg"));
    EXPECT_EQ(info.GetParam(2), CString("Embedding"));
    EXPECT_EQ(info.GetParam(3), CString("/home/u/doc.kzb"));
    // An index outside 0 to 4 gives an empty string, so a caller may ask for a parameter without
    // checking the count first.
    EXPECT_EQ(info.GetParam(-1), CString());
    EXPECT_EQ(info.GetParam(5), CString());
    // The switch sets its flag and still keeps its place in the list as parameter 2.
    EXPECT_TRUE(info.m_bRunEmbedded);
    EXPECT_FALSE(info.m_bRunAutomated);
    // The first plain parameter is the file name and makes the shell command an open.
    EXPECT_EQ(info.m_strFileName, CString("/home/u/doc.kzb"));
    EXPECT_EQ(info.m_nShellCommand, int(CCommandLineInfo::FileOpen));

    // A start with a switch alone names no file, so the shell command stays at FileNew.
    CMyAppCommandLineInfo none;
    ParseCommandLine({"/M"}, none);
    EXPECT_TRUE(none.m_strFileName.IsEmpty());
    EXPECT_EQ(none.m_nShellCommand, int(CCommandLineInfo::FileNew));
}

// Records the commands posted to a window.
class CommandRecorder : public QObject {
public:
    // Sees a command when it is delivered, not when it is posted, so a test has to let the events
    // run before it reads the list. Returning false lets the window handle the event as usual.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == qelMessageEvent::EventType()) {
            auto* m = static_cast<qelMessageEvent*>(e);
            if (m->message == WM_COMMAND)
                commands.push_back(UINT(m->wParam));
        }
        return false;
    }
    std::vector<UINT> commands;
};

// The application takes ownership of the spy, so the count lives in the test and is reached
// through a pointer.
class ServicesSpy : public qelAppServices {
public:
    explicit ServicesSpy(int* extractions)
        : m_extractions(extractions)
    {
    }
    void ExtractPerspectiveDrawings() override { ++*m_extractions; }

private:
    int* m_extractions;
};

TEST(AppCommands, ExtractionCommandsPostToTheMainWindow)
{
    GuiApp();
    FreshDataRoot root;
    qelApp app;
    int extractions = 0;
    app.SetServices(std::make_unique<ServicesSpy>(&extractions));
    app.m_bShowStartScreen = FALSE;
    app.ShowMainMenu(TRUE);
    ASSERT_NE(app.GetMainWnd(), nullptr);
    CommandRecorder recorder;
    app.GetMainWnd()->installEventFilter(&recorder);

    // A running start screen suppresses 32985 and 32982 completely, the extraction included, but
    // 32987 posts the same two commands either way. The order within each list is checked too.
    const struct {
        UINT command;
        bool startScreen;
        std::vector<UINT> posted;
        int extractions;
    } cases[] = {
        {32985, false, {32847, 92}, 0},
        {32985, true, {}, 0},
        {32982, false, {32847, 32984}, 1},
        {32982, true, {}, 0},
        {32987, false, {32847, 32986}, 0},
        {32987, true, {32847, 32986}, 0},
    };
    for (const auto& c : cases) {
        recorder.commands.clear();
        extractions = 0;
        app.m_bStartScreenRunning = c.startScreen;
        // A suppressed command still returns TRUE: it counts as handled even though nothing is
        // posted. The unknown 57600 after the loop returns FALSE.
        EXPECT_TRUE(app.OnCmdMsg(c.command));
        // Posted commands wait in the event queue, and without this call the recorder would still
        // be empty at the comparison.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(recorder.commands, c.posted) << c.command << " " << c.startScreen;
        EXPECT_EQ(extractions, c.extractions) << c.command;
        EXPECT_TRUE(app.GetMainWnd()->isEnabled());
    }
    EXPECT_FALSE(app.OnCmdMsg(57600));
    app.GetMainWnd()->removeEventFilter(&recorder);
}

// An outside program's second start sends the launcher's commands; they are
// the application's, though the view has a fax command of the same id 32987.
TEST(AppCommands, LauncherCommandsOverTheChannelReachTheApplication)
{
    GuiApp();
    FreshDataRoot root;
    qelApp app;
    int extractions = 0;
    app.SetServices(std::make_unique<ServicesSpy>(&extractions));
    app.m_bShowStartScreen = FALSE;
    app.ShowMainMenu(TRUE);
    ASSERT_NE(app.GetMainWnd(), nullptr);
    CommandRecorder recorder;
    app.GetMainWnd()->installEventFilter(&recorder);
    const struct {
        UINT command;
        std::vector<UINT> posted;
        int extractions;
    } cases[] = {
        {32987, {32847, 32986}, 0},
        {32982, {32847, 32984}, 1},
        {32847, {32847}, 0},
    };
    for (const auto& c : cases) {
        recorder.commands.clear();
        extractions = 0;
        // Built by hand and passed straight to the handler, so the test needs no second process.
        // The row for 32847 expects it exactly once, which shows that it reaches the window
        // without being doubled.
        ChannelMessage message;
        message.message = WM_COMMAND;
        message.wParam = c.command;
        app.OnChannelMessage(message);
        QTest::qWait(20);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(recorder.commands, c.posted) << c.command;
        EXPECT_EQ(extractions, c.extractions) << c.command;
    }
    app.GetMainWnd()->removeEventFilter(&recorder);
}

// The page's grid and the view's snapping follow the user's settings.
TEST(AppFrame, TheBlankPageTakesTheGridSettings)
{
    GuiApp();
    FreshDataRoot root;
    qelApp app;
    app.m_bShowStartScreen = FALSE;
    // The settings have to be in place before ShowMainMenu, which creates the window and the blank
    // page that are checked below.
    app.m_crGrid = RGB(10, 20, 30);
    app.m_nGridPitch = 25;
    app.m_nGridType = 2;
    app.m_nGridVisible = 0x80;
    app.m_nFitGrid = 8;
    app.ShowMainMenu(TRUE);
    ASSERT_NE(app.GetMainWnd(), nullptr);
    kvoView* view = app.GetMainWnd()->GetPageView();
    kvoCanvas* canvas = view->GetCanvas();
    EXPECT_EQ(canvas->GetGridColor(), RGB(10, 20, 30));
    EXPECT_EQ(canvas->GetGridPitch(), 25);
    EXPECT_EQ(canvas->GetGridStyle(), 2);
    EXPECT_TRUE(canvas->GetFlags() & KVO_CANVAS_GRID);
    EXPECT_TRUE(view->GetViewFlags() & KVO_VIEW_SNAP_TO_GRID);
}

// The paper the next print starts on follows the current page, however the
// page changes.
TEST(AppFrame, ThePrinterPaperFollowsTheCurrentPage)
{
    GuiApp();
    FreshDataRoot root;
    qelApp app;
    app.m_bShowStartScreen = FALSE;
    app.ShowMainMenu(TRUE);
    ASSERT_NE(app.GetMainWnd(), nullptr);
    qelMainFrame* frame = app.GetMainWnd();
    kvoCanvas* canvas = frame->GetPageView()->GetCanvas();
    // Page 2: landscape B5 (257 x 182 mm) after the blank portrait A4.
    frame->GetDocument()->InsertPage(0);
    // The unit is a tenth of a millimetre, so 2570 by 1820 is 257 by 182 mm. The rectangle goes to
    // the current page, which is the inserted one.
    const RECT b5{0, 0, 2570, 1820};
    canvas->GetCurrentPage()->SetPaperRect(&b5);
    const struct {
        const char* step;
        void (*go)(kvoCanvas*);
        QSizeF paper;
        QPageLayout::Orientation orientation;
    } steps[] = {
        {"first page", [](kvoCanvas* c) { c->SetCurrentPage(0); }, {210, 297}, QPageLayout::Portrait},
        {"next page", [](kvoCanvas* c) { c->NextPage(); }, {182, 257}, QPageLayout::Landscape},
        {"previous page", [](kvoCanvas* c) { c->PrevPage(); }, {210, 297}, QPageLayout::Portrait},
        {"last page", [](kvoCanvas* c) { c->LastPage(); }, {182, 257}, QPageLayout::Landscape},
    };
    // Each step starts from the page the step before it left: "next page" needs the first page to
    // be current, and "last page" only changes something because "previous page" went back.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.go(canvas);
        const QPageLayout& paper = frame->GetPrinterPaper();
        EXPECT_EQ(paper.orientation(), s.orientation);
        // The page size is given upright whatever the orientation. The landscape page therefore
        // compares as 182 by 257, and only the orientation tells that it is turned.
        const QSizeF mm = paper.pageSize().size(QPageSize::Millimeter);
        EXPECT_NEAR(mm.width(), s.paper.width(), 0.5);
        EXPECT_NEAR(mm.height(), s.paper.height(), 0.5);
    }
}

// Returns the path so that a file can be created and remembered in one expression. The folder must
// already be there, because opening a file for writing creates no folders.
CString makeFile(const CString& path)
{
    QFile f(QString::fromStdString(NativePath(path)));
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return path;
}

// True for folders as well as files, which the checks on the extraction folder and the queued
// folder rely on.
bool exists(const CString& path)
{
    return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// The clean-up has two stages: ExitInstance removes the open and save copies, and the end of the
// application object removes the queue and the extraction folder. The inner block ends that
// object's life so that both stages can be checked.
TEST(AppExit, RemovesTemporaryCopiesQueuedFilesAndTheExtractionFolder)
{
    FreshDataRoot root;
    const CString tmp = GetTempPath();
    const CString keep = makeFile(tmp + "keep.kzb");
    CString extract, openCopy, saveCopy, queued1, queued2;
    const CString queuedFolder = tmp + "queued-folder";
    CreateDirectory(queuedFolder);
    {
        qelApp app;
        app.MakeExtractFolder();
        // Copied out because the path is still needed after the application object is gone.
        extract = app.m_strExtractFolder;
        makeFile(extract + "/a.bmp");
        makeFile(extract + "/b.bmp");
        openCopy = makeFile(tmp + "qelopen0001.tmp");
        saveCopy = makeFile(tmp + "qelsave0001.tmp");
        queued1 = makeFile(tmp + "qelopen0002.tmp");
        queued2 = makeFile(tmp + "qelopen0003.tmp");
        app.m_szOpenCopy = openCopy;
        app.m_szSaveCopy = saveCopy;
        // The same copy queued twice, and an entry that is a folder.
        app.m_lstDeleteAtExit = {queued1, queued2, queued1, queuedFolder};

        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_FALSE(exists(openCopy));
        EXPECT_FALSE(exists(saveCopy));
        EXPECT_TRUE(app.m_szOpenCopy.IsEmpty());
        // The queue and the extraction folder wait for the end of the object.
        EXPECT_TRUE(exists(queued1));
        EXPECT_TRUE(exists(extract + "/a.bmp"));
    }
    // The second entry for this file finds it already deleted, which must not stop the rest of the
    // clean-up.
    EXPECT_FALSE(exists(queued1));
    EXPECT_FALSE(exists(queued2));
    EXPECT_FALSE(exists(extract));
    // The queue deletes files only, so a folder entered in it stays. The extraction folder goes
    // together with the two files in it.
    EXPECT_TRUE(exists(queuedFolder));
    EXPECT_TRUE(exists(keep));
}

} // namespace
