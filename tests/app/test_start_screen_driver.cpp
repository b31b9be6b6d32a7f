// The start-screen driver: what each start-screen result does to the new
// document and the main window, when Ctrl+N brings the start screen after
// each kind of start, the company-information question, the commands that
// return to the start screen, and the first placement of the window.
#include "AppTestSupport.h"
#include "GuiApp.h"

#include "app/qelApp.h"
#include "app/qelDocument.h"
#include "app/qelMainFrame.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Module.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "propertydata/CLinkFileData.h"
#include "propertydata/CUserInfo.h"
#include "propertydata/PropertyDataRecords.h"
#include "platform/ui/FileDialog.h"
#include "propbars/qelDialogBar.h"
#include "propbars/qelDialogBars.h"
#include "propbars/qelSelectToolBar.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// What the scripted start screen was asked, and what it answers.
struct ScriptedStartScreen {
    struct Call {
        int page;
        BOOL login;
        bool frameVisible;
    };
    BOOL ok = TRUE;
    int result = 3;
    BOOL paperChanged = FALSE;
    // The paper the user chose on the blank page, 0.1 mm.
    RECT paper {0, 0, 1820, 2570};
    std::vector<Call> calls;

    void Install(qelApp& app)
    {
        app.SetStartScreenRunner([this, &app](int page, BOOL login, int& r, BOOL& changed) {
            calls.push_back({page, login, app.GetMainWnd() && app.GetMainWnd()->isVisible()});
            if (kvoCanvas* canvas = app.GetActiveDocument()->GetCanvas())
                canvas->GetCurrentPage()->SetPaperRect(&paper);
            r = result;
            changed = paperChanged;
            return ok;
        });
    }
};

// Keeps the posted WM_CLOSE from closing the window, and counts it.
class CloseCatcher : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == qelMessageEvent::EventType() && static_cast<qelMessageEvent*>(e)->message == WM_CLOSE) {
            ++closes;
            return true;
        }
        return false;
    }
    int closes = 0;
};

CSize PagePrototypeSize()
{
    auto* page = dynamic_cast<kvoPaper*>(kvoObjectFactory::GetInstance()->FindPrototype(KVO_KIND_PAPER));
    return page ? page->GetPaperSize() : CSize(0, 0);
}

void ResetPagePrototype()
{
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    if (!factory->FindPrototype(KVO_KIND_PAPER))
        factory->CreateDefaultPrototypes(0);
    auto* page = dynamic_cast<kvoPaper*>(factory->FindPrototype(KVO_KIND_PAPER));
    ASSERT_NE(page, nullptr);
    const RECT a4 {0, 0, 2100, 2970};
    page->SetPaperRect(&a4);
}

struct StartScreenDriver : ::testing::Test {
    void SetUp() override
    {
        GuiApp();
        app = std::make_unique<qelApp>();
        app->PrepareFolders();
        app->UseUserSettingsFile();
        app->m_nAutoSaveInterval = 600000;
        screen.Install(*app);
    }
    void TearDown() override { SetMessageBoxHook({}); }

    FreshDataRoot root;
    std::unique_ptr<qelApp> app;
    ScriptedStartScreen screen;
};

