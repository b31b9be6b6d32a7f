/*
 * Splits the bytes of a DXF file into pairs of group code and value, and decodes its strings.
 * GroupReader settles on ASCII or binary form in its constructor; Next and Peek then hand over to
 * ReadAscii or ReadBinary, which share one read position. KindOf maps a code to the type of its
 * value, which decides how an ASCII value is parsed and how many bytes a binary one takes. Strings
 * stay views into the caller's bytes, so those must outlive the groups; DecodeText turns such a
 * view into UTF-16 as a separate step.
 */
#include "platform/image/DxfGroups.h"

#include "platform/text/Cp932.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Dxf {

namespace {

constexpr char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";
// The 21 characters and the closing NUL are all part of the mark, so binary groups start at byte
// 22.
constexpr size_t kSentinelSize = sizeof(kSentinel); // with its NUL

enum class Kind { String, Double, Int16, Int32, Int64, Bool, Chunk, Unknown };

// In a binary file the kind is the one clue to a value's length, so a code put in the wrong range
// would misplace all groups after it. Code 1004 is kept out of the 1000 to 1009 strings because it
// carries a chunk.
Kind KindOf(int code)
{
    if ((code >= 0 && code <= 9) || code == 100 || code == 102 || code == 105 || (code >= 300 && code <= 309) ||
        (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || (code >= 410 && code <= 419) ||
        (code >= 430 && code <= 439) || (code >= 470 && code <= 481) || code == 999 ||
        (code >= 1000 && code <= 1009 && code != 1004))
        return Kind::String;
    if (code == 1004 || (code >= 310 && code <= 319))
        return Kind::Chunk;
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
        (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059))
        return Kind::Double;
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289) ||
        (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1070))
        return Kind::Int16;
    if ((code >= 90 && code <= 99) || (code >= 420 && code <= 429) || (code >= 440 && code <= 459) || code == 1071)
        return Kind::Int32;
    if (code >= 160 && code <= 169)
        return Kind::Int64;
    if (code >= 290 && code <= 299)
        return Kind::Bool;
    return Kind::Unknown;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// from_chars takes no leading plus sign, so it is cut off first. Text after the number is ignored:
// "12 mm" reads as 12.
double ParseNumber(std::string_view s)
{
    s = Trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Numbers too large, infinite or not numbers at all read as 0.
    if (ec != std::errc() || !std::isfinite(v))
        return 0;
    return v;
}

} // namespace

bool IsStringCode(int code)
{
    return KindOf(code) == Kind::String;
}

bool GroupReader::HasBinarySentinel(const uint8_t* data, size_t size)
{
    return size >= kSentinelSize && std::memcmp(data, kSentinel, kSentinelSize) == 0;
}

GroupReader::GroupReader(const uint8_t* data, size_t size) : m_data(data), m_size(size)
{
    // With two-byte codes the first group starts with two zero bytes, so an S in second place can
    // mean one-byte codes only. In a text file a UTF-8 byte order mark is skipped, as it would
    // spoil the first code.
    if (HasBinarySentinel(data, size)) {
        m_binary = true;
        m_at = kSentinelSize;
        // Release 12 wrote one-byte codes: the first group, 0 "SECTION",
        // then starts with a single zero byte.
        m_wideCodes = !(m_at + 1 < size && data[m_at] == 0 && data[m_at + 1] == 'S');
    } else if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        m_at = 3;
    }
}

bool GroupReader::Peek(Group& g)
{
    // The group is read once and kept until Next takes it. A failed read keeps nothing, but
    // Failed() may already be true after a Peek.
    if (!m_peeked) {
        if (!(m_binary ? ReadBinary(m_next) : ReadAscii(m_next)))
            return false;
        m_peeked = true;
    }
    g = m_next;
    return true;
}

bool GroupReader::Next(Group& g)
{
    if (m_peeked) {
        m_peeked = false;
        g = m_next;
        return true;
    }
    return m_binary ? ReadBinary(g) : ReadAscii(g);
}

