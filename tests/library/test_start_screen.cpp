// The start screen offscreen: which page it opens on, what it hands back,
// what it asks of the application, and the own-template and open pages.
#include "StartScreenFixture.h"

#include "controls/CDibWnd.h"
#include "controls/CImageButtonEx.h"
#include "library/dlgMainMenu.h"
#include "library/dlgMainmenuTab1.h"
#include "library/dlgMainmenuTab3.h"
#include "library/dlgMainmenuTabD.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "resources/StartScreenIds.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <sys/time.h>

using namespace startfixture;
using openfixture::Local;

namespace {

// The loops below check all four buttons against the page shown: the button of the current page
// must be disabled, the others enabled.
const int kPageButtons[4] = {IDC_MAINMENU_GALLERY, IDC_MAINMENU_OWNTEMPLATES, IDC_MAINMENU_BLANK,
                             IDC_MAINMENU_OPEN};

// Runs the screen; `inside` is called once it has left the neutral page
// (or after 400 ms when it stays there) and may end it. An unended screen
// is cancelled.
struct ScreenRun {
    // What DoModal returned, IDOK or IDCANCEL in these tests.
    int code = 0;
    // m_nResult as the screen left it; read after DoModal has returned, so it is the final value.
    int result = 0;
    // Stays -1 when the neutral page was still showing after leaveWithinMs.
    qint64 msToPage = -1;
};

// leaveWithinMs: how long the neutral page may stay; short only where it
// must stay, generous where a busy machine may be late with its timer.
ScreenRun RunScreen(RecordingHost& host, int startPage, BYTE login, const std::function<void(dlgMainMenu&)>& inside,
                    int leaveWithinMs = 20000)
{
    // The screen and all locals captured by reference below live on this stack frame. That holds
    // because DoModal blocks until the screen has ended.
    dlgMainMenu screen;
    screen.m_pApp = &host;
    screen.m_nStartPage = startPage;
    screen.m_bLogin = login;
    ScreenRun run;
    QElapsedTimer clock;
    // Started before DoModal, so the measured time also covers the opening of the screen. It can
    // serve as a lower bound, not as an exact length of the timer.
    clock.start();
    // Has to be queued before DoModal, which does not return until the screen ends; the screen's
    // own event loop then runs the lambda. With &screen as context, the call is dropped if the
    // screen is destroyed first.
    QTimer::singleShot(0, &screen, [&] {
        EXPECT_EQ(screen.GetCurrentPage()->GetDialogId(), IDD_MAINMENU_NEUTRAL) << "the screen opens on its neutral page";
        // qWaitFor keeps processing events while it polls, so the screen's own timers still fire
        // inside this lambda.
        if (QTest::qWaitFor([&] { return screen.GetCurrentPage()->GetDialogId() != IDD_MAINMENU_NEUTRAL; },
                            leaveWithinMs))
            run.msToPage = clock.elapsed();
        // An empty function is allowed, for a screen that ends by itself.
        if (inside)
            inside(screen);
        // `inside` may already have ended the screen. Rejecting just a visible one keeps the code
        // it ended with from being replaced by IDCANCEL, and makes sure DoModal returns.
        if (screen.isVisible())
            screen.reject();
    });
    run.code = screen.DoModal();
    run.result = screen.m_nResult;
    return run;
}

// A disabled page button marks the page being shown, so false for a page button means "this is the
// current page".
bool ButtonEnabled(const dlgMainMenu& screen, int id)
{
    return screen.GetButton(id)->isEnabled();
}

// Press and release are delivered before this returns, so callers can check directly what the
// handler did, such as a message box asked or a page switched.
void Click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
}

// Gives null when the page shown is of another type, so callers assert on it before use. A failed
// ASSERT inside their lambda leaves just the lambda, and RunScreen then cancels the screen.
dlgMainmenuTab1* OwnPage(dlgMainMenu& screen)
{
    return dynamic_cast<dlgMainmenuTab1*>(screen.GetCurrentPage());
}