TEST_F(StartScreenDriver, EachResultLeavesItsDocumentWindowAndTimer)
{
    const struct {
        const char* what;
        BOOL ok;
        int result;
        int startResult;
        bool templateFlag;  // the flag set before stays
        bool timerRunning;
        bool prototypeFollows;
        int closes;
        bool shown;
    } cases[] = {
        {"template", TRUE, 1, 3, false, false, false, 0, true},
        {"own template", TRUE, 2, 3, false, false, false, 0, true},
        {"blank document", TRUE, 3, 3, false, true, true, 0, true},
        {"open a file", TRUE, 4, 1, true, false, false, 0, true},
        {"online update", TRUE, 5, 2, true, false, false, 1, true},
        {"close", TRUE, 999, 2, true, false, false, 1, true},
        {"another code", TRUE, 7, 2, true, false, false, 0, true},
        {"cancelled", FALSE, 3, 2, true, false, false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh program each time: the window is hidden until the driver shows it.
        app.reset();
        app = std::make_unique<qelApp>();
        app->PrepareFolders();
        app->UseUserSettingsFile();
        app->m_nAutoSaveInterval = 600000;
        screen.Install(*app);
        screen.ok = c.ok;
        screen.result = c.result;
        screen.paperChanged = TRUE;
        ResetPagePrototype();
        // The template flag of the document that the start screen loads
        // stands in the document as it ends.
        app->SetStartScreenRunner([&](int, BOOL, int& r, BOOL& changed) {
            qelDocument* doc = app->GetActiveDocument();
            doc->SetTemplateDocument(TRUE);
            doc->GetCanvas()->GetCurrentPage()->SetPaperRect(&screen.paper);
            // The start screen runs without the autosave timer.
            EXPECT_FALSE(app->GetMainWnd()->IsAutoSaveTimerRunning());
            EXPECT_TRUE(app->m_bStartScreenRunning);
            r = screen.result;
            changed = screen.paperChanged;
            return screen.ok;
        });
        CloseCatcher catcher;
        app->OnFileNew();
        ASSERT_NE(app->GetMainWnd(), nullptr);
        app->GetMainWnd()->installEventFilter(&catcher);
        QCoreApplication::sendPostedEvents();
        app->GetMainWnd()->removeEventFilter(&catcher);

        qelDocument* doc = app->GetActiveDocument();
        EXPECT_EQ(app->m_nStartResult, c.startResult);
        EXPECT_FALSE(app->m_bStartScreenRunning);
        EXPECT_EQ(bool(doc->IsTemplateDocument()), c.templateFlag);
        EXPECT_EQ(bool(app->GetMainWnd()->IsAutoSaveTimerRunning()), c.timerRunning);
        if (c.timerRunning) {
            EXPECT_EQ(app->GetMainWnd()->GetAutoSaveTimerInterval(), 600000);
            EXPECT_TRUE(doc->IsModified()) << "the blank page takes the start screen's modified flag";
        }
        EXPECT_EQ(PagePrototypeSize() == CSize(1820, 2570), c.prototypeFollows);
        EXPECT_EQ(catcher.closes, c.closes);
        EXPECT_EQ(app->GetMainWnd()->isVisible(), c.shown);
    }
}

TEST_F(StartScreenDriver, CommandsReturnToTheStartScreenOnTheirPage)
{
    app->OnFileNew();
    ASSERT_EQ(screen.calls.size(), 1u);
    EXPECT_EQ(screen.calls[0].page, 1);
    EXPECT_TRUE(screen.calls[0].login);
    qelMainFrame* frame = app->GetMainWnd();
    ASSERT_TRUE(frame->isVisible());

    const struct {
        UINT id;
        int page;
        BOOL login;
        bool hidden;  // the window is hidden while the start screen runs
    } cases[] = {
        {57600, 1, TRUE, false},
        {32974, 1, FALSE, true},
        {33029, 3, TRUE, true},
        {33033, 1, TRUE, true},
        {33034, 2, TRUE, true},
        {33035, 5, TRUE, true},
        // The new-document bar's "テンプレートから作成" does as the menu entry.
        {692, 1, TRUE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        screen.calls.clear();
        EXPECT_TRUE(frame->GetRoute().IsEnabled(c.id));
        EXPECT_TRUE(frame->OnCommand(c.id));
        ASSERT_EQ(screen.calls.size(), 1u);
        EXPECT_EQ(screen.calls[0].page, c.page);
        EXPECT_EQ(screen.calls[0].login, c.login);
        EXPECT_EQ(screen.calls[0].frameVisible, !c.hidden);
        EXPECT_FALSE(app->m_bReturningToStart);
        EXPECT_TRUE(frame->isVisible());
    }
    // The new-document entries stay enabled with the page list in front.
    frame->OnCommand(1188);
    for (UINT id : {33029u, 33033u, 33034u, 33035u})
        EXPECT_TRUE(frame->GetRoute().IsEnabled(id)) << id;
}

// The select bar stays up while one document after another takes the
// window: each template of the starter set, opened from the window through
// the start screen, shows its own paper there, and so does the blank page
// after them.
TEST_F(StartScreenDriver, TheSelectBarNamesThePaperOfEachTemplateOpenedFromTheWindow)
{
    app->OnFileNew();
    qelMainFrame* frame = app->GetMainWnd();
    ASSERT_TRUE(frame->isVisible());
    ASSERT_NE(frame->GetSelectToolBar(), nullptr);
    const QString set = QFileInfo(QStringLiteral(BRINKELT_BINARY)).path() + QStringLiteral("/commondata/サンプル/");
    const struct {
        const char* file;
        const char* paper;
    } templates[] = {
        {"007物件管理表.kzb", "B5(縦)"},
        {"002売地.kzb", "B4(縦)"},
        {"008現地案内板.kzb", "A3(縦)"},
        {"005オープンハウス.kzb", "A3(横)"},
        {"001新築戸建て.kzb", "A4(縦)"},
    };
    const auto shown = [frame] {
        qelSelectToolBar* bar = frame->GetSelectToolBar();
        return bar ? bar->GetInfoBox()->text().section(QLatin1Char('\n'), 0, 0) : QString();
    };
    for (const auto& t : templates) {
        SCOPED_TRACE(t.file);
        const CString path = FromQString(set + QString::fromUtf8(t.file));
        app->SetStartScreenRunner([&](int, BOOL, int& r, BOOL& changed) {
            EXPECT_TRUE(app->OpenTemplate(path, 0, 0));
            r = 1;
            changed = FALSE;
            return TRUE;
        });
        EXPECT_TRUE(frame->OnCommand(33033));
        EXPECT_EQ(shown(), QStringLiteral("用紙サイズ：") + QString::fromUtf8(t.paper));
    }
    screen.paper = RECT{0, 0, 3640, 2570};
    screen.Install(*app);
    EXPECT_TRUE(frame->OnCommand(33029));
    EXPECT_EQ(shown(), QStringLiteral("用紙サイズ：B4(横)"));
}

TEST_F(StartScreenDriver, TheBlankButtonMakesABlankDocumentWithItsPaper)
{
    app->OnFileNew();
    qelMainFrame* frame = app->GetMainWnd();
    qelDocument* doc = app->GetActiveDocument();
    screen.calls.clear();
    int paperForms = 0;
    app->SetPaperFormRunner([&](qelView* view) {
        ++paperForms;
        EXPECT_NE(view, nullptr);
        const RECT b5 {0, 0, 1820, 2570};
        doc->GetCanvas()->GetCurrentPage()->SetPaperRect(&b5);
        return TRUE;
    });
    ResetPagePrototype();
    doc->SetTemplateDocument(TRUE);
    frame->KillAutoSaveTimer();
    EXPECT_TRUE(frame->OnCommand(32972));
    EXPECT_TRUE(screen.calls.empty());
    EXPECT_EQ(paperForms, 1);
    EXPECT_FALSE(doc->IsTemplateDocument());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(frame->IsAutoSaveTimerRunning());
    EXPECT_EQ(PagePrototypeSize(), CSize(1820, 2570));

    // Without the start screen (a start with a palette) only the blank page comes.
    app->m_bShowStartScreen = FALSE;
    doc->SetTemplateDocument(TRUE);
    EXPECT_TRUE(frame->OnCommand(32972));
    EXPECT_EQ(paperForms, 1);
    EXPECT_FALSE(doc->IsTemplateDocument());
}

TEST_F(StartScreenDriver, TheCompanyInformationIsAskedForUntilItExists)
{
    CUserInfo info;
    ASSERT_TRUE(DeleteFile(info.GetPath()));
    std::vector<CString> asked;
    int answer = IDYES;
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        asked.push_back(call.caption);
        EXPECT_EQ(call.owner, nullptr);
        EXPECT_EQ(call.type & 0xF, MB_YESNO);
        EXPECT_EQ(call.text.Left(2), CStringFromUtf8("　"));
        return answer;
    });
    int wizards = 0;
    app->SetCompanyInfoWizard([&](CUserInfo& record) {
        ++wizards;
        EXPECT_TRUE(record.Company.IsEmpty());
        return FALSE;
    });
    // Yes with a cancelled wizard leaves nothing stored: the next new document asks again.
    app->OnFileNew();
    app->OnFileNew();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(wizards, 2);
    EXPECT_EQ(asked[0], CStringFromUtf8("自社情報登録"));
    EXPECT_TRUE(app->GetMainWnd()->isVisible());
    // No stores an empty record, and the question stops.
    answer = IDNO;
    app->OnFileNew();
    app->OnFileNew();
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(wizards, 2);
    EXPECT_TRUE(info.Exists());
}

