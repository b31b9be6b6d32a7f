#pragma once

// Shared pieces of the leader-line text and balloon tests: records as bytes,
// little-endian words, a white image to draw on, and a document on disk that
// holds one object.

#include "DocumentTestHelpers.h"
#include "ModelTestDoubles.h"

#include "platform/io/CMemFile.h"

#include <QImage>

#include <algorithm>
#include <string>

namespace leaderballoon {

using Bytes = std::vector<BYTE>;

inline Bytes RecordOf(kvoGraphicObject& o, kvoFileHeader* header = nullptr)
{
    CMemFile f;
    EXPECT_TRUE(o.Write(&f, header));
    return Bytes(f.GetData(), f.GetData() + f.GetLength());
}

// As a container reads it: the kind word first, then the object's own read.
inline BOOL ReadRecord(kvoGraphicObject& o, const Bytes& record, kvoFileHeader* header = nullptr)
{
    if (record.size() < 4)
        return FALSE;
    CMemFile in;
    in.Write(record.data() + 4, UINT(record.size() - 4));
    in.SeekToBegin();
    return o.Read(&in, header);
}

inline void Le32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

inline void LeDouble(Bytes& b, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        b.push_back(BYTE(bits >> (8 * i)));
}

inline void Append(Bytes& b, const Bytes& more)
{
    b.insert(b.end(), more.begin(), more.end());
}

inline std::string Show(const POINT& p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

inline POINT CentreOf(kvoGraphicObject* o)
{
    POINT c{0, 0};
    if (o)
        o->GetCenter(&c);
    return c;
}

inline QImage WhiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

inline COLORREF PixelAt(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Saves a document whose first page holds object, and gives back its
// "Contents".
inline Bytes SaveWith(kvoGraphicObject* object, const char* name)
{
    kvoDocument doc;
    doc.Initialize();
    doc.GetCanvas()->GetPage(0)->AddChild(object);
    EXPECT_TRUE(doc.OnSaveDocument(docfiles::TempPath(name).c_str()));
    return docfiles::ReadContents(docfiles::TempPath(name));
}

} // namespace leaderballoon
