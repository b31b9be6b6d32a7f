#pragma once

// Line ends: the decoration at the first or last point of an open line (dots,
// a square, arrow heads, a star). The shape grows with the line width and,
// except for the star, turns with the direction of the end segment so that
// arrow heads point away from the line.

#include "platform/base/Types.h"
#include "platform/gdi/CRgn.h"

class CDC;
class CFile;
class kvoDrawLineEnd;
class kvoFileHeader;
class kvoGraphicObject;

// Draws end's shape at point index of object's outline into dc and leaves
// the shape's region in region; 0 when drawn, -1 when not.
using KVOLINEENDPROC = int (*)(CDC* dc, kvoGraphicObject* object, kvoDrawLineEnd* end, int index, CRgn* region);

// Id 0 is no line end; this id closes the static table.
constexpr int KVO_LINEEND_TABLE_END = 10000;

// One shape.
struct KVODRAWLINEEND {
    int nId;
    // Base size in logical units.
    int nWidth;
    int nHeight;
    // What the object's line width adds to width and height.
    double dScaleX;
    double dScaleY;
    KVOLINEENDPROC pfnDraw;
};

class kvoDrawLineEnd : public KVODRAWLINEEND {
public:
    // NULL gives id 0, no line end.
    explicit kvoDrawLineEnd(const KVODRAWLINEEND* record = nullptr);
    // The shape only; the copy starts without a region.
    kvoDrawLineEnd(const kvoDrawLineEnd& other);
    kvoDrawLineEnd& operator=(const kvoDrawLineEnd& other) { return Assign(other); }
    virtual ~kvoDrawLineEnd();

    // Copies the shape, not the region.
    kvoDrawLineEnd& Assign(const kvoDrawLineEnd& other);
    // At the first point (atStart) or the last point of an open outline.
    void Draw(CDC* dc, kvoGraphicObject* object, BOOL atStart);
    // The record: one int32, the id. File exceptions reach the caller.
    int Write(CFile* file);
    // An id outside the table leaves the shape as it is. 0 when the file
    // ends before the id.
    int Read(CFile* file, kvoFileHeader* header);

    // The region of the shape drawn last, in logical units.
    CRgn* GetRegion() { return &m_region; }

    // The static table the program-wide line-end list is built from: the
    // shapes with ids 0 to 9 in that order, closed by a record with the id
    // KVO_LINEEND_TABLE_END.
    static const KVODRAWLINEEND* GetLineEndTable();
    // The number of shapes before the closing record.
    static int GetLineEndTableCount();
    // The table's shape with that id; NULL for none (the closing record included).
    static const KVODRAWLINEEND* FindLineEndRecord(int id);

private:
    void CopyShape(const KVODRAWLINEEND& from);

    CRgn m_region;
};
