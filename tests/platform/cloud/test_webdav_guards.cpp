// What the server kit and the component refuse: other groups, bad names
// from a server, cut downloads, wrong passwords, a stopped server, files too
// large, one plan too many, and TLS without the office's certificate.
#include "ComputerFixture.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <cstdio>

namespace {

// The @ and # are there on purpose: both need percent-encoding in a URL, so an address built
// without it would miss the group's folder.
const char* const kGroup = "office-7@a#b";
const char* const kPassword = "pass-word#1";
// Percent-encoded UTF-8, as the folder name of type 2 files stands in a listing's hrefs; on the
// computer's disk it is the decoded name.
const char* const kRules = "%E8%A1%A8%E7%A4%BA%E3%83%AB%E3%83%BC%E3%83%AB";

// Runs curl and returns the HTTP status alone: the body is thrown away and -w prints the code.
// Curl prints 000 when it gets no answer, so a server that is not there gives 0 and not an error.
// The -g keeps curl from reading brackets and braces in an address as patterns.
int curlStatus(const QStringList& args)
{
    QByteArray out;
    RunProgram("curl", QStringList {"-s", "-o", "/dev/null", "-w", "%{http_code}", "-g"} + args, {}, &out);
    return out.toInt();
}

// AddGroup's own S_OK only says the request was taken; the answer comes through the sink and has
// to be read before the next call, or that call would read this one's answer. A failed ASSERT here
// leaves this helper only, and the calling test goes on.
void registerGroup(Computer& c)
{
    ASSERT_EQ(c.sync().AddGroup(CStringW::FromUtf8(kGroup), CStringW::FromUtf8(kPassword), CStringW(u"a@example.jp")),
              S_OK);
    ASSERT_EQ(c.sink().Next(), S_OK);
}

TEST(ServerKit, KeepsGroupsApart)
{
    DavServer server;
    ASSERT_TRUE(server.AddGroup(kGroup, kPassword));
    ASSERT_TRUE(server.AddGroup("othergroup", "other-pass"));
    ASSERT_TRUE(server.Start());
    // The group id as a path segment: @ becomes %40 and # becomes %23. A bare # would start the
    // fragment, and curl would ask for a shorter path.
    const QString mine = QString::fromStdString(server.url()) + "/office-7%40a%23b/";
    const QString theirs = QString::fromStdString(server.url()) + "/othergroup/";
    const QString me = QString(kGroup) + ":" + kPassword;
    QFile f(QString::fromStdString(BrinkeltDataRoot().str()) + "/r.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("rule");
    f.close();
    // The upload must come first. Without r.xml in place, the reads, the copy and the move below
    // would have no source, and a refusal would say nothing about whose account was used.
    ASSERT_EQ(curlStatus({"-u", me, "-T", f.fileName(), mine + "r.xml"}), 201);

    struct Case {
        const char* what;
        QStringList args;
        int status;
    };
    const Case cases[] = {
        {"another group's account reads", {"-u", "othergroup:other-pass", mine + "r.xml"}, 401},
        {"another group's account lists", {"-u", "othergroup:other-pass", "-X", "PROPFIND", "-H", "Depth: 1", mine}, 401},
        {"no account", {mine + "r.xml"}, 401},
        {"a wrong password", {"-u", QString(kGroup) + ":wrong", mine + "r.xml"}, 401},
        {"a copy into another group", {"-u", me, "-X", "COPY", "-H", "Destination: " + theirs + "c.xml", mine + "r.xml"}, 401},
        {"a move into another group", {"-u", me, "-X", "MOVE", "-H", "Destination: " + theirs + "m.xml", mine + "r.xml"}, 401},
        {"the server's own folders", {"-u", me, QString::fromStdString(server.url()) + "/"}, 403},
    };
    for (const Case& c : cases) {
        const int status = curlStatus(c.args);
        EXPECT_GE(status, 400) << c.what;
        EXPECT_TRUE(status == 401 || status == 403) << c.what << " " << status;
    }
    // A status alone does not show that nothing was written, so the disk is looked at as well. The
    // two targets must be absent, and r.xml must still be there, since a move carried out in part
    // could have taken the source away.
    EXPECT_FALSE(QFileInfo::exists(server.dataDir("othergroup") + "/c.xml"));
    EXPECT_FALSE(QFileInfo::exists(server.dataDir("othergroup") + "/m.xml"));
    EXPECT_TRUE(QFileInfo::exists(server.dataDir(kGroup) + "/r.xml"));
}

TEST(ServerKit, RegistrationAndLoginAnswers)
{
    DavServer server;
    ASSERT_TRUE(server.AddGroup(kGroup, kPassword));
    ASSERT_TRUE(server.Start());
    Computer a("a", server.url());
    // Before the group is registered: no login.
    EXPECT_EQ(uint32_t(a.Login(kGroup, kPassword)), uint32_t(E_FAIL));
    registerGroup(a);
    // Registered twice: the id is in use.
    ASSERT_EQ(a.sync().AddGroup(CStringW::FromUtf8(kGroup), CStringW::FromUtf8(kPassword), CStringW(u"b@example.jp")), S_OK);
    // The call returned S_OK just above although the registration is refused: the refusal arrives
    // only through the sink.
    EXPECT_EQ(uint32_t(a.sink().Next()), uint32_t(SYNC_E_ID_IN_USE));
    // An account the administrator never made.
    ASSERT_EQ(a.sync().AddGroup(CStringW(u"nosuchgroup"), CStringW(u"whatever1"), CStringW(u"c@example.jp")), S_OK);
    EXPECT_EQ(uint32_t(a.sink().Next()), uint32_t(SYNC_E_ADMIN_ONLY));
    // The same code as a login before registration, so the result does not tell the two cases
    // apart.
    EXPECT_EQ(uint32_t(a.Login(kGroup, "wrong-password")), uint32_t(E_FAIL));
    EXPECT_EQ(a.Login(kGroup, kPassword), S_OK);
    // The mail changes with the current mail and password; a new password is the administrator's.
    auto update = [&](const char16_t* mail, const char16_t* newPassword, const char16_t* newMail) {
        // Sends one change of the group's data and returns the sink's answer. The id and the
        // current password stay the same in each call; only the current mail, the new password and
        // the new mail vary.
        EXPECT_EQ(a.sync().UpdateGroup(CStringW::FromUtf8(kGroup), CStringW::FromUtf8(kPassword), CStringW(mail),
                                       CStringW::FromUtf8(kGroup), CStringW(newPassword), CStringW(newMail)),
                  S_OK);
        return uint32_t(a.sink().Next());
    };
    // The order of these four calls matters. The first two are refused and must leave a@ as the
    // current mail, which the third call relies on. The third changes it to d@, and the fourth
    // succeeds only if that change was really stored.
    EXPECT_EQ(update(u"wrong@example.jp", u"pass-word#1", u"d@example.jp"), uint32_t(SYNC_E_NO_GROUP));
    EXPECT_EQ(update(u"a@example.jp", u"new-password", u"d@example.jp"), uint32_t(SYNC_E_ADMIN_ONLY));
    EXPECT_EQ(update(u"a@example.jp", u"pass-word#1", u"d@example.jp"), uint32_t(S_OK));
    EXPECT_EQ(update(u"d@example.jp", u"pass-word#1", u"e@example.jp"), uint32_t(S_OK));
}

// A test running beside this one may take the free port the kit picked
// before the server binds it: the server moves to another port, and the
// component talks to it, not to whoever holds the first one.
TEST(ServerKit, APortTakenBeforeTheStartIsTradedForAFreeOne)
{
    DavServer server;
    ASSERT_TRUE(server.AddGroup(kGroup, kPassword));
    // Holds the port the kit picked until the end of the test, so the server cannot get it back
    // later.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, quint16(server.port())));
    ASSERT_TRUE(server.Start());
    EXPECT_NE(server.port(), int(squatter.serverPort()));
    // The address is read after Start, because the port may have changed there.
    Computer a("a", server.url());
    registerGroup(a);
    EXPECT_EQ(a.Login(kGroup, kPassword), S_OK);
}

TEST(ServerKit, StoppedServerAndLimits)
{
    // The server takes 4000 bytes and the component 100000, so the sizes below meet one limit at a
    // time: 200000 is over the component's own, 8000 passes that but is over the server's, and 100
    // passes both. Both refusals must reach the caller as the same result.
    DavServer server({"--max-bytes", "4000"});
    ASSERT_TRUE(server.AddGroup(kGroup, kPassword));
    ASSERT_TRUE(server.Start());
    WebDavConfig config;
    config.maxFileBytes = 100000;
    Computer a("a", server.url(), config);
    registerGroup(a);
    ASSERT_EQ(a.Login(kGroup, kPassword), S_OK);

    struct Case {
        const char* what;
        int type;
        std::string name;
        size_t bytes;
        HRESULT result;
    };
    const Case cases[] = {
        {"over our own limit", 2, "big.xml", 200000, SYNC_E_FILE_TOO_LARGE},
        {"over the server's limit (413)", 2, "mid.xml", 8000, SYNC_E_FILE_TOO_LARGE},
        {"small enough", 2, "ok.xml", 100, S_OK},
    };
    for (const Case& c : cases) {
        a.Save(c.type, c.name, std::string(c.bytes, 'x'));
        std::vector<FileResult> files;
        a.Synchronize(c.type, &files);
        // Without this flag a run that does not report the file at all would pass, as the loop
        // would compare nothing.
        bool seen = false;
        for (const FileResult& f : files) {
            if (f.name == c.name) {
                seen = true;
                EXPECT_EQ(uint32_t(f.result), uint32_t(c.result)) << c.what;
            }
        }
        EXPECT_TRUE(seen) << c.what;
        // Takes the save back, so that a refused file is not still pending when the next case
        // runs.
        a.sync().UndoFile(c.type, CStringW::FromUtf8(c.name));
    }

    // The 101st plan: the group already shares 100.
    const QString plans = server.dataDir(kGroup) + "/間取り図";
    // The plans are written straight into the server's data folder, which fills the group to its
    // limit without a hundred uploads.
    for (int i = 0; i < 100; ++i) {
        QFile p(plans + QString("/plan%1.rpz").arg(i));
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write("p");
    }
    a.Save(1, "one-too-many", "plan");
    std::vector<FileResult> files;
    a.Synchronize(1, &files);
    bool refused = false;
    for (const FileResult& f : files)
        refused |= f.name == "one-too-many" && f.result == SYNC_E_TOO_MANY_PLANS;
    EXPECT_TRUE(refused);

    // With the server gone the calls differ: CheckConnection is accepted and names the trouble
    // through the sink, while a login and a run both end in E_UNEXPECTED.
    server.Stop();
    EXPECT_EQ(a.sync().CheckConnection(), S_OK);
    EXPECT_EQ(uint32_t(a.sink().Next()), uint32_t(SYNC_E_NO_CONNECTION));
    EXPECT_EQ(uint32_t(a.Login(kGroup, kPassword)), uint32_t(E_UNEXPECTED));
    EXPECT_EQ(uint32_t(a.Synchronize(2)), uint32_t(E_UNEXPECTED));
}

TEST(ServerKit, TlsIsVerifiedAndTheOfficesCertificateIsAccepted)
{
    const std::string root = BrinkeltDataRoot().str();
    const QString cert = QString::fromStdString(root + "/cert.pem");
    const QString key = QString::fromStdString(root + "/key.pem");
    // A self-signed certificate, so no authority known to the system vouches for it and the file
    // itself can serve as the trusted one below. The name is given as a subjectAltName, which is
    // what TLS clients compare with the host. With -nodes the key has no passphrase that someone
    // would have to type at the start.
    ASSERT_EQ(RunProgram("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                                     "-addext", "subjectAltName=DNS:localhost", "-keyout", key, "-out", cert}),
              0);
    // The server's workers read the key too.
    QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    DavServer server({"--tls", cert, key});
    ASSERT_TRUE(server.AddGroup(kGroup, kPassword));
    ASSERT_TRUE(server.Start());
    {
        // The default configuration names no certificate file, so the connection must fail even
        // though the group and the password are right.
        Computer strict("strict", server.url("https"));
        EXPECT_EQ(uint32_t(strict.Login(kGroup, kPassword)), uint32_t(E_UNEXPECTED));
    }
    WebDavConfig config;
    // The only difference from the strict computer; registration and login then work over the same
    // https address.
    config.dav.caFile = cert.toStdString();
    Computer office("office", server.url("https"), config);
    registerGroup(office);
    EXPECT_EQ(office.Login(kGroup, kPassword), S_OK);
    // Credentials never go over plain HTTP to another computer.
    Computer plain("plain", "http://192.0.2.1:8080");
    // The address belongs to a block reserved for documentation, so no real computer is meant. A
    // stopped server makes a login answer E_UNEXPECTED; the different code here marks the refusal.
    EXPECT_EQ(uint32_t(plain.Login(kGroup, kPassword)), uint32_t(SYNC_E_NO_CONNECTION));
}

// Bad names and cut downloads come from a server that misbehaves on purpose.
class BadServer : public ::testing::Test {
protected:
    // Writes the script the fake server reads, starts the server and waits until it answers. The
    // arguments are pasted into JSON as they are: listing must be a string with its quotes, files
    // an object, and more either empty or further members starting with a comma. The process must
    // not be running, so a test that calls this twice kills it first.
    void start(const std::string& listing, const std::string& files, const std::string& more = {})
    {
        const QString script = QString::fromStdString(BrinkeltDataRoot().str() + "/fake.json");
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString("{\"listing\": " + listing + ", \"files\": " + files + more + "}"));
        f.close();
        // A restarted server keeps its port: the computers know it.
        if (!m_port)
            m_port = FreeLoopbackPort();
        m_process.start("python3", {QString(BRINKELT_TEST_DATA_DIR) + "/fake_dav.py", QString::number(m_port), script});
        ASSERT_TRUE(m_process.waitForStarted());
        // Up once it answers; a busy machine may take a while to start Python.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool answers = false;
        // The path is not in the script, so 404 is the sign that the server is up; until it
        // listens, curlStatus gives 0. The loop also ends when the process dies, so a broken
        // script fails at once and not after the full minute.
        while (!(answers = curlStatus({"http://127.0.0.1:" + QString::number(m_port) + "/none"}) == 404)
               && m_process.state() == QProcess::Running && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(answers) << "the misbehaving server did not come up";
    }
    void TearDown() override
    {
        // Waiting after the kill lets the process end before the QProcess is destroyed or started
        // again.
        m_process.kill();
        m_process.waitForFinished();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    FreshComputerRoot m_root;
    // 0 until the first start picks a port; later starts in the same test use it again.
    int m_port = 0;
    QProcess m_process;
};

// Builds a multistatus answer as a JSON string, outer quotes included. Inside it the XML uses
// single quotes and &quot;, so nothing needs a JSON escape. Hrefs go in as given, already
// percent-encoded, and each entry gets the same ETag.
std::string listingOf(const std::vector<std::string>& hrefs)
{
    std::string out = "\"<?xml version='1.0'?><D:multistatus xmlns:D='DAV:'>";
    for (const std::string& h : hrefs)
        out += "<D:response><D:href>" + h + "</D:href><D:propstat><D:prop><D:getetag>&quot;e1&quot;</D:getetag>"
               "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
    return out + "</D:multistatus>\"";
}

TEST_F(BadServer, NamesThatAreNotPlainStayOffTheDisk)
{
    const std::string folder = std::string("/g1234567/") + kRules + "/";
    // Four names must be refused. Once decoded, %2F is a slash, so one name would climb out of the
    // folder and one would land in a subfolder; %01 is a control character; the last is the parent
    // folder itself. The folder's own entry comes first, as in a real listing, and is not a file.
    // The climbing name has a body too, so a component that asked for it would get one.
    start(listingOf({folder, folder + "..%2Fescape.xml", folder + "sub%2Fx.xml", folder + "ctl%01.xml",
                     folder + "..", folder + "fine.xml"}),
          "{\"" + folder + "fine.xml\": {\"body\": \"good\"}, \"" + folder + "..%2Fescape.xml\": {\"body\": \"bad\"}}");
    Computer a("a", url());
    a.sync().Login(CStringW(u"g1234567"), CStringW(u"password"));
    ASSERT_EQ(a.sink().Next(), S_OK);
    std::vector<FileResult> files;
    ASSERT_EQ(a.Synchronize(2, &files), S_OK);
    int refused = 0;
    for (const FileResult& f : files) {
        if (f.name == "fine.xml")
            EXPECT_EQ(f.result, S_OK);
        else
            refused += f.result == SYNC_E_BAD_NAME;
    }
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(a.Read(2, "fine.xml"), "good");
    // Nothing beside the rules folder, and nothing but the good file in it.
    std::vector<std::string> present;
    // Walks everything this computer has on disk, not just the rules folder, so a file that
    // escaped to a place beside it is found as well. The component's own state.db is left out.
    for (const auto& e : std::filesystem::recursive_directory_iterator(BrinkeltDataRoot().str() + "/a"))
        if (e.is_regular_file() && e.path().filename() != "state.db")
            present.push_back(e.path().lexically_relative(BrinkeltDataRoot().str() + "/a").string());
    EXPECT_EQ(present, std::vector<std::string> {"表示ルール/fine.xml"});
}

TEST_F(BadServer, CutDownloadAndBrokenListingChangeNothing)
{
    const std::string folder = std::string("/g1234567/") + kRules + "/";
    // The server announces 4000 bytes but sends fewer.
    start(listingOf({folder, folder + "r.xml"}), "{\"" + folder + "r.xml\": {\"body\": \"" + std::string(4000, 'n') + "\", \"cut\": true}}");
    Computer a("a", url());
    a.sync().Login(CStringW(u"g1234567"), CStringW(u"password"));
    ASSERT_EQ(a.sink().Next(), S_OK);
    std::filesystem::create_directories(a.folder(2));
    // Written straight to disk and not through Save, so the component was never told of this file.
    std::ofstream(a.path(2, "r.xml")) << "ours";
    std::vector<FileResult> files;
    a.Synchronize(2, &files);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].result, S_OK);
    EXPECT_EQ(a.Read(2, "r.xml"), "ours");
    // No half file left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(a.folder(2)), std::filesystem::directory_iterator()), 1);
}

// A new version of a file this computer has comes without a length or
// chunks, ending with the connection: it is taken only when the listing's
// length or the ETag (the kit's is the content's digest) shows it whole; a
// body cut short keeps the old file and is not recorded as known.
TEST_F(BadServer, ABodyEndedByTheConnectionIsTakenOnlyWhenShownWhole)
{
    const std::string folder = std::string("/g1234567/") + kRules + "/";
    const std::string body(4000, 'n');
    const std::string digest =
        QCryptographicHash::hash(QByteArray::fromStdString(body), QCryptographicHash::Sha1).toBase64().toStdString();
    // One listing with the folder and r.xml. A null length leaves the property out, so that only
    // the ETag can vouch for the body.
    auto listing = [&](const std::string& etag, const char* length) {
        const std::string lengthProp =
            length ? std::string("<D:getcontentlength>") + length + "</D:getcontentlength>" : std::string();
        return "\"<?xml version='1.0'?><D:multistatus xmlns:D='DAV:'><D:response><D:href>" + folder
               + "</D:href></D:response><D:response><D:href>" + folder + "r.xml</D:href><D:propstat><D:prop><D:getetag>"
               + etag + "</D:getetag>" + lengthProp
               + "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>\"";
    };
    // In the third and fourth rows the ETag is the digest of all 4000 bytes: the cut body hashes
    // to something else and is refused, the whole one matches and is taken. In the fifth row all
    // bytes arrive too, but neither a length nor a digest shows it, so the old file stays. The
    // first ETag also carries a line break as character references.
    const struct {
        const char* what;
        std::string etag; // as listed, XML-escaped
        const char* length; // nullptr: not listed
        const char* answer; // how the server sends the body
        bool taken;
    } cases[] = {
        {"cut, the listing gives the length", "&quot;e1&#13;&#10;X-Injected: 1&quot;", "4000", "\"unframed\": true", false},
        {"cut, no length anywhere", "&quot;e1&quot;", nullptr, "\"unframed\": true", false},
        {"cut, the ETag is the whole body's digest", "&quot;" + digest + "&quot;", nullptr, "\"unframed\": true", false},
        {"whole, the ETag is its digest", "&quot;" + digest + "&quot;", nullptr, "\"unframed\": \"whole\"", true},
        {"whole, an ETag that tells nothing", "&quot;e1&quot;", nullptr, "\"unframed\": \"whole\"", false},
        {"shorter than its own Content-Length", "&quot;e1&quot;", nullptr, "\"cut\": true", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs the server twice, first with the old version and then with the new one,
        // and a QProcess cannot be started while it runs.
        auto restart = [&](const std::string& list, const std::string& file) {
            if (m_process.state() != QProcess::NotRunning) {
                m_process.kill();
                m_process.waitForFinished();
            }
            start(list, "{\"" + folder + "r.xml\": {" + file + "}}");
        };
        // The old version, whole.
        restart(listing("&quot;e0&quot;", "3"), "\"body\": \"old\", \"etag\": \"\\\"e0\\\"\"");
        // A new computer for each case, so nothing known from an earlier one decides the result.
        Computer a("a" + std::to_string(n++), url());
        a.sync().Login(CStringW(u"g1234567"), CStringW(u"password"));
        ASSERT_EQ(a.sink().Next(), S_OK);
        ASSERT_EQ(a.Synchronize(2), S_OK);
        ASSERT_EQ(a.Read(2, "r.xml"), "old");

        restart(listing(c.etag, c.length), "\"body\": \"" + body + "\", " + c.answer);
        std::vector<FileResult> files;
        a.Synchronize(2, &files);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].result == S_OK, c.taken);
        EXPECT_EQ(a.Read(2, "r.xml"), c.taken ? body : "old");
        // No half file left beside it; a refused body stays news.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(a.folder(2)), std::filesystem::directory_iterator()), 1);
        a.sync().QueryUpdate(2);
        // S_OK means the group has news and S_FALSE that it has none, so a file that was taken
        // gives S_FALSE.
        EXPECT_EQ(a.sink().Next(), c.taken ? S_FALSE : S_OK);
    }
}

// A listing of 150 files brings no more than the count limit of its type,
// and a byte budget stops what is left; each file held back says why. What
// earlier runs brought counts too: running again brings nothing more.
TEST_F(BadServer, FetchingStopsAtTheCountLimitsAndTheByteBudget)
{
    struct Case {
        const char* what;
        int type;
        long long budget;
        int fetched;
        HRESULT heldBackAs;
    };
    // Each body is the 4 bytes "plan", 600 for all 150, so a budget of 1 << 30 is never reached
    // and the first two rows test the count alone. In the last row 40 / 4 = 10 files fit, far
    // below the plan limit. Held back are then 50, 30 and 140.
    const Case cases[] = {
        {"the plan limit", 1, 1LL << 30, 100, SYNC_E_TOO_MANY_PLANS},
        {"the rule limit", 2, 1LL << 30, 120, SYNC_E_TOO_MANY_RULES},
        {"the byte budget", 1, 40, 10, SYNC_E_FILE_TOO_LARGE},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "/g1234567/" + std::string(c.type == 1 ? "%E9%96%93%E5%8F%96%E3%82%8A%E5%9B%B3" : kRules) + "/";
        std::vector<std::string> hrefs {folder};
        std::string files = "{";
        for (int i = 0; i < 150; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, c.type == 1 ? "p%03d.rpz" : "r%03d.xml", i);
            hrefs.push_back(folder + name);
            files += std::string(i ? "," : "") + "\"" + folder + name + "\": {\"body\": \"plan\", \"etag\": \"\\\"e1\\\"\"}";
        }
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
        start(listingOf(hrefs), files + "}");
        WebDavConfig config;
        config.maxFetchBytes = c.budget;
        // Set here, so the 120 of the rule row comes from this line; the plan row's 100 is not set
        // by the test.
        config.maxRules = 120;
        Computer a("c" + std::to_string(n++), url(), config);
        a.sync().Login(CStringW(u"g1234567"), CStringW(u"password"));
        ASSERT_EQ(a.sink().Next(), S_OK);
        // The second run must fetch nothing, yet report the same number of files as held back as
        // the first.
        for (int run = 0; run < 2; ++run) {
            std::vector<FileResult> results;
            a.Synchronize(c.type, &results);
            int fetched = 0, heldBack = 0;
            for (const FileResult& f : results) {
                fetched += f.result == S_OK && f.state == SYNC_STATE_FETCHED;
                heldBack += f.result == c.heldBackAs;
            }
            EXPECT_EQ(fetched, run == 0 ? c.fetched : 0) << run;
            EXPECT_EQ(heldBack, 150 - c.fetched) << run;
            int onDisk = 0;
            // Recursive, because a plan lies in a subfolder of its own and not directly in the
            // type's folder.
            for (const auto& e : std::filesystem::recursive_directory_iterator(a.folder(c.type)))
                onDisk += e.is_regular_file();
            EXPECT_EQ(onDisk, c.fetched) << run;
        }
    }
}