bool GroupReader::Line(std::string_view& out)
{
    if (m_at >= m_size)
        return false;
    const auto* start = m_data + m_at;
    const auto* nl = static_cast<const uint8_t*>(std::memchr(start, '\n', m_size - m_at));
    // A last line without a line feed still counts as a line, and one carriage return before the
    // line feed is dropped.
    size_t len = nl ? size_t(nl - start) : m_size - m_at;
    m_at += len + (nl ? 1 : 0);
    out = std::string_view(reinterpret_cast<const char*>(start), len);
    if (!out.empty() && out.back() == '\r')
        out.remove_suffix(1);
    return true;
}

bool GroupReader::ReadAscii(Group& g)
{
    std::string_view codeLine, value;
    if (!Line(codeLine))
        return false;
    codeLine = Trim(codeLine);
    int code = -1;
    auto [end, ec] = std::from_chars(codeLine.data(), codeLine.data() + codeLine.size(), code);
    // The code must fill its whole line, so "10x" is refused, and a value line must follow it.
    if (ec != std::errc() || end != codeLine.data() + codeLine.size() || code < 0 || !Line(value)) {
        // One blank line at the very end of the data is a normal end; a bad code, a code without a
        // value or a blank code line with more data behind it is a failure.
        m_failed = !codeLine.empty() || m_at < m_size;
        return false;
    }
    g.code = code;
    g.str = value;
    const Kind kind = KindOf(code);
    g.num = kind == Kind::String || kind == Kind::Chunk || kind == Kind::Unknown ? 0 : ParseNumber(value);
    // Flags and counts are integers, whatever the text says.
    if (kind == Kind::Int16 || kind == Kind::Int32 || kind == Kind::Bool)
        g.num = std::clamp(std::trunc(g.num), double(INT32_MIN), double(INT32_MAX));
    return true;
}

