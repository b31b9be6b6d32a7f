// The program itself under the offscreen platform: message boxes are written
// to a record file instead of being shown, and every run has its own data
// root, so that its single-instance block is its own too.
#include "AppTestSupport.h"
#include "GuiApp.h"

#include "platform/system/SharedMemory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const char* const kCaption = "ブリンケルトデザイナー3";
const char* const kAlreadyRunning = "ブリンケルトデザイナーはすでに起動しています。\\n複数起動できません。";
const char* const kBlockName = "_TolbreckWemblorDesignerVer3.0_";
// Sanitizer builds start slowly, and more so on a busy machine; the waits
// end as soon as what they wait for is there.
constexpr int kStartTimeoutMs = 120000;

struct BoxRecord {
    QString caption;
    int type = 0;
    QString text;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { GuiApp(); }

    void TearDown() override
    {
        for (QProcess* p : m_running) {
            p->kill();
            p->waitForFinished(10000);
            delete p;
        }
        // A killed program leaves its block; opening it as the only holder
        // removes it.
        NamedSharedMemory cleanup;
        cleanup.OpenExisting(kBlockName, 524);
    }

    QString rootPath() const { return ToQString(m_root.path()); }
    QString recordFile() const { return rootPath() + "/messageboxes.txt"; }

    QProcessEnvironment environment(const QString& program = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BRINKELT_ROOT", rootPath());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("BRINKELT_MESSAGEBOX_RECORD", recordFile());
        return env;
    }

    // Runs the program to its end; returns its exit code (-1 when it did not end).
    int run(const QStringList& args, const QString& program = BRINKELT_BINARY)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, args);
        if (!p.waitForFinished(kStartTimeoutMs)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Starts the program and waits until its main window is registered in
    // the single-instance block.
    bool startFirst(const QStringList& args)
    {
        auto* p = new QProcess;
        m_running.push_back(p);
        p->setProcessEnvironment(environment());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(BRINKELT_BINARY, args);
        if (!p->waitForStarted(kStartTimeoutMs))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kStartTimeoutMs && p->state() == QProcess::Running) {
            NamedSharedMemory block;
            if (block.OpenExisting(kBlockName, 524) && block.ReadFirstWord() != 0)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    std::vector<BoxRecord> boxes() const
    {
        std::vector<BoxRecord> out;
        QFile f(recordFile());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> parts = line.split('\t');
            if (parts.size() != 3)
                continue;
            out.push_back({QString::fromUtf8(parts[0]), parts[1].toInt(), QString::fromUtf8(parts[2])});
        }
        return out;
    }

    // The recorded boxes as text, for a failure's message.
    QString boxesText() const
    {
        QString all;
        for (const BoxRecord& b : boxes())
            all += b.caption + " / " + QString::number(b.type) + " / " + b.text + "\n";
        return all;
    }

    QString logText() const
    {
        QDir dir(rootPath() + "/local/Tolbreck Brinkelt 3");
        QString all;
        for (const QString& name : dir.entryList({"hwj_*.log"}, QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                all += QString::fromLatin1(f.readAll());
        }
        return all;
    }

    FreshDataRoot m_root;
    std::vector<QProcess*> m_running;
};

TEST_F(ProgramTest, RefusesFilesThatAreNoDocuments)
{
    const char* const kNotDocument = "ブリンケルトデザイナー3ファイルではありません";
    for (const char* name : {"notes.txt", "a.kz", "kzb", "report.kzb.bak", "/tmp/folder.kzb/x"}) {
        QFile::remove(recordFile());
        EXPECT_EQ(run({QString::fromUtf8(name)}), 1) << name;
        const auto records = boxes();
        ASSERT_EQ(records.size(), 1u) << name;
        EXPECT_EQ(records[0].text, QString::fromUtf8(kNotDocument));
        EXPECT_EQ(records[0].caption, QString::fromUtf8(kCaption));
        // Nothing got as far as the single-instance block.
        NamedSharedMemory block;
        EXPECT_FALSE(block.OpenExisting(kBlockName, 524)) << name;
    }
}

TEST_F(ProgramTest, SecondStartBeforeTheFirstHasRegisteredSaysItIsRunning)
{
    // A first instance still in its start-up: the block is there, its word 0.
    NamedSharedMemory first;
    BOOL existed = TRUE;
    ASSERT_TRUE(first.Create(kBlockName, 524, &existed));
    ASSERT_FALSE(existed);

    for (const char* param : {"-M", "-T", "-R"}) {
        QFile::remove(recordFile());
        EXPECT_EQ(run({param}), 1) << param;
        const auto records = boxes();
        ASSERT_EQ(records.size(), 1u) << param;
        EXPECT_EQ(records[0].text, QString::fromUtf8(kAlreadyRunning));
        EXPECT_EQ(records[0].caption, QString::fromUtf8(kCaption));
        EXPECT_EQ(records[0].type, 0x30);
    }
    EXPECT_EQ(first.ReadFirstWord(), 0u);
}

TEST_F(ProgramTest, SecondStartForwardsItsCommandToTheFirst)
{
    SeedDword(HKEY_CURRENT_USER, "Environment", "Logging", 1);
    ASSERT_TRUE(startFirst({"-b"}));

    EXPECT_EQ(run({"-M"}), 1);
    EXPECT_TRUE(boxes().empty()) << "the M start forwards without a message: " << boxesText().toStdString();
    QElapsedTimer timer;
    timer.start();
    while (!logText().contains("message 273 wParam 32985") && timer.elapsed() < kStartTimeoutMs)
        QThread::msleep(50);
    EXPECT_TRUE(logText().contains("message 273 wParam 32985")) << logText().toStdString();

    // Without M or T the second start only says that the program runs.
    EXPECT_EQ(run({}), 1);
    const auto records = boxes();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, QString::fromUtf8(kAlreadyRunning));
    EXPECT_FALSE(logText().contains("wParam 32982"));

    EXPECT_EQ(run({"-T"}), 1);
    timer.restart();
    while (!logText().contains("message 273 wParam 32982") && timer.elapsed() < kStartTimeoutMs)
        QThread::msleep(50);
    EXPECT_TRUE(logText().contains("message 273 wParam 32982"));
    EXPECT_EQ(m_running.front()->state(), QProcess::Running);
}

