// The update run against the scripted component, in this process: which
// calls reach the component in which order, what lands in the type folders,
// what the floor-plan program is given and what the sharing-error list
// holds afterwards.
#include "CloudTestSupport.h"

#include "cloudsync/CNimbrelDlg.h"
#include "cloudsync/CProgressDlg.h"
#include "standin/ScriptedSynchronizer.h"
#include "cloudsync/SyncErrorList.h"
#include "cloudsync/SyncLog.h"
#include "cloudsync/SynchronizerMaker.h"
#include "platform/cloud/ConflictName.h"
#include "platform/cloud/WebDavSynchronizer.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "resources/NimbrelDialogIds.h"
#include "resources/NimbrelMessages.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Drives a whole update run in one process and compares what it leaves behind. A script file gives
// the component's answers, WM_NIMBREL_UPDATE starts the run, and the tests then look at the
// recorded calls, the plan and rule folders, the sharing-error list, the log and the lines a stub
// of the floor-plan program wrote. The naming, list, copying and progress parts are tested on
// their own before that. Process-wide settings such as hooks, environment variables and the time
// limit are put back by the fixture.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folders above the file first, since QFile does not. The ASSERT leaves only this
// helper, so a caller goes on after a failed write with the failure recorded.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The sharing-error list as the main program's reader sees it.
QString ListThroughIconv()
{
    // Conversion fails on bytes that are not valid in code page 932, and the text returned then
    // matches none of the expected lines. The result comes without the last line end, so a list of
    // one line splits into one entry.
    bool ok = false;
    const QString text = RunTool("iconv", {"-f", "CP932", "-t", "UTF-8", GetSyncErrorListPath().ToQString()}, &ok);
    return ok ? text : QStringLiteral("<iconv failed>");
}

// A plan of type 1 is a folder, while a rule of type 2 is a single file directly in its type
// folder. That is why setting a plan aside means copying a tree and setting a rule aside means
// copying a file.
QString PlanFolder(const QString& plan)
{
    return GetDataTypeFolder(1).ToQString() + "/" + plan;
}

QString RuleFile(const QString& rule)
{
    return GetDataTypeFolder(2).ToQString() + "/" + rule;
}

// The plan file carries the name of its folder, and the five storey files are what the floor-plan
// program builds from it. Their text begins with "storey of", so a storey that was kept can be
// told from one the stub wrote as "rebuilt".
void MakePlan(const QString& plan, const QByteArray& bytes)
{
    WriteAll(PlanFolder(plan) + "/" + plan + ".rpz", bytes);
    for (const char* storey : {"方位.qvt", "1階.qvt", "2階.qvt", "3階.qvt", "4階.qvt"})
        WriteAll(PlanFolder(plan) + "/" + QString::fromUtf8(storey), "storey of " + bytes);
}

