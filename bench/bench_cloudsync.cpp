// The sharing component on loopback: 100 plans of 2 MB and 200 rules made
// on one computer, then fetched by another (first fetch), synchronised with
// nothing new, and after one changed plan; times and request counts beside
// curl fetching the same files in one run. Starts its own Apache from the
// office's kit in a folder under /tmp and stops it at the end.
#include "BenchCloud.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

struct Computer {
    std::string root;
    std::shared_ptr<BenchSink> sink = std::make_shared<BenchSink>();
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
    BenchDavServer server({"--max-bytes", "0"});
    if (!server.Running())
        return 1;
    const std::string& dir = server.dir;
    const std::string& url = server.url;

    {
        Computer a(dir + "/a", url);
        Computer b(dir + "/b", url);
        a.sync->AddGroup(CStringW::FromUtf8(kBenchGroup), CStringW::FromUtf8(kBenchPassword), CStringW(u"bench@example.jp"));
        a.sink->Next();
        a.sync->Login(CStringW::FromUtf8(kBenchGroup), CStringW::FromUtf8(kBenchPassword));
        b.sync->Login(CStringW::FromUtf8(kBenchGroup), CStringW::FromUtf8(kBenchPassword));
        printf("logins: %x %x\n", unsigned(a.sink->Next()), unsigned(b.sink->Next()));

        std::string plan(2 * 1024 * 1024, '\0');
        for (int i = 0; i < 100; ++i) {
            plan[0] = char(i);
            const std::string name = "plan" + std::to_string(i);
            WriteBenchFile(a.root + "/plans/" + name + "/" + name + ".rpz", plan);
            a.sync->SaveFile(1, CStringW::FromUtf8(name));
        }
        for (int i = 0; i < 200; ++i) {
            const std::string name = "rule" + std::to_string(i) + ".xml";
            WriteBenchFile(a.root + "/rules/" + name, "<rule n='" + std::to_string(i) + "'>" + std::string(2000, 'r') + "</rule>");
            a.sync->SaveFile(2, CStringW::FromUtf8(name));
        }
        timed("upload, 100 plans + 200 rules", a);
        timed("first fetch on the second computer", b);
        timed("no change", b);
        plan[1] = 'x';
        WriteBenchFile(a.root + "/plans/plan7/plan7.rpz", plan);
        a.sync->SaveFile(1, CStringW(u"plan7"));
        timed("one change sent", a);
        timed("one change fetched", b);
    }

    // curl fetching the same 300 files in one run, for comparison.
    const std::string config = dir + "/curl.cfg";
    {
        std::ofstream cfg(config);
        cfg << "user = \"" << kBenchGroup << ":" << kBenchPassword << "\"\n";
        for (int i = 0; i < 100; ++i)
            cfg << "url = \"" << url << "/" << kBenchGroup << "/%E9%96%93%E5%8F%96%E3%82%8A%E5%9B%B3/plan" << i
                << ".rpz\"\noutput = \"" << dir << "/curl/p" << i << "\"\n";
        for (int i = 0; i < 200; ++i)
            cfg << "url = \"" << url << "/" << kBenchGroup << "/%E8%A1%A8%E7%A4%BA%E3%83%AB%E3%83%BC%E3%83%AB/rule" << i
                << ".xml\"\noutput = \"" << dir << "/curl/r" << i << "\"\n";
    }
    const auto t0 = std::chrono::steady_clock::now();
    QProcess::execute("curl", {"-s", "--create-dirs", "-K", QString::fromStdString(config)});
    printf("%-34s %8.3f s %6d requests\n", "curl, the same 300 files", Seconds(t0), 300);
    return 0;
}
