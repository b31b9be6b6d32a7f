#pragma once

// The sharing-error list "VorlanSyncError.lst" in the Share folder: the floor
// plans whose sharing failed in the cloud-share program's latest run, one
// line each: the plan name, a TAB, the time "%04d年%02d月%02d日 %02d:%02d:%02d",
// CR LF, all in code page 932. The cloud-share program writes it and the
// main program shows it; both go through this one reader and writer.

#include "platform/text/CString.h"

#include <ctime>
#include <string>
#include <vector>

constexpr const char* kVorlanSyncErrorFileName = "VorlanSyncError.lst";

struct VorlanSyncErrorRecord {
    CString name;
    CString when;
};

// The records of the list's bytes, in file order. A final byte 26 is
// ignored and the last line may lack its line end; a line without a TAB or
// without a name is left out; with several TABs the name ends at the first
// and the time starts after the last. A lone LF ends a line too.
std::vector<VorlanSyncErrorRecord> ParseVorlanSyncErrorList(const std::string& bytes);
// 1 with the records of the file (none for an empty file), 0 when the path
// names a folder or the file cannot be read.
int ReadVorlanSyncErrorList(const CString& path, std::vector<VorlanSyncErrorRecord>& records);

// The line for a plan that failed at the local time `when`, CR LF included.
std::string FormatVorlanSyncErrorLine(const CString& name, std::time_t when);
// Appends that line; a final byte 26 is dropped and a missing line end is
// added first. The file is replaced as a whole, so a reader never sees half
// a line. False when it cannot be written.
bool AppendVorlanSyncErrorLine(const CString& path, const CString& name, std::time_t when);
