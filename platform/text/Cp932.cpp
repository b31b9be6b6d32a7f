/*
 * Converts text between code page 932, UTF-8 and UTF-16 through iconv, and finds character
 * boundaries and checks encodings by looking at the bytes directly. The conversions share one
 * loop, convert(), which writes a mark for input that iconv refuses and carries on behind it.
 * UTF-16 passes through that loop as little-endian bytes, packed by u16ToBytes and unpacked by
 * bytesToU16. Converters are kept per thread and handed out again in their initial state.
 */
#include "platform/text/Cp932.h"
#include "platform/text/Utf8Text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

enum class Input { Cp932, Utf8, Utf16le };

// How many bytes make the character at p that could not be converted, so that
// it is replaced by one mark: a whole UTF-8 sequence or surrogate pair when it
// is well formed, else one code unit.
size_t badCharLength(Input kind, const char* p, size_t left)
{
    // Unsigned, because a plain char of 0x80 or more may be negative and would fail the
    // comparisons below.
    const auto b = [&](size_t i) { return uint8_t(p[i]); };
    switch (kind) {
    case Input::Cp932:
        // Only the bad byte is skipped, so an ASCII byte behind a stray lead byte is still
        // converted.
        return 1;
    case Input::Utf16le:
        // The high byte of each unit is the odd one: U+1F600 arrives as 3D D8 00 DE, so bytes 1
        // and 3 identify the pair and 4 is returned.
        if (left >= 4 && (b(1) & 0xFC) == 0xD8 && (b(3) & 0xFC) == 0xDC)
            return 4;
        return std::min<size_t>(2, left);
    case Input::Utf8: {
        size_t n = b(0) >= 0xF0 && b(0) < 0xF8 ? 4 : b(0) >= 0xE0 ? 3 : b(0) >= 0xC0 ? 2 : 1;
        // A sequence cut off by the end of the input is skipped byte by byte, so E3 81 at the end
        // gives two marks.
        if (n > left)
            return 1;
        for (size_t i = 1; i < n; ++i)
            if ((b(i) & 0xC0) != 0x80)
                return 1;
        return n;
    }
    }
    return 1;
}

// Opening a converter costs far more than a short conversion, and text is
// converted per character while drawing: each thread keeps the ones it used.
iconv_t converter(const char* to, const char* from)
{
    struct Cached {
        std::string to, from;
        iconv_t cd;
    };
    struct Cache {
        std::vector<Cached> items;
        ~Cache()
        {
            for (auto& c : items)
                iconv_close(c.cd);
        }
    };
    // One cache per thread, because a converter carries state and must not serve two threads at
    // once. The destructor closes the converters when the thread ends.
    thread_local Cache cache;
    for (auto& c : cache.items)
        if (c.to == to && c.from == from) {
            // Puts the converter back into its initial state, so nothing from an earlier
            // conversion leaks into this one.
            iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
            return c.cd;
        }
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    cache.items.push_back(Cached{to, from, cd});
    return cd;
}

// One conversion with replacement of what cannot be converted.
std::string convert(const char* to, const char* from, const char* in, size_t inLen,
                    Input kind, std::string_view replacement)
{
    std::string out;
    if (inLen == 0)
        return out;
    iconv_t cd = converter(to, from);
    out.reserve(inLen * 2);
    char buf[4096];
    char* src = const_cast<char*>(in);
    size_t left = inLen;
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        // iconv advances src and lowers left itself, so each pass starts at the first byte not yet
        // converted.
        size_t rc = iconv(cd, &src, &left, &dst, &room);
        // The output is saved before the result is examined: on an error, buf still holds what was
        // converted ahead of the stop.
        out.append(buf, size_t(dst - buf));
        if (rc != size_t(-1))
            continue;
        // The buffer was full, which is no fault of the input; the next pass continues with an
        // empty one. 10000 ASCII bytes to UTF-8 take passes of 4096, 4096 and 1808.
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (truncated sequence): replace and skip one unit.
        out.append(replacement);
        // At least 1 while input is left, so the loop always moves on.
        size_t skip = badCharLength(kind, src, left);
        src += skip;
        left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state.
    char* dst = buf;
    size_t room = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &room);
    out.append(buf, size_t(dst - buf));
    return out;
}

