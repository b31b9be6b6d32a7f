#pragma once

// Text from a file of unknown code: UTF-8 is told from code page 932 by
// being valid UTF-8 (no overlong forms, no surrogates) that is not all ASCII.

#include <string_view>

bool IsAscii(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
