#pragma once

// What the sharing benchmarks share: the office's server kit started on
// loopback under a fresh folder in /tmp with one group, and a sink that
// hands the component's answers to the benchmark's thread in turn.

#include "platform/cloud/WebDavSynchronizer.h"

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline const char* const kBenchGroup = "benchgroup";
inline const char* const kBenchPassword = "bench-password";

class BenchSink : public ISyncNotify {
public:
    HRESULT OnComplete(HRESULT hr) override { return put(hr); }
    HRESULT OnCompleteWithList(HRESULT hr, std::shared_ptr<ISyncFileList>) override { return put(hr); }
    HRESULT OnProgress(int) override { return S_OK; }
    // The next answer, waited for.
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

inline void WriteBenchFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Apache with the kit's configuration in the foreground, on a free port,
// until the object ends; its folder is removed then. initOptions go to
// "nimbrel-admin init" after the folder and the port.
class BenchDavServer {
public:
    explicit BenchDavServer(const QStringList& initOptions = {})
    {
        char templ[] = "/tmp/nimbrel-bench-XXXXXX";
        dir = mkdtemp(templ);
        std::filesystem::permissions(dir, std::filesystem::perms(0755));
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int port = probe.serverPort();
        probe.close();
        const QString admin = QString(BRINKELT_SOURCE_DIR) + "/cloudsync/server/nimbrel-admin";
        const QString srv = QString::fromStdString(dir + "/srv");
        if (QProcess::execute(admin, QStringList{"init", srv, QString::number(port)} + initOptions) != 0) {
            std::fprintf(stderr, "nimbrel-admin init failed\n");
            return;
        }
        QProcess add;
        add.start(admin, {"add", srv, kBenchGroup});
        add.write(QByteArray(kBenchPassword) + "\n");
        add.closeWriteChannel();
        add.waitForFinished();
        m_httpd.start("/usr/sbin/apache2", {"-f", srv + "/httpd.conf", "-DFOREGROUND"});
        m_httpd.waitForStarted();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        url = "http://127.0.0.1:" + std::to_string(port);
    }
    ~BenchDavServer()
    {
        m_httpd.terminate();
        m_httpd.waitForFinished();
        QDir(QString::fromStdString(dir)).removeRecursively();
    }
    BenchDavServer(const BenchDavServer&) = delete;
    BenchDavServer& operator=(const BenchDavServer&) = delete;

    // Empty when the kit could not be set up.
    bool Running() const { return !url.empty(); }

    std::string dir;
    std::string url;

private:
    QProcess m_httpd;
};
