// Two computers of one group, each with its own data root and component,
// run the update against the office's Apache server: what one shares the
// other's run brings, edits made on both sides are set aside, and a
// floor-plan program that cannot do its work leaves the plan listed.
#include "CloudTestSupport.h"

#include "cloudsync/CProgressDlg.h"
#include "cloudsync/SyncErrorList.h"
#include "cloudsync/SyncLog.h"
#include "platform/cloud/DavTestSupport.h"
#include "platform/cloud/WebDavSynchronizer.h"
#include "platform/ui/MessageBox.h"
#include "resources/NimbrelMessages.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QTimer>

#include <cstdlib>

namespace {

const char* const kGroup = "office-group";
const char* const kPassword = "office-pass";
const char* const kOtherGroup = "other-group";
const char* const kOtherPassword = "other-pass";

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

QString Root()
{
    return QString::fromLocal8Bit(std::getenv("BRINKELT_ROOT"));
}

// One computer: its common data folder, state file and component. The
// installation's CommonDataDir is switched to it before each step.
class Office {
public:
    Office(const QString& name, const std::string& url, long long maxFetchBytes = 0) : m_common(Root() + "/" + name)
    {
        Use();
        WebDavConfig config;
        config.dav.baseUrl = url;
        if (maxFetchBytes > 0)
            config.maxFetchBytes = maxFetchBytes;
        config.stateFile = (m_common + "/state.db").toStdString();
        QDir().mkpath(m_common);
        QDir().mkpath(GetShareFolder().ToQString());
        m_sync = std::make_unique<WebDavSynchronizer>(config);
    }
    ~Office() { m_sync->UnadviseSink(m_sink); }

    void Use() const { SetDirectoriesValue("CommonDataDir", m_common.toStdString()); }

    // Logs in (registering the group first when asked) and opens the folders.
    void Join(bool registerGroup, const char* group = kGroup, const char* password = kPassword)
    {
        Use();
        auto waiting = std::make_shared<WaitingSink>();
        ASSERT_EQ(m_sync->AdviseSink(waiting), S_OK);
        if (registerGroup) {
            ASSERT_EQ(m_sync->AddGroup(CStringW::FromUtf8(group), CStringW::FromUtf8(password),
                                       CStringW(u"a@example.jp")),
                      S_OK);
            ASSERT_EQ(waiting->Next(), S_OK);
        }
        ASSERT_EQ(m_sync->Login(CStringW::FromUtf8(group), CStringW::FromUtf8(password)), S_OK);
        ASSERT_EQ(waiting->Next(), S_OK);
        for (int type : {1, 2}) {
            QDir().mkpath(GetDataTypeFolder(type).ToQString());
            ASSERT_EQ(m_sync->OpenFolder(type, GetDataTypeFolder(type)), S_OK);
        }
        ASSERT_EQ(m_sync->AdviseSink(m_sink), S_OK);
    }

    // 共有設定を初期化: the group lets go and the component forgets its files.
    void Leave()
    {
        auto waiting = std::make_shared<WaitingSink>();
        ASSERT_EQ(m_sync->AdviseSink(waiting), S_OK);
        ASSERT_EQ(m_sync->LeaveGroup(), S_OK);
        ASSERT_EQ(waiting->Next(), S_OK);
        ASSERT_EQ(m_sync->AdviseSink(m_sink), S_OK);
    }