TEST(MakeConflictName, ChoosesTheFirstFreeCounter)
{
    // A plan gets its counter at the end, a rule before its last extension. An existing counter is
    // the starting point: X(3) with X(4) and X(5) taken becomes X(6), even when X(1) would be
    // free.
    const struct {
        int type;
        const char16_t* name;
        std::vector<CStringW> existing;
        const char16_t* expected;
    } cases[] = {
        {1, u"X", {}, u"X(1)"},
        {1, u"X", {u"X", u"X(1)"}, u"X(2)"},
        {1, u"X(3)", {u"X(3)"}, u"X(4)"},
        {1, u"X(3)", {u"X(3)", u"X(4)", u"X(5)"}, u"X(6)"},
        {2, u"a.xml", {u"a.xml"}, u"a(1).xml"},
        {2, u"a(1).xml", {u"a(1).xml", u"a(2).xml"}, u"a(3).xml"},
        {2, u"a.b.xml", {}, u"a.b(1).xml"},
        // Only a counter is replaced: the first character, a negative or a
        // word in brackets belong to the name.
        {1, u"(3)", {}, u"(3)(1)"},
        {1, u"X(-2)", {}, u"X(-2)(1)"},
        {1, u"X(A)", {}, u"X(A)(1)"},
        {1, u"X(1)b", {}, u"X(1)b(1)"},
        {1, u"X()", {}, u"X()(1)"},
        {1, u"X(99999999999)", {}, u"X(99999999999)(1)"},
        // The comparison is exact: another case is another name.
        {1, u"x", {u"X(1)"}, u"x(1)"},
        {1, u"南町", {u"南町(1)"}, u"南町(2)"},
    };
    for (const auto& c : cases) {
        // A copy is needed because MakeConflictName adds the name it chose to the list it is
        // given; the last check of the loop relies on that.
        std::vector<CStringW> existing = c.existing;
        const CStringW chosen = MakeConflictName(c.type, CStringW(c.name), existing);
        EXPECT_EQ(chosen.ToUtf8(), CStringW(c.expected).ToUtf8()) << CStringW(c.name).ToUtf8();
        EXPECT_EQ(existing.back().ToUtf8(), chosen.ToUtf8());
    }
    // Two conflicts of one run never get the same name.
    std::vector<CStringW> existing {u"X"};
    EXPECT_EQ(MakeConflictName(1, CStringW(u"X"), existing).ToUtf8(), "X(1)");
    // The list now holds X(1) from the call above although nothing exists on disk under that name,
    // so the second conflict moves on to X(2).
    EXPECT_EQ(MakeConflictName(1, CStringW(u"X"), existing).ToUtf8(), "X(2)");
}

// A name near the length limit keeps its copy shareable: the stem gives up
// whole characters at its end, the counter and the extension stay.
TEST(MakeConflictName, ACopyOfALongNameFitsTheLimit)
{
    const std::string a239(239, 'a');
    std::string kana; // 80 characters of three bytes: 240 bytes
    for (int i = 0; i < 80; ++i)
        kana += "間";
    // The copies are held to 240 bytes of UTF-8. With "(1)" 237 bytes are left for a plan's stem,
    // with "(1).xml" 233 for a rule's. Kana take three bytes each: before "(10)" 236 are free, so
    // 78 of them fit, which is 234 bytes. After 230 letters the plain カ would just fit in 233 but
    // its voiced mark would not, so both are given up and the name does not turn into another one.
    const struct {
        int type;
        std::string name;
        std::vector<std::string> existing;
        std::string expected;
    } cases[] = {
        {1, a239, {}, std::string(237, 'a') + "(1)"},
        {2, std::string(236, 'r') + ".xml", {}, std::string(233, 'r') + "(1).xml"},
        {1, kana, {}, kana.substr(0, 237) + "(1)"},
        {1, kana + "(9)", {}, kana.substr(0, 234) + "(10)"},
        {1, a239, {std::string(237, 'a') + "(1)"}, std::string(237, 'a') + "(2)"},
        {1, std::string(230, 'b'), {}, std::string(230, 'b') + "(1)"},
        // Decomposed (NFD) kana: the voiced marks stay with their kana.
        {2, std::string(230, 'L') + "カ\u3099.xml", {}, std::string(230, 'L') + "(1).xml"},
        {1, std::string(234, 'a') + "ハ\u309A", {}, std::string(234, 'a') + "(1)"},
        {1, std::string(231, 'a') + "ハ\u309Aガ", {}, std::string(231, 'a') + "ハ\u309A(1)"},
    };
    for (const auto& c : cases) {
        std::vector<CStringW> existing;
        for (const std::string& e : c.existing)
            existing.push_back(CStringW::FromUtf8(e));
        const std::string chosen = MakeConflictName(c.type, CStringW::FromUtf8(c.name), existing).ToUtf8();
        EXPECT_EQ(chosen, c.expected) << c.name.size();
        // The chosen name must pass the same check the synchronizer applies to names, otherwise
        // the copy could be made here but not shared.
        EXPECT_TRUE(WebDavSynchronizer::IsPlainName(c.type, chosen)) << chosen;
    }
}