// Another computer's write lands between our PUT (answered without an
// ETag) and our lookup: the ETag found is not the digest of our bytes, so it
// is not taken as ours, and our next save meets their write as a conflict
// instead of overwriting it.
TEST_F(BadServer, AWriteBetweenOurPutAndOurLookupIsNotTakenForOurs)
{
    const std::string folder = std::string("/g1234567/") + kRules + "/";
    const std::string file = folder + "r.xml";
    const std::string theirs =
        "<?xml version='1.0'?><D:multistatus xmlns:D='DAV:'><D:response><D:href>" + file
        + "</D:href><D:propstat><D:prop><D:getetag>&quot;theirs&quot;</D:getetag></D:prop>"
          "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>";
    std::string listing = theirs;
    // The first response in the text is the file's, so the folder's entry goes in before it. The
    // lookup answers with the text without the folder, the later listing with it.
    listing.insert(listing.find("<D:response>"), "<D:response><D:href>" + folder + "</D:href></D:response>");
    // The first listing (before our save) is empty but for the folder.
    start("\"<?xml version='1.0'?><D:multistatus xmlns:D='DAV:'><D:response><D:href>" + folder
              + "</D:href></D:response></D:multistatus>\"",
          "{\"" + file + "\": {\"body\": \"their text\", \"etag\": \"\\\"theirs\\\"\"}}",
          ", \"puts\": [\"" + file + "\"], \"lookups\": {\"" + file + "\": \"" + theirs + "\"}");
    Computer a("a", url());
    a.sync().Login(CStringW(u"g1234567"), CStringW(u"password"));
    ASSERT_EQ(a.sink().Next(), S_OK);
    a.Save(2, "r.xml", "my text");
    std::vector<FileResult> files;
    ASSERT_EQ(a.Synchronize(2, &files), S_OK);
    ASSERT_EQ(files.size(), 1u);
    // The save counts as sent although the component could not learn the ETag of its own bytes.
    EXPECT_EQ(files[0].state, SYNC_STATE_SENT);

    // The server now lists their version under the ETag the lookup saw.
    m_process.kill();
    m_process.waitForFinished();
    // Here the outer quotes are added by hand, since the text was built as plain XML for the
    // lookup as well.
    start("\"" + listing + "\"",
          "{\"" + file + "\": {\"body\": \"their text\", \"etag\": \"\\\"theirs\\\"\"}}",
          ", \"puts\": [\"" + file + "\"]");
    a.Save(2, "r.xml", "my second text");
    // The run itself succeeds; the conflict is told only in the file's own result.
    ASSERT_EQ(a.Synchronize(2, &files), S_OK);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(uint32_t(files[0].result), uint32_t(SYNC_E_CONFLICT));
    EXPECT_EQ(files[0].conflict, SYNC_CONFLICT_KEEP_LOCAL_COPY);
    EXPECT_EQ(a.Read(2, "r.xml"), "my second text");
}

