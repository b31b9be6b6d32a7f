/*
 * Draws the decoration at either end of an open outline, and saves and loads it as a four-byte id.
 * Sizes, scales and the drawing routine come from a table: Read looks the id up there, CopyShape
 * takes the record over, and Draw then calls its routine.
 */
#include "drawing/model/kvoDrawLineEnd.h"

#include "drawing/model/kvoGraphicObject.h"
#include "platform/io/CFile.h"

#include <cstdint>

kvoDrawLineEnd::kvoDrawLineEnd(const KVODRAWLINEEND* record) : KVODRAWLINEEND{0, 0, 0, 0.0, 0.0, nullptr}
{
    if (record)
        CopyShape(*record);
}

kvoDrawLineEnd::kvoDrawLineEnd(const kvoDrawLineEnd& other) : KVODRAWLINEEND{0, 0, 0, 0.0, 0.0, nullptr}
{
    CopyShape(other);
}

kvoDrawLineEnd::~kvoDrawLineEnd() = default;

// Leaves m_region out, so a copy or an assignment does not take over the other object's.
void kvoDrawLineEnd::CopyShape(const KVODRAWLINEEND& from)
{
    nId = from.nId;
    nWidth = from.nWidth;
    nHeight = from.nHeight;
    dScaleX = from.dScaleX;
    dScaleY = from.dScaleY;
    pfnDraw = from.pfnDraw;
}

kvoDrawLineEnd& kvoDrawLineEnd::Assign(const kvoDrawLineEnd& other)
{
    if (&other != this)
        CopyShape(other);
    return *this;
}

void kvoDrawLineEnd::Draw(CDC* dc, kvoGraphicObject* object, BOOL atStart)
{
    if (nId == 0 || !object || !pfnDraw)
        return;
    const int n = object->GetOutline()->GetCount();
    // Closed outlines have no ends to decorate.
    if (n < 2 || !(object->GetFlags() & KVO_OPEN))
        return;
    // The routine gets the end point's index: of 5 points, 0 at the start or 4 at the end.
    pfnDraw(dc, object, this, atStart ? 0 : n - 1, &m_region);
}

int kvoDrawLineEnd::Write(CFile* file)
{
    // The id itself: the dots 1 and 9 and the open arrows 6 and 7 share their
    // drawing, and looking the id up by the routine would save 9 as 1.
    if (!file)
        return 0;
    const uint32_t v = uint32_t(nId);
    // Lowest byte first, as Read reassembles them: id 9 becomes 9, 0, 0, 0.
    const BYTE bytes[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
    file->Write(bytes, 4);
    return 1;
}

int kvoDrawLineEnd::Read(CFile* file, kvoFileHeader*)
{
    BYTE b[4];
    if (!file || file->Read(b, 4) != 4)
        return 0;
    const int32_t v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    // An id outside the table keeps the present shape and still returns 1, its four bytes being
    // consumed.
    if (v >= 0 && v < GetLineEndTableCount())
        if (const KVODRAWLINEEND* shape = FindLineEndRecord(v))
            CopyShape(*shape);
    return 1;
}

int kvoDrawLineEnd::GetLineEndTableCount()
{
    int n = 0;
    // The table must close with the end record, which stops the loop and is not counted.
    for (const KVODRAWLINEEND* r = GetLineEndTable(); r->nId != KVO_LINEEND_TABLE_END; ++r)
        ++n;
    return n;
}

const KVODRAWLINEEND* kvoDrawLineEnd::FindLineEndRecord(int id)
{
    for (const KVODRAWLINEEND* r = GetLineEndTable(); r->nId != KVO_LINEEND_TABLE_END; ++r)
        if (r->nId == id)
            return r;
    return nullptr;
}
