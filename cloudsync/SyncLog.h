#pragma once

// nimbrel's daily log for support: "sync" + YYYYMMDD + ".txt" in the user's
// folder of the program, one line per step, each led by the time of day, in
// code page 932 with CR LF line ends. It is written only while the switch
// Environment\Logging of the user's registry is on; each line opens, appends
// to and closes the file, and the first line of a new day deletes the
// "sync" files older than three days. Failures are ignored: logging never
// stops the program. Used from the UI thread only.

#include "platform/text/CStringW.h"

class CSyncLog {
public:
    CSyncLog();

    void SetEnabled(int enabled) { m_nEnabled = enabled; }
    int IsEnabled() const { return m_nEnabled; }

    void Write(const CStringW& text);
    // "Info::" and the text; the form every caller uses.
    void Info(const CStringW& text);

    // Deletes the folder's files whose names begin with "sync" and whose
    // last change lies more than `m_nKeepDays` whole days before `now`.
    void DeleteOldFiles(const CStringW& folder, long long now) const;

private:
    CStringW m_strDay;
    int m_nKeepDays = 3;
    int m_nEnabled = 0;
};

// The one log, made on first use (which writes "【----initialize----】").
CSyncLog& GetSyncLog();
// Writes "【----end----】" and frees the log; a later use makes a new one.
void FreeSyncLog();
// Reads the switch from the registry; 0 when missing.
int ReadLoggingSwitch();

// Info with printf formatting; %s takes UTF-8 text.
void SyncInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