    // Writes the file without telling anyone: made before joining, or while
    // nimbrel was not running.
    void Write(int type, const QString& name, const QByteArray& bytes) const
    {
        const QString path = Path(type, name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Writes the file and tells the component, as the main program does.
    void Save(int type, const QString& name, const QByteArray& bytes)
    {
        Use();
        Write(type, name, bytes);
        ASSERT_EQ(m_sync->SaveFile(type, CStringW(name.toStdU16String())), S_OK);
    }

    QString Path(int type, const QString& name) const
    {
        const QString folder = m_common + (type == 1 ? "/Brinkelt/間取り図/" : "/Brinkelt/表示ルール/");
        return type == 1 ? folder + name + "/" + name + ".rpz" : folder + name;
    }

    QByteArray Read(int type, const QString& name) const { return ReadAll(Path(type, name)); }

    // The run as 共有データ更新 starts it; the boxes it showed.
    std::vector<std::string> Run()
    {
        Use();
        std::vector<std::string> boxes;
        SetMessageBoxHook([&](const MessageBoxCall& call) {
            boxes.push_back(CStringW(call.text).ToUtf8());
            return IDOK;
        });
        CProgressDlg dlg(nullptr, m_sync.get(), m_sink, [this](bool withEngine, HRESULT hr, const CStringW& name) {
            return CheckSyncResult(nullptr, withEngine ? m_sync.get() : nullptr,
                                   withEngine ? m_sink : std::shared_ptr<CSynchronizerNotify>(), hr, name);
        });
        dlg.DoModal();
        SetMessageBoxHook({});
        return boxes;
    }

    QString ErrorList() const
    {
        Use();
        bool ok = false;
        const QString text = RunTool("iconv", {"-f", "CP932", "-t", "UTF-8", GetSyncErrorListPath().ToQString()}, &ok);
        return ok ? text : QString();
    }

private:
    QString m_common;
    std::unique_ptr<WebDavSynchronizer> m_sync;
    std::shared_ptr<CSynchronizerNotify> m_sink = std::make_shared<CSynchronizerNotify>(nullptr, WM_NIMBREL_NOTIFY);
};

class UpdateRunOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetSyncLog().SetEnabled(1);
        QDir().mkpath(UserFolder());
        ASSERT_TRUE(m_server.AddGroup(kGroup, kPassword));
        ASSERT_TRUE(m_server.AddGroup(kOtherGroup, kOtherPassword));
        // Files named slow-* come over a slow line: 128 KiB a second.
        ASSERT_TRUE(m_server.AppendConfig("LoadModule env_module /usr/lib/apache2/modules/mod_env.so\n"
                                          "LoadModule ratelimit_module /usr/lib/apache2/modules/mod_ratelimit.so\n"
                                          "<LocationMatch \"/slow-[^/]*$\">\n"
                                          "    SetOutputFilter RATE_LIMIT\n"
                                          "    SetEnv rate-limit 128\n"
                                          "</LocationMatch>"));
        ASSERT_TRUE(m_server.Start());
        m_first = std::make_unique<Office>("first", m_server.url());
        m_second = std::make_unique<Office>("second", m_server.url());
        m_first->Join(true);
        m_second->Join(false);
        const QString install = Root() + "/install";
        QDir().mkpath(install + "/Vorlan/Program");
        SetDirectoriesValue("InstallDir", install.toStdString());
        ASSERT_TRUE(QFile::copy(QStringLiteral(BRINKELT_SOURCE_DIR "/tests/cloudsync/stub/fvorlan"),
                                GetVorlanProgramPath().ToQString()));
        m_record = Root() + "/fvorlan-calls.txt";
        setenv("FVORLAN_RECORD", m_record.toLocal8Bit().constData(), 1);
    }

    void TearDown() override
    {
        m_second.reset();
        m_first.reset();
        unsetenv("FVORLAN_RECORD");
        unsetenv("FVORLAN_HANG");
        SetFloorPlanTimeLimit(kFloorPlanTimeLimitMs);
        FreeSyncLog();
    }

    // The group's copy on the server.
    QByteArray OnServer(const char* group, const QString& rule) const
    {
        return ReadAll(m_server.dataDir(group) + "/表示ルール/" + rule);
    }

    // The second computer's run, during which the rule is saved once with
    // `bytes`, as soon as one of its downloads is under way (its temporary
    // file is there) and `ready` holds; whether the save was made. The run
    // shows no box.
    bool SecondRunSavingDuringADownload(const QString& rule, const QByteArray& bytes,
                                        const std::function<bool()>& ready = {})
    {
        const QDir rules(QFileInfo(m_second->Path(2, rule)).path());
        bool saved = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (saved || rules.entryList({".nimbrel-*"}, QDir::Files | QDir::Hidden).isEmpty() || (ready && !ready()))
                return;
            saved = true;
            m_second->Save(2, rule, bytes);
        });
        poll.start(20);
        EXPECT_TRUE(m_second->Run().empty());
        return saved;
    }

    QStringList ProgramCalls() const { return QString::fromUtf8(ReadAll(m_record)).split('\n', Qt::SkipEmptyParts); }

    DavServer m_server;
    std::unique_ptr<Office> m_first;
    std::unique_ptr<Office> m_second;
    QString m_record;
};

