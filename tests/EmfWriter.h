/*
 * Builds an enhanced metafile in memory from chained calls. Each record method packs its fields,
 * low byte first, into a payload without the type and size words, and passes it to the one
 * builder, which gathers the records in call order. Finish then wraps them in a header and returns
 * the file's bytes. Calls must follow playback order: a pen, brush or font is created under a
 * handle index before Select names that index.
 */
#pragma once

// Writes enhanced metafiles record by record: the fixtures of the metafile
// player's tests and of the metafile-drawing library's.

#include "platform/gdi/GdiTypes.h"
#include "platform/image/EmfBuilder.h"
#include "platform/image/EmfPlayer.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

class EmfWriter {
public:
    EmfWriter& Raw(uint32_t type, const Bytes& payload)
    {
        m_builder.Raw(type, payload);
        return *this;
    }
    // For records made only of 32-bit fields. The cast keeps the bit pattern, so a coordinate of
    // -1 is stored as FF FF FF FF.
    EmfWriter& Rec(uint32_t type, std::initializer_list<int32_t> fields)
    {
        Bytes p;
        for (int32_t f : fields)
            Append(p, uint32_t(f));
        return Raw(type, p);
    }
    // A record whose stated length is not what it holds.
    EmfWriter& Lying(uint32_t type, uint32_t statedSize, const Bytes& payload)
    {
        m_builder.Lying(type, statedSize, payload);
        return *this;
    }