// Waits until the page has every thumbnail it can get.
bool WaitForThumbnails(dlgMainmenuTab1* page)
{
    // The worker stops running once nothing is left to read. The result is false if it is still
    // running after 20 s.
    return QTest::qWaitFor([page] { return !page->GetList().IsRunning(); }, 20000);
}

} // namespace

TEST(StartScreen, OpensItsInitialPageAfterTheNeutralPage)
{
    struct Case {
        int startPage;
        UINT page;       // dialog shown
        int markedButton; // page button disabled as current, 0 for none
    };
    // 0 and 1 both lead to the gallery, 4 and 5 both to the open page, and 6 and 7 leave the
    // screen on the neutral page with no button marked.
    const Case cases[] = {
        {0, IDD_MAINMENU_GALLERY, IDC_MAINMENU_GALLERY},
        {1, IDD_MAINMENU_GALLERY, IDC_MAINMENU_GALLERY},
        {2, IDD_MAINMENU_OWNTEMPLATES, IDC_MAINMENU_OWNTEMPLATES},
        {3, IDD_MAINMENU_BLANK, IDC_MAINMENU_BLANK},
        {4, IDD_MAINMENU_OPEN, IDC_MAINMENU_OPEN},
        {5, IDD_MAINMENU_OPEN, IDC_MAINMENU_OPEN},
        {6, IDD_MAINMENU_NEUTRAL, 0},
        {7, IDD_MAINMENU_NEUTRAL, 0},
    };
    // A root whose samples have no filter file: the gallery says so.
    QTemporaryDir root;
    // One sample must exist. With neither samples nor filter file the start would take the blank
    // page silently, as the next test shows.
    QDir().mkpath(root.path() + QString::fromUtf8("/サンプル"));
    // The temporary QFile closes itself at the end of the statement and leaves an empty file; its
    // name is what counts here.
    QFile(root.path() + QString::fromUtf8("/サンプル/001見本.kzb")).open(QIODevice::WriteOnly);
    int messages = 0;
    // Answers message boxes without showing them, so the modal run cannot block on one, and counts
    // them for the check at the end.
    SetMessageBoxHook([&](const MessageBoxCall&) {
        ++messages;
        return IDOK;
    });
    for (const Case& c : cases) {
        RecordingHost host;
        // The trailing slash belongs to the value: the paths the tests expect are built by
        // appending folder names straight to it.
        host.commonData = CString(root.path().toLocal8Bit().constData()) + "/";
        UINT shown = 0;
        bool marks = false;
        const ScreenRun run = RunScreen(host, c.startPage, 0, [&](dlgMainMenu& screen) {
            shown = screen.GetCurrentPage()->GetDialogId();
            marks = true;
            // One mismatch turns `marks` false for good. For start page 2 the own-templates button
            // must be disabled and the other three enabled; with markedButton 0 no id matches, so
            // all four must be enabled.
            for (int id : kPageButtons)
                marks &= ButtonEnabled(screen, id) == (id != c.markedButton);
        }, c.markedButton ? 20000 : 400);
        EXPECT_EQ(shown, c.page) << "initial page " << c.startPage;
        EXPECT_TRUE(marks) << "initial page " << c.startPage;
        if (c.markedButton) {
            // Checks just the lower bound, since a busy machine may be late but the page must not
            // come early.
            EXPECT_GE(run.msToPage, 90) << "the initial page waits for the neutral page's timer";
        }
        // Only 5 runs the open prompt, which is cancelled here.
        EXPECT_EQ(host.calls == std::vector<std::string>{"PromptForDocument"}, c.startPage == 5) << c.startPage;
        // Nothing in these cases ends the screen, so the code comes from the reject in RunScreen.
        EXPECT_EQ(run.code, IDCANCEL);
    }
    // The hook refers to the local counter, so it has to be removed before the test returns.
    SetMessageBoxHook({});
    // One message from each of the two cases that open the gallery, start pages 0 and 1.
    EXPECT_EQ(messages, 2);
}

