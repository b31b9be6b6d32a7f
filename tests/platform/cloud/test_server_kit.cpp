// The office's server kit keeps serving every group: a broken block is not
// reloaded, a stale pid file signals nobody, slow clients do not hold the
// workers, one group cannot fill the disk, and group ids cannot be probed.
#include "DavTestSupport.h"

#include <QFileInfo>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

int Admin(const QStringList& args, const QByteArray& input = {})
{
    return RunProgram(QString::fromStdString(kAdmin), args, input);
}

int Curl(const QStringList& args, int maxSeconds = 30)
{
    QByteArray out;
    RunProgram("curl", QStringList {"-s", "-o", "/dev/null", "-w", "%{http_code}", "-g", "--max-time",
                                    QString::number(maxSeconds)} + args,
               {}, &out);
    return out.toInt();
}

QString Bytes(const QTemporaryDir& dir, int n)
{
    const QString path = dir.filePath(QString("bytes-%1").arg(n));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(n, 'x'));
    return path;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ServerKitAdmin, RefusesWhatTheServerWouldMisread)
{
    DavServer server;
    const QString dir = server.serverDir();
    struct Case {
        const char* what;
        QStringList args;
        QByteArray input;
    };
    const Case cases[] = {
        {"a negative body limit", {"init", dir + "2", "8080", "--max-bytes", "-5"}, {}},
        {"a body limit that is no number", {"init", dir + "2", "8080", "--max-bytes", "1e9"}, {}},
        {"a zero body limit", {"init", dir + "2", "8080", "--max-bytes", "0"}, {}},
        {"a group id read as a comment", {"add", dir, "#comment1"}, "password1\n"},
        {"a password with a CR", {"add", dir, "groupcr1"}, "password1\r\n"},
        {"a password followed by more lines", {"add", dir, "grouplines"}, "password1\nsecond-line\n"},
        {"a password with a tab", {"add", dir, "grouptab1"}, "pass\tword1\n"},
        {"a quota that is no number", {"add", dir, "groupquota", "--quota", "lots"}, "password1\n"},
        {"a missing server folder", {"add", dir + "/nowhere", "groupmiss"}, "password1\n"},
    };
    for (const Case& c : cases)
        EXPECT_NE(Admin(c.args, c.input), 0) << c.what;
    EXPECT_FALSE(QFileInfo::exists(dir + "2"));
    EXPECT_TRUE(QDir(dir + "/groups.d").entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(ReadAll(dir + "/htpasswd").contains("group"));

    // Made from a relative folder name, every path in the block is absolute;
    // the password is hashed at cost 10.
    QProcess add;
    add.setWorkingDirectory(server.serverDir() + "/..");
    add.start(QString::fromStdString(kAdmin), {"add", "srv", "relgroup1", "--quota", "5000"});
    add.write("password1\n");
    add.closeWriteChannel();
    ASSERT_TRUE(add.waitForFinished(60000));
    ASSERT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();
    const QByteArray block = ReadAll(dir + "/groups.d/relgroup1.conf");
    EXPECT_TRUE(block.contains("<Directory \"" + dir.toUtf8() + "/data/relgroup1\">")) << block.toStdString();
    EXPECT_TRUE(block.contains("AuthUserFile \"" + dir.toUtf8() + "/htpasswd\"")) << block.toStdString();
    EXPECT_TRUE(ReadAll(dir + "/htpasswd").startsWith("relgroup1:$2y$10$"));
    EXPECT_EQ(ReadAll(dir + "/quota.d/relgroup1").trimmed(), "5000");
    // No temporary files are left beside the blocks.
    EXPECT_EQ(QDir(dir + "/groups.d").entryList(QDir::Files), QStringList {"relgroup1.conf"});
}

TEST(ServerKit, AGroupOverItsQuotaIsRefusedWhileTheOthersKeepWriting)
{
    DavServer server;
    ASSERT_EQ(Admin({"add", server.serverDir(), "smallgroup", "--quota", "1000"}, "password1\n"), 0);
    ASSERT_TRUE(server.AddGroup("largegroup", "password2"));
    ASSERT_TRUE(server.Start());
    QTemporaryDir files;
    const QString url = QString::fromStdString(server.url());
    const QString small = "smallgroup:password1", large = "largegroup:password2";
    const QString six = Bytes(files, 600);
    EXPECT_EQ(Curl({"-u", small, "-T", six, url + "/smallgroup/a.bin"}), 201);
    // Replacing a file counts the new bytes, not both.
    EXPECT_EQ(Curl({"-u", small, "-T", six, url + "/smallgroup/a.bin"}), 204);
    EXPECT_EQ(Curl({"-u", small, "-T", six, url + "/smallgroup/b.bin"}), 507);
    EXPECT_EQ(Curl({"-u", small, "-X", "COPY", "-H", "Destination: " + url + "/smallgroup/c.bin",
                    url + "/smallgroup/a.bin"}),
              201)
        << "under the quota a copy is still taken";
    EXPECT_EQ(Curl({"-u", small, "-X", "COPY", "-H", "Destination: " + url + "/smallgroup/d.bin",
                    url + "/smallgroup/a.bin"}),
              507);
    EXPECT_FALSE(QFileInfo::exists(server.dataDir("smallgroup") + "/b.bin"));
    EXPECT_FALSE(QFileInfo::exists(server.dataDir("smallgroup") + "/d.bin"));
    for (const char* name : {"a.bin", "b.bin", "c.bin"})
        EXPECT_EQ(Curl({"-u", large, "-T", six, url + "/largegroup/" + name}), 201) << name;
}

TEST(ServerKit, MissingAndExistingGroupsAnswerAlike)
{
    DavServer server;
    ASSERT_TRUE(server.AddGroup("realgroup", "password1"));
    ASSERT_TRUE(server.Start());
    const QString url = QString::fromStdString(server.url());
    for (const QStringList& extra : {QStringList {}, QStringList {"-u", "realgroup:password1"},
                                     QStringList {"-u", "nosuchgroup:password1"}}) {
        const int missing = Curl(extra + QStringList {"-X", "PROPFIND", "-H", "Depth: 0", url + "/nosuchgroup/"});
        EXPECT_EQ(missing, 401) << extra.join(' ').toStdString();
    }
    EXPECT_EQ(Curl({"-X", "PROPFIND", "-H", "Depth: 0", url + "/realgroup/"}), 401);
    // Nobody lists the groups.
    EXPECT_EQ(Curl({"-u", "realgroup:password1", "-X", "PROPFIND", "-H", "Depth: 1", url + "/"}), 401);
    EXPECT_EQ(Curl({"-u", "realgroup:password1", "-X", "PROPFIND", "-H", "Depth: 0", url + "/realgroup/"}), 207);
}

TEST(ServerKit, ReloadTestsTheConfigurationAndSignalsOnlyItsOwnServer)
{
    DavServer server;
    ASSERT_TRUE(server.AddGroup("realgroup", "password1"));
    ASSERT_TRUE(server.Start());
    const QString dir = server.serverDir();
    const QString url = QString::fromStdString(server.url());
    QTemporaryDir files;
    ASSERT_EQ(Curl({"-u", "realgroup:password1", "-T", Bytes(files, 10), url + "/realgroup/a.bin"}), 201);

    // A hand edit cut short: refused, and the server goes on serving.
    QFile broken(dir + "/groups.d/broken.conf");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<Directory \"/nowhere\">\n    Dav On\n");
    broken.close();
    EXPECT_NE(Admin({"reload", dir}), 0);
    EXPECT_EQ(Curl({"-u", "realgroup:password1", url + "/realgroup/a.bin"}), 200);
    ASSERT_TRUE(broken.remove());
    EXPECT_EQ(Admin({"reload", dir}), 0);
    EXPECT_EQ(Curl({"-u", "realgroup:password1", url + "/realgroup/a.bin"}), 200);

    // A pid file naming another process (this test) signals nothing: a USR1
    // here would end the test.
    server.Stop();
    QFile pid(dir + "/run/httpd.pid");
    ASSERT_TRUE(pid.open(QIODevice::WriteOnly | QIODevice::Truncate));
    pid.write(QByteArray::number(qint64(getpid())) + "\n");
    pid.close();
    EXPECT_NE(Admin({"reload", dir}), 0);
    ASSERT_TRUE(pid.remove());
    EXPECT_NE(Admin({"reload", dir}), 0) << "no server runs";
}

// Connections that never finish their request are cut after a few seconds,
// so a group's own request still gets its answer.
TEST(ServerKit, UnfinishedRequestsDoNotLockTheGroupsOut)
{
    DavServer server;
    ASSERT_TRUE(server.AddGroup("realgroup", "password1"));
    ASSERT_TRUE(server.Start());
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 450; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, quint16(server.port()));
        if (!socket->waitForConnected(5000))
            break;
        socket->write("GET /realgroup/ HTTP/1.1\r\nHost: localhost\r\n");
        socket->flush();
        idle.push_back(std::move(socket));
    }
    EXPECT_GE(idle.size(), 400u);
    EXPECT_EQ(Curl({"-u", "realgroup:password1", "-X", "PROPFIND", "-H", "Depth: 0",
                    QString::fromStdString(server.url()) + "/realgroup/"},
                   15),
              207);
}

} // namespace
