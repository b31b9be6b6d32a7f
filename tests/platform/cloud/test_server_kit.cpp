// The office's server kit keeps serving every group: a broken block is not
// reloaded, a stale pid file signals nobody, slow clients do not hold the
// workers, one group cannot fill the disk, and group ids cannot be probed.
#include "DavTestSupport.h"

#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QDirIterator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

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
    // A copy counts what it copies.
    EXPECT_EQ(Curl({"-u", small, "-T", Bytes(files, 100), url + "/smallgroup/s.bin"}), 201);
    EXPECT_EQ(Curl({"-u", small, "-X", "COPY", "-H", "Destination: " + url + "/smallgroup/c.bin",
                    url + "/smallgroup/s.bin"}),
              201)
        << "a copy that fits is taken";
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

// A renewal whose certificate does not fit its key is refused before the
// server is signalled, and it goes on serving; a restart the server cannot
// survive (its new port taken) is reported, and its pid file goes with it.
TEST(ServerKit, ReloadChecksTheCertificateAndConfirmsTheServerAnswers)
{
    QTemporaryDir tls;
    auto pair = [&](const QString& name) {
        return RunProgram("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                                      "-keyout", tls.filePath(name + ".key"), "-out", tls.filePath(name + ".pem")})
               == 0;
    };
    ASSERT_TRUE(pair("first"));
    ASSERT_TRUE(pair("second"));
    const QString cert = tls.filePath("server.pem"), key = tls.filePath("server.key");
    auto install = [&](const QString& certFrom, const QString& keyFrom) {
        QFile::remove(cert);
        QFile::remove(key);
        return QFile::copy(tls.filePath(certFrom), cert) && QFile::copy(tls.filePath(keyFrom), key);
    };
    ASSERT_TRUE(install("first.pem", "first.key"));
    QFile::setPermissions(tls.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther);
    DavServer server({"--tls", cert, key});
    ASSERT_TRUE(server.AddGroup("realgroup", "password1"));
    ASSERT_TRUE(server.Start());
    const QString dir = server.serverDir();
    auto answers = [&] { return Curl({"-k", QString::fromStdString(server.url("https")) + "/proxytest/index.html"}) == 200; };
    ASSERT_TRUE(answers());

    // The new certificate came without its own key.
    ASSERT_TRUE(install("second.pem", "first.key"));
    EXPECT_NE(Admin({"reload", dir}), 0);
    EXPECT_TRUE(answers()) << "nothing was signalled";
    ASSERT_TRUE(install("second.pem", "second.key"));
    EXPECT_EQ(Admin({"reload", dir}), 0);
    EXPECT_TRUE(answers());

    // A port another program holds: the server cannot come back.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    QFile conf(dir + "/httpd.conf");
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    QByteArray text = conf.readAll();
    conf.close();
    text.replace("Listen 127.0.0.1:" + QByteArray::number(server.port()),
                 "Listen 127.0.0.1:" + QByteArray::number(squatter.serverPort()));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write(text);
    conf.close();
    EXPECT_NE(Admin({"reload", dir}), 0);
    EXPECT_FALSE(QFileInfo::exists(dir + "/run/httpd.pid"));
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

// Sends one request over a connection of its own: its status, and how long
// the answer took.
struct Answer {
    int status = 0;
    std::chrono::steady_clock::duration took {};
};

Answer Ask(int port, const QByteArray& head, const QByteArray& body = {})
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    Answer a;
    if (!socket.waitForConnected(5000))
        return a;
    const auto start = std::chrono::steady_clock::now();
    socket.write(head + body);
    socket.flush();
    QByteArray got;
    while (!got.contains("\r\n") && socket.waitForReadyRead(30000))
        got += socket.readAll();
    a.took = std::chrono::steady_clock::now() - start;
    const QList<QByteArray> words = got.split(' ');
    a.status = words.size() > 1 ? words[1].toInt() : 0;
    return a;
}

QByteArray Basic(const QByteArray& user, const QByteArray& password)
{
    return "Authorization: Basic " + (user + ":" + password).toBase64() + "\r\n";
}

qint64 FolderBytes(const QString& path)
{
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

// No way of writing takes a group past its quota: properties and locks
// (which nimbrel never uses) are refused, a body without a length cannot
// be measured, and PUTs whose heads all arrive before their bodies are
// counted one after another with the bodies still on their way.
TEST(ServerKit, NoWayOfWritingTakesAGroupPastItsQuota)
{
    DavServer server;
    ASSERT_EQ(Admin({"add", server.serverDir(), "smallgroup", "--quota", "50000"}, "password1\n"), 0);
    ASSERT_TRUE(server.Start());
    QTemporaryDir files;
    const QString url = QString::fromStdString(server.url());
    const QString small = "smallgroup:password1";
    ASSERT_EQ(Curl({"-u", small, "-T", Bytes(files, 100), url + "/smallgroup/a.bin"}), 201);
    const QByteArray bigProperty = "<?xml version=\"1.0\"?><D:propertyupdate xmlns:D=\"DAV:\"><D:set><D:prop><x xmlns=\"urn:x\">"
                                   + QByteArray(80000, 'p') + "</x></D:prop></D:set></D:propertyupdate>";
    QFile property(files.filePath("property.xml"));
    ASSERT_TRUE(property.open(QIODevice::WriteOnly));
    property.write(bigProperty);
    property.close();
    const QString lockBody = "<?xml version=\"1.0\"?><D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/></D:lockscope>"
                             "<D:locktype><D:write/></D:locktype><D:owner>" + QString(60000, 'o') + "</D:owner></D:lockinfo>";
    struct Case {
        const char* what;
        QStringList args;
        int status;
    };
    const Case cases[] = {
        {"a large dead property", {"-X", "PROPPATCH", "--data-binary", "@" + property.fileName(), url + "/smallgroup/a.bin"}, 403},
        {"a lock with a large owner", {"-X", "LOCK", "--data-binary", lockBody, url + "/smallgroup/a.bin"}, 403},
        {"a chunked body", {"-H", "Transfer-Encoding: chunked", "-T", Bytes(files, 60000), url + "/smallgroup/c.bin"}, 411},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Curl(QStringList {"-u", small} + c.args), c.status) << c.what;

    // Sixteen PUTs of 10,000 bytes: their heads first, then their bodies.
    std::vector<std::unique_ptr<QTcpSocket>> puts;
    for (int i = 0; i < 16; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, quint16(server.port()));
        ASSERT_TRUE(socket->waitForConnected(5000));
        socket->write("PUT /smallgroup/p" + QByteArray::number(i) + ".bin HTTP/1.1\r\nHost: localhost\r\n"
                      + Basic("smallgroup", "password1") + "Content-Length: 10000\r\n\r\n");
        socket->flush();
        puts.push_back(std::move(socket));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (auto& socket : puts) {
        socket->write(QByteArray(10000, 'b'));
        socket->flush();
    }
    int stored = 0;
    for (auto& socket : puts) {
        QByteArray got;
        while (!got.contains("\r\n") && socket->waitForReadyRead(30000))
            got += socket->readAll();
        stored += got.startsWith("HTTP/1.1 201");
    }
    EXPECT_EQ(stored, 4) << "100 bytes and four of the 10,000 fit in 50,000";
    EXPECT_LE(FolderBytes(server.dataDir("smallgroup")), 50000);
}

// The processor time the server (its main process and its workers) has
// spent so far, in clock ticks.
long long ServerTicks(pid_t server)
{
    long long ticks = 0;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // After the command's closing bracket: state, ppid, ..., utime (14th), stime (15th).
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 12 && (entry.toLongLong() == server || f[1].toLongLong() == server))
            ticks += f[11].toLongLong() + f[12].toLongLong();
    }
    return ticks;
}

