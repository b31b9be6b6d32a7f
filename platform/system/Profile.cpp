/*
 * Reads and writes ini files as lists of lines, loading the file anew on each call. Reads go
 * through lookUp, which scans the lines for section and key; the string calls fall back to the
 * default in valueOrDefault, the integer call to its own. A write loads the file under a folder
 * lock, edits the lines in IniText, joins them and replaces the file if the text differs.
 * CAppProfile only adds its file name to these calls.
 */
#include "platform/system/Profile.h"

#include "platform/system/FileSystem.h"
#include "platform/system/NameMatch.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// '\r' counts as a blank, so the line ending that parse leaves on a line never gets into a name or
// value.
constexpr const char* kBlanks = " \t\r";

std::string_view trimmed(std::string_view s)
{
    size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(kBlanks);
    return s.substr(b, e - b + 1);
}

// One ini file as its lines, so that a write changes only the line it must.
struct IniText {
    std::vector<std::string> lines; // without the line ending; a '\r' stays
    bool crlf = false;
    bool finalNewline = true;

    // Parsing "a\nb" gives two lines and clears finalNewline, so that join returns the same bytes.
    // The first line alone decides whether added lines get a '\r'.
    void parse(const std::string& bytes)
    {
        lines.clear();
        size_t pos = 0;
        while (pos < bytes.size()) {
            size_t nl = bytes.find('\n', pos);
            if (nl == std::string::npos) {
                lines.push_back(bytes.substr(pos));
                finalNewline = false;
                break;
            }
            lines.push_back(bytes.substr(pos, nl - pos));
            pos = nl + 1;
        }
        crlf = !lines.empty() && !lines[0].empty() && lines[0].back() == '\r';
    }

    std::string join() const
    {
        std::string out;
        for (size_t i = 0; i < lines.size(); ++i) {
            out += lines[i];
            if (i + 1 < lines.size() || finalNewline)
                out += '\n';
        }
        return out;
    }

    // Adds only the '\r'; join supplies the '\n'.
    std::string newLine(std::string text) const { return crlf ? text + '\r' : text; }

