// The link to the cloud-share program, against a fake nimbrel that records
// every message it gets; and the main window's own messages: the update
// button, autosave, page-tab scrolling, the already-running notice, the
// first showings and the tool tips.
#include "AppTestSupport.h"
#include "GuiApp.h"

#include "app/qelApp.h"
#include "app/qelDocument.h"
#include "app/qelMainFrame.h"
#include "controls/CFolderTabCtrl.h"
#include "drawing/model/kvoCanvas.h"
#include "platform/system/FileSystem.h"
#include "platform/system/MessageChannel.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceLookup.h"
#include "resources/NimbrelMessages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the fake asks of itself: post the update button with this wParam.
constexpr UINT kFakePostUpdateButton = WM_USER + 300;

// One line of the record file, split at its tabs into six fields. The data stays as raw bytes
// because its text encoding is sorted out by the test that compares it.
struct Received {
    QByteArray pid;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    QByteArray data;
    QByteArray keyThen;  // [Cloud] UpdateFileName as the fake read it
};

// Polls done while the Qt event loop runs, so events posted to this process are handled during the
// wait. done is asked once more at the end, even after it has already returned true, so it must
// have no side effects. The result is false only if the condition does not hold at that last call.
bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

// The fake is a process of its own, so what it received can be seen only through the record file
// it writes. Tests send through app and then wait for lines to appear there.
class NimbrelLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiApp();
        m_record = QString::fromStdString(NativePath(root.path())) + "/nimbrel.txt";
        app.PrepareFolders();
        app.UseUserSettingsFile();
        // LaunchNimbrel looks for the program in this folder, so pointing it here makes the fake
        // the one that starts.
        app.m_strAppFolder = FAKE_NIMBREL_DIR;
        // Both variables are set in this process because a started child inherits its environment.
        // They must therefore be in place before the first launch of the test.
        qputenv("FAKE_NIMBREL_RECORD", m_record.toLocal8Bit());
        qputenv("FAKE_NIMBREL_INI", QByteArray::fromStdString(NativePath(IniPath())));
    }
    void TearDown() override
    {
        // No fake outlives its test.
        while (app.FindNimbrelWindow()) {
            // The close is sent again for as long as a window is still found, with up to five
            // seconds between attempts for the fake to go.
            SendChannelMessages(kNimbrelChannel, {{WM_NIMBREL_CLOSE, 0, 0, {}}});
            WaitFor([&] { return !app.FindNimbrelWindow(); }, 5000);
        }
        // Removed only after the fakes have ended, so that later tests in the same process do not
        // pass on a record path from this one.
        qunsetenv("FAKE_NIMBREL_RECORD");
        qunsetenv("FAKE_NIMBREL_INI");
    }
    CString IniPath() const { return app.m_strUserDataFolder + kSettingsFileName; }

    // Reads the whole record again on each call, so indexes stay stable while new lines are added
    // at the end. A file that does not exist yet gives an empty list, which is the normal state
    // before the fake has received anything.
    std::vector<Received> Messages() const
    {
        std::vector<Received> out;
        QFile f(m_record);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> p = line.split('\t');
            // Skips the empty piece after the last newline, and a line the fake has not yet
            // written as far as its fifth tab.
            if (p.size() != 6)
                continue;
            out.push_back({p[0], p[1].toUInt(), WPARAM(p[2].toULongLong()), LPARAM(p[3].toLongLong()), p[4], p[5]});
        }
        return out;
    }
    // Waits for at least n messages, counted from the start of the test. A test that wants exactly
    // n has to compare the size afterwards.
    bool WaitForMessages(size_t n)
    {
        return WaitFor([&] { return Messages().size() >= n; });
    }
    // Reads the settings file from disk rather than asking app, so it shows what another program
    // would find there.
    QString Crudini(const char* section, const char* key) const
    {
        return CrudiniGet(QString::fromStdString(NativePath(IniPath())), section, key);
    }

    // Declared before app, so the data folder exists before app is built and is still there while
    // app is destroyed.
    FreshDataRoot root;
    qelApp app;
    QString m_record;
};