// A wrong password costs the server the same work whether the group id
// exists or not, so answer times tell no ids apart. The work is the
// server's processor time, which other programs on a busy machine do not
// change as they change the time an answer takes.
TEST(ServerKit, MissingAndExistingIdsTakeTheSameTime)
{
    DavServer server;
    ASSERT_TRUE(server.AddGroup("realgroup", "password1"));
    ASSERT_TRUE(server.Start());
    auto ask = [&](const QByteArray& group) {
        return Ask(server.port(), "PROPFIND /" + group + "/ HTTP/1.1\r\nHost: localhost\r\nDepth: 0\r\n"
                                      + Basic(group, "wrong-password") + "Content-Length: 0\r\n\r\n");
    };
    // One request at a time, the two kinds taking turns, so that a machine
    // growing busier weighs on both alike.
    long long existing = 0, missing = 0;
    const std::pair<QByteArray, long long*> kinds[] = {{"realgroup", &existing}, {"nosuchgroup", &missing}};
    for (int i = 0; i < 64; ++i) {
        const auto& [group, spent] = kinds[(i + i / 2) % 2];
        const long long before = ServerTicks(server.pid());
        EXPECT_EQ(ask(group).status, 401) << group.constData();
        *spent += ServerTicks(server.pid()) - before;
    }
    EXPECT_GT(existing, 0);
    EXPECT_LE(std::abs(existing - missing), std::max(existing, missing) / 10)
        << "existing " << existing << " ticks, missing " << missing << " ticks";
}

// A good password is remembered for a while so that a run's requests are
// not each a bcrypt check: remembered, it opens only its own group's folder,
// and a new password with a reload ends it at once.
TEST(ServerKit, ARememberedPasswordOpensOnlyItsGroupAndEndsWithANewOne)
{
    DavServer server;
    ASSERT_TRUE(server.AddGroup("realgroup", "password1"));
    ASSERT_TRUE(server.AddGroup("othergroup", "password2"));
    ASSERT_TRUE(server.Start());
    auto propfind = [&](const QByteArray& folder, const QByteArray& user, const QByteArray& password) {
        return Ask(server.port(), "PROPFIND /" + folder + "/ HTTP/1.1\r\nHost: localhost\r\nDepth: 0\r\n"
                                      + Basic(user, password) + "Content-Length: 0\r\n\r\n")
            .status;
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(propfind("realgroup", "realgroup", "password1"), 207);
        EXPECT_EQ(propfind("othergroup", "realgroup", "password1"), 401);
    }
    ASSERT_EQ(Admin({"password", server.serverDir(), "realgroup"}, "password3\n"), 0);
    ASSERT_EQ(Admin({"reload", server.serverDir()}), 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(propfind("realgroup", "realgroup", "password1"), 401);
        EXPECT_EQ(propfind("realgroup", "realgroup", "password3"), 207);
    }
}

} // namespace
