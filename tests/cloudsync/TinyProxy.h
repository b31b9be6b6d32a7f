#pragma once

// A real HTTP proxy for the proxy tests: tinyproxy in the foreground on a
// free loopback port, in a folder of its own, optionally asking for a user
// name and password (BasicAuth, 407 without them). Its log names every
// request it was given ("GET http://...", "CONNECT host:port"), so a test
// can tell that a request went through it.

#include "platform/cloud/DavTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <chrono>
#include <string>
#include <thread>

#include <stdlib.h>

class TinyProxy {
public:
    // With a user name the proxy asks for BasicAuth.
    explicit TinyProxy(std::string user = {}, std::string password = {})
        : m_user(std::move(user)), m_password(std::move(password))
    {
        char templ[] = "/tmp/brinkelt-tinyproxy-XXXXXX";
        m_dir = QString::fromLocal8Bit(mkdtemp(templ));
    }

    ~TinyProxy()
    {
        Stop();
        QDir(m_dir).removeRecursively();
    }

    TinyProxy(const TinyProxy&) = delete;
    TinyProxy& operator=(const TinyProxy&) = delete;

    // Up once tinyproxy itself listens; a port another program took in the
    // meantime makes it exit, and a new port is tried.
    bool Start()
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_port = FreeLoopbackPort();
            if (!WriteConfig())
                return false;
            QFile::remove(logPath());
            m_process.setProcessChannelMode(QProcess::MergedChannels);
            m_process.setStandardOutputFile(m_dir + "/stdout.txt");
            m_process.start("/usr/bin/tinyproxy", {"-d", "-c", m_dir + "/tinyproxy.conf"});
            if (!m_process.waitForStarted(20000))
                return false;
            for (int i = 0; i < 400 && m_process.state() == QProcess::Running; ++i) {
                if (Log().contains("Accepting connections"))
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

    int port() const { return m_port; }
    // "127.0.0.1:port", as a proxy setting names it.
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::string url() const { return "http://" + address(); }
    QString logPath() const { return m_dir + "/tinyproxy.log"; }

    // The log as written so far.
    QString Log() const
    {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // How many requests the proxy was given whose request line holds `text`
    // (e.g. "GET http://127.0.0.1:8080/proxytest/", "CONNECT localhost:").
    int Requests(const QString& text) const
    {
        int n = 0;
        for (const QString& line : Log().split('\n'))
            if (line.contains("Request (file descriptor") && line.contains(text))
                ++n;
        return n;
    }

private:
    bool WriteConfig()
    {
        QFile conf(m_dir + "/tinyproxy.conf");
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QByteArray text = "Port " + QByteArray::number(m_port) + "\n"
                          "Listen 127.0.0.1\n"
                          "Timeout 30\n"
                          "LogFile \"" + logPath().toLocal8Bit() + "\"\n"
                          "LogLevel Info\n"
                          "MaxClients 20\n"
                          "Allow 127.0.0.1\n"
                          "DisableViaHeader Yes\n";
        if (!m_user.empty())
            text += "BasicAuth " + QByteArray::fromStdString(m_user) + " " + QByteArray::fromStdString(m_password) + "\n";
        return conf.write(text) == text.size();
    }

    std::string m_user, m_password;
    QString m_dir;
    int m_port = 0;
    QProcess m_process;
};
