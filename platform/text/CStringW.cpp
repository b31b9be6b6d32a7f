/*
 * Implements the UTF-16 string on top of std::u16string. Cuts clamp their arguments into the
 * string instead of failing, searches answer -1 when nothing matches, and case mapping and
 * trimming know ASCII characters only. Code page 932 and UTF-8 text passes through the converters
 * of Cp932.h, so what they cannot convert arrives as a replacement mark, not as an error.
 */
#include "platform/text/CStringW.h"

#include "platform/text/Cp932.h"

#include <algorithm>

namespace {
inline char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }
inline char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }
inline bool space(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
} // namespace

CStringW::CStringW(const CString& cp932) : m_s(Cp932ToUtf16(cp932.str())) {}

CStringW CStringW::FromUtf8(std::string_view utf8) { return CStringW(Utf8ToUtf16(utf8)); }

CStringW CStringW::Left(int n) const
{
    return CStringW(m_s.substr(0, size_t(std::clamp(n, 0, GetLength()))));
}

CStringW CStringW::Right(int n) const
{
    n = std::clamp(n, 0, GetLength());
    return CStringW(m_s.substr(m_s.size() - size_t(n)));
}

CStringW CStringW::Mid(int first) const { return Mid(first, GetLength()); }

CStringW CStringW::Mid(int first, int n) const
{
    // The start is clamped first because the room left for n depends on it: on 5 units, Mid(3, 9)
    // gives the last 2 and Mid(7, 1) gives an empty string.
    first = std::clamp(first, 0, GetLength());
    n = std::clamp(n, 0, GetLength() - first);
    return CStringW(m_s.substr(size_t(first), size_t(n)));
}

int CStringW::Find(char16_t ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    size_t p = m_s.find(ch, size_t(start));
    return p == std::u16string::npos ? -1 : int(p);
}

int CStringW::Find(const char16_t* sub, int start) const
{
    // A start equal to the length is allowed here, unlike in the search for one unit, because an
    // empty sub matches at the very end.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    size_t p = m_s.find(sub, size_t(start));
    return p == std::u16string::npos ? -1 : int(p);
}

int CStringW::ReverseFind(char16_t ch) const
{
    size_t p = m_s.rfind(ch);
    return p == std::u16string::npos ? -1 : int(p);
}

int CStringW::Replace(const char16_t* from, const char16_t* to)
{
    // Copies are taken so that from and to may point into this string, whose buffer changes below.
    std::u16string f(from ? from : u""), t(to ? to : u"");
    if (f.empty())
        return 0;
    int count = 0;
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again: "a" to "aa" turns "aba" into "aabaa" and counts 2.
    for (size_t p = m_s.find(f); p != std::u16string::npos; p = m_s.find(f, p + t.size())) {
        m_s.replace(p, f.size(), t);
        ++count;
    }
    return count;
}

CStringW& CStringW::Trim()
{
    // The kept text is the half-open range from b to e; a string of spaces ends with b equal to e
    // and becomes empty.
    size_t b = 0, e = m_s.size();
    while (b < e && space(m_s[b]))
        ++b;
    while (e > b && space(m_s[e - 1]))
        --e;
    m_s = m_s.substr(b, e - b);
    return *this;
}

CStringW& CStringW::MakeUpper()
{
    std::transform(m_s.begin(), m_s.end(), m_s.begin(), upper);
    return *this;
}

CStringW& CStringW::MakeLower()
{
    std::transform(m_s.begin(), m_s.end(), m_s.begin(), lower);
    return *this;
}

int CStringW::CompareNoCase(const CStringW& s) const
{
    // Works on copies, so neither operand changes. Folding to lower case puts '_' before the
    // letters.
    CStringW a(*this), b(s);
    return a.MakeLower().Compare(b.MakeLower());
}

CString CStringW::ToCString() const { return CString(Utf16ToCp932(m_s)); }
std::string CStringW::ToUtf8() const { return Utf16ToUtf8(m_s); }
QString CStringW::ToQString() const { return QString::fromUtf16(m_s.data(), qsizetype(m_s.size())); }
