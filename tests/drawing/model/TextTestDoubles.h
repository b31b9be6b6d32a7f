#pragma once

// A company-information record and a link file for the text and banner
// painters, answering with the placeholder rules of the property data, and
// an image with a DC on it for pixel probes.

#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoPropertyDataServices.h"
#include "platform/gdi/CDC.h"
#include "platform/text/Cp932.h"
#include "platform/text/CString.h"

#include <QImage>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class TestPropertyData : public kvoPropertyDataServices {
public:
    TestPropertyData() { SetPropertyDataServices(this); }
    ~TestPropertyData() override { SetPropertyDataServices(nullptr); }

    CString ResolveUserInfoPlaceholder(const CString& text) override
    {
        CString t = text;
        t.Remove('\r');
        t.Remove('\n');
        const auto it = userInfo.find(t.str());
        return it != userInfo.end() ? CString(it->second) : text;
    }

    CString ResolveLinkPlaceholder(const CString& text, BOOL display) override
    {
        calls.push_back({text.str(), display != FALSE});
        const std::string& s = text.str();
        if (s.size() < 3 || s.compare(0, 2, "%%") != 0 || s.back() != '%')
            return text;
        std::string inner = s.substr(2, s.size() - 2);
        while (!inner.empty() && inner.back() == '%')
            inner.pop_back();
        std::string key = inner, fallback;
        const size_t open = inner.find('[');
        if (open != std::string::npos && inner.back() == ']') {
            key = inner.substr(0, open);
            fallback = inner.substr(open + 1, inner.size() - open - 2);
        }
        const auto it = links.find(key);
        if (it == links.end())
            return display ? CString(fallback) : text;
        return display ? CString(it->second) : CString("%%" + key + "[" + it->second + "]%%");
    }

    // Spaces up to the next multiple of width, a double-byte character two
    // columns, counted from the start of the whole text.
    class Holder : public kvoTextHolder {
    public:
        Holder(const char* text, std::vector<int>* widths) : m_text(text ? text : ""), m_widths(widths) {}
        int ExpandTabs(int width) override
        {
            m_widths->push_back(width);
            if (width <= 0)
                return int(m_text.size());
            std::string out;
            int column = 0;
            for (size_t i = 0; i < m_text.size();) {
                const size_t len = IsDBCSLeadByte(BYTE(m_text[i])) && i + 1 < m_text.size() ? 2 : 1;
                if (m_text[i] == '\t') {
                    const int spaces = width - column % width;
                    out.append(size_t(spaces), ' ');
                    column += spaces;
                } else {
                    out.append(m_text, i, len);
                    column += int(len);
                }
                i += len;
            }
            m_text.swap(out);
            return column;
        }
        const char* GetAt(int i) const override { return i == -1 ? m_text.c_str() : nullptr; }

    private:
        std::string m_text;
        std::vector<int>* m_widths;
    };

    kvoTextHolder* NewTextHolder(const char* text) override { return new Holder(text, &tabWidths); }

    struct Call {
        std::string text;
        bool display;
    };
    std::map<std::string, std::string> userInfo;
    std::map<std::string, std::string> links;
    std::vector<Call> calls;
    std::vector<int> tabWidths;
};

// A white image whose DC maps one logical unit to one pixel.
struct PixelCanvas {
    PixelCanvas(int w, int h) : image(w, h, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        dc.CreateForImage(&image);
    }
    QImage& Image()
    {
        dc.Flush();
        return image;
    }
    // Pixels that are not near-white inside [x0, x1) x [y0, y1).
    int Ink(int x0, int y0, int x1, int y1)
    {
        const QImage& im = Image();
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(im.height(), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(im.width(), x1); ++x) {
                const QRgb p = im.pixel(x, y);
                if (qRed(p) < 200 || qGreen(p) < 200 || qBlue(p) < 200)
                    ++n;
            }
        return n;
    }
    QImage image;
    CDC dc;
};