TEST_F(NimbrelLink, LaunchingClosesTheRunningOneAndFindsTheNew)
{
    ASSERT_FALSE(app.FindNimbrelWindow());
    app.LaunchNimbrel();
    ASSERT_TRUE(app.m_hNimbrelWnd) << "found within 50 x 100 ms";
    // Sent to make the fake write a line, since its pid can be learned only from the record.
    app.SendParentWindow(nullptr, 0);
    ASSERT_TRUE(WaitForMessages(1));
    const QByteArray first = Messages()[0].pid;

    app.LaunchNimbrel();
    ASSERT_TRUE(app.m_hNimbrelWnd);
    app.SendParentWindow(nullptr, 0);
    // The three lines are the parent message to the first program, the close that the second
    // launch sends it, and the parent message to the new one.
    ASSERT_TRUE(WaitForMessages(3));
    const auto got = Messages();
    EXPECT_EQ(got[1].pid, first);
    EXPECT_EQ(got[1].message, WM_NIMBREL_CLOSE);
    EXPECT_NE(got[2].pid, first) << "a new program answers";
    EXPECT_EQ(got[2].message, WM_NIMBREL_SETPARENT);
    // The main window's handle is sent although the widget passed in is null.
    EXPECT_EQ(got[2].lParam, LPARAM(qelApp::MainWindowHandle()));
    // Another flag than 0 gives nothing.
    app.SendParentWindow(nullptr, 1);
    // Gives a message sent by mistake time to reach the record. Without the wait the count would
    // still be 3 and the check would prove nothing.
    QTest::qWait(200);
    EXPECT_EQ(Messages().size(), 3u);
}

TEST_F(NimbrelLink, WithoutTheProgramNothingIsFoundAndNothingFails)
{
    // An empty folder holds no program to start, so each launch attempt below has to fail quietly.
    QTemporaryDir empty;
    app.m_strAppFolder = FromQString(empty.path()) + "/";
    app.LaunchNimbrel();
    EXPECT_FALSE(app.m_hNimbrelWnd);
    app.firstLogin(TRUE);
    app.NimbrelSaveFile("plan.kzb", 1);
    // The name goes into the settings even when no program is there to receive the message.
    EXPECT_EQ(Crudini("Cloud", "UpdateFileName"), "plan.kzb");
    // Only the fake writes the record, so its absence shows that none received anything.
    EXPECT_FALSE(QFile::exists(m_record));
}

TEST_F(NimbrelLink, AManualLoginHandsOverTheWindowFirst)
{
    // The wParam of the login message is the reverse of the automatic flag: FALSE sends 1 and TRUE
    // sends 0.
    const struct {
        BOOL automatic;
        std::vector<std::pair<UINT, WPARAM>> expected;
    } cases[] = {
        {FALSE, {{WM_NIMBREL_SETPARENT, 0}, {WM_NIMBREL_LOGIN, 1}}},
        {TRUE, {{WM_NIMBREL_LOGIN, 0}}},
    };
    app.LaunchNimbrel();
    ASSERT_TRUE(app.m_hNimbrelWnd);
    // The record keeps growing over both cases, so each one starts at the count the last one left.
    // The manual case leaves 2, and the automatic one then waits for 3 and looks at index 2.
    size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.automatic);
        app.firstLogin(c.automatic);
        ASSERT_TRUE(WaitForMessages(seen + c.expected.size()));
        // WaitForMessages returns as soon as enough lines are there, so this pause lets a surplus
        // message show up before the exact count is checked.
        QTest::qWait(100);
        const auto got = Messages();
        ASSERT_EQ(got.size(), seen + c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(got[seen + i].message, c.expected[i].first);
            EXPECT_EQ(got[seen + i].wParam, c.expected[i].second);
        }
        seen = got.size();
    }
}

TEST_F(NimbrelLink, AFirstLoginStartsTheProgramWhenNoneRuns)
{
    // No launch comes before this, so the message can only arrive if firstLogin starts the program
    // itself.
    app.firstLogin(TRUE);
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(Messages()[0].message, WM_NIMBREL_LOGIN);
    EXPECT_EQ(Messages()[0].wParam, 0u);
}