TEST_F(StartScreenDriver, TheOpenedFilesTemporaryCopyGoesWithTheNextDocument)
{
    app->OnFileNew();
    const CString copy = GetTempPath() + "qelopen-test.tmp";
    QFile f(QString::fromStdString(NativePath(copy)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    app->m_szOpenCopy = copy;
    app->OnFileNew();
    EXPECT_TRUE(app->m_szOpenCopy.IsEmpty());
    EXPECT_EQ(GetFileAttributes(copy), INVALID_FILE_ATTRIBUTES);
}

TEST(StartPlacement, AMaximisedWindowRestoresToTheScreenLessATenth)
{
    ScreenMetrics m;
    m.horzRes = 1280;
    m.vertRes = 1000;
    SetScreenMetrics(m);
    const CRect stored(10, 20, 610, 420);
    const struct {
        int stored;
        int shown;
        CRect rect;
    } cases[] = {
        {3, 3, CRect(128, 100, 1152, 900)},
        {1, 1, stored},
        {5, 5, stored},
        {6, 5, stored},
    };
    for (const auto& c : cases) {
        int cmd = c.stored;
        EXPECT_EQ(StartPlacementRect(cmd, stored), c.rect) << c.stored;
        EXPECT_EQ(cmd, c.shown) << c.stored;
    }
    SetScreenMetrics(ScreenMetrics {});
}

// Ctrl+N after the program was started one way or another: the starts that
// open on a palette or a document go on without the start screen.
TEST(StartScreenAfterStart, CtrlNShowsTheStartScreenOnlyAfterThePlainStarts)
{
    GuiApp();
    // The built TIFF module, loaded by its path; start-up's bare-name
    // look-up then finds it loaded. Unloaded at the end, so that later
    // tests find the process as a fresh program has it.
    struct Held {
        HMODULE module = LoadLibrary(QUARRIX_MODULE);
        ~Held()
        {
            if (module)
                FreeLibrary(module);
        }
    } held;
    ASSERT_NE(held.module, nullptr);
    const struct {
        const char* what;
        std::vector<const char*> args;  // "%doc" and "%link" stand for fixtures
        bool startScreenAtStart;
        bool startScreenOnCtrlN;
    } cases[] = {
        {"no parameter", {}, true, true},
        {"b", {"-b"}, false, true},
        {"M", {"-M"}, false, false},
        {"T", {"-T"}, false, false},
        {"R", {"-R"}, true, true},
        {"S without document", {"S", "%link", "missing.kzb"}, true, true},
        {"S with document", {"S", "%link", "%doc"}, false, false},
        {"a plain document", {"%doc"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshDataRoot root;
        SetMessageBoxHook([](const MessageBoxCall& call) { return call.type & MB_YESNO ? IDNO : IDOK; });
        const CString doc = root.path() + "/plan.kzb";
        const CString link = root.path() + "/link.txt";
        for (const CString& path : {doc, link}) {
            QFile f(QString::fromStdString(NativePath(path)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        std::vector<CString> args;
        for (const char* a : c.args)
            args.push_back(CString(a) == "%doc" ? doc : CString(a) == "%link" ? link : CString(a));
        int shown = 0;
        {
            qelApp app;
            app.SetCommandLine(args);
            app.SetStartScreenRunner([&](int, BOOL, int& r, BOOL& changed) {
                ++shown;
                r = 3;
                changed = FALSE;
                return TRUE;
            });
            EXPECT_TRUE(app.InitInstance());
            ASSERT_NE(app.GetMainWnd(), nullptr);
            EXPECT_EQ(shown, c.startScreenAtStart ? 1 : 0);
            QTest::qWait(10);
            shown = 0;
            EXPECT_TRUE(app.GetMainWnd()->OnCommand(57600));
            EXPECT_EQ(shown, c.startScreenOnCtrlN ? 1 : 0);
            // Once the user went back to the start screen, Ctrl+N shows it.
            app.GetMainWnd()->OnCommand(32974);
            shown = 0;
            app.GetMainWnd()->OnCommand(57600);
            EXPECT_EQ(shown, 1);
            app.ExitInstance();
        }
        // A start changes state that lives as long as the process: the S
        // starts read the link file into the program's one record, and every
        // start fixes the company records' folder to this case's root. Later
        // tests begin from a fresh process's state.
        AppLinkFile() = CLinkFileData();
        SetCommonDataFolder(CString());
        SetMessageBoxHook({});
    }
}

} // namespace

// Nothing but these commands shows the two button bars; every button of the
// new-document bar does something.
TEST_F(StartScreenDriver, TheButtonBarsShowForTheirCommandsAndTheSampleAndTemplateButtonsWork)
{
    app->OnFileNew();
    qelMainFrame* frame = app->GetMainWnd();
    auto current = [] {
        qelDialogBar* bar = g_pDialogBars ? g_pDialogBars->GetCurrentBar() : nullptr;
        return std::string(bar ? bar->GetClassName() : "");
    };
    auto button = [](const char* caption) -> QPushButton* {
        qelDialogBar* bar = g_pDialogBars->GetCurrentBar();
        for (QPushButton* b : bar->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(caption))
                return b;
        return nullptr;
    };
    EXPECT_TRUE(frame->OnCommand(125));
    EXPECT_EQ(current(), "qelInsertImageToolBar");
    EXPECT_TRUE(frame->OnCommand(123));
    ASSERT_EQ(current(), "qelNewDocToolBar");

    std::vector<FileDialogCall> asked;
    SetFileDialogHook([&](const FileDialogCall& call, CString&) {
        asked.push_back(call);
        return false;
    });
    QPushButton* samples = button("サンプルを開く");
    ASSERT_NE(samples, nullptr);
    samples->click();
    QTest::qWait(50);
    SetFileDialogHook({});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].open);
    EXPECT_EQ(asked[0].folder, app->m_strCommonDataFolder + "サンプル"_sj);

    screen.calls.clear();
    QPushButton* gallery = button("テンプレートから作成");
    ASSERT_NE(gallery, nullptr);
    gallery->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.calls.empty(); }, 5000));
    ASSERT_EQ(screen.calls.size(), 1u);
    EXPECT_EQ(screen.calls[0].page, 1) << "the start screen opens on the gallery";
}