TEST_F(UpdateRunOnServer, EditsOnBothSidesAreSetAsideAndReachTheGroup)
{
    m_first->Save(1, "X", "plan X from the first");
    m_first->Save(2, "a.xml", "<rule>first</rule>");
    EXPECT_TRUE(m_first->Run().empty());
    EXPECT_TRUE(m_second->Run().empty());
    EXPECT_EQ(m_second->Read(1, "X"), "plan X from the first");
    EXPECT_EQ(m_second->Read(2, "a.xml"), "<rule>first</rule>");
    EXPECT_TRUE(ProgramCalls().contains("-m " + m_second->Path(1, "X")));

    m_first->Save(1, "X", "plan X edited first");
    m_first->Save(2, "a.xml", "<rule>edited first</rule>");
    EXPECT_TRUE(m_first->Run().empty());
    m_second->Save(1, "X", "plan X edited second");
    m_second->Save(2, "a.xml", "<rule>edited second</rule>");
    // A file of the user's named as an earlier version named its copies'
    // temporary files.
    m_second->Write(2, "a(1).xml.nimbrel-copy", "the user's own");
    QFile::remove(m_record);
    EXPECT_TRUE(m_second->Run().empty());
    EXPECT_EQ(m_second->Read(2, "a(1).xml.nimbrel-copy"), "the user's own");
    // The second's edits went aside; the group's versions came in.
    EXPECT_EQ(m_second->Read(1, "X(1)"), "plan X edited second");
    EXPECT_EQ(m_second->Read(2, "a(1).xml"), "<rule>edited second</rule>");
    EXPECT_EQ(m_second->Read(1, "X"), "plan X edited first");
    EXPECT_EQ(m_second->Read(2, "a.xml"), "<rule>edited first</rule>");
    EXPECT_TRUE(ProgramCalls().contains("-m " + m_second->Path(1, "X"))) << ProgramCalls().join('|').toStdString();

    // The first's next run receives the copies set aside.
    EXPECT_TRUE(m_first->Run().empty());
    EXPECT_EQ(m_first->Read(1, "X(1)"), "plan X edited second");
    EXPECT_EQ(m_first->Read(2, "a(1).xml"), "<rule>edited second</rule>");
    EXPECT_EQ(m_first->Read(1, "X"), "plan X edited first");
    EXPECT_TRUE(m_second->ErrorList().isEmpty());
}

// A program that never ends and one that is missing: the run still ends
// and the plan it could not rebuild is listed.
TEST_F(UpdateRunOnServer, APlanTheProgramCannotRebuildIsListed)
{
    SetFloorPlanTimeLimit(800);
    const struct {
        const char* plan;
        bool hang;
    } cases[] = {{"南町", true}, {"北町", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plan);
        if (c.hang)
            setenv("FVORLAN_HANG", "1", 1);
        else
            QFile::remove(GetVorlanProgramPath().ToQString());
        m_first->Save(1, QString::fromUtf8(c.plan), "plan");
        EXPECT_TRUE(m_first->Run().empty());
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(m_second->Run().empty());
        EXPECT_LT(clock.elapsed(), 60000);
        EXPECT_EQ(m_second->Read(1, QString::fromUtf8(c.plan)), "plan");
        EXPECT_TRUE(m_second->ErrorList().startsWith(QString::fromUtf8(c.plan) + "\t"))
            << m_second->ErrorList().toStdString();
        unsetenv("FVORLAN_HANG");
    }
}

