/*
 * Lets code that finds and starts programs run against a desktop made for one test. TestDesktop
 * points the XDG variables at a temporary folder, which the test fills with entries, defaults and
 * scripts, and restores the saved environment at its end. StartCapture hooks the start itself and
 * records it. The environment belongs to the whole process, so nested desktops must end in reverse
 * order.
 */
#pragma once

// A desktop of the test's own: XDG folders under a temporary folder with
// desktop entries, mimeapps.list and stub programs, and a capture of what
// would be started.

#include "platform/text/CString.h"
#include "platform/ui/ShellOpen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TestDesktop {
public:
    TestDesktop()
    {
        // Saved before anything changes. An unset variable is kept as nullopt, not "", because the
        // destructor must unset it again. PATH is saved here though only the two PATH methods
        // change it.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS",
                                 "XDG_CURRENT_DESKTOP", "PATH"}) {
            const char* v = getenv(name);
            m_saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        QDir(m_dir.path()).mkpath("data/applications");
        QDir(m_dir.path()).mkpath("config");
        QDir(m_dir.path()).mkpath("etc");
        QDir(m_dir.path()).mkpath("sys/applications");
        QDir(m_dir.path()).mkpath("bin");
        setenv("XDG_DATA_HOME", (m_dir.path() + "/data").toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_DIRS", (m_dir.path() + "/etc").toLocal8Bit().constData(), 1);
        // The system's entries stay out; its MIME database stays in.
        setenv("XDG_DATA_DIRS", (m_dir.path() + "/sys:/usr/share").toLocal8Bit().constData(), 1);
        unsetenv("XDG_CURRENT_DESKTOP");
    }
    ~TestDesktop()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    QString Path(const QString& relative) const { return m_dir.path() + "/" + relative; }
    QString Bin() const { return Path("bin"); }

    void Entry(const QString& id, const QString& exec, const QString& more = QString()) const
    {
        // more stands directly before Exec=, so it must be whole lines, each closed by a newline.
        // The same id again replaces the entry.
        Write("data/applications/" + id,
              ("[Desktop Entry]\nType=Application\nName=Stub\n" + more + "Exec=" + exec + "\n").toUtf8());
    }
    void Default(const QString& mime, const QString& ids) const
    {
        QFile f(Path("data/applications/mimeapps.list"));
        // Asked before the open, which creates the file: the heading is written once, and later
        // calls append below it.
        const bool fresh = !f.exists();
        f.open(QIODevice::Append);
        if (fresh)
            f.write("[Default Applications]\n");
        f.write((mime + "=" + ids + "\n").toUtf8());
    }
    // A program in bin: a script of body, executable or not.
    QString Program(const QString& name, const QByteArray& body, bool executable = true) const
    {
        const QString path = Bin() + "/" + name;
        Write("bin/" + name, body);
        // Set in both cases, so a name written again also loses an earlier execute right.
        QFile::setPermissions(path, executable ? QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner
                                               : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }
    void Write(const QString& relative, const QByteArray& bytes) const
    {
        // Opening creates no folders, so relative must lie in one that exists, such as those the
        // constructor makes.
        QFile f(Path(relative));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    // Only bin on the PATH: no xdg-open, no xdg-mime.
    void OnlyBinOnPath() const { setenv("PATH", Bin().toLocal8Bit().constData(), 1); }
    void BinFirstOnPath() const
    {
        // Builds on the saved PATH, not the current one, so repeated calls do not pile up and
        // OnlyBinOnPath can be undone.
        const auto& old = m_saved.at("PATH");
        setenv("PATH", (Bin().toStdString() + ":" + (old ? *old : std::string("/usr/bin:/bin"))).c_str(), 1);
    }

private:
    QTemporaryDir m_dir;
    std::map<std::string, std::optional<std::string>> m_saved;
};

// Keeps what would have been started instead of starting it.
class StartCapture {
public:
    struct Call {
        CString program;
        std::vector<CString> args;
    };
    StartCapture()
    {
        SetStartProgramHook([this](const CString& program, const std::vector<CString>& args) {
            calls.push_back({program, args});
            // Read at each start, so a test can change it midway; the call is recorded even when
            // this is FALSE.
            return started;
        });
    }
    ~StartCapture() { SetStartProgramHook({}); }
    std::vector<Call> calls;
    BOOL started = TRUE;
};
