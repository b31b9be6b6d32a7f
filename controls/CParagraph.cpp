/*
 * Breaks a text into words and draws them as wrapped, aligned lines. SetText does the splitting
 * once; Draw measures the words anew on each call, so it follows the font then selected in the DC.
 * Draw looks one word ahead to decide where the dots must go, and LeftEdge places each finished
 * line.
 */
#include "controls/CParagraph.h"

#include "platform/gdi/CDC.h"

void CParagraph::SetText(const CString& text)
{
    m_text = text;
    m_words.clear();
    // Line feeds become blanks, carriage returns go, and of a run of blanks
    // only the first stays (a line feed's blank always stays).
    std::string copy;
    int run = 0;
    for (const char ch : std::string_view(text.GetString(), size_t(text.GetLength()))) {
        if (ch == '\r')
            continue;
        // A line feed adds its blank even after another, so "a \nb" gives the words "a ", " " and
        // "b", while in "a\n b" the blank after the line feed is dropped.
        if (ch == '\n') {
            copy += ' ';
            ++run;
        } else if (ch == ' ') {
            if (run == 0)
                copy += ' ';
            ++run;
        } else {
            copy += ch;
            run = 0;
        }
    }
    size_t start = 0;
    for (size_t i = 0; i < copy.size(); ++i)
        if (copy[i] == ' ') {
            m_words.emplace_back(copy.substr(start, i + 1 - start).c_str());
            start = i + 1;
        }
    // The last word has no blank and may be empty, as for an empty text.
    m_words.emplace_back(copy.substr(start).c_str());
}

int CParagraph::LeftEdge(int w) const
{
    switch (m_nAlignment) {
    // w already includes the 2 pixels that x starts with in Draw. With width 100, left 10 and w 40
    // this gives 42, and Right gives 68.
    case Centred: return (m_nWidth - w) / 2 + m_nLeft + 2;
    case Right: return m_nWidth + m_nLeft - w - 2;
    default: return m_nLeft + 2;
    }
}

void CParagraph::Draw(CDC* dc, std::vector<DrawnLine>* drawn) const
{
    const int W = m_nWidth, H = m_nHeight;
    const CString dots("...");
    const CSize E = dc->GetTextExtent(dots);
    // True if the piece ends on this line or another line fits below. With H 40 and cy 16, y = 2
    // leaves room (34 < 40), but y = 18 is the last line (50).
    auto fits = [&](int x, int y, int cx, int cy) { return x + cx < W || y + 2 * cy < H; };
    auto out = [&](const CString& line, int width, int y) {
        const int left = LeftEdge(width);
        dc->TextOut(left, m_nTop + y, line);
        if (drawn)
            drawn->push_back({left, m_nTop + y, line});
    };
    CString line;
    int x = 2, y = 2;
    for (size_t i = 0; i < m_words.size(); ++i) {
        const CString& word = m_words[i];
        const CSize e = dc->GetTextExtent(word);
        // If the next word would find no room, the dots have to be drawn now, after this word or
        // in its place.
        if (i + 1 < m_words.size()) {
            const CSize next = dc->GetTextExtent(m_words[i + 1]);
            if (!fits(x, y, e.cx + next.cx, e.cy)) {
                if (fits(x, y, e.cx + E.cx, e.cy))
                    out(line + word + dots, x + e.cx + E.cx, y);
                else
                    out(line + dots, x + E.cx, y);
                return;
            }
        }
        if (!fits(x, y, e.cx, e.cy)) {
            if (fits(x, y, E.cx, E.cy))
                out(line + dots, x + E.cx, y);
            return;
        }
        if (x + e.cx > W) {
            out(line, x, y);
            y += e.cy;
            line.Empty();
            x = 2;
        }
        line += word;
        x += e.cx;
    }
    if (!line.IsEmpty())
        out(line, x, y);
}