TEST(StartScreen, WithoutSampleTemplatesTheStartTakesTheBlankPageAndSaysNothing)
{
    int messages = 0;
    SetMessageBoxHook([&](const MessageBoxCall&) {
        ++messages;
        return IDOK;
    });
    // These are the two start pages that otherwise open the gallery. Each run gets a fresh, empty
    // common folder.
    for (const int startPage : {0, 1}) {
        QTemporaryDir root; // no サンプル, no filter file
        RecordingHost host;
        host.commonData = CString(root.path().toLocal8Bit().constData()) + "/";
        UINT shown = 0;
        UINT gallery = 0;
        RunScreen(host, startPage, 0, [&](dlgMainMenu& screen) {
            // Taken before the click, which replaces the current page.
            shown = screen.GetCurrentPage()->GetDialogId();
            // The gallery is still one click away, empty.
            Click(screen.GetButton(IDC_MAINMENU_GALLERY));
            (void)QTest::qWaitFor([&] { return screen.GetCurrentPage()->GetDialogId() == IDD_MAINMENU_GALLERY; },
                                  5000);
            gallery = screen.GetCurrentPage()->GetDialogId();
        }, 20000);
        EXPECT_EQ(shown, UINT(IDD_MAINMENU_BLANK)) << startPage;
        EXPECT_EQ(gallery, UINT(IDD_MAINMENU_GALLERY)) << startPage;
    }
    SetMessageBoxHook({});
    // Opening the gallery by hand stays silent too, although the filter file is missing: without
    // samples there is nothing to filter.
    EXPECT_EQ(messages, 0);
}

TEST(StartScreen, CancelledPromptOfPageFiveLeavesTheOpenPageReady)
{
    RecordingHost host;
    // Start page 5 runs the prompt, which this host cancels. Leaving the neutral page is therefore
    // not the end of the start, and the wait below covers the rest.
    RunScreen(host, 5, 0, [&](dlgMainMenu& screen) {
        // The old page goes after the prompt's handler.
        QTest::qWaitFor([&] { return screen.GetCurrentPage()->GetDialogId() == IDD_MAINMENU_OPEN; }, 10000);
        ASSERT_EQ(screen.GetCurrentPage()->GetDialogId(), IDD_MAINMENU_OPEN);
        for (int id : kPageButtons) {
            EXPECT_TRUE(screen.GetButton(id)->isVisible()) << id;
            // The open page's own button stays disabled as the mark of the current page, just as
            // after a start with page 4.
            EXPECT_EQ(ButtonEnabled(screen, id), id != IDC_MAINMENU_OPEN) << id;
        }
        // The user can call the prompt again after cancelling it.
        EXPECT_TRUE(GetDlgItem(screen.GetCurrentPage(), IDC_OPENPAGE_CHOOSE)->isEnabled());
    });
}

TEST(StartScreen, CloudFlagRestartsTheCloudProgramInOrder)
{
    // The run without the flag is the counter-check: the same start must then ask nothing of the
    // host.
    for (BYTE login : {BYTE(1), BYTE(0)}) {
        RecordingHost host;
        dlgMainMenu* seen = nullptr;
        // Start page 4 shows the open page without running the prompt, so no PromptForDocument
        // call gets into the recorded list.
        RunScreen(host, 4, login, [&](dlgMainMenu& screen) {
            seen = &screen;
            EXPECT_NE(host.instanceWindow, 0u) << "the screen stands in the single-instance block";
        });
        if (login) {
            // Comparing the whole vector checks the order and that nothing else was called, not
            // just that these calls occurred.
            const std::vector<std::string> expected{"CloseNimbrel", "LaunchNimbrel", "SendParentWindow",
                                                    "FirstLogin(auto)"};
            EXPECT_EQ(host.calls, expected);
            // The screen is already destroyed here. The pointer is compared as an address and must
            // not be dereferenced.
            EXPECT_EQ(host.parentWindow, seen);
        } else {
            EXPECT_TRUE(host.calls.empty());
        }
    }
}

