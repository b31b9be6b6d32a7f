#pragma once

// A text split into words (each word ends with its blank), drawn word-wrapped
// into a box in the font selected into the DC; when the words run out of
// room the last line that fits ends in "...".

#include "platform/base/Geometry.h"
#include "platform/text/CString.h"

#include <vector>

class CDC;

class CParagraph {
public:
    enum { Left = 0, Centred = 1, Right = 2 };

    struct DrawnLine {
        int x, y;
        CString text;
        bool operator==(const DrawnLine&) const = default;
    };

    void SetText(const CString& text);
    const CString& GetText() const { return m_text; }
    const std::vector<CString>& GetWords() const { return m_words; }
    void SetAlignment(int alignment) { m_nAlignment = alignment; }
    void SetPosition(int left, int top)
    {
        m_nLeft = left;
        m_nTop = top;
    }
    void SetWidth(int width) { m_nWidth = short(width); }
    void SetHeight(int height) { m_nHeight = short(height); }
    // Draws with TextOut; drawn, when given, receives each line as drawn.
    void Draw(CDC* dc, std::vector<DrawnLine>* drawn = nullptr) const;

private:
    int LeftEdge(int lineWidth) const;

    int m_nAlignment = Left;
    std::vector<CString> m_words;
    CString m_text;
    int m_nLeft = 0, m_nTop = 0;
    short m_nWidth = 0, m_nHeight = 0;
};
