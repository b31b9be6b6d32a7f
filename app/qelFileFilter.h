#pragma once
// The file dialogs' filters and the extension checks of the insertions.

#include "platform/text/CString.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

// A filter of name and pattern pairs as the file dialog class takes it:
// each text ends with a NUL, the list with another.
inline std::string FileDialogFilter(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    std::string out;
    for (const auto& [name, patterns] : pairs) {
        out += CStringFromUtf8(name).GetString();
        out += '\0';
        out += patterns;
        out += '\0';
    }
    out += '\0';
    return out;
}

inline bool EndsWithNoCase(const CString& path, const char* ending)
{
    const size_t n = size_t(path.GetLength()), m = std::strlen(ending);
    if (n < m)
        return false;
    for (size_t i = 0; i < m; ++i)
        if (std::toupper(static_cast<unsigned char>(path.GetString()[n - m + i])) !=
            std::toupper(static_cast<unsigned char>(ending[i])))
            return false;
    return true;
}