TEST(StartScreen, TopButtonsAndEscapeEndTheScreenWithTheirCodes)
{
    struct Case {
        const char* what;
        // What the host answers when the screen asks it to start the update: TRUE ends the screen
        // with 5, FALSE leaves it open.
        BOOL updateStarts;
        // Runs inside the open screen. If it does not end the screen, RunScreen does, which gives
        // IDCANCEL and 0.
        std::function<void(dlgMainMenu&)> act;
        int code;
        int result;
    };
    const Case cases[] = {
        {"close", FALSE, [](dlgMainMenu& s) { Click(s.GetButton(IDC_MAINMENU_CLOSE)); }, IDOK, 999},
        {"update started", TRUE, [](dlgMainMenu& s) { Click(s.GetButton(IDC_MAINMENU_UPDATE)); }, IDOK, 5},
        {"update failed, then close", FALSE,
         [](dlgMainMenu& s) {
             // The failed update must leave neither an ended screen nor a result behind, so the
             // close that follows still gives 999.
             Click(s.GetButton(IDC_MAINMENU_UPDATE));
             EXPECT_TRUE(s.isVisible());
             Click(s.GetButton(IDC_MAINMENU_CLOSE));
         },
         IDOK, 999},
        {"escape on the screen", FALSE,
         [](dlgMainMenu& s) {
             s.GetButton(IDC_MAINMENU_CLOSE)->setFocus();
             s.setFocus();
             // The key goes to the screen itself, not to a control in the page; the last case
             // shows that the two differ.
             QTest::keyClick(&s, Qt::Key_Escape);
         },
         IDCANCEL, 0},
        {"escape in a page changes nothing", FALSE,
         [](dlgMainMenu& s) {
             QWidget* inPage = GetDlgItem(s.GetCurrentPage(), IDC_OPENPAGE_DETAILS);
             inPage->setFocus();
             QTest::keyClick(inPage, Qt::Key_Escape);
             // This check carries the case. IDCANCEL and 0 would also come from an Escape that did
             // end the screen.
             EXPECT_TRUE(s.isVisible());
         },
         IDCANCEL, 0},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        host.updateStarts = c.updateStarts;
        // The open page has to be showing, because the last case looks up a control of that page.
        const ScreenRun run = RunScreen(host, 4, 0, c.act);
        EXPECT_EQ(run.code, c.code) << c.what;
        EXPECT_EQ(run.result, c.result) << c.what;
    }
}

TEST(StartScreen, OwnTemplatesArePagedByEightWithTheirFileNames)
{
    // The two sides of the page limit: 8 templates fill one page exactly, and the ninth needs a
    // second one.
    for (int count : {8, 9}) {
        QTemporaryDir root;
        const QString folder = root.path() + "/" + QString::fromUtf8("テンプレート");
        ASSERT_TRUE(WriteTemplates(folder, count));
        RecordingHost host;
        host.commonData = Local(root.path()) + "/";
        RunScreen(host, 2, 0, [&](dlgMainMenu& screen) {
            dlgMainmenuTab1* page = OwnPage(screen);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->GetPageCount(), count == 8 ? 1 : 2);
            EXPECT_EQ(page->GetScrollBar()->isEnabled(), count == 9);
            // The scroll bar counts pages from 0, so its maximum is the page count less one: 1 for
            // two pages, 0 for one.
            EXPECT_EQ(page->GetScrollBar()->maximum(), count == 9 ? 1 : 0);
            // Own templates keep the whole file name as caption, extension included.
            EXPECT_EQ(page->GetCaption(0)->text(), "t01.kzb");
            EXPECT_TRUE(page->GetTile(0)->m_bSelected);
            // The pictures come from a worker, so the tiles can be compared once it has finished.
            ASSERT_TRUE(WaitForThumbnails(page));
            EXPECT_NE(page->GetTile(0)->m_pImage, page->GetTile(7)->m_pImage) << "tiles show their own pictures";
            // A wheel turn towards the user goes on to the next page, if any.
            QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), {}, QPoint(0, -120), Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            // sendEvent delivers the event before it returns, so the page number can be checked at
            // once. An angle of -120 is one notch.
            QApplication::sendEvent(page, &wheel);
            EXPECT_EQ(page->GetCurrentPageNumber(), count == 9 ? 1 : 0);
            // With 9 templates the second page holds one, t09 in tile 0, so tile 1 is hidden. With
            // 8 the wheel changes nothing and the full page stays.
            EXPECT_EQ(page->GetTile(1)->isVisible(), count == 8);
            EXPECT_TRUE(page->GetTile(0)->m_bSelected);
        });
    }
}

