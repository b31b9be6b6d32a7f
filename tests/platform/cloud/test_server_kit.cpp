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

#include <sys/stat.h>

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
    // Entries count as the 4 KiB blocks they take.
    ASSERT_EQ(Admin({"add", server.serverDir(), "smallgroup", "--quota", "13000"}, "password1\n"), 0);
    ASSERT_TRUE(server.AddGroup("largegroup", "password2"));
    ASSERT_TRUE(server.Start());
    QTemporaryDir files;
    const QString url = QString::fromStdString(server.url());
    const QString small = "smallgroup:password1", large = "largegroup:password2";
    const QString six = Bytes(files, 6000);
    EXPECT_EQ(Curl({"-u", small, "-T", six, url + "/smallgroup/a.bin"}), 201);
    // Replacing a file counts the new bytes, not both.
    EXPECT_EQ(Curl({"-u", small, "-T", six, url + "/smallgroup/a.bin"}), 204);
    EXPECT_EQ(Curl({"-u", small, "-T", six, url + "/smallgroup/b.bin"}), 507);
    EXPECT_EQ(Curl({"-u", small, "-T", Bytes(files, 100), url + "/smallgroup/s.bin"}), 201);
    EXPECT_EQ(Curl({"-u", small, "-T", Bytes(files, 100), url + "/smallgroup/t.bin"}), 507);
    // A file deleted gives its room back.
    EXPECT_EQ(Curl({"-u", small, "-X", "DELETE", url + "/smallgroup/s.bin"}), 204);
    EXPECT_EQ(Curl({"-u", small, "-T", Bytes(files, 100), url + "/smallgroup/t.bin"}), 201);
    EXPECT_FALSE(QFileInfo::exists(server.dataDir("smallgroup") + "/b.bin"));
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

// What the entries below a folder take on the disk: their allocated blocks.
qint64 DiskBytes(const QString& path)
{
    qint64 total = 0;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat st {};
        if (lstat(QFile::encodeName(it.next()).constData(), &st) == 0)
            total += qint64(st.st_blocks) * 512;
    }
    return total;
}

// A server whose one group, smallgroup, may hold `quota` bytes.
struct SmallGroup {
    explicit SmallGroup(const QString& quota)
    {
        EXPECT_EQ(Admin({"add", server.serverDir(), "smallgroup", "--quota", quota}, "password1\n"), 0);
        EXPECT_TRUE(server.Start());
    }
    QString At(const QString& name) const { return QString::fromStdString(server.url()) + "/smallgroup/" + name; }
    // Curl as the group, on `args` and the address of `name`.
    int Write(const QStringList& args, const QString& name) const
    {
        return Curl(QStringList {"-u", "smallgroup:password1"} + args + QStringList {At(name)});
    }
    // Many writes one after the other by one curl: their statuses in turn.
    std::vector<int> WriteEach(const std::vector<std::pair<QStringList, QString>>& writes) const
    {
        QStringList args;
        for (const auto& [each, name] : writes) {
            if (!args.isEmpty())
                args << "--next";
            args << QStringList {"-s", "-o", "/dev/null", "-w", "%{http_code}\n", "-g", "-u", "smallgroup:password1"}
                 << each << At(name);
        }
        QByteArray out;
        RunProgram("curl", args, {}, &out);
        std::vector<int> statuses;
        for (const QByteArray& line : out.split('\n'))
            if (!line.isEmpty())
                statuses.push_back(line.toInt());
        return statuses;
    }

    DavServer server;
    QTemporaryDir files;
};

// No way of writing takes a group past its quota: properties, locks,
// copies, moves and folders deleted whole (which nimbrel never uses) are
// refused, a body without a length cannot be measured, and PUTs whose heads
// all arrive before their bodies are counted one after another with the
// bodies still on their way.
TEST(ServerKit, NoWayOfWritingTakesAGroupPastItsQuota)
{
    SmallGroup g("50000");
    DavServer& server = g.server;
    ASSERT_EQ(g.Write({"-T", Bytes(g.files, 100)}, "a.bin"), 201);
    ASSERT_EQ(g.Write({"-X", "MKCOL"}, "d/"), 201);
    const QByteArray bigProperty = "<?xml version=\"1.0\"?><D:propertyupdate xmlns:D=\"DAV:\"><D:set><D:prop><x xmlns=\"urn:x\">"
                                   + QByteArray(80000, 'p') + "</x></D:prop></D:set></D:propertyupdate>";
    QFile property(g.files.filePath("property.xml"));
    ASSERT_TRUE(property.open(QIODevice::WriteOnly));
    property.write(bigProperty);
    property.close();
    const QString lockBody = "<?xml version=\"1.0\"?><D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/></D:lockscope>"
                             "<D:locktype><D:write/></D:locktype><D:owner>" + QString(60000, 'o') + "</D:owner></D:lockinfo>";
    struct Case {
        const char* what;
        QStringList args;
        QString name;
        int status;
    };
    const Case cases[] = {
        {"a large dead property", {"-X", "PROPPATCH", "--data-binary", "@" + property.fileName()}, "a.bin", 403},
        {"a lock with a large owner", {"-X", "LOCK", "--data-binary", lockBody}, "a.bin", 403},
        {"a chunked body", {"-H", "Transfer-Encoding: chunked", "-T", Bytes(g.files, 60000)}, "c.bin", 411},
        {"a copy", {"-X", "COPY", "-H", "Destination: " + g.At("b.bin")}, "a.bin", 403},
        {"a move", {"-X", "MOVE", "-H", "Destination: " + g.At("b.bin")}, "a.bin", 403},
        {"a folder deleted whole", {"-X", "DELETE"}, "d/", 403},
        {"a folder deleted whole, named without its slash", {"-X", "DELETE"}, "d", 403},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.Write(c.args, c.name), c.status) << c.what;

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
    EXPECT_EQ(stored, 3) << "a block for the 100 bytes, one for the folder and three for each 10,000 fit in 50,000";
    EXPECT_LE(DiskBytes(server.dataDir("smallgroup")), 50000);
}

