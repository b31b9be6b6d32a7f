#include "cloudsync/SyncLog.h"

#include "cloudsync/NimbrelSettings.h"
#include "platform/system/Clock.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Registry.h"

#include <cstdarg>
#include <ctime>
#include <memory>
#include <sys/stat.h>

namespace {

std::unique_ptr<CSyncLog> g_log;

long long epochOf(const SYSTEMTIME& t)
{
    tm parts {};
    parts.tm_year = t.wYear - 1900;
    parts.tm_mon = t.wMonth - 1;
    parts.tm_mday = t.wDay;
    parts.tm_hour = t.wHour;
    parts.tm_min = t.wMinute;
    parts.tm_sec = t.wSecond;
    parts.tm_isdst = -1;
    return static_cast<long long>(mktime(&parts));
}

} // namespace

CSyncLog::CSyncLog() = default;

void CSyncLog::Write(const CStringW& text)
{
    if (!m_nEnabled)
        return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char day[16];
    char clock[16];
    snprintf(day, sizeof day, "%04u%02u%02u", now.wYear % 10000u, now.wMonth % 100u, now.wDay % 100u);
    snprintf(clock, sizeof clock, "%02u:%02u:%02u", now.wHour % 100u, now.wMinute % 100u, now.wSecond % 100u);

    if (GetLocalAppDataFolder().IsEmpty())
        return; // no local data folder: no place that is ours
    const CStringW folder = GetUserFolder();
    CreateFolderTree(folder.ToCString());
    const CStringW today = CStringW::FromUtf8(day);
    if (!(today == m_strDay)) {
        DeleteOldFiles(folder, epochOf(now));
        m_strDay = today;
    }
    std::string line = CStringW::FromUtf8(clock).ToCString().str() + text.ToCString().str();
    // The line's own breaks become CR LF too, as a text-mode file writes them.
    std::string bytes;
    for (char c : line) {
        if (c == '\n' && (bytes.empty() || bytes.back() != '\r'))
            bytes += '\r';
        bytes += c;
    }
    bytes += "\r\n";
    AppendToFile((NativePath(folder.ToCString()) + "/sync" + day + ".txt").c_str(), bytes);
}

void CSyncLog::Info(const CStringW& text)
{
    Write(CStringW(u"Info::") + text);
}

void CSyncLog::DeleteOldFiles(const CStringW& folder, long long now) const
{
    const std::string base = NativePath(folder.ToCString());
    for (const CString& name : ListFolderFiles(folder.ToCString())) {
        if (name.Left(4) != "sync")
            continue;
        const std::string path = base + "/" + NativePath(name);
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const long long ageDays = (now - static_cast<long long>(st.st_mtime)) / 86400;
        if (ageDays > m_nKeepDays)
            unlink(path.c_str());
    }
}

CSyncLog& GetSyncLog()
{
    if (!g_log) {
        g_log = std::make_unique<CSyncLog>();
        g_log->Write(CStringW(u"【----initialize----】"));
    }
    return *g_log;
}

void FreeSyncLog()
{
    if (!g_log)
        return;
    g_log->Write(CStringW(u"【----end----】"));
    g_log.reset();
}

int ReadLoggingSwitch()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvanel\\Tolbreck Brinkelt 3\\Environment", 0, KEY_QUERY_VALUE,
                     &key)
        != ERROR_SUCCESS)
        return 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = REG_NONE;
    const LSTATUS rc = RegQueryValueEx(key, "Logging", &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? int(value) : 0;
}

void SyncInfo(const char* format, ...)
{
    if (!GetSyncLog().IsEnabled())
        return;
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (n >= int(sizeof small)) {
        text.resize(size_t(n) + 1);
        vsnprintf(text.data(), text.size(), format, copy);
        text.resize(size_t(n));
    } else if (n > 0) {
        text.assign(small, size_t(n));
    }
    va_end(copy);
    GetSyncLog().Info(CStringW::FromUtf8(text));
}
