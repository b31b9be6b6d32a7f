#pragma once

// A code-page-932 text with the few operations the program needs on it that
// must never cut a double-byte character in two: splitting into tokens,
// replacing, removing a byte, expanding TABs and reading a whole file.

// The array header uses size_t without including its header.
#include <cstddef>

#include "platform/base/qelOwnedPtrArray.h"
#include "platform/text/CString.h"

class CStringHandler {
public:
    explicit CStringHandler(const char* text = nullptr);
    explicit CStringHandler(const CString& text);
    virtual ~CStringHandler();

    CStringHandler(const CStringHandler&) = delete;
    CStringHandler& operator=(const CStringHandler&) = delete;

    // Replaces the text unless `text` is null; drops the tokens either way.
    void SetText(const char* text);
    bool ReadFile(const char* path);

    // Appends the pieces between delimiters to the tokens.
    void Split(char delimiter);
    const qelOwnedPtrArray<CString>& GetTokens() const { return m_tokens; }

    // -1 is the text itself; null when there is no such token.
    const char* GetAt(int n) const;

    int Replace(const char* search, const char* replacement);
    void RemoveChar(char c);
    int ExpandTabs(int width);

private:
    void DeleteTokens() { m_tokens.DeleteAll(); }
    // The scans that treat the text as a C string stop at its first NUL.
    void CutAtNul();

    CString m_text;
    qelOwnedPtrArray<CString> m_tokens;
};
