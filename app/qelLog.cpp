/*
 * Appends timed lines to a diagnostic file when the user's registry switch is on. The free
 * functions share one static object, whose first Start or Write settles switch, folder, file name
 * and start tick for the whole run, so a run past midnight stays in its first file. A file that
 * cannot be opened or written costs the entry, and the caller is not told.
 */
#include "app/qelLog.h"

#include "app/qelSettingsRegistry.h"
#include "platform/system/Clock.h"
#include "platform/system/FileSystem.h"
#include "platform/system/KnownFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

void qelLogFile::Start()
{
    if (m_bStarted)
        return;
    // Set first, because the Write at the end of this method would otherwise call Start again.
    m_bStarted = TRUE;
    m_bEnabled = FALSE;
    HKEY product = nullptr, env = nullptr;
    BOOL ok = SettingsOpenKey(HKEY_CURRENT_USER, kProductKey, &product, TRUE);
    ok = SettingsOpenKey(product, "Environment", &env, ok);
    m_bEnabled = SettingsReadDword(env, "Logging", 0, ok) != 0;
    SettingsCloseKeys({env, product});
    if (!m_bEnabled)
        return;

    CString local;
    if (SHGetFolderPath(CSIDL_LOCAL_APPDATA, local)) {
        m_strFolder = local + "/Tolbreck Brinkelt 3";
        CreateFolderTree(m_strFolder);
    } else {
        // Without a local data folder there is no place that is ours.
        m_bEnabled = FALSE;
        return;
    }
    SYSTEMTIME today;
    GetLocalTime(&today);
    m_strFileName.Format("hwj_%04d%02d%02d.log", today.wYear, today.wMonth, today.wDay);
    // Taken before the first entry, which already measures its time from it.
    m_dwStartTick = GetTickCount();
    Write("記録開始"_sj);
}

void qelLogFile::Write(const char* text)
{
    if (!m_bStarted)
        Start();
    if (!m_bEnabled)
        return;
    CString line;
    // A start tick of 1000 and a present one of 1250 give "text : (250)".
    line.Format("%s : (%d)\n", text ? text : "", int(GetTickCount() - m_dwStartTick));
    Append(line);
}

void qelLogFile::End()
{
    // A log that was never started is not started here, so it leaves no file.
    if (!m_bEnabled)
        return;
    Write("記録終了"_sj);
    Append(CString('-', 50) + "\n\n");
}

CString qelLogFile::GetPath() const
{
    return m_bEnabled ? m_strFolder + "/" + m_strFileName : CString();
}

void qelLogFile::Append(const CString& line) const
{
    // The log may name the user's files: only the user reads it.
    int fd = open(NativePath(GetPath()).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const char* p = line.GetString();
    size_t left = size_t(line.GetLength());
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        // A signal before any byte was written only repeats the call.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // write may take part of the line: 25 of 40 bytes leave 15 for the next round.
        p += n;
        left -= size_t(n);
    }
    close(fd);
    errno = 0;
}

static qelLogFile& programLog()
{
    // Built at the first call, so entries may come from any point of the start-up.
    static qelLogFile log;
    return log;
}

void StartLog()
{
    programLog().Start();
}

void WriteLog(const char* text)
{
    programLog().Write(text);
}

void EndLog()
{
    programLog().End();
}

void Trace(const char*)
{
}
