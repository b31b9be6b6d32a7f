#pragma once

// A real WebDAV server for the sharing tests: Apache httpd set up by the
// office's kit (cloudsync/server) in a folder of its own, on a free loopback
// port, stopped by its process id. And a sink that waits for the
// component's answers.

#include "platform/cloud/ISynchronizer.h"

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
    pid_t pid() const { return pid_t(m_process.processId()); }
    QString dataDir(const QString& group) const { return serverDir() + "/data/" + group; }
    int port() const { return m_port; }
    std::string url(const char* scheme = "http") const
    {
        return std::string(scheme) + "://" + (std::string(scheme) == "https" ? "localhost" : "127.0.0.1") + ":"
               + std::to_string(m_port);
    }

    // Lines of the test's own added to the kit's configuration before the
    // start (a slow line, for one).
    bool AppendConfig(const QByteArray& lines)
    {
        QFile conf(serverDir() + "/httpd.conf");
        return conf.open(QIODevice::Append) && conf.write("\n" + lines + "\n") == lines.size() + 2;
    }

    bool AddGroup(const QString& group, const QString& password)
    {
        return RunProgram(QString::fromStdString(kAdmin), {"add", serverDir(), group}, (password + "\n").toUtf8()) == 0;
    }

    // Another test may take the free port between the probe and the
    // server's bind (the server then exits, and a connect would reach the
    // other listener): the server is up only once its own process listens,
    // and a lost port is traded for a new one.
    bool Start()
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (attempt > 0 && !MoveToPort(FreeLoopbackPort()))
                return false;
            m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_process.start("/usr/sbin/apache2", {"-f", serverDir() + "/httpd.conf", "-DFOREGROUND"});
            if (!m_process.waitForStarted(20000))
                return false;
            for (int i = 0; i < 400 && m_process.state() == QProcess::Running; ++i) {
                if (ListensOnPort(pid_t(m_process.processId()), m_port))
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            Stop();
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
    // Whether process pid holds the socket listening on the loopback port.
    static bool ListensOnPort(pid_t pid, int port)
    {
        QFile table("/proc/net/tcp");
        if (!table.open(QIODevice::ReadOnly))
            return false;
        const QByteArray local = QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
        QByteArray inode;
        table.readLine(); // heading
        for (QByteArray line; !(line = table.readLine()).isEmpty();) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() > 9 && f[1] == local && f[3] == "0A")
                inode = f[9];
        }
        if (inode.isEmpty())
            return false;
        const QString fds = QString("/proc/%1/fd").arg(pid);
        const QString wanted = QString("socket:[%1]").arg(QString::fromLatin1(inode));
        char link[64];
        for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QByteArray path = (fds + "/" + fd).toLocal8Bit();
            const ssize_t n = readlink(path.constData(), link, sizeof link - 1);
            if (n > 0 && QString::fromLatin1(link, int(n)) == wanted)
                return true;
        }
        return false;
    }

    bool MoveToPort(int port)
    {
        QFile conf(serverDir() + "/httpd.conf");
        if (!conf.open(QIODevice::ReadOnly))
            return false;
        QByteArray text = conf.readAll();
        conf.close();
        const QByteArray from = ":" + QByteArray::number(m_port) + "\n", to = ":" + QByteArray::number(port) + "\n";
        const qsizetype at = text.indexOf("Listen ");
        const qsizetype end = at < 0 ? -1 : text.indexOf('\n', at);
        if (end < 0)
            return false;
        text.replace(at, end - at + 1, text.mid(at, end - at + 1).replace(from, to));
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) || conf.write(text) != text.size())
            return false;
        m_port = port;
        return true;
    }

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
