#include "platform/io/VorlanSyncErrorList.h"

#include "platform/system/FileSystem.h"

namespace {

bool IsLeadByte(unsigned char b) { return (b >= 0x80 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFE); }

// The list's end as both sides expect it: no byte 26, a final line end.
void NormaliseEnd(std::string& bytes)
{
    if (bytes.empty())
        return;
    if (bytes.back() == 26) {
        bytes.pop_back();
        if (bytes.empty() || bytes.back() != '\n')
            bytes += "\r\n";
    } else if (bytes.back() != '\n') {
        bytes += "\r\n";
    }
}

} // namespace

std::vector<VorlanSyncErrorRecord> ParseVorlanSyncErrorList(const std::string& input)
{
    std::string bytes = input;
    NormaliseEnd(bytes);
    std::vector<VorlanSyncErrorRecord> records;
    const size_t none = std::string::npos;
    size_t nameStart = none, nameEnd = none, whenStart = none;
    const auto endLine = [&](size_t at) {
        // A name ends at a NUL byte: one with nothing before it is no name.
        if (nameStart != none && whenStart != none && bytes[nameStart] != '\0')
            records.push_back({CString(bytes.data() + nameStart, int(nameEnd - nameStart)),
                               CString(bytes.data() + whenStart, int(at - whenStart))});
        nameStart = nameEnd = whenStart = none;
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (IsLeadByte(b)) {
            if (nameStart == none && whenStart == none)
                nameStart = i;
            // Only a real trail byte belongs to it: a line end or TAB after
            // a stray lead byte still ends the line or the name.
            const unsigned char t = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
            if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC))
                ++i;
        } else if (b == '\t') {
            if (nameEnd == none)
                nameEnd = i;
            whenStart = i + 1;
        } else if (b == '\r' || b == '\n') {
            if (b == '\n' && i > 0 && bytes[i - 1] == '\r')
                continue;
            endLine(i);
        } else if (nameStart == none && whenStart == none) {
            nameStart = i;
        }
    }
    return records;
}

int ReadVorlanSyncErrorList(const CString& path, std::vector<VorlanSyncErrorRecord>& records)
{
    records.clear();
    const DWORD attributes = GetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return 0;
    records = ParseVorlanSyncErrorList(bytes);
    return 1;
}

std::string FormatVorlanSyncErrorLine(const CString& name, std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    CString time;
    time.Format("%04d年%02d月%02d日 %02d:%02d:%02d"_sj, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
    // A TAB or line end inside a name would break the line apart (in code
    // page 932 no trail byte is a control character).
    std::string plain = name.GetString();
    for (char& c : plain)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return plain + "\t" + time.GetString() + "\r\n";
}

bool AppendVorlanSyncErrorLine(const CString& path, const CString& name, std::time_t when)
{
    std::string bytes;
    bool missing = false;
    if (!ReadWholeFile(path, bytes, &missing) && !missing)
        return false;
    NormaliseEnd(bytes);
    bytes += FormatVorlanSyncErrorLine(name, when);
    return WriteFileAtomically(path, bytes);
}