std::u16string bytesToU16(const std::string& s)
{
    // Two bytes make one unit; an odd last byte would be dropped.
    std::u16string r(s.size() / 2, u'\0');
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = char16_t(uint8_t(s[2 * i]) | (uint8_t(s[2 * i + 1]) << 8));
    return r;
}

std::string u16ToBytes(std::u16string_view s)
{
    std::string r(s.size() * 2, '\0');
    for (size_t i = 0; i < s.size(); ++i) {
        // Low byte first, as the converter name UTF-16LE demands, and without a byte order mark.
        r[2 * i] = char(s[i] & 0xFF);
        r[2 * i + 1] = char(s[i] >> 8);
    }
    return r;
}

const std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
// Marks are appended to the output unconverted, so each must already be in the target encoding:
// this is U+FFFD with its low byte first.
const std::string_view kReplacementUtf16le = std::string_view("\xFD\xFF", 2);

} // namespace

std::string Cp932ToUtf8(std::string_view s)
{
    return convert("UTF-8", "CP932", s.data(), s.size(), Input::Cp932, kReplacementUtf8);
}

std::string Utf8ToCp932(std::string_view s)
{
    return convert("CP932", "UTF-8", s.data(), s.size(), Input::Utf8, "?");
}

bool Utf8ToCp932Exact(std::string_view utf8, std::string& cp932)
{
    // A replaced character comes back as '?' and differs from the input, while a genuine '?'
    // survives the round trip. On failure cp932 keeps its old value.
    std::string bytes = Utf8ToCp932(utf8);
    if (Cp932ToUtf8(bytes) != utf8)
        return false;
    cp932 = std::move(bytes);
    return true;
}

std::u16string Cp932ToUtf16(std::string_view s)
{
    return bytesToU16(convert("UTF-16LE", "CP932", s.data(), s.size(), Input::Cp932, kReplacementUtf16le));
}

std::string Utf16ToCp932(std::u16string_view s)
{
    std::string bytes = u16ToBytes(s);
    return convert("CP932", "UTF-16LE", bytes.data(), bytes.size(), Input::Utf16le, "?");
}

std::string Utf16ToUtf8(std::u16string_view s)
{
    std::string bytes = u16ToBytes(s);
    return convert("UTF-8", "UTF-16LE", bytes.data(), bytes.size(), Input::Utf16le, kReplacementUtf8);
}

std::u16string Utf8ToUtf16(std::string_view s)
{
    return bytesToU16(convert("UTF-16LE", "UTF-8", s.data(), s.size(), Input::Utf8, kReplacementUtf16le));
}

int Cp932CharStart(std::string_view s, int pos)
{
    int i = 0;
    while (i < int(s.size())) {
        // In the bytes 41 83 5C 42, pos 2 is the trail byte 5C: the walk goes from 0 to 1, finds a
        // two-byte character there and returns 1. A lead byte at the very end counts as a single
        // byte, and a pos past the end gives the size.
        int len = (IsDBCSLeadByte(BYTE(s[i])) && i + 1 < int(s.size())) ? 2 : 1;
        if (pos < i + len)
            return i;
        i += len;
    }
    return int(s.size());
}

int Cp932SafeCut(std::string_view s, int nBytes)
{
    if (nBytes <= 0)
        return 0;
    if (nBytes >= int(s.size()))
        return int(s.size());
    // A cut inside a character moves back to that character's start.
    return Cp932CharStart(s, nBytes);
}

bool IsAscii(std::string_view bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool IsValidUtf8(std::string_view bytes)
{
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned min = 0;
        unsigned code = 0;
        // C0 and C1 could only begin overlong forms, and F5 upwards only codes above U+10FFFF, so
        // neither is accepted as a first byte.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1, min = 0x80, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, min = 0x800, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        // i + more is the index of the sequence's last byte, which must exist before the loop
        // reads it.
        if (i + size_t(more) >= n)
            return false;
        for (int k = 1; k <= more; ++k) {
            const unsigned char t = static_cast<unsigned char>(bytes[i + size_t(k)]);
            if ((t & 0xC0) != 0x80)
                return false;
            code = code << 6 | (t & 0x3F);
        }
        // min is the smallest code that needs this many bytes: E0 80 AF decodes to 0x2F, below
        // 0x800, and is refused as overlong.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += size_t(more) + 1;
    }
    return true;
}