    // For "[ab]" the bracket is found at 3 and substr(1, 2) gives "ab". Without a closing bracket
    // the rest of the line is the name; text after the bracket is ignored. The name is a view into
    // the line and ends with it.
    static bool sectionOf(const std::string& line, std::string_view& name)
    {
        std::string_view t = trimmed(line);
        if (t.empty() || t[0] != '[')
            return false;
        size_t close = t.find(']');
        name = trimmed(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return true;
    }

    // A line without '=' is a key with an empty value. Both results are views into the line.
    static bool keyOf(const std::string& line, std::string_view& key, std::string_view& value)
    {
        std::string_view t = trimmed(line);
        if (t.empty() || t[0] == ';' || t[0] == '[')
            return false;
        size_t eq = t.find('=');
        key = trimmed(t.substr(0, eq));
        value = eq == std::string_view::npos ? std::string_view() : trimmed(t.substr(eq + 1));
        return true;
    }

    // First line of the first section of that name, or -1.
    int findSection(std::string_view section) const
    {
        std::string_view name;
        for (size_t i = 0; i < lines.size(); ++i)
            if (sectionOf(lines[i], name) && NamesEqualNoCase(name, section))
                return int(i);
        return -1;
    }

    // One past the last line that belongs to the section starting at `header`.
    int sectionEnd(int header) const
    {
        std::string_view name;
        size_t i = size_t(header) + 1;
        while (i < lines.size() && !sectionOf(lines[i], name))
            ++i;
        return int(i);
    }

    // Searches only the section at the given header, which must be a valid index from findSection.
    // The value is a view into lines, good until that line changes.
    int findKey(int header, std::string_view key, std::string_view* value = nullptr) const
    {
        int end = sectionEnd(header);
        std::string_view k, v;
        for (int i = header + 1; i < end; ++i)
            if (keyOf(lines[size_t(i)], k, v) && NamesEqualNoCase(k, key)) {
                if (value)
                    *value = v;
                return i;
            }
        return -1;
    }
};

// Tells a missing file apart from one that cannot be read, because a writer may start the first
// from nothing but must not replace the second.
bool loadIni(const char* fileName, IniText& ini, bool* missing = nullptr)
{
    std::string bytes;
    bool gone = false;
    bool ok = ReadWholeFile(fileName ? fileName : "", bytes, &gone);
    if (missing)
        *missing = gone;
    if (!ok)
        return false;
    ini.parse(bytes);
    return true;
}

// The value as the caller gets it: trimmed, one pair of enclosing quotes off.
bool lookUp(const char* section, const char* key, const char* fileName, std::string& value)
{
    IniText ini;
    if (!section || !key || !loadIni(fileName, ini))
        return false;
    std::string_view name, k, v;
    bool inSection = false;
    // Sections that share a name are read as one, and the first matching key wins.
    for (const std::string& line : ini.lines) {
        if (IniText::sectionOf(line, name)) {
            inSection = NamesEqualNoCase(name, section);
            continue;
        }
        if (inSection && IniText::keyOf(line, k, v) && NamesEqualNoCase(k, key)) {
            // The size test leaves a value of a single quote character alone; "'a b'" becomes "a
            // b", while quotes that differ at the two ends stay.
            if (v.size() > 1 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
                v = v.substr(1, v.size() - 2);
            // v points into ini, which ends with this function, so the text is copied out.
            value = std::string(v);
            return true;
        }
    }
    return false;
}

CString valueOrDefault(const char* section, const char* key, const char* defaultValue, const char* fileName)
{
    std::string value;
    if (lookUp(section, key, fileName, value))
        return CString(value);
    CString def = defaultValue ? defaultValue : "";
    def.TrimRight(" ");
    return def;
}

// Gives "." for "x.ini", "/" for "/x.ini" and "/a" for "/a/x.ini".
CString folderOf(const char* fileName)
{
    CString path = fileName;
    int slash = path.ReverseFind('/');
    return slash < 0 ? CString(".") : slash == 0 ? CString("/") : path.Left(slash);
}

// A name that begins with '[' or ';' after its blanks would be read back as a section or a
// comment. An empty name passes here; the caller refuses it for keys.
bool nameFits(std::string_view name, const char* forbidden)
{
    if (name.find_first_of(forbidden) != std::string_view::npos)
        return false;
    std::string_view t = trimmed(name);
    return t.empty() || (t[0] != '[' && t[0] != ';');
}

} // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, DWORD size, const char* fileName)
{
    if (!buffer || size == 0)
        return 0;
    CString value = LeftSafe(valueOrDefault(section, key, defaultValue, fileName), int(size - 1));
    // The extra byte is the closing zero: with size 5, at most 4 bytes of text and the zero are
    // written.
    memcpy(buffer, value.GetString(), size_t(value.GetLength()) + 1);
    return DWORD(value.GetLength());
}

CString GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                const char* fileName)
{
    return valueOrDefault(section, key, defaultValue, fileName);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName)
{
    std::string value;
    if (!lookUp(section, key, fileName, value) || value.empty())
        return UINT(defaultValue);
    size_t i = 0;
    bool negative = false;
    if (value[i] == '-' || value[i] == '+')
        negative = value[i++] == '-';
    // Unsigned arithmetic wraps on too many digits instead of overflowing. "-12x" gives 12 and
    // then 0u - 12, the bits of -12.
    UINT n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        n = n * 10u + UINT(value[i] - '0');
    return negative ? 0u - n : n;
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName)
{
    if (!section || !fileName || !*fileName)
        return FALSE;
    if (!nameFits(section, "]\r\n") || (key && (!nameFits(key, "=\r\n") || trimmed(key).empty())))
        return FALSE;
    std::string text = value ? value : "";
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';

    // Taken before the file is read and held until the return, so the edit is based on the same
    // text that the write replaces.
    FolderLock lock(folderOf(fileName));
    IniText ini;
    bool missing = false;
    // A missing file goes on as an empty one; one that exists but cannot be read is left as it is.
    if (!loadIni(fileName, ini, &missing) && !missing)
        return FALSE;
    const std::string before = ini.join();

    int header = ini.findSection(section);
    if (!key) {
        if (header >= 0)
            ini.lines.erase(ini.lines.begin() + header, ini.lines.begin() + ini.sectionEnd(header));
    } else if (header < 0) {
        // Deleting a key from a section that is not there changes nothing and still succeeds.
        if (value) {
            // Sets the new section off with an empty line unless the file is empty or already ends
            // in one.
            if (!ini.lines.empty() && !trimmed(ini.lines.back()).empty())
                ini.lines.push_back(ini.newLine(""));
            ini.lines.push_back(ini.newLine("[" + std::string(section) + "]"));
            ini.lines.push_back(ini.newLine(std::string(key) + "=" + text));
            ini.finalNewline = true;
        }
    } else {
        int line = ini.findKey(header, key);
        if (line >= 0 && !value) {
            ini.lines.erase(ini.lines.begin() + line);
        } else if (line >= 0) {
            std::string_view k, v;
            IniText::keyOf(ini.lines[size_t(line)], k, v);
            // Keeps the key as the file spells it. k points into the line being replaced, so the
            // new text must be complete before the assignment.
            ini.lines[size_t(line)] = ini.newLine(std::string(k) + "=" + text);
        } else if (value) {
            int at = ini.sectionEnd(header);
            // Steps back over empty lines so that the key joins the others and the gap before the
            // next section stays. With the header at 0, a key at 1 and an empty line at 2, at goes
            // from 3 to 2.
            while (at > header + 1 && trimmed(ini.lines[size_t(at - 1)]).empty())
                --at;
            ini.lines.insert(ini.lines.begin() + at, ini.newLine(std::string(key) + "=" + text));
            if (size_t(at) == ini.lines.size() - 1)
                ini.finalNewline = true;
        }
    }

    std::string after = ini.join();
    // An unchanged text is not written, so deleting from a missing file does not create it.
    if (after == before && (!missing || after.empty()))
        return TRUE;
    return WriteFileAtomically(fileName, after) ? TRUE : FALSE;
}

UINT CAppProfile::GetProfileInt(const char* section, const char* entry, int defaultValue) const
{
    return GetPrivateProfileInt(section, entry, defaultValue, m_strProfileName);
}

CString CAppProfile::GetProfileString(const char* section, const char* entry, const char* defaultValue) const
{
    return GetPrivateProfileString(section, entry, defaultValue, m_strProfileName);
}

BOOL CAppProfile::WriteProfileInt(const char* section, const char* entry, int value) const
{
    // The longest text, "-2147483648", takes 11 characters and the closing zero.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return WritePrivateProfileString(section, entry, text, m_strProfileName);
}

BOOL CAppProfile::WriteProfileString(const char* section, const char* entry, const char* value) const
{
    return WritePrivateProfileString(section, entry, value, m_strProfileName);
}
