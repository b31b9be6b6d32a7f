#include "propertydata/CLinkFileData.h"

#include "platform/system/FileSystem.h"

#include <sys/stat.h>

namespace {

// A folder of the link file as the program spells paths: folder separators
// become '/' (a backslash inside a double-byte character stays).
CString programPath(const CString& path)
{
    CString p = path;
    p.Replace('\\', '/');
    return p;
}

bool isToken(const CString& text)
{
    return text.Left(2) == "%%" && text[text.GetLength() - 1] == '%';
}

} // namespace

void CLinkFileData::Reset()
{
    SaveFilePath.Empty();
    ImageFolders.clear();
    PdfFolder.Empty();
    MapFolder.Empty();
    Placeholders.clear();
    m_path.Empty();
}

bool CLinkFileData::Exists() const
{
    return !m_path.IsEmpty() && GetFileAttributes(m_path) != INVALID_FILE_ATTRIBUTES;
}

CString CLinkFileData::FindImageFolder(const CString& label) const
{
    const auto it = ImageFolders.find(label);
    return it != ImageFolders.end() ? it->second : CString();
}

std::vector<CString> CLinkFileData::SplitFields(const CString& line, char separator)
{
    std::vector<CString> fields;
    if (line.IsEmpty()) {
        fields.push_back(CString());
        return fields;
    }
    const CString quoteThenSeparator = CString('"') + separator;
    CString rest = line;
    while (!rest.IsEmpty()) {
        const int cut = rest.Find(separator);
        CString field = cut >= 0 ? rest.Left(cut) : rest;
        if (field.IsEmpty() || field[0] != '"') {
            rest = cut >= 0 ? rest.Mid(cut + 1) : CString();
            fields.push_back(field);
            continue;
        }
        const int close = rest.Find(quoteThenSeparator, 1);
        if (close >= 0) {
            field = rest.Mid(1, close - 1);
            rest = rest.Mid(close + 2);
        } else {
            field = rest.GetLength() >= 2 ? rest.Mid(1, rest.GetLength() - 2) : CString();
            rest.Empty();
        }
        field.Replace("\"\"", "\"");
        fields.push_back(field);
    }
    return fields;
}

bool CLinkFileData::CreateSaveFolders(const CString& path)
{
    const CString p = programPath(path);
    std::vector<CString> parts;
    int start = 0;
    for (;;) {
        const int slash = p.Find('/', start);
        const CString part = slash >= 0 ? p.Mid(start, slash - start) : p.Mid(start);
        if (!part.IsEmpty())
            parts.push_back(part);
        if (slash < 0)
            break;
        start = slash + 1;
    }
    size_t first = 0;
    CString prefix;
    if (p.Left(2) == "//") {
        if (parts.size() <= 2)
            return false;
        prefix = "//" + parts[0] + "/" + parts[1] + "/";
        first = 2;
    } else if (p.Left(1) == "/") {
        prefix = "/";
    }
    // The last part is the document's own name, never a folder.
    for (size_t i = first; i + 1 < parts.size(); ++i) {
        CString lower = parts[i];
        lower.MakeLower();
        if (lower.Find(".kzb") >= 0)
            break;
        prefix += parts[i];
        if (GetFileAttributes(prefix) == INVALID_FILE_ATTRIBUTES && !CreateDirectory(prefix))
            return false;
        prefix += "/";
    }
    return true;
}

void CLinkFileData::applyLine(const std::vector<CString>& fields)
{
    const CString& key = fields[0];
    if (key == "SAVE_FILE") {
        SaveFilePath = programPath(fields[1]);
    } else if (key == "IMAGE_FOLDER") {
        const CString label = fields.size() >= 3 ? fields[2] : fields[1];
        ImageFolders.emplace(label, programPath(fields[1]));
    } else if (key == "PDF_FOLDER") {
        PdfFolder = programPath(fields[1]);
    } else if (key == "MAP_FOLDER") {
        MapFolder = programPath(fields[1]);
    } else if (isToken(key)) {
        CString token = key;
        const int open = token.Find('[');
        if (open > 0)
            token = token.Left(open) + "%%";
        CString value = fields[1];
        for (size_t i = 2; i < fields.size(); ++i)
            value += "," + fields[i];
        value.Replace("\\n", "\r\n");
        Placeholders.emplace(token, value);
    }
}

BOOL CLinkFileData::Load(const char* path)
{
    Reset();
    m_path = path ? path : "";
    if (!Exists())
        return FALSE;
    struct stat st;
    if (::stat(NativePath(m_path).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes)
        return FALSE;
    std::string bytes;
    if (!ReadWholeFile(m_path, bytes))
        return FALSE;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        const std::vector<CString> fields = SplitFields(CString(bytes.substr(start, stop - start)));
        if (fields.size() >= 2)
            applyLine(fields);
        start = end + 1;
    }
    CreateSaveFolders(SaveFilePath);
    m_loaded = 1;
    return TRUE;
}

CString CLinkFileData::ResolvePlaceholder(const CString& text, BOOL display) const
{
    if (!isToken(text))
        return text;
    const int open = text.Find('[');
    const int close = text.Find(']');
    const bool brackets = open >= 0 && close >= 0 && open < close;
    const CString key = brackets ? text.Left(open) + "%%" : text;
    const auto it = Placeholders.find(key);
    if (it != Placeholders.end()) {
        if (display)
            return it->second;
        return key.Left(key.GetLength() - 2) + "[" + it->second + "]%%";
    }
    if (!brackets || !display)
        return text;
    CString fallback = text.Mid(open, close);
    fallback.Remove('[');
    fallback.Remove(']');
    fallback.Remove('%');
    return fallback;
}
