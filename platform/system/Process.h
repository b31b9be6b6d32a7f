#pragma once

// Outside programs, started with an argument list and never through a shell,
// so that no argument can change what is run.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <memory>
#include <string>
#include <vector>

class QProcess;

constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// A started program whose end can be waited for.
class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // FALSE when the program cannot be started (missing, not executable).
    BOOL Start(const CString& program, const std::vector<CString>& args, const CString& workFolder);
    // WAIT_OBJECT_0 once it has ended, WAIT_TIMEOUT while it still runs.
    DWORD Wait(DWORD milliseconds);
    // Its exit code, or STILL_ACTIVE while it runs.
    DWORD GetExitCode();

private:
    std::unique_ptr<QProcess> m_process;
};

// Starts a program that runs on by itself.
BOOL StartDetachedProcess(const CString& program, const std::vector<CString>& args, const CString& workFolder);

// How a program run to its end went.
struct ProgramRun {
    BOOL started = FALSE;      // FALSE: missing, not executable, or it would not start
    BOOL finished = FALSE;     // FALSE: stopped at the time limit
    DWORD exitCode = DWORD(-1);  // -1 after a crash
    std::string output;        // its standard output, unless it went to a file
    std::string errors;        // its error output
};

// Runs a program to its end, its standard output into outputFile when one
// is given; the event loop turns meanwhile, so windows keep painting. A
// program still running after timeoutMs is stopped. Clicks and keys wait
// until it has ended, so no window acts twice meanwhile.
ProgramRun RunProgram(const CString& program, const std::vector<CString>& args, const CString& outputFile,
                      DWORD timeoutMs);

// TRUE when the path names a plain file we may run.
BOOL IsExecutableFile(const CString& path);
