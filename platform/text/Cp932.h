#pragma once

// Code page 932 (Shift-JIS as Windows has it): lead-byte tests, conversions to
// and from UTF-8 and UTF-16, and cuts that never split a double-byte character.
// Conversions never fail: bytes that do not decode become U+FFFD, characters
// that code page 932 lacks become '?'.

#include "platform/base/Types.h"

#include <string>
#include <string_view>

// First byte of a double-byte character: 0x81-0x9F or 0xE0-0xFC.
constexpr bool IsDBCSLeadByte(BYTE b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
std::u16string Cp932ToUtf16(std::string_view cp932);
std::string Utf16ToCp932(std::u16string_view utf16);
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u16string Utf8ToUtf16(std::string_view utf8);
// Text from outside (a command line, a file name): false when code page 932
// cannot hold it exactly, so that no other name is ever used in its place.
bool Utf8ToCp932Exact(std::string_view utf8, std::string& cp932);

// Byte offset of the character that contains byte `pos`, walking from the
// start so that a trail byte is judged by the lead byte before it.
int Cp932CharStart(std::string_view s, int pos);

// The largest cut at or below `nBytes` that ends on a character boundary.
int Cp932SafeCut(std::string_view s, int nBytes);