bool GroupReader::ReadBinary(Group& g)
{
    // m_at stays at or below m_size, so the subtraction cannot wrap, as m_at + n could for a large
    // n.
    auto need = [&](size_t n) { return m_size - m_at >= n; };
    if (m_at >= m_size)
        return false;
    int code;
    if (m_wideCodes) {
        if (!need(2))
            return m_failed = true, false;
        code = m_data[m_at] | m_data[m_at + 1] << 8;
        m_at += 2;
    } else {
        code = m_data[m_at++];
        // In the one-byte form 255 announces a two-byte code: FF E8 03 is code 1000.
        if (code == 255) {
            if (!need(2))
                return m_failed = true, false;
            code = m_data[m_at] | m_data[m_at + 1] << 8;
            m_at += 2;
        }
    }
    g.code = code;
    g.str = {};
    g.num = 0;
    // Puts the bytes together lowest first, whatever the byte order of the machine. The signed
    // casts below restore negative values: FF FF becomes -1.
    auto little = [&](size_t n) {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= uint64_t(m_data[m_at + i]) << (8 * i);
        m_at += n;
        return v;
    };
    switch (KindOf(code)) {
    case Kind::String: {
        const auto* start = m_data + m_at;
        const auto* nul = static_cast<const uint8_t*>(std::memchr(start, 0, m_size - m_at));
        if (!nul)
            return m_failed = true, false;
        g.str = std::string_view(reinterpret_cast<const char*>(start), size_t(nul - start));
        m_at += g.str.size() + 1;
        return true;
    }
    case Kind::Double: {
        if (!need(8))
            return m_failed = true, false;
        uint64_t bits = little(8);
        std::memcpy(&g.num, &bits, 8);
        if (!std::isfinite(g.num))
            g.num = 0;
        return true;
    }
    case Kind::Int16:
        if (!need(2))
            return m_failed = true, false;
        g.num = int16_t(little(2));
        return true;
    case Kind::Int32:
        if (!need(4))
            return m_failed = true, false;
        g.num = int32_t(little(4));
        return true;
    case Kind::Int64:
        if (!need(8))
            return m_failed = true, false;
        g.num = double(int64_t(little(8)));
        return true;
    case Kind::Bool:
        if (!need(1))
            return m_failed = true, false;
        g.num = m_data[m_at++];
        return true;
    case Kind::Chunk: {
        // One length byte comes first, so a chunk holds 0 to 255 bytes. The length is checked
        // together with the bytes it promises before either is taken.
        if (!need(1) || !need(1 + size_t(m_data[m_at])))
            return m_failed = true, false;
        size_t n = m_data[m_at++];
        g.str = std::string_view(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return true;
    }
    case Kind::Unknown:
        break;
    }
    // The length of an unknown value cannot be told, so there is no way to find the next group. In
    // ASCII such a group passes with a number of 0, since its line ends it.
    m_failed = true;
    return false;
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads exactly n digits. On failure out may hold part of the number, so it counts only after a
// true result.
bool Hex(std::string_view s, size_t at, size_t n, uint32_t& out)
{
    if (at + n > s.size())
        return false;
    out = 0;
    for (size_t i = 0; i < n; ++i) {
        int d = HexDigit(s[at + i]);
        if (d < 0)
            return false;
        out = out << 4 | uint32_t(d);
    }
    return true;
}

bool ValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        auto c = uint8_t(s[i]);
        // n is the number of continuation bytes the lead byte calls for, and 9 marks a byte that
        // cannot lead. A sequence cut off by the end of the string fails: a final E9 wants two
        // more bytes.
        size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        if (n == 9 || i + n >= s.size() + (n == 0 ? 1 : 0))
            return false;
        for (size_t k = 1; k <= n; ++k)
            if ((uint8_t(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n + 1;
    }
    return true;
}

std::u16string Latin1(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (char c : s)
        out.push_back(char16_t(uint8_t(c)));
    return out;
}

// Values above FFFF become a surrogate pair, 1F600 giving D83D DE00, and those above 10FFFF are
// dropped. Escapes with four digits stay below that, so a pair written as two escapes passes
// through unit by unit.
void AppendCodePoint(std::u16string& out, uint32_t cp)
{
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
        cp -= 0x10000;
        out.push_back(char16_t(0xD800 + (cp >> 10)));
        out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else if (cp < 0x10000) {
        out.push_back(char16_t(cp));
    }
}

} // namespace

std::u16string DecodeText(std::string_view raw, bool utf8, bool cp932)
{
    // The escapes are ASCII: cut the text at them, decode each piece.
    std::u16string out;
    // Each piece is judged by itself. With neither flag set, bytes that form valid UTF-8 are read
    // as such and others as Latin-1, which accepts any byte.
    auto decode = [&](std::string_view piece) {
        if (piece.empty())
            return;
        if (utf8 || (!cp932 && ValidUtf8(piece)))
            out += Utf8ToUtf16(piece);
        else if (cp932)
            out += Cp932ToUtf16(piece);
        else
            out += Latin1(piece);
    };
    size_t from = 0, i = 0;
    while (i < raw.size()) {
        uint32_t v;
        // Seven characters: backslash, U, plus and four digits. If the digits are not hexadecimal,
        // the backslash stays as ordinary text.
        if (raw[i] == '\\' && i + 2 < raw.size() && raw[i + 2] == '+' && (raw[i + 1] == 'U' || raw[i + 1] == 'u') &&
            Hex(raw, i + 3, 4, v)) {
            decode(raw.substr(from, i - from));
            AppendCodePoint(out, v);
            i += 7;
            from = i;
            continue;
        }
        if (raw[i] == '\\' && i + 3 < raw.size() && (raw[i + 1] == 'M' || raw[i + 1] == 'm') && raw[i + 2] == '+' &&
            Hex(raw, i + 4, 4, v)) {
            // \M+1XXXX: a double-byte character of code page 932 (1 names it).
            decode(raw.substr(from, i - from));
            // \M+182A0 gives the bytes 82 and A0, one character of the code page. A digit other
            // than 1 in front yields a question mark, and the escape is eight characters long
            // either way.
            const char bytes[2] = {char(v >> 8), char(v & 0xFF)};
            out += raw[i + 3] == '1' ? Cp932ToUtf16(std::string_view(bytes, 2)) : std::u16string(1, u'?');
            i += 8;
            from = i;
            continue;
        }
        ++i;
    }
    decode(raw.substr(from));
    return out;
}

} // namespace Dxf