TEST_F(ProgramTest, MissingTiffModuleEndsTheStart)
{
    // A copy of the program in a folder without the module.
    QDir(rootPath()).mkdir("bin");
    const QString copy = rootPath() + "/bin/brinkelt";
    ASSERT_TRUE(QFile::copy(BRINKELT_BINARY, copy));
    EXPECT_EQ(run({"-b"}, copy), 1);
    const auto records = boxes();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, QString::fromUtf8("プログラムの起動に必要なモジュールが見つかりません。 (Quarrix20.dll)\\n\\n"
                                                 "お手数ですが 「 ブリンケルトデザイナー3 」 の再インストールを行ってください。"));
    EXPECT_EQ(records[0].caption, QString::fromUtf8(kCaption));
    EXPECT_EQ(records[0].type, 0x10);
}

// Updater stand-ins: CvUDUD.exe leaves a mark and answers 1 (an update is
// waiting); CvAutoUD.exe leaves its arguments.
void writeUpdaters(const QString& folder)
{
    QDir().mkpath(folder);
    auto script = [&](const QString& name, const QString& body) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + body).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    script("CvUDUD.exe", "echo \"$@\" > \"$PWD/checked\"\nexit 1\n");
    script("CvAutoUD.exe", "echo \"$@\" > \"$PWD/updating\"\n");
}

TEST_F(ProgramTest, WaitingUpdateEndsTheProgramAndStartsTheAutomaticUpdater)
{
    const QString install = rootPath() + "/install";
    writeUpdaters(install);
    SeedString(HKEY_LOCAL_MACHINE, "Directories", "InstallDir", FromQString(install));

    EXPECT_EQ(run({"-b"}), 1);
    QFile checked(install + "/checked");
    ASSERT_TRUE(checked.open(QIODevice::ReadOnly));
    EXPECT_EQ(checked.readAll().trimmed(), "-U UPDATERUPDATE");
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(install + "/updating") && timer.elapsed() < kStartTimeoutMs)
        QThread::msleep(50);
    QFile updating(install + "/updating");
    ASSERT_TRUE(updating.open(QIODevice::ReadOnly));
    EXPECT_EQ(updating.readAll().trimmed(), "-M UPDATE");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ProgramTest, UpdaterIsNotStartedWhenSwitchedOff)
{
    const QString install = rootPath() + "/install";
    writeUpdaters(install);
    SeedString(HKEY_LOCAL_MACHINE, "Directories", "InstallDir", FromQString(install));
    SeedDword(HKEY_LOCAL_MACHINE, "Environment", "AnUseNet", 2);
    ASSERT_TRUE(startFirst({"-b"}));
    EXPECT_FALSE(QFile::exists(install + "/checked"));
}

TEST_F(ProgramTest, PlainSWithoutDocumentStartsWithoutTheDocumentCheck)
{
    ASSERT_TRUE(startFirst({"S", rootPath() + "/link.txt", rootPath() + "/missing.kzb"}));
    EXPECT_TRUE(boxes().empty()) << boxesText().toStdString();
}

} // namespace
