/*
 * Keeps UTF-16 text in one std::u16string and converts it to and from code page 932, UTF-8 and Qt.
 * Cuts and conversions return new strings, while Replace, Trim, MakeUpper and MakeLower change the
 * object in place.
 */
#pragma once

// CStringW: the UTF-16 string of the cloud-share program. Lengths and
// positions are in UTF-16 code units.

#include "platform/text/CString.h"

#include <QString>

#include <string>

class CStringW {
public:
    CStringW() = default;
    // Null becomes an empty string.
    CStringW(const char16_t* s) : m_s(s ? s : u"") {}
    explicit CStringW(std::u16string s) : m_s(std::move(s)) {}
    explicit CStringW(const CString& cp932);

    static CStringW FromUtf8(std::string_view utf8);

    const std::u16string& str() const { return m_s; }
    // The pointer holds only until the string is changed or destroyed.
    const char16_t* GetString() const { return m_s.c_str(); }
    int GetLength() const { return int(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    // The index is not checked: it must lie between 0 and GetLength(), where the latter yields the
    // terminating zero.
    char16_t GetAt(int i) const { return m_s[size_t(i)]; }

    CStringW Left(int n) const;
    CStringW Right(int n) const;
    CStringW Mid(int first) const;
    CStringW Mid(int first, int n) const;
    int Find(char16_t ch, int start = 0) const;
    int Find(const char16_t* sub, int start = 0) const;
    int ReverseFind(char16_t ch) const;
    int Replace(const char16_t* from, const char16_t* to);
    CStringW& Trim();
    CStringW& MakeUpper();
    CStringW& MakeLower();
    // Orders by code unit, not by code point, so a surrogate pair sorts before U+FF21.
    int Compare(const CStringW& s) const { return m_s < s.m_s ? -1 : m_s > s.m_s ? 1 : 0; }
    int CompareNoCase(const CStringW& s) const;

    CString ToCString() const;
    std::string ToUtf8() const;
    QString ToQString() const;

    CStringW& operator+=(const CStringW& s) { m_s += s.m_s; return *this; }
    friend CStringW operator+(const CStringW& a, const CStringW& b) { return CStringW(a.m_s + b.m_s); }
    friend bool operator==(const CStringW& a, const CStringW& b) { return a.m_s == b.m_s; }

private:
    std::u16string m_s;
};