TEST(SyncErrorList, AppendsLinesInCodePage932)
{
    // tm counts months from 0, so 3 is April, the 04月 expected in the line. The time is built as
    // local time because the list shows local time; the test then holds in whatever time zone it
    // runs.
    std::tm local {};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 3;
    local.tm_mday = 1;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    const QByteArray line = QByteArray::fromStdString(CStringW(u"南町").ToCString().str()) + "\t"
                            + QByteArray::fromStdString(CStringW(u"2026年04月01日 09:05:07").ToCString().str())
                            + "\r\n";
    const QString path = GetSyncErrorListPath().ToQString();
    QDir().mkpath(GetShareFolder().ToQString());
    // In the rows with an old list its lines stay byte for byte. A closing 0x1A is dropped and a
    // missing line end is added before the new line, since otherwise the new name would run on
    // from the old text.
    const struct {
        const char* before; // null: no list yet
        QByteArray after;
    } cases[] = {
        {nullptr, line},
        {"A\t1\r\n", "A\t1\r\n" + line},
        // An older writer's end-of-file byte and an unended last line.
        {"A\t1\r\n\x1A", "A\t1\r\n" + line},
        {"A\t1", "A\t1\r\n" + line},
        {"A\t1\x1A", "A\t1\r\n" + line},
    };
    for (const auto& c : cases) {
        // Each row starts without a file, so the row with null really shows a new list being made.
        QFile::remove(path);
        if (c.before)
            WriteAll(path, c.before);
        ASSERT_TRUE(AppendSyncError(GetSyncErrorListPath(), CStringW(u"南町"), when));
        EXPECT_EQ(ReadAll(path), c.after) << (c.before ? c.before : "(none)");
    }
    EXPECT_TRUE(ListThroughIconv().endsWith("南町\t2026年04月01日 09:05:07"));

    // A tab or line end in a name cannot split its line.
    QFile::remove(path);
    // Tab, CR and LF are each replaced by one question mark: three characters become three marks,
    // and the one real tab left in the line separates name and time.
    ASSERT_TRUE(AppendSyncError(GetSyncErrorListPath(), CStringW(u"a\tb\r\nc"), when));
    EXPECT_TRUE(ReadAll(path).startsWith("a?b??c\t"));

    // A folder in the list's place is not written into.
    QFile::remove(path);
    QDir().mkpath(path);
    EXPECT_FALSE(AppendSyncError(GetSyncErrorListPath(), CStringW(u"南町"), when));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(CopyPlanFolder, CopiesThePlanUnderTheTargetsName)
{
    MakePlan("X", "plan X");
    WriteAll(PlanFolder("X") + "/parts/door.bin", "door");
    // A copy made earlier: its old plan file goes, the rest is overwritten.
    WriteAll(PlanFolder("X(1)") + "/X.rpz", "stale");
    WriteAll(PlanFolder("X(1)") + "/1階.qvt", "stale");
    ASSERT_TRUE(CopyPlanFolder(CStringW(PlanFolder("X").toStdU16String()), CStringW(PlanFolder("X(1)").toStdU16String())));
    EXPECT_EQ(ReadAll(PlanFolder("X(1)") + "/X(1).rpz"), "plan X");
    // The plan file has to bear the name of its folder. Left beside X(1).rpz, the old X.rpz would
    // be a second plan file in the copy.
    EXPECT_FALSE(QFile::exists(PlanFolder("X(1)") + "/X.rpz"));
    EXPECT_EQ(ReadAll(PlanFolder("X(1)") + "/1階.qvt"), "storey of plan X");
    EXPECT_EQ(ReadAll(PlanFolder("X(1)") + "/parts/door.bin"), "door");
    EXPECT_EQ(ReadAll(PlanFolder("X") + "/X.rpz"), "plan X");
    // A plan folder that does not exist gives FALSE, which lets a caller tell a deleted plan from
    // one that was copied.
    EXPECT_FALSE(CopyPlanFolder(CStringW(PlanFolder("none").toStdU16String()), CStringW(PlanFolder("none(1)").toStdU16String())));
}

TEST(ProgressDialog, ShowsItsControlsAndHoldsProgressBelowTheEnd)
{
    // The dialog is shown nothing but messages here: it gets no engine, and the callback for the
    // end of the run merely agrees.
    CProgressDlg dlg(nullptr, nullptr, nullptr, [](bool, HRESULT, const CStringW&) { return true; });
    EXPECT_EQ(dlg.windowTitle(), "共有データ更新中");
    auto* text = qobject_cast<QLabel*>(GetDlgItem(&dlg, IDC_PROGRESS_TEXT));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "0%");
    ASSERT_TRUE(GetDlgItem(&dlg, IDC_PROGRESS_BAR));
    EXPECT_EQ(GetDlgItem(&dlg, IDCANCEL)->accessibleName(), "キャンセル");
    const struct {
        int percent;
        const char* shown;
    } cases[] = {{0, "0%"}, {37, "37%"}, {99, "99%"}, {100, "99%"}};
    // Progress of 100 still shows 99%. The messages report how far the work has come, and the end
    // of the run is a separate event, so the dialog must not look finished while it is still open.
    for (const auto& c : cases) {
        dlg.WindowProc(WM_NIMBREL_NOTIFY, WPARAM(c.percent), kTagProgress);
        EXPECT_EQ(text->text(), c.shown);
        EXPECT_EQ(text->accessibleName(), c.shown);
    }
}