// The parser turns the two character references into CR and LF. An ETag sent back in a request
// header with these in it would begin a header line of its own, so they are dropped and the text
// on both sides closes up.
TEST(DavListing, ControlCharactersNeverLeaveAnETag)
{
    const std::string body =
        "<?xml version='1.0'?><D:multistatus xmlns:D='DAV:'><D:response><D:href>/g/f/a.xml</D:href><D:propstat>"
        "<D:prop><D:getetag>\"e1&#13;&#10;X-Injected: 1\"</D:getetag></D:prop><D:status>HTTP/1.1 200 OK</D:status>"
        "</D:propstat></D:response></D:multistatus>";
    std::vector<DavEntry> entries;
    ASSERT_TRUE(ParseDavListing(body, "/g/f/", entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].etag, "\"e1X-Injected: 1\"");
}

// Credentials go over plain HTTP only to this computer, read as curl reads
// the address: tricks that put 127.0.0.1 somewhere else in the text fail.
TEST(WebDavClient, LoopbackIsReadAsCurlReadsTheAddress)
{
    // In the rows with # or ? before the @, the host ends at that character and the loopback
    // address is only fragment or query text. User info or a query makes the answer false even
    // when the host really is this computer.
    const struct {
        const char* url;
        bool loopback;
    } cases[] = {
        {"http://127.0.0.1:8080", true},
        {"http://127.12.0.9/", true},
        {"http://localhost:80/x", true},
        {"http://[::1]:8080/", true},
        {"http://127.0.0.1.example.net/", false},
        {"http://host#@127.0.0.1/", false},
        {"http://host?@127.0.0.1/", false},
        {"http://user@127.0.0.1/", false},
        {"http://user:pw@localhost/", false},
        {"http://127.0.0.1/?q", false},
        {"http://localhost./", false},
        {"http://[::2]/", false},
        {"http://192.0.2.1/", false},
        {"not a url", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebDavClient::IsLoopbackUrl(c.url), c.loopback) << c.url;
    // An address with a query or user info is refused before any request.
    const long before = WebDavClient::RequestCount();
    for (const char* base : {"https://share.example.jp/?x", "https://u@share.example.jp", "http://host#@127.0.0.1"}) {
        DavSettings settings;
        settings.baseUrl = base;
        WebDavClient client(settings);
        client.SetCredentials("g1234567", "password");
        EXPECT_TRUE(client.Propfind("/g1234567/", 0).refused) << base;
    }
    EXPECT_EQ(WebDavClient::RequestCount(), before);
}

TEST_F(BadServer, MalformedListingFailsTheCall)
{
    // The XML stops in the middle of an element, after the folder's own href. The run must fail as
    // a whole and not take this for an empty group.
    start("\"<multistatus><response><href>/g1234567/\"", "{}");
    Computer a("a", url());
    a.sync().Login(CStringW(u"g1234567"), CStringW(u"password"));
    ASSERT_EQ(a.sink().Next(), S_OK);
    EXPECT_EQ(uint32_t(a.Synchronize(2)), uint32_t(E_UNEXPECTED));
    // is_empty throws for a path that does not exist, so this also needs the rules folder to be
    // there after the failed run.
    EXPECT_TRUE(std::filesystem::is_empty(a.folder(2)));
}

TEST_F(BadServer, CancelEndsTheTransferAndKeepsTheLocalFile)
{
    const std::string folder = std::string("/g1234567/") + kRules + "/";
    start(listingOf({folder, folder + "slow.xml"}),
          "{\"" + folder + "slow.xml\": {\"body\": \"" + std::string(60000, 's') + "\", \"slow\": true}}");
    Computer a("a", url());
    a.sync().Login(CStringW(u"g1234567"), CStringW(u"password"));
    ASSERT_EQ(a.sink().Next(), S_OK);
    std::filesystem::create_directories(a.folder(2));
    std::ofstream(a.path(2, "slow.xml")) << "ours";
    // Called on the component itself, which only starts the run; the fixture's Synchronize would
    // return after the end, too late to cancel.
    ASSERT_EQ(a.sync().Synchronize(2), S_OK);
    // Gives the transfer time to begin, so that the cancel meets a running download.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(a.sync().CancelUpdate(), S_OK);
    // The whole body would take twelve seconds.
    EXPECT_NE(a.sink().Next(nullptr, 20000), S_OK);
    // A cancel that waited for the body to finish would fail here, even if the result and the
    // files were right.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    EXPECT_EQ(a.Read(2, "slow.xml"), "ours");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(a.folder(2)), std::filesystem::directory_iterator()), 1);
}

TEST_F(BadServer, ConnectionCheckTellsProxyTroubleApart)
{
    start(listingOf({}), "{}");
    struct Case {
        const char* what;
        std::string server;
        const char16_t* proxy; // nullptr: none
        HRESULT result;
    };
    // In the third row the fake server plays the proxy, as SetProxyInfo below gets its port. Names
    // ending in .invalid are reserved and never resolve, so the last row's proxy cannot be found
    // although the server behind it is up.
    const Case cases[] = {
        {"the server answers", url(), nullptr, S_OK},
        {"nothing listens", "http://127.0.0.1:" + std::to_string(FreeLoopbackPort()), nullptr, SYNC_E_NO_CONNECTION},
        {"the proxy wants credentials", "http://127.0.0.1:9", u"127.0.0.1", SYNC_E_PROXY_AUTH},
        {"the proxy cannot be found", url(), u"no-such-proxy.invalid", SYNC_E_PROXY_NEEDED},
    };
    for (const Case& c : cases) {
        // The row's index in the array makes the name, so each case has its own computer and no
        // proxy setting is carried over.
        Computer a(std::string("c") + std::to_string(&c - cases), c.server);
        if (c.proxy) {
            ASSERT_EQ(a.sync().SetProxyInfo(80, CStringW(c.proxy), m_port, 0, CStringW(), CStringW()), S_OK);
        }
        ASSERT_EQ(a.sync().CheckConnection(), S_OK);
        EXPECT_EQ(uint32_t(a.sink().Next()), uint32_t(c.result)) << c.what;
    }
}

} // namespace