    // A GDI comment holding data as it is.
    EmfWriter& Comment(const Bytes& data)
    {
        Bytes p;
        // The count covers data alone, not itself: five bytes of data give a nine-byte payload
        // that starts with 5.
        Append(p, uint32_t(data.size()));
        p.insert(p.end(), data.begin(), data.end());
        return Raw(Emf::GDICOMMENT, p);
    }
    EmfWriter& Brush(int ih, COLORREF c) { return Rec(Emf::CREATEBRUSHINDIRECT, {ih, int32_t(BS_SOLID), int32_t(c), 0}); }
    // A pen's width is stored as a point, of which only x counts; the 0 after width is its y.
    EmfWriter& Pen(int ih, int style, int width, COLORREF c) { return Rec(Emf::CREATEPEN, {ih, style, width, 0, int32_t(c)}); }
    EmfWriter& Select(int ih) { return Rec(Emf::SELECTOBJECT, {ih}); }
    // The high bit marks a stock object rather than a handle of this file, so index 5 is stored as
    // 0x80000005.
    EmfWriter& Stock(int index) { return Rec(Emf::SELECTOBJECT, {int32_t(0x80000000u | uint32_t(index))}); }
    EmfWriter& Rect(int l, int t, int r, int b) { return Rec(Emf::RECTANGLE, {l, t, r, b}); }
    // Writes one figure, so type must be a 16-bit record with a single point list. Coordinates
    // must fit -32768..32767, since the cast drops the higher bits.
    EmfWriter& Poly16(uint32_t type, std::initializer_list<POINT> points)
    {
        // The bounds rectangle stays zero; the point count follows it.
        Bytes p(16, 0);
        Append(p, uint32_t(points.size()));
        for (POINT pt : points) {
            Append16(p, int16_t(pt.x));
            Append16(p, int16_t(pt.y));
        }
        return Raw(type, p);
    }
    EmfWriter& Poly32(uint32_t type, std::initializer_list<POINT> points)
    {
        Bytes p(16, 0);
        Append(p, uint32_t(points.size()));
        for (POINT pt : points) {
            Append(p, uint32_t(pt.x));
            Append(p, uint32_t(pt.y));
        }
        return Raw(type, p);
    }
    EmfWriter& Transform(uint32_t type, float m11, float m12, float m21, float m22, float dx, float dy, int mode = 0)
    {
        Bytes p;
        for (float f : {m11, m12, m21, m22, dx, dy}) {
            uint32_t v;
            // Copies the float's bits instead of converting its value: 1.0 becomes 0x3F800000.
            std::memcpy(&v, &f, 4);
            Append(p, v);
        }
        // Only this record has a mode field after the matrix; for other types mode is ignored.
        if (type == Emf::MODIFYWORLDTRANSFORM)
            Append(p, uint32_t(mode));
        return Raw(type, p);
    }
    // A bottom-up 24-bit DIB of w x h top-down colours, stretched into the
    // destination rectangle.
    EmfWriter& StretchDib(int x, int y, int cx, int cy, int w, int h, const std::vector<COLORREF>& topDown)
    {
        Bytes bmi(40, 0);
        Put32(bmi, 0, 40);
        Put32(bmi, 4, uint32_t(w));
        Put32(bmi, 8, uint32_t(h));
        // One plane and 24 bits per pixel, both 16-bit fields whose high bytes are already zero.
        bmi[12] = 1, bmi[14] = 24;
        Bytes bits;
        // DIB rows are padded to four bytes: three pixels take 9 bytes and a stride of 12.
        int stride = (w * 3 + 3) & ~3;
        // The positive height in the header means bottom-up, so the last row goes first. topDown
        // must hold at least w * h colours.
        for (int row = h - 1; row >= 0; --row) {
            for (int col = 0; col < w; ++col) {
                COLORREF c = topDown[size_t(row * w + col)];
                bits.push_back(GetBValue(c));
                bits.push_back(GetGValue(c));
                bits.push_back(GetRValue(c));
            }
            bits.resize(bits.size() + size_t(stride - w * 3), 0);
        }
        Bytes p(16, 0); // bounds
        for (int v : {x, y, 0, 0, w, h})
            Append(p, uint32_t(v));
        // Offsets count from the start of the record: 8 bytes of type and size plus 72 of fixed
        // fields give 80, and the bits follow the 40-byte header.
        uint32_t offBmi = 80, offBits = 80 + 40;
        for (uint32_t v : {offBmi, 40u, offBits, uint32_t(bits.size()), 0u, uint32_t(SRCCOPY)})
            Append(p, v);
        Append(p, uint32_t(cx));
        Append(p, uint32_t(cy));
        p.insert(p.end(), bmi.begin(), bmi.end());
        p.insert(p.end(), bits.begin(), bits.end());
        return Raw(Emf::STRETCHDIBITS, p);
    }
    EmfWriter& TextW(int x, int y, const std::u16string& text, const std::vector<int>& dx = {})
    {
        Bytes p(16, 0);                  // bounds
        Append(p, 1);                    // graphics mode
        Append(p, 0), Append(p, 0);      // scales
        Append(p, uint32_t(x)), Append(p, uint32_t(y));
        Append(p, uint32_t(text.size()));
        // The string starts after 76 fixed bytes, and the advances at the next multiple of four:
        // three characters take 6 bytes, rounded to 8, so offDx is 84. Without advances it is 0. A
        // non-empty dx needs one entry per UTF-16 unit.
        uint32_t offString = 76, offDx = dx.empty() ? 0 : uint32_t(offString + ((text.size() * 2 + 3) & ~size_t(3)));
        Append(p, offString);
        Append(p, 0);                    // options
        for (int i = 0; i < 4; ++i)
            Append(p, 0);                // rectangle
        Append(p, offDx);
        for (char16_t c : text)
            Append16(p, int16_t(c));
        // Must round as offDx does, or the advances would not lie where the record says.
        p.resize((p.size() + 3) & ~size_t(3), 0);
        for (int d : dx)
            Append(p, uint32_t(d));
        return Raw(Emf::EXTTEXTOUTW, p);
    }
    EmfWriter& Font(int ih, int height, const std::u16string& face)
    {
        Bytes p;
        Append(p, uint32_t(ih));
        for (int v : {height, 0, 0, 0, 400})
            Append(p, uint32_t(v));
        for (int i = 0; i < 8; ++i)
            p.push_back(i == 3 ? 128 : 0); // Shift-JIS character set
        // The face name fills a fixed field of 32 units, padded with zeros; keep it to 31 so that
        // a terminating zero remains.
        for (int i = 0; i < 32; ++i)
            Append16(p, int16_t(i < int(face.size()) ? face[size_t(i)] : 0));
        return Raw(Emf::EXTCREATEFONTINDIRECTW, p);
    }

    // Header of a 100 x 100 pixel picture on a reference device of 4 pixels
    // per millimetre, the records, and the end record.
    Bytes Finish(RECT frame = {0, 0, 2500, 2500}, uint16_t handles = 8) const
    {
        // The frame is in hundredths of a millimetre: 100 pixels at 4 per millimetre are 25 mm,
        // hence 2500. The handle count includes the reserved index 0, so the default 8 allows
        // indexes 1 to 7.
        return m_builder.Finish({.bounds = {0, 0, 99, 99}, .frame = frame, .handles = handles,
                                 .device = {1000, 1000}, .millimeters = {250, 250}});
    }

    static void Append(Bytes& b, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    }
    static void Append16(Bytes& b, int16_t v)
    {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(uint16_t(v) >> 8));
    }
    // Overwrites four bytes in place and does not grow b, so at + 4 must not exceed its size.
    static void Put32(Bytes& b, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    }

private:
    Emf::Builder m_builder;
};