TEST(StartScreen, DoubleClickOnAnOwnTemplateLoadsItWithResultTwo)
{
    QTemporaryDir root;
    const QString folder = root.path() + "/" + QString::fromUtf8("テンプレート");
    ASSERT_TRUE(WriteTemplates(folder, 3));
    RecordingHost host;
    host.commonData = Local(root.path()) + "/";
    const ScreenRun run = RunScreen(host, 2, 0, [&](dlgMainMenu& screen) {
        dlgMainmenuTab1* page = OwnPage(screen);
        ASSERT_NE(page, nullptr);
        // Tiles count from 0 and files from 01, so tile 1 is t02.kzb.
        QTest::mouseDClick(page->GetTile(1), Qt::LeftButton);
        // The screen may end some time after the double click, so the test waits. Otherwise
        // RunScreen could cancel it first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.isVisible(); }, 20000));
    });
    EXPECT_EQ(run.code, IDOK);
    EXPECT_EQ(run.result, 2);
    ASSERT_EQ(host.openedTemplates.size(), 1u);
    EXPECT_EQ(host.openedTemplates[0], Local(folder) + "/t02.kzb");
}

TEST(StartScreen, ConfirmedDeleteRebuildsFromPageZeroAndCancelKeepsAll)
{
    for (int answer : {IDOK, IDCANCEL}) {
        QTemporaryDir root;
        const QString folder = root.path() + "/" + QString::fromUtf8("テンプレート");
        // 20 templates make three pages of 8, 8 and 4; the last one holds t17 to t20.
        ASSERT_TRUE(WriteTemplates(folder, 20));
        RecordingHost host;
        host.commonData = Local(root.path()) + "/";
        std::vector<MessageBoxCall> asked;
        SetMessageBoxHook([&](const MessageBoxCall& call) {
            asked.push_back(call);
            return answer;
        });
        RunScreen(host, 2, 0, [&](dlgMainMenu& screen) {
            dlgMainmenuTab1* page = OwnPage(screen);
            ASSERT_NE(page, nullptr);
            // The first reading must be over, so that a running worker after the delete can only
            // come from the rebuilt list.
            ASSERT_TRUE(WaitForThumbnails(page));
            page->ScrollTo(2);
            // Tile 2 of page 2 is index 2 * 8 + 2 = 18, counted from 0, and so t19.kzb.
            Click(page->GetTile(2));
            Click(GetDlgItem(page, IDC_TEMPLATE_DELETE));
            const CString gone = Local(folder) + "/t19.kzb";
            // The hook answers while the click is being handled, so the question is already
            // recorded here. The assert protects the access to asked[0].
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].caption, "MYテンプレートファイルの削除"_sj);
            EXPECT_EQ(asked[0].text, gone + "を削除します。\nよろしいですか？"_sj);
            if (answer == IDOK) {
                EXPECT_FALSE(QFile::exists(folder + "/t19.kzb"));
                EXPECT_EQ(page->GetList().GetCount(), 19);
                EXPECT_EQ(page->GetCurrentPageNumber(), 0);
                EXPECT_TRUE(page->GetTile(0)->m_bSelected);
                EXPECT_TRUE(page->GetList().IsRunning()) << "the rebuilt list reads its thumbnails again";
                EXPECT_EQ(page->GetList().GetLoadingPath(), Local(folder) + "/t01.kzb");
            } else {
                EXPECT_TRUE(QFile::exists(folder + "/t19.kzb"));
                EXPECT_EQ(page->GetList().GetCount(), 20);
                EXPECT_EQ(page->GetCurrentPageNumber(), 2);
                // Cancel keeps the page and also the selection, so another press of delete would
                // ask about the same file.
                EXPECT_EQ(page->GetSelectedPath(), gone);
            }
        });
        // Removed in each round, because `asked` and `answer` end with it.
        SetMessageBoxHook({});
    }
}