class NullTimer : public INimbrelTimer {
public:
    void SetTimer(UINT, UINT) override {}
    void KillTimer(UINT) override {}
};

// Keeps message and wParam of what the window posts to the main program, in order. The target and
// lParam are dropped, as the tests do not compare them.
class RecordingLink : public IMainWindowLink {
public:
    std::vector<std::pair<UINT, WPARAM>> sent;
    void Post(DWORD, UINT message, WPARAM wParam, LPARAM) override { sent.push_back({message, wParam}); }
};

// The run as the main program's 共有データ更新 starts it.
class UpdateRunTest : public ::testing::Test {
protected:
    // The fake is logged in before the window starts, so the run does not stop for a login.
    // Everything the window may call, from the maker to the message box hook, is in place before
    // it is built.
    void SetUp() override
    {
        m_fake = std::make_shared<ScriptedSynchronizer>();
        m_fake->SetLoggedIn(true);
        SetSynchronizerMaker([this] { return m_fake; });
        GetSyncLog().SetEnabled(1);
        QDir().mkpath(UserFolder());
        QDir().mkpath(GetShareFolder().ToQString());
        // Answers a message box at once with OK and keeps its text. A real box would wait for a
        // user and hang the test.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.push_back(CStringW(call.text).ToUtf8());
            return IDOK;
        });
        m_record = QDir(QString::fromLocal8Bit(std::getenv("BRINKELT_ROOT"))).filePath("fvorlan-calls.txt");
        // The stub runs as a process of its own and learns from its environment where to write its
        // calls. FVORLAN_HANG is cleared beside it, so a hang one test asked for does not carry
        // over into the next.
        setenv("FVORLAN_RECORD", m_record.toLocal8Bit().constData(), 1);
        unsetenv("FVORLAN_HANG");
        m_dlg = std::make_unique<CNimbrelDlg>(NimbrelServices {&m_timer, &m_link, nullptr});
        ASSERT_TRUE(m_dlg->OnInitDialog());
        m_dlg->WindowProc(WM_NIMBREL_SETPARENT, 0, 4242);
    }

    void TearDown() override
    {
        // The limit holds for the whole process, so the short one set by a test has to be taken
        // back here.
        SetFloorPlanTimeLimit(kFloorPlanTimeLimitMs);
        m_dlg.reset();
        SetSynchronizerMaker(nullptr);
        SetMessageBoxHook({});
        FreeSyncLog();
        unsetenv("FVORLAN_RECORD");
        unsetenv("FVORLAN_HANG");
    }

    // The floor-plan program of the installation: the stub, or a folder
    // without it.
    void InstallFloorPlanProgram(bool withProgram = true)
    {
        // InstallDir is set even when the program is left out. An installation whose program is
        // missing and no installation at all are different cases: the first lists the plan, the
        // second leaves it as it came.
        const QString install = QDir(QString::fromLocal8Bit(std::getenv("BRINKELT_ROOT"))).filePath("install");
        QDir().mkpath(install + "/Vorlan/Program");
        SetDirectoriesValue("InstallDir", install.toStdString());
        if (withProgram) {
            // QFile::copy does not overwrite, so a second installation needs the old folder
            // removed first, as NextCase does.
            ASSERT_TRUE(QFile::copy(QStringLiteral(BRINKELT_SOURCE_DIR "/tests/cloudsync/stub/fvorlan"),
                                    GetVorlanProgramPath().ToQString()));
        }
    }

    // A table's next case starts from empty folders and no installation.
    void NextCase()
    {
        // Called by hand inside a test, so TearDown and SetUp run more often than the framework
        // alone would run them. SetUp comes last, because the new window should start on cleared
        // folders, and whatever a row sets for itself has to be set after this.
        TearDown();
        QDir(QString::fromLocal8Bit(std::getenv("BRINKELT_ROOT")) + "/install").removeRecursively();
        SetDirectoriesValue("InstallDir", "");
        QDir(GetDataTypeFolder(1).ToQString()).removeRecursively();
        QDir(GetDataTypeFolder(2).ToQString()).removeRecursively();
        QFile::remove(GetSyncErrorListPath().ToQString());
        QFile::remove(m_record);
        boxes.clear();
        SetUp();
    }

    // Loads the answers into the current fake. It has to come after NextCase, which makes a new
    // fake, and before Run, which uses the answers up.
    void Script(const char* text)
    {
        const QString path = QDir(QString::fromLocal8Bit(std::getenv("BRINKELT_ROOT"))).filePath("script.txt");
        WriteAll(path, text);
        std::string error;
        ASSERT_TRUE(m_fake->LoadScript(path.toStdString(), &error)) << error;
    }

    // Events are handled while the run is going on, so a test that wants to act in the middle of
    // it must set a timer beforehand, as the cancel test does.
    void Run()
    {
        m_dlg->WindowProc(WM_NIMBREL_UPDATE, 0, 0);
        m_fake->Drain();
    }

    // The run's calls: without the logged-in questions and the sink.
    std::vector<std::string> RunCalls() const
    {
        // OpenFolder is compared by its beginning because it is recorded with arguments; the other
        // two are recorded as bare names.
        std::vector<std::string> out;
        for (const std::string& c : m_fake->Calls())
            if (c != "IsLoggedIn" && c != "AdviseSink" && c.rfind("OpenFolder", 0) != 0)
                out.push_back(c);
        return out;
    }

    // The stub leaves one line per start. If it was not started there is no record file, and the
    // list is empty.
    QStringList ProgramCalls() const
    {
        return QString::fromUtf8(ReadAll(m_record)).split('\n', Qt::SkipEmptyParts);
    }

    std::shared_ptr<ScriptedSynchronizer> m_fake;
    NullTimer m_timer;
    RecordingLink m_link;
    std::unique_ptr<CNimbrelDlg> m_dlg;
    std::vector<std::string> boxes;
    QString m_record;
};

