/*
 * Runs outside programs through QProcess in three ways: watched by a ChildProcess, detached, or
 * run to the end while an event loop turns. Each way first asks IsExecutableFile, then converts
 * paths and arguments with the same two helpers. ChildProcess keeps its QProcess between calls, so
 * Wait and GetExitCode have an answer only after a successful Start.
 */
#include "platform/system/Process.h"

#include "platform/system/FileSystem.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString native(const CString& path)
{
    return QString::fromStdString(NativePath(path));
}

// Arguments are converted as text only; unlike the program and the folder they do not go through
// NativePath.
QStringList nativeArgs(const std::vector<CString>& args)
{
    QStringList list;
    for (const CString& a : args)
        list << ToQString(a);
    return list;
}

} // namespace

ChildProcess::ChildProcess() = default;

// Callers wait for the end of what they start; one still running here is
// stopped with the watcher.
ChildProcess::~ChildProcess() = default;

BOOL ChildProcess::Start(const CString& program, const std::vector<CString>& args, const CString& workFolder)
{
    if (!IsExecutableFile(program))
        return FALSE;
    // Starting again destroys the former QProcess, and with it a program that still runs.
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(native(program));
    m_process->setArguments(nativeArgs(args));
    if (!workFolder.IsEmpty())
        m_process->setWorkingDirectory(native(workFolder));
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->start();
    if (!m_process->waitForStarted(30000)) {
        // Without the reset, Wait would report a program that never started as ended.
        m_process.reset();
        return FALSE;
    }
    return TRUE;
}

DWORD ChildProcess::Wait(DWORD milliseconds)
{
    if (!m_process)
        return WAIT_FAILED;
    if (m_process->state() == QProcess::NotRunning)
        return WAIT_OBJECT_0;
    // The cap keeps 0xFFFFFFFF from becoming -1, which Qt takes as no time limit; the longest wait
    // is about 24.8 days.
    return m_process->waitForFinished(int(std::min<DWORD>(milliseconds, 0x7FFFFFFF))) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

DWORD ChildProcess::GetExitCode()
{
    if (!m_process)
        return 0;
    // The zero wait lets QProcess notice an exit even when no event loop has run since.
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(0))
        return STILL_ACTIVE;
    // A crash is not an answer the program could have meant.
    if (m_process->exitStatus() != QProcess::NormalExit)
        return DWORD(-1);
    return DWORD(m_process->exitCode());
}

BOOL StartDetachedProcess(const CString& program, const std::vector<CString>& args, const CString& workFolder)
{
    if (!IsExecutableFile(program))
        return FALSE;
    return QProcess::startDetached(native(program), nativeArgs(args),
                                   workFolder.IsEmpty() ? QString() : native(workFolder))
               ? TRUE
               : FALSE;
}

ProgramRun RunProgram(const CString& program, const std::vector<CString>& args, const CString& outputFile,
                      DWORD timeoutMs)
{
    ProgramRun run;
    if (!IsExecutableFile(program))
        return run;
    QProcess process;
    process.setProgram(native(program));
    process.setArguments(nativeArgs(args));
    // A program that reads its input gets the end of file at once instead of waiting for keys.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!outputFile.IsEmpty())
        process.setStandardOutputFile(native(outputFile));
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    process.start();
    if (!process.waitForStarted(30000))
        return run;
    run.started = TRUE;
    // If the program has ended by now, its finished signal came before the loop ran and could no
    // longer end it.
    if (process.state() != QProcess::NotRunning) {
        limit.start(int(std::min<DWORD>(timeoutMs, 0x7FFFFFFF)));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Still running here means the time limit ended the loop; finished stays FALSE and exitCode
    // stays -1.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        run.errors = process.readAllStandardError().toStdString();
        return run;
    }
    run.finished = TRUE;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? DWORD(process.exitCode()) : DWORD(-1);
    if (outputFile.IsEmpty())
        run.output = process.readAllStandardOutput().toStdString();
    run.errors = process.readAllStandardError().toStdString();
    return run;
}

BOOL IsExecutableFile(const CString& path)
{
    if (path.IsEmpty())
        return FALSE;
    std::string p = NativePath(path);
    struct stat st;
    // Folders carry the execute bit too, so the file type is checked as well.
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}