TEST_F(NimbrelLink, FileMessagesCarryTheirOwnNameEvenWhenPostedTogether)
{
    app.LaunchNimbrel();
    ASSERT_TRUE(app.m_hNimbrelWnd);
    // The member pointers let one loop send all three kinds, and the same row then gives the
    // values expected at that index of the record.
    const struct {
        void (qelApp::*send)(const char*, int);
        const char* name;
        int type;
        UINT message;
    } cases[] = {
        {&qelApp::NimbrelSaveFile, "間取り図A.kzb", 1, WM_NIMBREL_SAVEFILE},
        {&qelApp::NimbrelDeleteFile, "rules-2.csv", 2, WM_NIMBREL_DELETEFILE},
        {&qelApp::NimbrelUndoFile, "plan-b.kzb", 1, WM_NIMBREL_UNDOFILE},
    };
    // All three leave before the program handles the first.
    for (const auto& c : cases)
        (app.*c.send)(CStringFromUtf8(c.name), c.type);
    ASSERT_TRUE(WaitForMessages(3));
    const auto got = Messages();
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(got[i].message, cases[i].message);
        EXPECT_EQ(got[i].wParam, WPARAM(cases[i].type));
        EXPECT_EQ(got[i].lParam, 0);
        // The recorded bytes are read as CString text first, because the expected name is UTF-8
        // and the two are comparable only as QString.
        EXPECT_EQ(ToQString(CString(got[i].data.constData())), QString::fromUtf8(cases[i].name));
    }
    // The key holds the last name, for the program's older readers.
    EXPECT_EQ(Crudini("Cloud", "UpdateFileName"), "plan-b.kzb");
    // Checked for the last message only. What the key held when the fake handled the earlier two
    // depends on how far the sending had got.
    EXPECT_EQ(got[2].keyThen, "plan-b.kzb");
    // Read straight after each call without waiting, so the key must be written before
    // NimbrelSaveFile returns.
    for (const char* name : {"one.kzb", "two.kzb"}) {
        app.NimbrelSaveFile(name, 1);
        EXPECT_EQ(Crudini("Cloud", "UpdateFileName"), name);
    }
}

TEST_F(NimbrelLink, UpdateAndLeaveGroupRequests)
{
    app.LaunchNimbrel();
    ASSERT_TRUE(app.m_hNimbrelWnd);
    // Set beforehand so that the check below sees the request clear it, without waiting for an
    // answer from the program.
    app.m_bNimbrelUpdatesWaiting = TRUE;
    app.RequestNimbrelUpdate();
    EXPECT_FALSE(app.m_bNimbrelUpdatesWaiting);
    app.RequestNimbrelLeaveGroup();
    ASSERT_TRUE(WaitForMessages(2));
    EXPECT_EQ(Messages()[0].message, WM_NIMBREL_UPDATE);
    EXPECT_EQ(Messages()[1].message, WM_NIMBREL_LEAVEGROUP);
}

TEST_F(NimbrelLink, TheUpdateButtonSetsAndClearsTheUpdatesWaitingFlag)
{
    app.m_bShowStartScreen = FALSE;
    app.ShowMainMenu(TRUE);
    ASSERT_NE(app.GetMainWnd(), nullptr);
    // The main window's channel, as start-up opens it.
    MessageChannelServer channel([&](const ChannelMessage& m) { app.OnChannelMessage(m); });
    // The channel must be listening before the fake is asked to post, or there would be nobody to
    // take the button message.
    ASSERT_TRUE(channel.Listen(MainWindowChannel(qelApp::MainWindowHandle())));
    app.LaunchNimbrel();
    app.SendParentWindow(app.GetMainWnd(), 0);
    const struct {
        WPARAM wParam;
        bool waiting;
    } cases[] = {{0, true}, {1, false}, {0, true}, {7, false}};
    // A wParam of 0 raises the flag and the other values tried, 1 and 7, clear it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wParam);
        // Starts each case from the opposite state, so the wait can succeed only through the
        // message.
        app.m_bNimbrelUpdatesWaiting = !c.waiting;
        ASSERT_TRUE(SendChannelMessages(kNimbrelChannel, {{kFakePostUpdateButton, c.wParam, 0, {}}}));
        EXPECT_TRUE(WaitFor([&] { return bool(app.m_bNimbrelUpdatesWaiting) == c.waiting; }));
    }
}

// --- the main window's own messages ---

