#pragma once

// A real WebDAV server for the sharing tests: Apache httpd set up by the
// office's kit (cloudsync/server) in a folder of its own, on a free loopback
// port, stopped by its process id. And a sink that waits for the
// component's answers.

#include "cloudsync/ISynchronizer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

inline const std::string kAdmin = std::string(BRINKELT_SOURCE_DIR) + "/cloudsync/server/nimbrel-admin";

inline int FreeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Runs a program; its standard input is `input`. Returns the exit code.
inline int RunProgram(const QString& program, const QStringList& args, const QByteArray& input = {}, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class DavServer {
public:
    // `extra`: options of "nimbrel-admin init" (--max-bytes, --tls).
    explicit DavServer(const QStringList& extra = {})
    {
        // Outside the test's private root: when run by root the server's
        // workers are www-data and must reach the folder.
        char templ[] = "/tmp/nimbrel-dav-XXXXXX";
        m_dir = QString::fromLocal8Bit(mkdtemp(templ));
        QFile::setPermissions(m_dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                         | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                         | QFileDevice::ExeOther);
        m_port = FreeLoopbackPort();
        QStringList args {"init", serverDir(), QString::number(m_port)};
        args += extra;
        EXPECT_EQ(RunProgram(QString::fromStdString(kAdmin), args), 0);
    }

    ~DavServer()
    {
        Stop();
        QDir(m_dir).removeRecursively();
    }

    QString serverDir() const { return m_dir + "/srv"; }
    QString dataDir(const QString& group) const { return serverDir() + "/data/" + group; }
    int port() const { return m_port; }
    std::string url(const char* scheme = "http") const
    {
        return std::string(scheme) + "://" + (std::string(scheme) == "https" ? "localhost" : "127.0.0.1") + ":"
               + std::to_string(m_port);
    }

    bool AddGroup(const QString& group, const QString& password)
    {
        return RunProgram(QString::fromStdString(kAdmin), {"add", serverDir(), group}, (password + "\n").toUtf8()) == 0;
    }

    bool Start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("/usr/sbin/apache2", {"-f", serverDir() + "/httpd.conf", "-DFOREGROUND"});
        if (!m_process.waitForStarted(20000))
            return false;
        for (int i = 0; i < 200; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a {};
            a.sin_family = AF_INET;
            a.sin_port = htons(uint16_t(m_port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(fd);
            if (up)
                return true;
            if (m_process.state() != QProcess::Running)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QString m_dir;
    int m_port = 0;
    QProcess m_process;
};

// Keeps every answer of the component and lets a test wait for the next.
class WaitingSink : public ISyncNotify {
public:
    HRESULT OnComplete(HRESULT hr) override
    {
        std::lock_guard lock(m_lock);
        m_results.push_back(hr);
        m_lists.push_back(nullptr);
        m_wake.notify_all();
        return S_OK;
    }
    HRESULT OnCompleteWithList(HRESULT hr, std::shared_ptr<ISyncFileList> list) override
    {
        std::lock_guard lock(m_lock);
        m_results.push_back(hr);
        m_lists.push_back(std::move(list));
        m_wake.notify_all();
        return S_OK;
    }
    HRESULT OnProgress(int) override { return S_OK; }

    // The next answer; E_PENDING-like 0x8000000A when none came in time.
    HRESULT Next(std::shared_ptr<ISyncFileList>* list = nullptr, int timeoutMs = 60000)
    {
        std::unique_lock lock(m_lock);
        if (!m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_taken < m_results.size(); }))
            return HRESULT(0x8000000Au);
        if (list)
            *list = m_lists[m_taken];
        return m_results[m_taken++];
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<HRESULT> m_results;
    std::vector<std::shared_ptr<ISyncFileList>> m_lists;
    size_t m_taken = 0;
};