TEST(StartScreen, DeletingTheOnlyTemplateLeavesAnEmptyPage)
{
    QTemporaryDir root;
    const QString folder = root.path() + "/" + QString::fromUtf8("テンプレート");
    ASSERT_TRUE(WriteTemplates(folder, 1));
    RecordingHost host;
    host.commonData = Local(root.path()) + "/";
    SetMessageBoxHook([](const MessageBoxCall&) { return IDOK; });
    RunScreen(host, 2, 0, [&](dlgMainMenu& screen) {
        dlgMainmenuTab1* page = OwnPage(screen);
        ASSERT_NE(page, nullptr);
        // No tile is clicked first: the first template is selected as soon as the page opens.
        Click(GetDlgItem(page, IDC_TEMPLATE_DELETE));
        EXPECT_EQ(page->GetList().GetCount(), 0);
        EXPECT_FALSE(page->GetTile(0)->isVisible());
        EXPECT_FALSE(page->GetScrollBar()->isEnabled());
        // With an empty list there is no selected path, so the buttons that act on one must be
        // off.
        EXPECT_FALSE(GetDlgItem(page, IDC_TEMPLATE_DELETE)->isEnabled());
        EXPECT_FALSE(GetDlgItem(page, IDC_TEMPLATE_DECIDE)->isEnabled());
    });
    SetMessageBoxHook({});
}

// Switching pages while a worker reads: the new page comes once the file
// is read, and no worker outlives its page.
TEST(StartScreen, SwitchingPagesWaitsForTheFileBeingRead)
{
    QTemporaryDir root;
    const QString folder = root.path() + "/" + QString::fromUtf8("テンプレート");
    ASSERT_TRUE(WriteTemplates(folder, 9));
    RecordingHost host;
    host.commonData = Local(root.path()) + "/";
    RunScreen(host, 2, 0, [&](dlgMainMenu& screen) {
        dlgMainmenuTab1* page = OwnPage(screen);
        ASSERT_NE(page, nullptr);
        // Precondition of the test: if the worker had already finished, the switch would have
        // nothing to wait for.
        EXPECT_TRUE(page->GetList().IsRunning());
        Click(screen.GetButton(IDC_MAINMENU_OPEN));
        // Checked without waiting for events: the click handler itself waits for the worker and
        // switches the page before Click returns.
        EXPECT_EQ(screen.GetCurrentPage()->GetDialogId(), IDD_MAINMENU_OPEN);
        // Uses the old page after the switch, which works as long as that object still exists.
        // Keep this directly after the click, with no event loop run in between.
        EXPECT_FALSE(page->GetList().IsRunning());
    });
}

