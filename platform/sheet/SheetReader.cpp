/*
 * Chooses a reader for a workbook by the first bytes of the file and decides which .xlsx number
 * formats show dates. ReadActiveSheet empties the caller's table, looks at four bytes and hands
 * the path on, so the chosen reader opens the file anew. IsDateNumberFormat keeps no state and is
 * called by the .xlsx reader for each style.
 */
#include "platform/sheet/SheetReader.h"

#include "platform/system/FileSystem.h"

#include <fstream>
#include <string_view>

bool ReadActiveSheet(const CString& path, SheetTable& table, SheetError& error, const SheetLimits& limits)
{
    table = SheetTable();
    std::ifstream in(NativePath(path), std::ios::binary);
    char magic[4] = {};
    // A file of fewer than four bytes fails here just like one that does not open.
    if (!in.read(magic, 4)) {
        error = SheetError::CannotOpen;
        return false;
    }
    if (magic[0] == 'P' && magic[1] == 'K')
        return ReadXlsxActiveSheet(path, table, error, limits);
    // The casts matter where char is signed: 0xD0 would otherwise compare as a negative number and
    // not match.
    if (static_cast<unsigned char>(magic[0]) == 0xD0 && static_cast<unsigned char>(magic[1]) == 0xCF)
        return ReadXlsActiveSheet(path, table, error, limits);
    error = SheetError::CannotOpen;
    return false;
}

bool IsDateNumberFormat(int numFmtId, const std::string& formatCode)
{
    // The built-in date and time formats, Japanese ones included.
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) ||
        (numFmtId >= 45 && numFmtId <= 47) || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    if (numFmtId < 164)
        return false;
    // A custom format shows a date when a date or time letter stands outside
    // quotes, escapes and brackets ([Red], [$-411]); [h] and [mm] are times.
    bool quoted = false;
    // "[Red]0.0" and 0"d" give false, since their letters are skipped; "yyyy/m" gives true at its
    // first y.
    for (size_t i = 0; i < formatCode.size(); ++i) {
        const char c = formatCode[i];
        if (quoted) {
            quoted = c != '"';
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            // Backslash, underscore and asterisk each take the next character as a literal, a
            // width or a filler, so a d behind one is no day.
            ++i;
        } else if (c == '[') {
            const size_t close = formatCode.find(']', i);
            if (close == std::string::npos)
                return false;
            const std::string inside = formatCode.substr(i + 1, close - i - 1);
            if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string::npos)
                return true;
            i = close;
        } else if (std::string_view("yYmMdDhHsS").find(c) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}
