#pragma once

// Small builders shared by the group, canvas and undo tests.

#include "drawing/model/kvoCanvas.h"
#include "platform/io/CArchive.h"
#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace grouptest {

using Bytes = std::vector<BYTE>;

// A plain rectangle object with the flags of a new object minus handles.
inline kvoRect* MakeRect(LONG l, LONG t, LONG r, LONG b, DWORD flags = 0x301)
{
    const RECT rc{l, t, r, b};
    return new kvoRect(&rc, nullptr, flags);
}

inline Bytes FileBytes(CMemFile& f)
{
    return Bytes(f.GetData(), f.GetData() + f.GetLength());
}

inline Bytes WriteBytes(kvoGraphicObject& o, kvoFileHeader* header = nullptr)
{
    CMemFile f;
    EXPECT_TRUE(o.Write(&f, header));
    return FileBytes(f);
}

// What the document writer stores for an object tree.
inline Bytes SerializeBytes(kvoGraphicObject& o)
{
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        o.Serialize(ar, nullptr);
        ar.Flush();
    }
    return FileBytes(f);
}

// Little-endian record builder.
struct Record {
    Bytes bytes;
    Record& i32(int64_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(BYTE(uint32_t(v) >> (8 * i)));
        return *this;
    }
    Record& zeroDouble()
    {
        bytes.insert(bytes.end(), 8, 0);
        return *this;
    }
    Record& add(const Bytes& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // Kind, flags, the four corners, a line record, no fill and angle 0.
    Record& head(DWORD kind, DWORD flags, const RECT& r, int penStyle, int width)
    {
        i32(kind).i32(flags).i32(4);
        i32(r.left).i32(r.top).i32(r.left).i32(r.bottom).i32(r.right).i32(r.bottom).i32(r.right).i32(r.top);
        i32(penStyle).i32(width).i32(width).i32(0).i32(0); // style, width as x and y, colour, no ROP
        return i32(0).zeroDouble();
    }
};

} // namespace grouptest