// A file of this computer's own that the component does not know meets the
// group's file of that name: it is set aside as a copy the group receives,
// never replaced without a trace. It comes about by joining with files of
// one's own, by joining again after 共有設定を初期化, and by changing groups.
TEST_F(UpdateRunOnServer, AFileOfOurOwnTheGroupAlsoHasIsKeptAsASharedCopy)
{
    const QString longName = QString(236, 'L') + ".xml"; // 240 bytes, the longest a name may be
    const QString longCopy = QString(233, 'L') + "(1).xml";
    // Decomposed, as some systems write names: its ガ is カ and a voiced mark.
    const QString decomposed = QString(230, 'L') + QString::fromUtf8("カ\u3099.xml");
    const QString decomposedCopy = QString(230, 'L') + "(1).xml";
    for (const char* name : {"新しいルール1.xml", "新しいルール2.xml", "新しいルール3.xml", "同じ.xml"})
        m_first->Save(2, QString::fromUtf8(name), QByteArray("first's ") + name);
    m_first->Save(2, longName, "first's long one");
    m_first->Save(2, decomposed, "first's decomposed one");
    EXPECT_TRUE(m_first->Run().empty());
    EXPECT_TRUE(m_second->Run().empty());

    {
        SCOPED_TRACE("joining with files of its own");
        Office joining("joining", m_server.url());
        joining.Write(2, "新しいルール1.xml", "joining's own rule");
        joining.Write(2, longName, "joining's long one");
        joining.Write(2, decomposed, "joining's decomposed one");
        joining.Write(2, "同じ.xml", "first's 同じ.xml");
        joining.Join(false);
        EXPECT_TRUE(joining.Run().empty());
        EXPECT_EQ(joining.Read(2, "新しいルール1(1).xml"), "joining's own rule");
        EXPECT_EQ(joining.Read(2, "新しいルール1.xml"), "first's 新しいルール1.xml");
        EXPECT_EQ(OnServer(kGroup, "新しいルール1(1).xml"), "joining's own rule");
        EXPECT_EQ(joining.Read(2, longCopy), "joining's long one");
        EXPECT_EQ(OnServer(kGroup, longCopy), "joining's long one");
        // The voiced mark goes with its kana, never alone.
        EXPECT_EQ(joining.Read(2, decomposedCopy), "joining's decomposed one");
        EXPECT_EQ(OnServer(kGroup, decomposedCopy), "joining's decomposed one");
        EXPECT_EQ(joining.Read(2, decomposed), "first's decomposed one");
        // The same bytes are no conflict.
        EXPECT_EQ(joining.Read(2, "同じ(1).xml"), "<none>");
        EXPECT_EQ(OnServer(kGroup, "同じ(1).xml"), "<none>");
    }
    {
        SCOPED_TRACE("joining again after 共有設定を初期化");
        m_second->Leave();
        m_second->Write(2, "新しいルール2.xml", "second's edit after leaving");
        m_second->Join(false);
        EXPECT_TRUE(m_second->Run().empty());
        EXPECT_EQ(m_second->Read(2, "新しいルール2(1).xml"), "second's edit after leaving");
        EXPECT_EQ(m_second->Read(2, "新しいルール2.xml"), "first's 新しいルール2.xml");
        EXPECT_EQ(OnServer(kGroup, "新しいルール2(1).xml"), "second's edit after leaving");
    }
    {
        SCOPED_TRACE("changing groups");
        Office other("other", m_server.url());
        other.Join(true, kOtherGroup, kOtherPassword);
        other.Save(2, "新しいルール3.xml", "the other group's rule");
        EXPECT_TRUE(other.Run().empty());
        m_second->Join(false, kOtherGroup, kOtherPassword);
        EXPECT_TRUE(m_second->Run().empty());
        EXPECT_EQ(m_second->Read(2, "新しいルール3(1).xml"), "first's 新しいルール3.xml");
        EXPECT_EQ(m_second->Read(2, "新しいルール3.xml"), "the other group's rule");
        EXPECT_EQ(OnServer(kOtherGroup, "新しいルール3(1).xml"), "first's 新しいルール3.xml");
        // What only the old group has stays here and does not travel.
        EXPECT_EQ(m_second->Read(2, "新しいルール1.xml"), "first's 新しいルール1.xml");
        EXPECT_EQ(OnServer(kOtherGroup, "新しいルール1.xml"), "<none>");
    }
}

// A save made here while the group's version of the same file comes in
// (four seconds on a slow line) survives: the download does not replace it,
// it is set aside and shared, and the group's version is fetched after.
TEST_F(UpdateRunOnServer, ASaveDuringTheDownloadOfItsFileSurvives)
{
    m_first->Save(2, "slow-rule.xml", "version 1");
    EXPECT_TRUE(m_first->Run().empty());
    EXPECT_TRUE(m_second->Run().empty());
    const QByteArray version2(512 * 1024, 'v');
    m_first->Save(2, "slow-rule.xml", version2);
    EXPECT_TRUE(m_first->Run().empty());

    ASSERT_TRUE(SecondRunSavingDuringADownload("slow-rule.xml", "saved during the download"));
    EXPECT_EQ(m_second->Read(2, "slow-rule(1).xml"), "saved during the download");
    EXPECT_EQ(m_second->Read(2, "slow-rule.xml"), version2);
    EXPECT_EQ(OnServer(kGroup, "slow-rule(1).xml"), "saved during the download");
    EXPECT_EQ(OnServer(kGroup, "slow-rule.xml"), version2);
    // Nothing is left waiting to go up: the next run changes nothing.
    EXPECT_TRUE(m_second->Run().empty());
    EXPECT_EQ(OnServer(kGroup, "slow-rule.xml"), version2);
    EXPECT_EQ(m_second->Read(2, "slow-rule(1).xml"), "saved during the download");
}

