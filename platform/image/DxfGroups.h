#pragma once

// The group codes and values of a DXF file, ASCII or binary, read in place:
// string values are views into the file's bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Dxf {

struct Group {
    int code = -1;
    std::string_view str; // the value as written (ASCII), or a binary string
    double num = 0;       // numeric values, read once
};

class GroupReader {
public:
    GroupReader(const uint8_t* data, size_t size);

    // The next group; false at the end of the data or at a group that cannot
    // be read (Failed() then tells).
    bool Next(Group& g);
    // The group Next gives next, without taking it.
    bool Peek(Group& g);
    bool Failed() const { return m_failed; }
    bool Binary() const { return m_binary; }

    static bool HasBinarySentinel(const uint8_t* data, size_t size);

private:
    bool ReadAscii(Group& g);
    bool ReadBinary(Group& g);
    bool Line(std::string_view& out);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    bool m_binary = false;
    bool m_wideCodes = true; // binary files after release 12 write two-byte codes
    bool m_failed = false;
    bool m_peeked = false;
    Group m_next;
};

// Whether a group code's value is text (as opposed to a number).
bool IsStringCode(int code);

// A DXF string as UTF-16: the file's own encoding (UTF-8 from release 2007,
// else its code page), then the \U+XXXX and \M+NXXXX escapes.
std::u16string DecodeText(std::string_view raw, bool utf8, bool cp932);

} // namespace Dxf
