/*
 * Implements a byte string for code page 932 text, where a character takes one or two bytes and a
 * trail byte can equal an ASCII letter or a backslash. Indexes and lengths are bytes throughout.
 * Searching, replacing and most trimming therefore walk from the start by whole characters,
 * through findChar or a loop of the same form. Left, Right, Mid, Insert and Delete cut at the byte
 * they are given; LeftSafe and MidSafe first look up character boundaries. The last functions
 * convert from and to UTF-8 and QString.
 */
#include "platform/text/CString.h"

#include "platform/text/Cp932.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Length in bytes of the character starting at i.
inline size_t charLen(const std::string& s, size_t i)
{
    // A lead byte with nothing after it counts as one byte, so a walk does not step past the end.
    return (IsDBCSLeadByte(BYTE(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Index of the first character at or after `start` for which pred holds.
template <typename Pred>
int findChar(const std::string& s, int start, Pred pred)
{
    // The walk begins at 0 even for a later `start`, because a byte alone does not tell whether it
    // is a trail byte. A predicate that keeps returning false visits the whole string, which
    // ReverseFind and Replace use.
    size_t i = 0;
    while (i < s.size()) {
        size_t len = charLen(s, i);
        if (int(i) >= start && pred(i, len))
            return int(i);
        i += len;
    }
    return -1;
}

bool inSet(const std::string& s, size_t i, size_t len, const char* set)
{
    // A double-byte character is in the set when the set holds the same pair.
    std::string_view setv(set ? set : "");
    std::string_view ch(s.data() + i, len);
    // The set is walked by characters too, so a single 0x5C in the text does not match the trail
    // byte of 0x83 0x5C in the set.
    size_t k = 0;
    while (k < setv.size()) {
        size_t l = (IsDBCSLeadByte(BYTE(setv[k])) && k + 1 < setv.size()) ? 2 : 1;
        if (setv.substr(k, l) == ch)
            return true;
        k += l;
    }
    return false;
}

} // namespace

CString CString::Left(int n) const
{
    n = std::clamp(n, 0, GetLength());
    return CString(m_s.substr(0, size_t(n)));
}

CString CString::Right(int n) const
{
    n = std::clamp(n, 0, GetLength());
    return CString(m_s.substr(m_s.size() - size_t(n)));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int n) const
{
    first = std::clamp(first, 0, GetLength());
    // `first` is settled before `n`, so the range cannot pass the end: Mid(3, 10) of "abcde" gives
    // "de".
    n = std::clamp(n, 0, GetLength() - first);
    return CString(m_s.substr(size_t(first), size_t(n)));
}

CString CString::SpanIncluding(const char* set) const
{
    int end = findChar(m_s, 0, [&](size_t i, size_t len) { return !inSet(m_s, i, len, set); });
    return Left(end < 0 ? GetLength() : end);
}

CString CString::SpanExcluding(const char* set) const
{
    int end = findChar(m_s, 0, [&](size_t i, size_t len) { return inSet(m_s, i, len, set); });
    return Left(end < 0 ? GetLength() : end);
}

int CString::Find(char ch, int start) const
{
    if (start >= GetLength())
        return -1;
    return findChar(m_s, start, [&](size_t i, size_t len) { return len == 1 && m_s[i] == ch; });
}

int CString::Find(const char* sub, int start) const
{
    if (!sub || start > GetLength())
        return -1;
    const size_t n = std::strlen(sub);
    // An empty `sub` is found at `start` itself, even just past the last byte.
    if (n == 0)
        return start <= GetLength() ? std::max(start, 0) : -1;
    return findChar(m_s, start, [&](size_t i, size_t) { return m_s.compare(i, n, sub) == 0; });
}

int CString::ReverseFind(char ch) const
{
    // Walks forward and keeps the last hit, as going backwards cannot reliably tell a trail byte
    // from a single one.
    int last = -1;
    findChar(m_s, 0, [&](size_t i, size_t len) {
        if (len == 1 && m_s[i] == ch)
            last = int(i);
        return false;
    });
    return last;
}

int CString::FindOneOf(const char* set) const
{
    return findChar(m_s, 0, [&](size_t i, size_t len) { return inSet(m_s, i, len, set); });
}

int CString::Replace(char from, char to)
{
    int count = 0;
    findChar(m_s, 0, [&](size_t i, size_t len) {
        if (len == 1 && m_s[i] == from) {
            m_s[i] = to;
            ++count;
        }
        return false;
    });
    return count;
}

int CString::Replace(const char* from, const char* to)
{
    // An empty `from` would match without moving `i`, and the loop below would not end.
    if (!from || !*from)
        return 0;
    const size_t n = std::strlen(from);
    const std::string repl = to ? to : "";
    std::string out;
    int count = 0;
    size_t i = 0;
    while (i < m_s.size()) {
        if (m_s.compare(i, n, from) == 0) {
            // The replacement goes to `out` and is not searched again: "aa" to "a" turns "aaaa"
            // into "aa" and counts 2.
            out += repl;
            i += n;
            ++count;
            continue;
        }
        size_t len = charLen(m_s, i);
        out.append(m_s, i, len);
        i += len;
    }
    m_s.swap(out);
    return count;
}

int CString::Remove(char ch)
{
    std::string out;
    int count = 0;
    for (size_t i = 0; i < m_s.size();) {
        size_t len = charLen(m_s, i);
        if (len == 1 && m_s[i] == ch)
            ++count;
        else
            out.append(m_s, i, len);
        i += len;
    }
    m_s.swap(out);
    return count;
}

int CString::Insert(int index, char ch)
{
    index = std::clamp(index, 0, GetLength());
    m_s.insert(size_t(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* s)
{
    index = std::clamp(index, 0, GetLength());
    if (s)
        m_s.insert(size_t(index), s);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // A negative index moves to 0 without shortening `count`: Delete(-2, 3) removes the first 3
    // bytes.
    if (index < 0)
        index = 0;
    if (count > 0 && index < GetLength())
        m_s.erase(size_t(index), size_t(std::min(count, GetLength() - index)));
    return GetLength();
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    // Going by bytes will do here: the loop stops at any lead byte, so it does not reach a trail
    // byte.
    while (i < m_s.size() && isSpace(m_s[i]))
        ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char ch)
{
    char set[2] = {ch, 0};
    return TrimLeft(set);
}

CString& CString::TrimLeft(const char* set)
{
    int first = findChar(m_s, 0, [&](size_t i, size_t len) { return !inSet(m_s, i, len, set); });
    m_s.erase(0, first < 0 ? m_s.size() : size_t(first));
    return *this;
}

CString& CString::TrimRight()
{
    // Walk characters so that a trail byte that looks like a space is kept.
    size_t keep = 0;
    for (size_t i = 0; i < m_s.size();) {
        size_t len = charLen(m_s, i);
        if (!(len == 1 && isSpace(m_s[i])))
            keep = i + len;
        i += len;
    }
    m_s.resize(keep);
    return *this;
}

CString& CString::TrimRight(char ch)
{
    char set[2] = {ch, 0};
    return TrimRight(set);
}

CString& CString::TrimRight(const char* set)
{
    // `keep` is the end of the last character outside the set. With a set of 0x5C, the bytes 41 83
    // 5C 5C give 1, then 3, and only the last byte goes; going backwards by bytes would also take
    // the trail byte.
    size_t keep = 0;
    for (size_t i = 0; i < m_s.size();) {
        size_t len = charLen(m_s, i);
        if (!inSet(m_s, i, len, set))
            keep = i + len;
        i += len;
    }
    m_s.resize(keep);
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }

CString& CString::MakeUpper()
{
    for (size_t i = 0; i < m_s.size();) {
        size_t len = charLen(m_s, i);
        // Only single ASCII letters change; a trail byte in the letter range belongs to its pair.
        if (len == 1)
            m_s[i] = asciiUpper(m_s[i]);
        i += len;
    }
    return *this;
}

CString& CString::MakeLower()
{
    for (size_t i = 0; i < m_s.size();) {
        size_t len = charLen(m_s, i);
        if (len == 1)
            m_s[i] = asciiLower(m_s[i]);
        i += len;
    }
    return *this;
}

CString& CString::MakeReverse()
{
    // Characters are reversed, not bytes, so double-byte characters stay whole.
    std::string out(m_s.size(), '\0');
    // `o` runs down from the end as `i` runs up: for 41 83 5C, the 41 is written at 2 and the pair
    // at 0, giving 83 5C 41.
    size_t o = m_s.size();
    for (size_t i = 0; i < m_s.size();) {
        size_t len = charLen(m_s, i);
        o -= len;
        std::memcpy(&out[o], &m_s[i], len);
        i += len;
    }
    m_s.swap(out);
    return *this;
}

void CString::FormatV(const char* fmt, va_list args)
{
    va_list copy;
    // The measuring pass uses up its va_list, so it runs on a copy. The text is built in `out` and
    // swapped in last, so an argument may point into this string itself.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) {
        m_s.clear();
        return;
    }
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(size_t(n));
    m_s.swap(out);
}

void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CString::AppendFormat(const char* fmt, ...)
{
    CString tail;
    va_list args;
    va_start(args, fmt);
    tail.FormatV(fmt, args);
    va_end(args);
    // A failed format leaves `tail` empty, so this string then stays as it was.
    m_s += tail.m_s;
}

int CString::Compare(const char* s) const
{
    int c = std::strcmp(m_s.c_str(), s ? s : "");
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CString::CompareNoCase(const char* s) const
{
    const char* a = m_s.c_str();
    const char* b = s ? s : "";
    for (;; ++a, ++b) {
        // The cast to BYTE puts bytes from 0x80 up after ASCII; as signed chars they would come
        // first.
        int ca = BYTE(asciiLower(*a)), cb = BYTE(asciiLower(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

// Growing adds zero bytes and raises the length at once, so ReleaseBuffer has to follow:
// GetBuffer(10) makes "abc" 10 long, and once "hello" and its zero are written, ReleaseBuffer(-1)
// cuts it to 5.
char* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_s.resize(size_t(minLength));
    return m_s.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_s.resize(size_t(std::max(length, 0)));
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = int(std::strlen(m_s.c_str()));
    // A length beyond the present one is cut to it, so this call does not grow the string.
    m_s.resize(size_t(std::min(newLength, GetLength())));
}

CString operator""_sj(const char* utf8, size_t len)
{
    return CString(Utf8ToCp932(std::string_view(utf8, len)));
}

CString CStringFromUtf8(std::string_view utf8)
{
    return CString(Utf8ToCp932(utf8));
}

QString ToQString(const CString& s)
{
    std::u16string u = Cp932ToUtf16(s.str());
    return QString::fromUtf16(u.data(), qsizetype(u.size()));
}

CString FromQString(const QString& s)
{
    return CString(Utf16ToCp932(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()))));
}

CString LeftSafe(const CString& s, int nBytes)
{
    return s.Left(Cp932SafeCut(s.str(), nBytes));
}

CString MidSafe(const CString& s, int first, int nBytes)
{
    first = std::clamp(first, 0, s.GetLength());
    // A start inside a character moves forward past it.
    int start = Cp932CharStart(s.str(), first);
    // A character has at most two bytes, so a start inside one is its trail byte and the next
    // begins at `first` + 1. In 41 83 5C 42, a `first` of 2 lies in the pair at 1 and moves to 3.
    // `nBytes` counts from there.
    if (start < first)
        start = first + 1;
    CString tail = s.Mid(start);
    return LeftSafe(tail, nBytes);
}
