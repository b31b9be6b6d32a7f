#pragma once

// The point list of every outline: 32-bit logical points (0.1 mm) in order.
// Point types are kept by the owner and passed in where drawing needs them.

#include "drawing/model/kvoHitEpoch.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <vector>

class CDC;
class CFile;
class CRgn;
class kvoFileHeader;

// Rotates p about centre by whole degrees (positive turns clockwise on a y-down
// page). The result is truncated toward zero, so a quarter turn of (100, 0)
// about the origin lands on (0, 99).
void RotatePoint(const POINT* centre, POINT* p, int degrees);
// The turn a - b in degrees (360 - d undoes a turn by d), reduced to one
// revolution where the difference leaves the int range (angles of damaged
// files, turns repeated without end).
int TurnDifference(int a, int b);
inline int UndoTurnDegrees(int degrees) { return TurnDifference(360, degrees); }
// Clock degrees (0 at 12 o'clock) as mathematical degrees in 0..359.
int ClockToMathDegrees(int clockDegrees);

class kvoGeometryData {
public:
    kvoGeometryData() = default;
    kvoGeometryData(const POINT* points, int n);
    // A copy is a new list to a cache: it gets its own stamp.
    kvoGeometryData(const kvoGeometryData& other) : m_points(other.m_points) {}
    kvoGeometryData& operator=(const kvoGeometryData& other)
    {
        m_points = other.m_points;
        Changed();
        return *this;
    }
    // The 8-point frame of rect (see BuildFrame); rect is normalised in place.
    explicit kvoGeometryData(RECT* rect);
    // With n = 16: sixteen points on the ellipse inscribed in rect, from its
    // rightmost point clockwise; rect is normalised in place. Other n give an
    // empty list.
    kvoGeometryData(RECT* rect, int n);

    void Copy(const kvoGeometryData& other)
    {
        m_points = other.m_points;
        Changed();
    }
    BOOL operator==(const kvoGeometryData& other) const;
    BOOL operator!=(const kvoGeometryData& other) const { return !(*this == other); }

    int GetCount() const { return int(m_points.size()); }
    POINT& GetAt(int i);
    const POINT& GetAt(int i) const;
    POINT& ElementAt(int i) { return GetAt(i); }
    const POINT* GetData() const { return m_points.data(); }
    void SetAt(int i, const POINT* p) { GetAt(i) = *p; }
    void Add(const POINT* p)
    {
        m_points.push_back(*p);
        Changed();
    }
    void RemoveAll()
    {
        m_points.clear();
        Changed();
    }
    void RemoveAt(int i);
    BOOL SetPoints(const POINT* points, int n);
    // A number no other list and no other content of this list has had
    // (program-wide): what a cache of something worked out from the points
    // compares to see they are unchanged. Writable access to a point counts
    // as a change. owner: the object whose box the stamp keys; a change
    // tells the hit indexes which object it touched (none when two asked).
    uint64_t GetStamp(const void* owner = nullptr) const;

    void GetBoundRect(RECT* out) const;
    POINT* GetLeftPoint(POINT* out) const;
    POINT* GetTopPoint(POINT* out) const;
    POINT* GetRightPoint(POINT* out) const;
    POINT* GetBottomPoint(POINT* out) const;
    POINT* GetCenter(POINT* out) const;
    void Offset(const SIZE* s);
    void MoveCenterTo(const POINT* target);
    // About the page origin (0, 0), not about the outline.
    void Scale(double sx, double sy);
    void Rotate(int cx, int cy, int degrees);
    void GetRotated(int cx, int cy, int degrees, kvoGeometryData* out) const;
    void GetFrame(kvoGeometryData* out) const;
    // Inside the closed polygon or on its boundary.
    BOOL PtInPolygon(const POINT* p) const;
    // The winding polygon region of the points; FALSE (region emptied) under 3 points.
    BOOL CreateRegion(CRgn* rgn) const;

    // Generators; each empties the list first.
    void BuildEllipseArc(RECT* rect, int startDeg, int endDeg, int n);
    void BuildRoundRect(const RECT* rect, int cornerWidth, int cornerHeight);

    virtual void InsertAt(int after, const POINT* p);
    virtual ~kvoGeometryData() = default;
    // The region of the figure the points trace by their types (1 move, 2/10
    // line, 4/12 a Bezier run of three points), made through a path on dc;
    // without a dc the plain polygon region.
    virtual BOOL DrawPath(CDC* dc, CRgn* rgn, const std::vector<int>* types);
    // The record: int32 count, then each point as int32 x, int32 y.
    // Read appends; a count the file cannot hold fails without appending.
    virtual BOOL Read(CFile* file, kvoFileHeader* header);
    virtual BOOL Write(CFile* file, kvoFileHeader* header);
    // out becomes the points in device pixels of dc's output, print preview
    // and printer scaling included.
    virtual BOOL ToDevice(CDC* dc, kvoGeometryData* out);

private:
    void BuildFrame(const RECT& r);
    // A list whose stamp a cache may hold tells the hit indexes too.
    void Changed()
    {
        if (m_stamp != 0) {
            m_stamp = 0;
            kvoHitEpoch::Bump(m_stampOwner == this ? nullptr : m_stampOwner);
        }
    }

    std::vector<POINT> m_points;
    // 0: changed since a stamp was last handed out.
    mutable uint64_t m_stamp = 0;
    // Who took the stamp; this list itself where several did or one gave
    // no name. Never copied: a copy is another list.
    mutable const void* m_stampOwner = nullptr;
};