class ServicesSpy : public qelAppServices {
public:
    // The list belongs to the test and is only pointed to, which lets the test read and clear it
    // after the spy has been handed to app.
    explicit ServicesSpy(std::vector<std::string>* calls) : m_calls(calls) {}
    void LaunchNimbrel() override { m_calls->push_back("launch"); }
    void SendParentWindow(QWidget* w, BOOL flag) override
    {
        // Only whether a widget was passed is kept, not which one: a window with flag 0 gives
        // "parent window 0".
        m_calls->push_back(std::string("parent ") + (w ? "window" : "none") + " " + std::to_string(flag));
    }
    void FirstLogin(BOOL automatic) override { m_calls->push_back("login " + std::to_string(automatic)); }
    void RequestNimbrelUpdate() override { m_calls->push_back("update"); }

private:
    std::vector<std::string>* m_calls;
};

// The spy takes the place of the real services, so showing the frame starts no cloud-share
// process. The window is not made in SetUp; a test calls Show when it wants it.
struct FrameMessages : ::testing::Test {
    void SetUp() override
    {
        GuiApp();
        app.SetServices(std::make_unique<ServicesSpy>(&calls));
        app.PrepareFolders();
        app.UseUserSettingsFile();
        app.m_bShowStartScreen = FALSE;
    }
    void Show()
    {
        app.ShowMainMenu(TRUE);
        frame = app.GetMainWnd();
        ASSERT_NE(frame, nullptr);
    }
    // A hook may capture locals of the test by reference, so it must not stay installed after the
    // test body.
    void TearDown() override { SetMessageBoxHook({}); }

    FreshDataRoot root;
    qelApp app;
    std::vector<std::string> calls;
    qelMainFrame* frame = nullptr;
};

TEST(FrameFirstShowing, TheFirstShowingsLinkTheCloudShareProgram)
{
    GuiApp();
    using Calls = std::vector<std::string>;
    // With loginOnShow the first showing launches and logs in, and the parent and update pair
    // moves to the second. Without it that pair comes at once. After the pair, further showings
    // send nothing.
    const struct {
        const char* what;
        BOOL loginOnShow;
        Calls first, second, third;
    } cases[] = {
        {"link-file start", TRUE, {"launch", "parent window 0", "login 1"}, {"parent window 0", "update"}, {}},
        {"other starts", FALSE, {"parent window 0", "update"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshDataRoot root;
        Calls calls;
        qelApp app;
        // Must come before ShowMainMenu, because the showing itself makes the calls that are
        // compared.
        app.SetServices(std::make_unique<ServicesSpy>(&calls));
        app.PrepareFolders();
        app.UseUserSettingsFile();
        app.m_bShowStartScreen = FALSE;
        app.m_bLoginOnShow = c.loginOnShow;
        app.ShowMainMenu(TRUE);
        ASSERT_NE(app.GetMainWnd(), nullptr);
        EXPECT_EQ(calls, c.first);
        // The flag is used up by the first showing, which is why the second takes the other path.
        EXPECT_FALSE(app.m_bLoginOnShow);
        for (const Calls* next : {&c.second, &c.third}) {
            calls.clear();
            // Hiding and showing again counts as a new showing of the same window.
            app.GetMainWnd()->hide();
            app.GetMainWnd()->show();
            EXPECT_EQ(calls, *next);
        }
    }
}

TEST_F(FrameMessages, AutosaveMessageSavesTheDocument)
{
    Show();
    qelDocument* doc = frame->GetAppDocument();
    doc->SetModifiedFlag();
    // False here and true after the message, so the change can only come from the autosave.
    EXPECT_FALSE(doc->IsUntitledPlaceholder());
    PostMessage(frame, 0x6BD, 0, 0);
    QCoreApplication::sendPostedEvents();
    // An untitled document is saved as the placeholder in the document folder.
    EXPECT_TRUE(doc->IsUntitledPlaceholder());
}

TEST_F(FrameMessages, PageTabScrollingStopsAtBothEnds)
{
    Show();
    // A new document has one page, so three more make four.
    for (int i = 0; i < 3; ++i)
        frame->OnAddPage(FALSE);
    kvoCanvas* canvas = frame->GetAppDocument()->GetCanvas();
    ASSERT_EQ(canvas->GetPageCount(), 4);
    canvas->SetCurrentPage(2);
    auto* tabs = frame->findChild<CFolderTabCtrl*>();
    ASSERT_NE(tabs, nullptr);
    auto firstTab = [&] { return ToQString(tabs->GetTab(0)->m_text); };
    frame->UpdatePageTabs();
    // Scrolling by 1 drops the first tab and by 0 brings it back, so the count is 4 less the tabs
    // scrolled off: with "3ページ" in front, 2 remain. The current page has index 2, the third, so
    // its tab is gone only when "4ページ" stands in front.
    const struct {
        WPARAM wParam;
        const char* first;
        int count;
    } steps[] = {
        {0, "1ページ", 4},  // already at the first page: the same strip
        {1, "2ページ", 3},
        {1, "3ページ", 2},
        {2, "3ページ", 2},  // not a direction
        {1, "4ページ", 1},
        {1, "4ページ", 1},  // the last page stays
        {0, "3ページ", 2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.wParam) + " to " + s.first);
        PostMessage(frame, 0x500, s.wParam, 0);
        // Delivers the posted message now, so each step is looked at before the next is posted.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(firstTab(), QString::fromUtf8(s.first));
        EXPECT_EQ(tabs->GetItemCount(), s.count);
        // The current page's tab is selected while it is in the strip.
        if (tabs->GetCurSel() >= 0)
            EXPECT_EQ(ToQString(tabs->GetTab(tabs->GetCurSel())->m_text), QStringLiteral("3ページ"));
        else
            EXPECT_EQ(s.first, std::string("4ページ"));
    }
}

TEST_F(FrameMessages, AlreadyRunningMessagesShowTheirNotice)
{
    Show();
    std::vector<MessageBoxCall> boxes;
    // Answers in place of the real box, which would otherwise wait for a user.
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        boxes.push_back(call);
        return IDOK;
    });
    for (UINT message : {0x590u, 0x6BCu})
        PostMessage(frame, message, 12, 34);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.text, CStringFromUtf8("ブリンケルトデザイナーは既に起動しています。\n複数起動できません。"));
        // The mask keeps only the icon bits, so the buttons of the box are left open.
        EXPECT_EQ(b.type & 0xF0, MB_ICONEXCLAMATION);
    }
}