using Calls = std::vector<std::string>;

// Plans conflict in type 1, a rule in type 2: both are set aside, shared,
// and the group's copies fetched; the plan that failed is listed.
TEST_F(UpdateRunTest, ConflictsAreSetAsideAndTheFailedPlanListed)
{
    InstallFloorPlanProgram();
    MakePlan("X", "ours");
    MakePlan("新町", "theirs");
    WriteAll(RuleFile("a.xml"), "<rule/>");
    WriteAll(GetSyncErrorListPath().ToQString(), "old\t2020年01月01日 00:00:00\r\n");
    // A file line gives the name, an action, the result and which side wins a conflict: 1 keeps
    // the group's version and sets ours aside, 2 commits ours. "Synchronize 0 1" means there is
    // nothing new. So X is set aside, 新町 has arrived and Q has failed; the second answer ends the
    // plans, and the next two do the same for the rules.
    Script("Synchronize 0 0\n"
           "file X 3 0xA0011009 1\n"
           "file 新町 1 0\n"
           "file Q 3 0x8000FFFF\n"
           "Synchronize 0 1\n"
           "Synchronize 0 0\n"
           "file a.xml 3 0xA0011009 1\n"
           "Synchronize 0 1\n");
    Run();
    // Within a conflict the order matters: our version is noted and saved under the new name
    // before UpdateFiles fetches the group's over it. The type is then synchronized again, and the
    // rules begin only when the plans have nothing new.
    EXPECT_EQ(RunCalls(), (Calls {"Synchronize 1", "NoteSetAside 1 X", "SaveFile 1 X(1)", "UpdateFiles 1 X", "Synchronize 1",
                                  "Synchronize 2", "NoteSetAside 2 a.xml", "SaveFile 2 a(1).xml", "UpdateFiles 2 a.xml", "Synchronize 2"}));
    EXPECT_EQ(ReadAll(PlanFolder("X(1)") + "/X(1).rpz"), "ours");
    EXPECT_EQ(ReadAll(RuleFile("a(1).xml")), "<rule/>");
    // The arrived plan and the group's X are rebuilt; ours under X(1) is not
    // news from the group.
    const QStringList program = ProgramCalls();
    EXPECT_EQ(program, (QStringList {"-m " + PlanFolder("新町") + "/新町.rpz", "-m " + PlanFolder("X") + "/X.rpz"}));
    EXPECT_EQ(ReadAll(PlanFolder("新町") + "/1階.qvt"), "rebuilt");
    // The stub does not write this file, so its absence shows that the old storey files were
    // removed before the program was started.
    EXPECT_FALSE(QFile::exists(PlanFolder("新町") + "/方位.qvt"));
    const QStringList listed = ListThroughIconv().split("\n");
    // The run began with an old line in the list. One entry means the list was started anew and
    // not added to, and that X, whose conflict was resolved, is not listed as an error.
    ASSERT_EQ(listed.size(), 1) << ListThroughIconv().toStdString();
    EXPECT_TRUE(QRegularExpression("^Q\t\\d{4}年\\d\\d月\\d\\d日 \\d\\d:\\d\\d:\\d\\d$").match(listed[0]).hasMatch())
        << listed[0].toStdString();
    EXPECT_TRUE(boxes.empty());
    ASSERT_FALSE(m_link.sent.empty());
    EXPECT_EQ(m_link.sent.back(), (std::pair<UINT, WPARAM>(WM_NIMBREL_UPDATEBUTTON, 1)));
    const QString log = LogText();
    EXPECT_TRUE(log.contains("UpdateFiles --->type=1 file count =1 hr=0")) << log.toStdString();
    EXPECT_TRUE(log.contains("SaveFile --->type=2 fileName=a(1).xml hr=0"));
    EXPECT_TRUE(log.contains(" name=Q result=8000ffff conflict=0 revision=1"));
}

