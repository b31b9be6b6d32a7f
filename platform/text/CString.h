#pragma once

// CString as the program uses it: a byte string in code page 932. Lengths and
// positions are in bytes; Left/Mid/Right cut bytes as the class library does
// (use Cp932SafeCut or the *Safe helpers where a cut must respect characters).
// Case mapping and trimming touch ASCII only and never a trail byte.

#include "platform/base/Types.h"

#include <QString>

#include <compare>
#include <cstdarg>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const char* s, int len) : m_s(s ? std::string(s, size_t(len > 0 ? len : 0)) : std::string()) {}
    CString(char ch, int repeat = 1) : m_s(size_t(repeat > 0 ? repeat : 0), ch) {}
    explicit CString(std::string s) : m_s(std::move(s)) {}
    explicit CString(std::string_view s) : m_s(s) {}

    // The bytes, for files and the C-style helpers.
    const std::string& str() const { return m_s; }
    std::string& str() { return m_s; }
    const char* GetString() const { return m_s.c_str(); }
    operator const char*() const { return m_s.c_str(); }

    int GetLength() const { return int(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int i) const { return m_s[size_t(i)]; }
    void SetAt(int i, char ch) { m_s[size_t(i)] = ch; }
    char operator[](int i) const { return m_s[size_t(i)]; }

    CString Left(int n) const;
    CString Right(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int n) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;

    // Searches step over double-byte characters, so a trail byte never matches.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* set) const;

    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

    CString& Trim();
    CString& Trim(char ch);
    CString& Trim(const char* set);
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* set);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* set);

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* fmt, va_list args);

    // Byte-wise, as strcmp; CompareNoCase folds ASCII letters only.
    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;

    // Raw buffer access for code that fills a string in place.
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    CString& operator=(const char* s) { m_s = s ? s : ""; return *this; }
    CString& operator=(char ch) { m_s.assign(1, ch); return *this; }
    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    CString& operator+=(const char* s) { if (s) m_s += s; return *this; }
    CString& operator+=(char ch) { m_s += ch; return *this; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_s + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_s); }
    friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
    friend CString operator+(char a, const CString& b) { return CString(a + b.m_s); }

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b)
    {
        int c = a.Compare(b.GetString());
        return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }

private:
    std::string m_s;
};

// Turns a UTF-8 text of our own source into code page 932: "記録開始"_sj.
CString operator""_sj(const char* utf8, size_t len);
CString CStringFromUtf8(std::string_view utf8);

// Crossing to Qt, at widget and font boundaries only.
QString ToQString(const CString& s);
CString FromQString(const QString& s);

// Cuts that never split a double-byte character: they stop before it.
CString LeftSafe(const CString& s, int nBytes);
CString MidSafe(const CString& s, int first, int nBytes);