// The tip is what follows the first newline, later newlines included, or the whole text when there
// is none. It is cut to at most 79 bytes without splitting a double-byte character.
TEST(FrameToolTips, TheTipIsTheShortNameAfterTheNewline)
{
    // Forty characters of two bytes make 80. A cut at 79 would halve the last one, so 39 whole
    // characters, 78 bytes, remain.
    CString kana40;
    for (int i = 0; i < 40; ++i)
        kana40 += CStringFromUtf8("あ");
    const struct {
        UINT id;
        CString text;
        CString tip;
    } cases[] = {
        {61001, CStringFromUtf8("ページを拡大します\n拡大"), CStringFromUtf8("拡大")},
        {61002, CStringFromUtf8("縮小"), CStringFromUtf8("縮小")},
        {61003, CStringFromUtf8("一行目\n二行目\n三行目"), CStringFromUtf8("二行目\n三行目")},
        {61004, CString("prompt\n") + CString(std::string(100, 'a').c_str()), CString(std::string(79, 'a').c_str())},
        // 80 bytes of double-byte text: the cut falls before the last one.
        {61005, CString("prompt\n") + kana40, kana40.Left(78)},
        {61006, CString(), CString()},
    };
    for (const auto& c : cases) {
        RegisterStringResource(c.id, c.text);
        EXPECT_EQ(qelMainFrame::GetToolTipText(c.id), c.tip) << c.id;
        // Only the low 16 bits of the tool id name the string.
        EXPECT_EQ(qelMainFrame::GetToolTipText(0x10000 | c.id), c.tip) << c.id;
        // The string table outlives the test, so each entry is taken out again.
        UnregisterStringResource(c.id);
    }
    // An id that was never registered gives an empty tip rather than an error.
    EXPECT_TRUE(qelMainFrame::GetToolTipText(61099).IsEmpty());
}

} // namespace
