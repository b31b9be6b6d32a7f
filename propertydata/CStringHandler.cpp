#include "propertydata/CStringHandler.h"

#include "platform/io/CFile.h"
#include "platform/text/Cp932.h"

#include <QFile>

#include <cstring>

namespace {

// A lead byte takes the byte after it, whatever it is; a trail byte is thus
// judged by walking from the start, never by the byte just before it.
inline size_t charLen(const std::string& s, size_t i)
{
    return (IsDBCSLeadByte(BYTE(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

} // namespace

CStringHandler::CStringHandler(const char* text) : m_text(text) {}

CStringHandler::CStringHandler(const CString& text) : m_text(text) {}

CStringHandler::~CStringHandler() = default;

void CStringHandler::SetText(const char* text)
{
    if (text)
        m_text = text;
    DeleteTokens();
}

bool CStringHandler::ReadFile(const char* path)
{
    m_text.Empty();
    DeleteTokens();
    if (!path)
        return false;
    // Through the same path conversion as every other reader: '\' separators
    // and code page 932 names reach the system as they should.
    QFile file(QString::fromStdString(OsPath(CString(path))));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char chunk[1024];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0)
            return false; // the text keeps what came before the error
        if (got == 0)
            return true;
        // The text is a C string to every reader of it, so a NUL byte in the
        // file is left out rather than hiding everything after it.
        for (qint64 i = 0; i < got; ++i)
            if (chunk[i] != '\0')
                m_text += chunk[i];
    }
}

void CStringHandler::Split(char delimiter)
{
    CutAtNul();
    const std::string& s = m_text.str();
    if (s.empty())
        return;
    std::string token;
    for (size_t i = 0; i < s.size();) {
        const size_t len = charLen(s, i);
        if (len == 1 && s[i] == delimiter) {
            m_tokens.Add(new CString(std::move(token)));
            token.clear();
        } else {
            token.append(s, i, len);
        }
        i += len;
    }
    if (!token.empty())
        m_tokens.Add(new CString(std::move(token)));
}

const char* CStringHandler::GetAt(int n) const
{
    if (n == -1)
        return m_text.GetString();
    if (n < 0 || n >= m_tokens.GetCount())
        return nullptr;
    return m_tokens.GetAt(n)->GetString();
}

int CStringHandler::Replace(const char* search, const char* replacement)
{
    if (!search || !*search)
        return 0;
    CutAtNul();
    return m_text.Replace(search, replacement ? replacement : "");
}

void CStringHandler::RemoveChar(char c)
{
    CutAtNul();
    m_text.Remove(c);
}

int CStringHandler::ExpandTabs(int width)
{
    const std::string& s = m_text.str();
    if (width <= 0)
        return int(s.size());
    std::string out;
    out.reserve(s.size());
    int column = 0;
    for (size_t i = 0; i < s.size();) {
        const size_t len = charLen(s, i);
        if (len == 1 && s[i] == '\t') {
            const int spaces = width - column % width;
            out.append(size_t(spaces), ' ');
            column += spaces;
        } else {
            out.append(s, i, len);
            column += int(len);
        }
        i += len;
    }
    m_text.str().swap(out);
    return column;
}

void CStringHandler::CutAtNul()
{
    std::string& s = m_text.str();
    const size_t nul = s.find('\0');
    if (nul != std::string::npos)
        s.resize(nul);
}
