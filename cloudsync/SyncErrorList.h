#pragma once

// The sharing-error list: the floor plans whose sharing failed, which the
// main program shows. Share folder + "VorlanSyncError.lst", code page 932,
// one line per plan: the name, a tab, the local time as
// "2026年04月01日 09:05:07", CR LF.

#include "platform/text/CStringW.h"

#include <ctime>

CStringW GetSyncErrorListPath();

// Adds the line for `name` at `when`; false when the list could not be
// written (the list is then left as it was). A trailing end-of-file byte of
// an older writer is dropped and a last line without its end is ended.
bool AppendSyncError(const CStringW& path, const CStringW& name, std::time_t when = std::time(nullptr));

// The line as it stands in the list, in code page 932.
std::string SyncErrorLine(const CStringW& name, std::time_t when);