// Runs that end early or take another way, each from its own script.
TEST_F(UpdateRunTest, RunsEndWhereTheirAnswersSay)
{
    // The last Synchronize answer of a script repeats, so one line can serve both types. In the
    // final row the same conflict therefore returns: b.xml is set aside as b(1), b(2) and b(3),
    // and after the fourth answer for type 2 the run stops instead of going on for ever.
    const struct {
        const char* what;
        const char* script;
        Calls calls;
        size_t boxes;
        void (*prepare)() = nullptr;
    } cases[] = {
        {"nothing new for either type", "Synchronize 0 1\n", {"Synchronize 1", "Synchronize 2"}, 0},
        {"ours wins a plan conflict: committed, then the plans again",
         "Synchronize 0 0\nfile X 3 0xA0011009 2\nSynchronize 0 1\nCommitFiles 0 0\n",
         {"Synchronize 1", "CommitFiles 1 X", "Synchronize 1", "Synchronize 2"},
         0},
        {"a rule committed ends the run", "Synchronize 0 1\nSynchronize 0 0\nfile b.xml 3 0xA0011009 2\nCommitFiles 0 0\n",
         {"Synchronize 1", "Synchronize 2", "CommitFiles 2 b.xml"},
         0},
        {"too many plans stops with its box", "Synchronize 0 0xA0011012\n", {"Synchronize 1"}, 1},
        {"a file too large stops with its box", "Synchronize 0 0\nfile big 1 0xA0011011\n", {"Synchronize 1"}, 1},
        {"a refused call is the answer", "Synchronize 0xA0011008\n", {"Synchronize 1"}, 0},
        {"a refused fetch of the group's copies", "Synchronize 0 0\nfile X 3 0xA0011009 1\nUpdateFiles 0xA0011008\n",
         {"Synchronize 1", "NoteSetAside 1 X", "SaveFile 1 X(1)", "UpdateFiles 1 X"},
         0},
        {"a plan deleted here is only fetched", "Synchronize 0 0\nfile gone 3 0xA0011009 1\nSynchronize 0 1\n",
         {"Synchronize 1", "NoteSetAside 1 gone", "UpdateFiles 1 gone", "Synchronize 1", "Synchronize 2"},
         0},
        {"a rule that cannot be copied aside is kept and the run moves on",
         "Synchronize 0 1\nSynchronize 0 0\nfile a.xml 3 0xA0011009 1\n",
         {"Synchronize 1", "Synchronize 2", "NoteSetAside 2 a.xml"},
         0,
         [] { QDir().mkpath(RuleFile("a.xml")); }},
        {"a conflict that comes back every round ends after a few",
         "Synchronize 0 1\nSynchronize 0 0\nfile b.xml 3 0xA0011009 1\n",
         {"Synchronize 1", "Synchronize 2", "NoteSetAside 2 b.xml", "SaveFile 2 b(1).xml", "UpdateFiles 2 b.xml",
          "Synchronize 2", "NoteSetAside 2 b.xml", "SaveFile 2 b(2).xml", "UpdateFiles 2 b.xml", "Synchronize 2",
          "NoteSetAside 2 b.xml", "SaveFile 2 b(3).xml", "UpdateFiles 2 b.xml", "Synchronize 2"},
         0,
         [] { WriteAll(RuleFile("b.xml"), "<b/>"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        MakePlan("X", "ours");
        const QByteArray oldList = "old\t2020年01月01日 00:00:00\r\n";
        WriteAll(GetSyncErrorListPath().ToQString(), oldList);
        // Runs after NextCase, which would otherwise clear away what it prepares. One row puts a
        // folder where the rule file should be, so that copying it aside fails.
        if (c.prepare)
            c.prepare();
        Script(c.script);
        Run();
        EXPECT_EQ(RunCalls(), c.calls);
        EXPECT_EQ(boxes.size(), c.boxes);
        // Only the row with nothing new has two calls. A run that changed nothing must leave the
        // old list as it was, bytes included.
        if (c.calls.size() == 2) {
            EXPECT_EQ(ReadAll(GetSyncErrorListPath().ToQString()), oldList);
        }
    }
}

// A name from the group that is not a plain name of its type is listed
// and never becomes a path or an argument.
TEST_F(UpdateRunTest, NamesThatAreNoPlainNamesAreOnlyListed)
{
    InstallFloorPlanProgram();
    MakePlan("ok", "plan");
    // The bad names come as an arrived plan, as a conflict and as a refused file, and "ok" stands
    // between them to show that the others do not stop it. The conflict must not lead to a
    // NoteSetAside or SaveFile, so the plans are not synchronized a second time.
    Script("Synchronize 0 0\n"
           "file ../escape 1 0 1\n"
           "file ok 1 0\n"
           "file x/../../y 3 0xA0011009 1\n"
           "file notes.txt 3 0xA0011006\n"
           "Synchronize 0 1\n");
    Run();
    EXPECT_EQ(RunCalls(), (Calls {"Synchronize 1", "Synchronize 2"}));
    EXPECT_EQ(ProgramCalls(), QStringList {"-m " + PlanFolder("ok") + "/ok.rpz"});
    const QString listed = ListThroughIconv();
    EXPECT_TRUE(listed.contains("../escape\t")) << listed.toStdString();
    EXPECT_TRUE(listed.contains("x/../../y\t"));
    // A file the component could not take as one of ours stops nothing.
    EXPECT_TRUE(listed.contains("notes.txt\t"));
    // This is where the copy of x/../../y would have landed, one level above the plan folder, had
    // the name been joined to a path.
    EXPECT_FALSE(QFileInfo::exists(GetDataTypeFolder(1).ToQString() + "/../y(1)"));
}

// The floor-plan program: started with -m and the plan, given a time
// limit; one that cannot do its work leaves the plan listed, and without
// the program installed the plans stay as they came.
TEST_F(UpdateRunTest, FloorPlanProgramOutcomes)
{
    // installed says whether InstallDir is set, program whether the stub lies in it. storeyKept
    // follows from the first: with an installation the old storey files are removed before the
    // start is tried, so they are gone even when the program then hangs or is missing.
    const struct {
        const char* what;
        bool installed;
        bool program;
        bool hang;
        bool listed;
        bool storeyKept;
    } cases[] = {
        {"exits at once", true, true, false, false, false},
        {"never ends", true, true, true, true, false},
        {"is missing", true, false, false, true, false},
        {"is not installed", false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        if (c.installed)
            InstallFloorPlanProgram(c.program);
        // Set after NextCase, because SetUp clears the variable and TearDown puts the time limit
        // back.
        if (c.hang)
            setenv("FVORLAN_HANG", "1", 1);
        MakePlan("南町", "plan");
        Script("Synchronize 0 0\nfile 南町 1 0\nSynchronize 0 1\n");
        SetFloorPlanTimeLimit(800);
        QElapsedTimer clock;
        clock.start();
        Run();
        // A loose bound. It does not measure the limit of 800 but fails if the run waits for the
        // hanging program to end by itself.
        EXPECT_LT(clock.elapsed(), 60000);
        EXPECT_EQ(RunCalls(), (Calls {"Synchronize 1", "Synchronize 2"}));
        EXPECT_EQ(QFile::exists(GetSyncErrorListPath().ToQString()), c.listed);
        if (c.listed) {
            EXPECT_TRUE(ListThroughIconv().startsWith("南町\t"));
        }
        EXPECT_EQ(QFile::exists(PlanFolder("南町") + "/方位.qvt"), c.storeyKept);
        // Whatever becomes of the program, the plan that came from the group must not be changed.
        EXPECT_EQ(ReadAll(PlanFolder("南町") + "/南町.rpz"), "plan");
        if (!c.installed) {
            EXPECT_EQ(LogText().count("no floor-plan program is installed"), 1);
        }
    }
}

// Cancelling ends the run at once; the answer still on its way starts
// nothing more.
TEST_F(UpdateRunTest, CancelStartsNoFurtherSynchronize)
{
    // The answer takes 400 and the click comes after 100, so the run is cancelled while
    // Synchronize is still on its way.
    Script("delay 400\nSynchronize 0 1\n");
    QTimer::singleShot(100, [] {
        // The progress dialog is made inside the run and the test holds no pointer to it, so it is
        // looked up among the visible windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && dynamic_cast<CProgressDlg*>(w))
                qobject_cast<QPushButton*>(GetDlgItem(w, IDCANCEL))->click();
    });
    Run();
    // Gives the late answer several chances to be delivered. If it were still acted on, "nothing
    // new" for the plans would start Synchronize 2, and the comparison below would show it.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        m_fake->Drain();
    }
    EXPECT_EQ(RunCalls(), (Calls {"Synchronize 1", "CancelUpdate"}));
    EXPECT_TRUE(LogText().contains("UpdateFiles\tキャンセル"));
}

} // namespace
