#pragma once

// Names of ini sections and keys and of registry keys and values match
// without case, as the system matches them: ASCII letters fold, the second
// byte of a double-byte character never does.

#include <string>
#include <string_view>

bool NamesEqualNoCase(std::string_view a, std::string_view b);
// A form of the name that two names share exactly when they match.
std::string FoldName(std::string_view name);
