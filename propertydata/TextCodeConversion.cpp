#include "propertydata/TextCodeConversion.h"

#include "platform/text/Cp932.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Ch>
Ch* toBlock(const std::basic_string<Ch>& s, int* outLen)
{
    auto* p = static_cast<Ch*>(std::malloc((s.size() + 1) * sizeof(Ch)));
    if (outLen)
        *outLen = p ? int(s.size()) : 0;
    if (!p)
        return nullptr;
    std::memcpy(p, s.data(), s.size() * sizeof(Ch));
    p[s.size()] = Ch(0);
    return p;
}

template <typename Ch>
Ch* fail(int* outLen)
{
    if (outLen)
        *outLen = 0;
    return nullptr;
}

// A unit without a Shift-JIS form becomes one space. The platform conversion
// marks such units with '?', so only a text with more '?' out than in needs
// the slow walk unit by unit.
std::string unicodeToSjis(std::u16string_view u)
{
    // A byte-order mark in either order gives no bytes.
    if (!u.empty() && (u[0] == 0xFEFF || u[0] == 0xFFFE))
        u.remove_prefix(1);
    std::string whole = Utf16ToCp932(u);
    if (std::count(whole.begin(), whole.end(), '?') == std::count(u.begin(), u.end(), u'?'))
        return whole;
    std::string out;
    out.reserve(whole.size());
    for (char16_t unit : u) {
        if (unit == u'?') {
            out += '?';
            continue;
        }
        std::string one = Utf16ToCp932(std::u16string_view(&unit, 1));
        out += one == "?" ? std::string(" ") : one;
    }
    return out;
}

} // namespace

char* UnicodeToSjis(const char16_t* text, int* outBytes)
{
    if (!text)
        return fail<char>(outBytes);
    return toBlock(unicodeToSjis(text), outBytes);
}

char16_t* SjisToUnicode(const char* text, int* outUnits)
{
    if (!text)
        return fail<char16_t>(outUnits);
    // Bad byte sequences become U+FFFD; the rest of the text survives.
    return toBlock(Cp932ToUtf16(text), outUnits);
}

char* UnicodeToUtf8(const char16_t* text, int* outBytes)
{
    if (!text)
        return fail<char>(outBytes);
    return toBlock(Utf16ToUtf8(text), outBytes);
}

char16_t* Utf8ToUnicode(const char* text, int* outUnits, int nativeOrder)
{
    if (!text)
        return fail<char16_t>(outUnits);
    std::u16string u = Utf8ToUtf16(text);
    if (!nativeOrder)
        for (char16_t& c : u)
            c = char16_t((c << 8) | (c >> 8));
    return toBlock(u, outUnits);
}

char* SjisToUtf8(const char* text, int* outBytes)
{
    if (!text)
        return fail<char>(outBytes);
    return toBlock(Cp932ToUtf8(text), outBytes);
}

char* Utf8ToSjis(const char* text, int* outBytes)
{
    if (!text)
        return fail<char>(outBytes);
    return toBlock(unicodeToSjis(Utf8ToUtf16(text)), outBytes);
}