TEST(OpenPage, ShowsDateNameAndDetailsOfTheLastFile)
{
    QTemporaryDir dir;
    const QString sample = dir.path() + "/sample.kzb";
    ASSERT_TRUE(openfixture::WriteBytes(sample, QByteArray(12345, 'x')));
    // A local time, as the expected text below gives the same clock time in every time zone.
    QDateTime when(QDate(2024, 3, 4), QTime(10, 5, 6));
    // utimes takes the access time first and then the modification time, each as seconds and
    // microseconds.
    struct timeval times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(utimes(sample.toLocal8Bit().constData(), times), 0);
    // A sparse file past 4 GiB shows its whole size, not the low 32 bits.
    const QString big = dir.path() + "/big.kzb";
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // qint64(3) << 30 is 3 * 1073741824 = 3221225472, more than a signed 32-bit number holds
        // (2147483647). Without the qint64 the shift would overflow int. resize sets the length
        // without writing the data.
        ASSERT_TRUE(f.resize(qint64(3) << 30));
    }

    const LastFileTexts texts = BuildLastFileTexts(Local(sample));
    EXPECT_EQ(texts.date, "2024年 03月 04日"_sj);
    EXPECT_EQ(texts.name, "sample");
    const QStringList lines = ToQString(texts.details).split("\r\n");
    // Four lines from the split mean three separators and none after the last line.
    ASSERT_EQ(lines.size(), 4);
    // utimes cannot set a creation time, so the label is checked and not the value.
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("作成時間 : ")));
    EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8("最終アクセス時間 : ")));
    EXPECT_EQ(lines[2], QString::fromUtf8("最終更新時間 : 2024/03/04 10:05:06"));
    EXPECT_EQ(lines[3], QString::fromUtf8("サイズ(byte) : 12345"));
    EXPECT_TRUE(ToQString(BuildLastFileTexts(Local(big)).details).endsWith(" : 3221225472"));
    // A file that does not exist gives empty details instead of lines with made-up values.
    EXPECT_TRUE(BuildLastFileTexts(Local(dir.path() + "/gone.kzb")).details.IsEmpty());
}

TEST(OpenPage, MissingRecentFileDisablesItsButtonAndAPresentOneOpens)
{
    QTemporaryDir dir;
    const QString doc = dir.path() + "/last.kzb";
    ASSERT_TRUE(openfixture::WriteDocument(doc));
    // The same checks run both ways: everything tied to the recent file must follow whether that
    // file exists.
    for (bool present : {false, true}) {
        RecordingHost host;
        host.recent = Local(present ? doc : dir.path() + "/deleted.kzb");
        const ScreenRun run = RunScreen(host, 4, 0, [&](dlgMainMenu& screen) {
            QWidget* page = screen.GetCurrentPage();
            EXPECT_EQ(GetDlgItem(page, IDC_OPENPAGE_LAST)->isEnabled(), present);
            EXPECT_EQ(qobject_cast<QLabel*>(GetDlgItem(page, IDC_OPENPAGE_NAME))->text().isEmpty(), !present);
            auto* preview = qobject_cast<CDibWnd*>(GetDlgItem(page, IDC_OPENPAGE_PREVIEW));
            // The preview needs a document that can really be read, which is why the fixture
            // writes one instead of an empty file.
            EXPECT_EQ(preview->m_pImage != nullptr, present);
            if (present) {
                // Double-clicking the preview opens the recent file without going through the
                // button.
                QTest::mouseDClick(preview, Qt::LeftButton);
                EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.isVisible(); }, 20000));
            }
        });
        if (present) {
            EXPECT_EQ(run.code, IDOK);
            // Both ways of opening a document, the recent file here and the prompt in the next
            // test, end with result 4 and start state 3.
            EXPECT_EQ(run.result, 4);
            EXPECT_EQ(host.startState, 3);
            ASSERT_EQ(host.openedDocuments.size(), 1u);
            EXPECT_EQ(host.openedDocuments[0], Local(doc));
        } else {
            EXPECT_TRUE(host.openedDocuments.empty());
        }
    }
}

TEST(OpenPage, ChosenFileOpensWithResultFour)
{
    RecordingHost host;
    // The prompt now answers with a path, in contrast to the tests above where it is cancelled.
    host.promptAnswer = TRUE;
    host.promptPath = "/tmp/chosen.kzb";
    // No callback is needed: the accepted prompt ends the screen. Had RunScreen needed to cancel
    // it, the code below would be IDCANCEL.
    const ScreenRun run = RunScreen(host, 5, 0, {});
    EXPECT_EQ(run.code, IDOK);
    EXPECT_EQ(run.result, 4);
    EXPECT_EQ(host.startState, 3);
    ASSERT_EQ(host.openedDocuments.size(), 1u);
    EXPECT_EQ(host.openedDocuments[0], "/tmp/chosen.kzb");
}
