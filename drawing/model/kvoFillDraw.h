#pragma once

// Base of every fill painter. Its kind word names the concrete painter and
// opens the painter's record inside an object record; readers turn a stored
// kind word back into a painter through kvoLibrary::CreateFillDraw.

#include "platform/base/Types.h"

class CDC;
class CFile;
class kvoFileHeader;
class kvoGraphicObject;

class kvoFillDraw {
public:
    kvoFillDraw() = default;
    kvoFillDraw(const kvoFillDraw&) = default;
    kvoFillDraw& operator=(const kvoFillDraw&) = delete;

    DWORD GetKind() const { return m_dwKind; }

    virtual ~kvoFillDraw() = default;
    // Fills the object's region.
    virtual void Paint(CDC* dc, kvoGraphicObject* object);
    // A new copy of the concrete painter; NULL in the base.
    virtual kvoFillDraw* Clone();
    // The record after the kind word; 0 in the base.
    virtual BOOL Read(CFile* file, kvoFileHeader* header);
    // The whole record, kind word first; 0 in the base.
    virtual BOOL Write(CFile* file, kvoFileHeader* header);

protected:
    DWORD m_dwKind = 0x10000;
};