// Folders and empty or one-byte files take a block each on the disk however
// few bytes they hold: 450 of them, on a group 5,000 bytes below its quota,
// add no more than that. Deleting gives the room back, and a group made
// again under the same id starts from its new, empty folder.
TEST(ServerKit, ManySmallEntriesCannotTakeAGroupPastItsQuotaOnDisk)
{
    SmallGroup g("50000");
    ASSERT_EQ(g.Write({"-T", Bytes(g.files, 45000)}, "base.bin"), 201);
    struct Kind {
        const char* what;
        QStringList args;
        QString name;
    };
    const Kind kinds[] = {
        {"folders", {"-X", "MKCOL"}, "d%1/"},
        {"empty files", {"-T", Bytes(g.files, 0)}, "e%1.bin"},
        {"one-byte files", {"-T", Bytes(g.files, 1)}, "o%1.bin"},
    };
    int taken = 0;
    for (const Kind& k : kinds) {
        std::vector<std::pair<QStringList, QString>> writes;
        for (int i = 0; i < 150; ++i)
            writes.push_back({k.args, k.name.arg(i)});
        const std::vector<int> statuses = g.WriteEach(writes);
        EXPECT_EQ(statuses.size(), writes.size()) << k.what;
        for (int status : statuses) {
            EXPECT_TRUE(status == 201 || status == 507) << k.what << " " << status;
            taken += status == 201;
        }
    }
    EXPECT_LE(taken, 1) << "5,000 bytes leave room for one block";
    EXPECT_LE(DiskBytes(g.server.dataDir("smallgroup")), 50000);

    // The room of a file deleted comes back, and no more.
    ASSERT_EQ(g.Write({"-X", "DELETE"}, "base.bin"), 204);
    std::vector<std::pair<QStringList, QString>> after;
    for (int i = 0; i < 20; ++i)
        after.push_back({{"-T", Bytes(g.files, 1)}, "after" + QString::number(i)});
    const std::vector<int> statuses = g.WriteEach(after);
    taken = int(std::count(statuses.begin(), statuses.end(), 201));
    EXPECT_GE(taken, 10);
    EXPECT_LE(taken, 12);
    EXPECT_LE(DiskBytes(g.server.dataDir("smallgroup")), 50000);

    ASSERT_EQ(Admin({"remove", g.server.serverDir(), "smallgroup"}), 0);
    ASSERT_EQ(Admin({"add", g.server.serverDir(), "smallgroup", "--quota", "50000"}, "password1\n"), 0);
    ASSERT_EQ(Admin({"reload", g.server.serverDir()}), 0);
    EXPECT_EQ(g.Write({"-T", Bytes(g.files, 45000)}, "base.bin"), 201);
}

// The processor time the server (its main process and its workers) has
// spent so far, in nanoseconds: the scheduler's own count for each of their
// threads. The clock ticks of /proc/PID/stat round each process's time to
// 10 ms at every reading, an eighth of what a request costs.
long long ServerNanoseconds(pid_t server)
{
    long long ns = 0;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // After the command's closing bracket: state, ppid, ...
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (f.size() < 2 || (entry.toLongLong() != server && f[1].toLongLong() != server))
            continue;
        const QString tasks = "/proc/" + entry + "/task";
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile schedstat(tasks + "/" + task + "/schedstat");
            if (schedstat.open(QIODevice::ReadOnly))
                ns += schedstat.readAll().split(' ').value(0).toLongLong();
        }
    }
    return ns;
}

