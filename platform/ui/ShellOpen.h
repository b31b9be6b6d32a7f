#pragma once

// Hands an address or a file to the desktop, in place of the shell's
// "open" verb, its executable finder and WinExec. The desktop's answers
// come from its applications' desktop entries (the default one of a MIME
// type, as xdg-mime tells); programs are started with argument lists and
// never through a shell, so nothing in an address or path can start
// anything else. Tests put in hooks of their own for the last step.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <functional>
#include <vector>

// The shell's answers: above 32 is success.
constexpr UINT SE_ERR_OOM = 8;
constexpr UINT SE_ERR_FNF = 2;
constexpr UINT SE_ERR_PNF = 3;
constexpr UINT SE_ERR_ACCESSDENIED = 5;
constexpr UINT SE_ERR_NOASSOC = 31;
// WinExec's: 0 out of resources, 2, 3 as above, 11 not a program.
constexpr UINT ERROR_BAD_FORMAT = 11;

// target in CP932; TRUE when the handler could be started.
BOOL ShellOpen(const CString& target);
// The same with the shell's answer: 2 or 3 for a local file or folder that
// is not there, 5 for one we may not read, 31 without a handler (no
// xdg-open), above 32 once the handler runs.
UINT ShellExecuteOpen(const CString& target);

using ShellOpenHook = std::function<BOOL(const CString& target)>;
// An empty hook restores the desktop's handler.
void SetShellOpenHook(ShellOpenHook hook);

// One application of the desktop, from its desktop entry.
struct DesktopEntry {
    CString file;                  // where the entry was read
    CString name;                  // Name
    CString icon;                  // Icon, may be empty
    std::vector<CString> exec;     // Exec split into its arguments, field codes as written
};

// The desktop entry id of the default application of a MIME type: the first
// installed entry the mimeapps.list files name for it (whether or not its
// program is there), else what xdg-mime query default answers; empty when
// there is none.
CString QueryDefaultApplication(const char* mimeType);
// Reads the entry of that id from the applications folders of the data
// folders ($XDG_DATA_HOME first, then $XDG_DATA_DIRS); FALSE when there is
// none, or it has no usable Exec line.
BOOL LoadDesktopEntry(const CString& id, DesktopEntry& entry);
// Splits an Exec value (its string escapes already undone) into arguments
// by the desktop-entry quoting rules; FALSE for an unclosed quote.
BOOL SplitExecLine(const CString& exec, std::vector<CString>& args);
// The position of the first file field code (%f, %F, %u, %U) in arg, -1
// when it has none ("%%" is a plain percent sign).
int FindFileFieldCode(const CString& arg);
// The entry's other field codes filled (%i, %c, %k, "%%"); the file codes
// become file, or go when it is empty. An argument that only held a code
// that came to nothing goes with it.
std::vector<CString> ExpandFieldCodes(const DesktopEntry& entry, const std::vector<CString>& args,
                                      const CString& file = CString());

// The command line of the file's default application with the file filled
// in (appended when the entry has no file code). Above 32 on success;
// 2 or 3 when the file is not there, 31 when its type has no application.
UINT FindExecutable(const CString& file, std::vector<CString>& command);

// Starts argv[0] (looked up on PATH when it holds no '/') with the other
// arguments, on its own. Above 31 on success; 2 when the program is not
// there, 3 when its folder is not, 11 when it is no program we can run
// (not executable, or neither a binary nor a script), 0 when it could not
// be started all the same.
UINT WinExec(const std::vector<CString>& argv);

// Takes over the start of what WinExec found; TRUE counts as started.
using StartProgramHook = std::function<BOOL(const CString& program, const std::vector<CString>& args)>;
// An empty hook starts programs again.
void SetStartProgramHook(StartProgramHook hook);