// Two files in conflict are settled, the first a four-second download; the
// second is saved again while the first comes in. That save is not replaced
// by the group's copy: it becomes a conflict copy of its own, shared, and
// nothing announced is left behind or dropped.
TEST_F(UpdateRunOnServer, ASaveWhileConflictsAreSettledSurvives)
{
    m_first->Save(2, "slow-1.xml", "slow version 1");
    m_first->Save(2, "tail.xml", "tail version 1");
    EXPECT_TRUE(m_first->Run().empty());
    EXPECT_TRUE(m_second->Run().empty());
    const QByteArray slow2(512 * 1024, 's');
    m_first->Save(2, "slow-1.xml", slow2);
    m_first->Save(2, "tail.xml", "tail edited first");
    EXPECT_TRUE(m_first->Run().empty());
    m_second->Save(2, "slow-1.xml", "slow edited second");
    m_second->Save(2, "tail.xml", "tail edited second");

    // Once the settling has set both aside and is fetching the first.
    ASSERT_TRUE(SecondRunSavingDuringADownload("tail.xml", "tail saved while settling",
                                               [&] { return QFileInfo::exists(m_second->Path(2, "tail(1).xml")); }));
    EXPECT_EQ(m_second->Read(2, "slow-1(1).xml"), "slow edited second");
    EXPECT_EQ(m_second->Read(2, "slow-1.xml"), slow2);
    EXPECT_EQ(m_second->Read(2, "tail(1).xml"), "tail edited second");
    EXPECT_EQ(m_second->Read(2, "tail(2).xml"), "tail saved while settling");
    EXPECT_EQ(m_second->Read(2, "tail.xml"), "tail edited first");
    for (const char* copy : {"slow-1(1).xml", "tail(1).xml", "tail(2).xml"})
        EXPECT_EQ(OnServer(kGroup, QString::fromUtf8(copy)), m_second->Read(2, QString::fromUtf8(copy))) << copy;
    EXPECT_EQ(OnServer(kGroup, "tail.xml"), "tail edited first");
    // Everything went up: the next run changes nothing, here or there.
    EXPECT_TRUE(m_second->Run().empty());
    EXPECT_EQ(OnServer(kGroup, "tail.xml"), "tail edited first");
    EXPECT_EQ(m_second->Read(2, "tail(2).xml"), "tail saved while settling");
    EXPECT_EQ(m_first->Run(), std::vector<std::string>());
    EXPECT_EQ(m_first->Read(2, "tail(2).xml"), "tail saved while settling");
}

// Files of the user's own whose names begin as our temporary files' do are
// never taken for them, run after run of downloads.
TEST_F(UpdateRunOnServer, AUsersOwnLookAlikeFilesSurviveTheRuns)
{
    m_first->Save(1, "X", "plan 0");
    m_first->Save(2, "r.xml", "rule 0");
    EXPECT_TRUE(m_first->Run().empty());
    EXPECT_TRUE(m_second->Run().empty());
    const QString rules = QFileInfo(m_second->Path(2, "r.xml")).path();
    const QString plan = QFileInfo(m_second->Path(1, "X")).path();
    const QStringList own {rules + "/.nimbrel-backup", rules + "/.nimbrel-202612", plan + "/.nimbrel-backup",
                           plan + "/.nimbrel-download-1111222233334444"};
    for (const QString& path : own) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own");
    }
    for (int run = 1; run <= 5; ++run) {
        SCOPED_TRACE(run);
        m_first->Save(1, "X", "plan " + QByteArray::number(run));
        m_first->Save(2, "r.xml", "rule " + QByteArray::number(run));
        EXPECT_TRUE(m_first->Run().empty());
        EXPECT_TRUE(m_second->Run().empty());
        EXPECT_EQ(m_second->Read(2, "r.xml"), "rule " + QByteArray::number(run));
        for (const QString& path : own)
            EXPECT_EQ(ReadAll(path), "the user's own") << path.toStdString();
    }
}

// The fetch budget counts what the shared folders hold, not what the
// component remembers: leaving the group and joining again forgets the
// latter, and an over-full group then gets no second budget.
TEST_F(UpdateRunOnServer, ALeaveAndRejoinStaysWithinTheOneBudget)
{
    constexpr long long kBudget = 100 * 1024;
    for (int i = 0; i < 6; ++i)
        m_first->Save(2, QString("big%1.xml").arg(i), QByteArray(40 * 1024, char('a' + i)));
    EXPECT_TRUE(m_first->Run().empty());
    Office small("small", m_server.url(), kBudget);
    small.Join(false);
    auto held = [&] {
        long long bytes = 0;
        QDirIterator it(QFileInfo(small.Path(2, "x.xml")).path(), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            bytes += QFileInfo(it.next()).size();
        return bytes;
    };
    EXPECT_FALSE(small.Run().empty()); // told that the files are too large to take
    EXPECT_GT(held(), 0);
    EXPECT_LE(held(), kBudget);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        small.Leave();
        small.Join(false);
        small.Run();
        EXPECT_LE(held(), kBudget);
    }
}

} // namespace
