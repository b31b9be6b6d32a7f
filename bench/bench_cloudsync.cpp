// The sharing component on loopback: 100 plans of 2 MB and 200 rules made
// on one computer, then fetched by another (first fetch), synchronised with
// nothing new, and after one changed plan; times and request counts beside
// curl fetching the same files in one run. Starts its own Apache from the
// office's kit in a folder under /tmp and stops it at the end.
#include "BenchSupport.h"

#include "platform/cloud/WebDavSynchronizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

const char* const kGroup = "benchgroup";
const char* const kPassword = "bench-password";

class Sink : public ISyncNotify {
public:
    HRESULT OnComplete(HRESULT hr) override { return put(hr); }
    HRESULT OnCompleteWithList(HRESULT hr, std::shared_ptr<ISyncFileList>) override { return put(hr); }
    HRESULT OnProgress(int) override { return S_OK; }
    HRESULT Next()
    {
        std::unique_lock lock(m_lock);
        m_wake.wait(lock, [this] { return !m_results.empty(); });
        const HRESULT hr = m_results.front();
        m_results.erase(m_results.begin());
        return hr;
    }

private:
    HRESULT put(HRESULT hr)
    {
        std::lock_guard lock(m_lock);
        m_results.push_back(hr);
        m_wake.notify_all();
        return S_OK;
    }
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<HRESULT> m_results;
};

struct Computer {
    std::string root;
    std::shared_ptr<Sink> sink = std::make_shared<Sink>();
    std::unique_ptr<WebDavSynchronizer> sync;

    Computer(const std::string& folder, const std::string& url)
        : root(folder)
    {
        std::filesystem::create_directories(root);
        WebDavConfig config;
        config.dav.baseUrl = url;
        config.stateFile = root + "/state.db";
        sync = std::make_unique<WebDavSynchronizer>(config);
        sync->AdviseSink(sink);
        sync->OpenFolder(1, CStringW::FromUtf8(root + "/plans"));
        sync->OpenFolder(2, CStringW::FromUtf8(root + "/rules"));
    }
    ~Computer() { sync->UnadviseSink(sink); }

    HRESULT run(int type)
    {
        const HRESULT r = sync->Synchronize(type);
        return r == S_OK ? sink->Next() : r;
    }
};

void writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Times both types' runs on the computer; prints seconds and requests.
void timed(const char* what, Computer& c)
{
    const long before = WebDavClient::RequestCount();
    const auto t0 = std::chrono::steady_clock::now();
    const HRESULT plans = c.run(1);
    const HRESULT rules = c.run(2);
    printf("%-34s %8.3f s %6ld requests  (answers %x %x)\n", what, Seconds(t0), WebDavClient::RequestCount() - before,
           unsigned(plans), unsigned(rules));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    char templ[] = "/tmp/nimbrel-bench-XXXXXX";
    const std::string dir = mkdtemp(templ);
    std::filesystem::permissions(dir, std::filesystem::perms(0755));
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    const QString admin = QString(BRINKELT_SOURCE_DIR) + "/cloudsync/server/nimbrel-admin";
    const QString srv = QString::fromStdString(dir + "/srv");
    QProcess::execute(admin, {"init", srv, QString::number(port), "--max-bytes", "0"});
    QProcess add;
    add.start(admin, {"add", srv, kGroup});
    add.write(QByteArray(kPassword) + "\n");
    add.closeWriteChannel();
    add.waitForFinished();
    QProcess httpd;
    httpd.start("/usr/sbin/apache2", {"-f", srv + "/httpd.conf", "-DFOREGROUND"});
    httpd.waitForStarted();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string url = "http://127.0.0.1:" + std::to_string(port);

    {
        Computer a(dir + "/a", url);
        Computer b(dir + "/b", url);
        a.sync->AddGroup(CStringW::FromUtf8(kGroup), CStringW::FromUtf8(kPassword), CStringW(u"bench@example.jp"));
        a.sink->Next();
        a.sync->Login(CStringW::FromUtf8(kGroup), CStringW::FromUtf8(kPassword));
        b.sync->Login(CStringW::FromUtf8(kGroup), CStringW::FromUtf8(kPassword));
        printf("logins: %x %x\n", unsigned(a.sink->Next()), unsigned(b.sink->Next()));

        std::string plan(2 * 1024 * 1024, '\0');
        for (int i = 0; i < 100; ++i) {
            plan[0] = char(i);
            const std::string name = "plan" + std::to_string(i);
            writeFile(a.root + "/plans/" + name + "/" + name + ".rpz", plan);
            a.sync->SaveFile(1, CStringW::FromUtf8(name));
        }
        for (int i = 0; i < 200; ++i) {
            const std::string name = "rule" + std::to_string(i) + ".xml";
            writeFile(a.root + "/rules/" + name, "<rule n='" + std::to_string(i) + "'>" + std::string(2000, 'r') + "</rule>");
            a.sync->SaveFile(2, CStringW::FromUtf8(name));
        }
        timed("upload, 100 plans + 200 rules", a);
        timed("first fetch on the second computer", b);
        timed("no change", b);
        plan[1] = 'x';
        writeFile(a.root + "/plans/plan7/plan7.rpz", plan);
        a.sync->SaveFile(1, CStringW(u"plan7"));
        timed("one change sent", a);
        timed("one change fetched", b);
    }

    // curl fetching the same 300 files in one run, for comparison.
    const std::string config = dir + "/curl.cfg";
    {
        std::ofstream cfg(config);
        cfg << "user = \"" << kGroup << ":" << kPassword << "\"\n";
        for (int i = 0; i < 100; ++i)
            cfg << "url = \"" << url << "/" << kGroup << "/%E9%96%93%E5%8F%96%E3%82%8A%E5%9B%B3/plan" << i
                << ".rpz\"\noutput = \"" << dir << "/curl/p" << i << "\"\n";
        for (int i = 0; i < 200; ++i)
            cfg << "url = \"" << url << "/" << kGroup << "/%E8%A1%A8%E7%A4%BA%E3%83%AB%E3%83%BC%E3%83%AB/rule" << i
                << ".xml\"\noutput = \"" << dir << "/curl/r" << i << "\"\n";
    }
    const auto t0 = std::chrono::steady_clock::now();
    QProcess::execute("curl", {"-s", "--create-dirs", "-K", QString::fromStdString(config)});
    printf("%-34s %8.3f s %6d requests\n", "curl, the same 300 files", Seconds(t0), 300);

    httpd.terminate();
    httpd.waitForFinished();
    QDir(QString::fromStdString(dir)).removeRecursively();
    return 0;
}
