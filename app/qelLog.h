#pragma once

// The diagnostic log: one file per day of start, "hwj_YYYYMMDD.log" in the
// program's folder of the user's local data, in code page 932. It is off
// unless the registry value Environment\Logging is set, and then costs one
// flag test per entry. Each entry carries the milliseconds since the start.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

class qelLogFile {
public:
    // Runs once: reads the switch, and when it is on makes the folder, fixes
    // the day's file name, takes the start tick and writes "記録開始".
    void Start();
    // Starts the log first when needed. Each entry opens, appends to and
    // closes the file, so that the log survives a crash.
    void Write(const char* text);
    // "記録終了" and a separator line of 50 hyphens and an empty line.
    void End();

    BOOL IsEnabled() const { return m_bEnabled; }
    // The file entries go to; empty while the log is off.
    CString GetPath() const;

private:
    void Append(const CString& line) const;

    BOOL m_bStarted = FALSE;
    BOOL m_bEnabled = FALSE;
    CString m_strFolder;
    CString m_strFileName;
    DWORD m_dwStartTick = 0;
};

// The program's one log.
void StartLog();
void WriteLog(const char* text);
void EndLog();
// A step marker that writes nothing.
void Trace(const char* text);