// A wrong password costs the server the same work whether the group id
// exists or not, so answer times tell no ids apart: also with a header that
// has no colon (all of it is the user, the password empty) or a NUL in it
// (which ends the text Apache reads). The work is the server's processor
// time, which other programs on a busy machine do not change as they change
// the time an answer takes.
TEST(ServerKit, MissingAndExistingIdsTakeTheSameTime)
{
    DavServer server;
    ASSERT_TRUE(server.AddGroup("realgroup", "password1"));
    ASSERT_TRUE(server.Start());
    const struct {
        const char* what;
        QByteArray tail; // after the group id, before the base64
    } forms[] = {
        {"a wrong password", ":wrong-password"},
        {"no colon", ""},
        {"a NUL before the colon", QByteArray("\0:password1", 11)},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        auto ask = [&](const QByteArray& group) {
            return Ask(server.port(), "PROPFIND /" + group + "/ HTTP/1.1\r\nHost: localhost\r\nDepth: 0\r\n"
                                          "Authorization: Basic " + (group + form.tail).toBase64()
                                          + "\r\nContent-Length: 0\r\n\r\n");
        };
        // One request at a time, the two kinds taking turns, so that a
        // machine growing busier weighs on both alike; the median request of
        // each kind, which the few requests slowed down by a burst of other
        // work on a busy machine do not move.
        std::vector<long long> existingSpent, missingSpent;
        const std::pair<QByteArray, std::vector<long long>*> kinds[] = {{"realgroup", &existingSpent},
                                                                       {"nosuchgroup", &missingSpent}};
        for (int i = 0; i < 48; ++i) {
            const auto& [group, spent] = kinds[(i + i / 2) % 2];
            const long long before = ServerNanoseconds(server.pid());
            EXPECT_EQ(ask(group).status, 401) << group.constData();
            spent->push_back(ServerNanoseconds(server.pid()) - before);
        }
        auto median = [](std::vector<long long> v) {
            std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        const long long existing = median(existingSpent), missing = median(missingSpent);
        EXPECT_GT(existing, 0);
        EXPECT_LE(std::abs(existing - missing), std::max(existing, missing) / 10)
            << "existing " << existing << " ns, missing " << missing << " ns";
    }
}

// One connection kept alive over several requests, as a client's.
class KeptConnection {
public:
    explicit KeptConnection(int port) { m_socket.connectToHost(QHostAddress::LocalHost, quint16(port)); }
    bool connected() { return m_socket.waitForConnected(5000); }

    // The status of the answer, read whole so that the next request follows
    // on the same connection; 0 when the connection ended.
    int Ask(const QByteArray& request)
    {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return 0;
        m_socket.write(request);
        m_socket.flush();
        QByteArray got;
        qsizetype headEnd = -1;
        while ((headEnd = got.indexOf("\r\n\r\n")) < 0 && m_socket.waitForReadyRead(30000))
            got += m_socket.readAll();
        if (headEnd < 0)
            return 0;
        const QByteArray head = got.left(headEnd).toLower();
        QByteArray body = got.mid(headEnd + 4);
        const qsizetype length = head.indexOf("\r\ncontent-length:");
        if (length >= 0) {
            const qsizetype end = head.indexOf("\r\n", length + 2);
            const qsizetype want = head.mid(length + 17, end < 0 ? -1 : end - length - 17).trimmed().toLongLong();
            while (body.size() < want && m_socket.waitForReadyRead(30000))
                body += m_socket.readAll();
        } else if (head.contains("transfer-encoding: chunked")) {
            while (!body.endsWith("0\r\n\r\n") && m_socket.waitForReadyRead(30000))
                body += m_socket.readAll();
        }
        const QList<QByteArray> words = got.left(headEnd).split(' ');
        return words.size() > 1 ? words[1].toInt() : 0;
    }

private:
    QTcpSocket m_socket;
};

// A good password is remembered for a while so that a run's requests are
// not each a bcrypt check. Remembered, it opens only its own group's
// folder; a new password, or the group's removal, ends it from the next
// request on, also on a connection kept alive since before.
TEST(ServerKit, ARememberedPasswordOpensOnlyItsGroupAndEndsAtOnce)
{
    DavServer server;
    ASSERT_TRUE(server.AddGroup("realgroup", "password1"));
    ASSERT_TRUE(server.AddGroup("othergroup", "password2"));
    ASSERT_TRUE(server.AppendConfig("KeepAliveTimeout 60"));
    ASSERT_TRUE(server.Start());
    auto propfind = [](const QByteArray& folder, const QByteArray& user, const QByteArray& password) {
        return "PROPFIND /" + folder + "/ HTTP/1.1\r\nHost: localhost\r\nDepth: 0\r\n" + Basic(user, password)
               + "Content-Length: 0\r\n\r\n";
    };
    KeptConnection kept(server.port());
    ASSERT_TRUE(kept.connected());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(kept.Ask(propfind("realgroup", "realgroup", "password1")), 207);
        EXPECT_EQ(kept.Ask(propfind("othergroup", "realgroup", "password1")), 401);
        EXPECT_EQ(kept.Ask(propfind("othergroup", "othergroup", "password2")), 207);
    }
    ASSERT_EQ(Admin({"password", server.serverDir(), "realgroup"}, "password3\n"), 0);
    ASSERT_EQ(Admin({"remove", server.serverDir(), "othergroup"}), 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(kept.Ask(propfind("realgroup", "realgroup", "password1")), 401) << i;
        EXPECT_EQ(kept.Ask(propfind("realgroup", "realgroup", "password3")), 207) << i;
        EXPECT_EQ(kept.Ask(propfind("othergroup", "othergroup", "password2")), 401) << i;
    }
}

} // namespace
