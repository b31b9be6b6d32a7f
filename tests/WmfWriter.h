/*
 * Builds a Windows metafile in memory: calls append records to a byte vector and return the
 * writer, so they chain, and Finish puts the headers before the records and an end record after
 * them. Lengths count 16-bit words, and numbers go low byte first. Rect, Font and the like only
 * lay out parameters; Raw pads them, measures the record and tracks the largest one for the
 * header.
 */
#pragma once

// Writes Windows metafiles record by record: the fixtures of the metafile
// reader's tests and of the tests that insert, drop and show such files.

#include "platform/gdi/GdiTypes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

class WmfWriter {
public:
    WmfWriter& Rec(uint16_t function, std::initializer_list<int> words)
    {
        std::vector<uint8_t> params;
        for (int w : words)
            Put16(params, uint16_t(w));
        return Raw(function, params);
    }
    WmfWriter& Raw(uint16_t function, const std::vector<uint8_t>& params)
    {
        // Records hold whole words, so an odd parameter list gets a zero byte: three bytes become
        // four, and the length is 3 + 4 / 2 = 5 words, of which length and function take three.
        std::vector<uint8_t> padded = params;
        if (padded.size() % 2)
            padded.push_back(0);
        Put32(m_records, uint32_t(3 + padded.size() / 2));
        Put16(m_records, function);
        m_records.insert(m_records.end(), padded.begin(), padded.end());
        m_maxRecord = std::max<uint32_t>(m_maxRecord, uint32_t(3 + padded.size() / 2));
        return *this;
    }
    // A record stating a length other than what it holds.
    WmfWriter& Lying(uint32_t words, uint16_t function, const std::vector<uint8_t>& params)
    {
        // Neither checked nor padded, and m_maxRecord is left alone, so the stated length does not
        // reach the file header.
        Put32(m_records, words);
        Put16(m_records, function);
        m_records.insert(m_records.end(), params.begin(), params.end());
        return *this;
    }
    WmfWriter& Color(uint16_t function, uint32_t c) { return Rec(function, {int(c & 0xFFFF), int(c >> 16)}); }
    WmfWriter& Pen(int style, int width, uint32_t c)
    {
        return Rec(0x02FA, {style, width, 0, int(c & 0xFFFF), int(c >> 16)});
    }
    WmfWriter& Brush(int style, uint32_t c, int hatch = 0)
    {
        return Rec(0x02FC, {style, int(c & 0xFFFF), int(c >> 16), hatch});
    }
    WmfWriter& Select(int i) { return Rec(0x012D, {i}); }
    WmfWriter& Delete(int i) { return Rec(0x01F0, {i}); }
    // Metafile records hold parameters in reverse of the GDI call, hence bottom, right, top, left;
    // Window puts y before x likewise.
    WmfWriter& Rect(int l, int t, int r, int b) { return Rec(0x041B, {b, r, t, l}); }
    WmfWriter& Window(int x, int y, int w, int h) { return Rec(0x020B, {y, x}).Rec(0x020C, {h, w}); }
    WmfWriter& Font(int height, int charSet, const std::string& face)
    {
        std::vector<uint8_t> p;
        for (int v : {height, 0, 0, 0, 400})
            Put16(p, uint16_t(v));
        for (int b : {0, 0, 0, charSet, 0, 0, 0, 0})
            p.push_back(uint8_t(b));
        std::vector<uint8_t> name(32, 0);
        // At most 31 of the 32 zeroed bytes are filled, so the name keeps a closing zero.
        std::memcpy(name.data(), face.data(), std::min<size_t>(31, face.size()));
        p.insert(p.end(), name.begin(), name.end());
        return Raw(0x02FB, p);
    }
    WmfWriter& TextOut(int x, int y, const std::string& bytes)
    {
        std::vector<uint8_t> p;
        Put16(p, uint16_t(bytes.size()));
        p.insert(p.end(), bytes.begin(), bytes.end());
        // Raw pads only at the end, but y must start on a whole word: "abc" takes 2 + 3 + 1 bytes,
        // and the count stays 3.
        if (p.size() % 2)
            p.push_back(0);
        Put16(p, uint16_t(y));
        Put16(p, uint16_t(x));
        return Raw(0x0521, p);
    }

    // Placeable when inch is given, with the box (0, 0, w, h).
    std::vector<uint8_t> Finish(int inch = 0, int w = 0, int h = 0, uint16_t objects = 8) const
    {
        std::vector<uint8_t> out;
        if (inch) {
            Put32(out, 0x9AC6CDD7);
            Put16(out, 0);
            for (int v : {0, 0, w, h, inch})
                Put16(out, uint16_t(v));
            Put32(out, 0);
            Put16(out, 0);
        }
        std::vector<uint8_t> records = m_records;
        Put32(records, 3);
        Put16(records, 0);
        for (int v : {1, 9, 0x300})
            Put16(out, uint16_t(v));
        // Counts this 9-word header and the records with the end record, but not the 22 bytes of
        // the placeable header.
        Put32(out, uint32_t(9 + records.size() / 2));
        Put16(out, objects);
        Put32(out, m_maxRecord);
        Put16(out, 0);
        out.insert(out.end(), records.begin(), records.end());
        return out;
    }

    static void Put16(std::vector<uint8_t>& b, uint16_t v)
    {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    static void Put32(std::vector<uint8_t>& b, uint32_t v)
    {
        Put16(b, uint16_t(v));
        Put16(b, uint16_t(v >> 16));
    }

private:
    std::vector<uint8_t> m_records;
    // Starts at the 3 words of the end record, which Finish appends without Raw.
    uint32_t m_maxRecord = 3;
};


// A placeable clip-art file of 1 x 0.75 inch: a red square on the left, a
// blue ellipse on the right.
inline std::vector<uint8_t> ClipArtWmf()
{
    WmfWriter w;
    w.Rec(0x0103, {8}).Window(0, 0, 1440, 1080);
    // Select goes by slot, filled in order of creation: red brush 0, pen 1, blue brush 2. An
    // object created earlier would shift the later numbers.
    w.Brush(0, RGB(220, 20, 20)).Select(0).Pen(5, 0, 0).Select(1).Rect(100, 200, 700, 800);
    w.Brush(0, RGB(20, 40, 210)).Select(2).Rec(0x0418, {900, 1340, 200, 760});
    return w.Finish(1440, 1440, 1080);
}
