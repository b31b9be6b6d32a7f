/*
 * Wraps the plain POINT, SIZE and RECT structs in value classes that add constructors and
 * arithmetic but no data, so they pass wherever the structs are expected. Tests and set operations
 * on rectangles go through the free functions, which keeps one definition of "empty" for both
 * styles of call. Moving and resizing are done inline, without any check that the result is still
 * in order.
 */
#pragma once

// CPoint, CSize and CRect with the class library's semantics: rectangles are
// half-open (right and bottom excluded), "empty" means no area, and set
// operations on empty rectangles give (0,0,0,0).

#include "platform/base/Types.h"

// CPoint's subtraction names CSize as its return type before that class is complete, so its body
// has to wait until after CSize.
class CSize;
class CRect;

class CPoint : public POINT {
public:
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(int x_, int y_) : POINT{x_, y_} {}
    constexpr CPoint(const POINT& p) : POINT(p) {}
    // Explicit, so a size does not turn into a position unnoticed; CSize guards the opposite
    // direction the same way.
    constexpr explicit CPoint(const SIZE& s) : POINT{s.cx, s.cy} {}

    void Offset(int dx, int dy) { x += dx; y += dy; }
    void Offset(const POINT& p) { x += p.x; y += p.y; }
    void SetPoint(int x_, int y_) { x = x_; y = y_; }

    friend constexpr bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
    CPoint& operator+=(const SIZE& s) { x += s.cx; y += s.cy; return *this; }
    CPoint& operator-=(const SIZE& s) { x -= s.cx; y -= s.cy; return *this; }
    CPoint& operator+=(const POINT& p) { x += p.x; y += p.y; return *this; }
    CPoint& operator-=(const POINT& p) { x -= p.x; y -= p.y; return *this; }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint operator+(const SIZE& s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(const SIZE& s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(const POINT& p) const { return CPoint(x + p.x, y + p.y); }
    // Point minus point is a size, as in the class library.
    CSize operator-(const POINT& p) const;
};

class CSize : public SIZE {
public:
    constexpr CSize() : SIZE{0, 0} {}
    constexpr CSize(int cx_, int cy_) : SIZE{cx_, cy_} {}
    constexpr CSize(const SIZE& s) : SIZE(s) {}
    constexpr explicit CSize(const POINT& p) : SIZE{p.x, p.y} {}

    void SetSize(int cx_, int cy_) { cx = cx_; cy = cy_; }
    friend constexpr bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
    CSize& operator+=(const SIZE& s) { cx += s.cx; cy += s.cy; return *this; }
    CSize& operator-=(const SIZE& s) { cx -= s.cx; cy -= s.cy; return *this; }
    CSize operator+(const SIZE& s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(const SIZE& s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};

inline CSize CPoint::operator-(const POINT& p) const { return CSize(x - p.x, y - p.y); }

BOOL IsRectEmpty(const RECT& r);
BOOL PtInRect(const RECT& r, POINT p);
BOOL IntersectRect(RECT* dst, const RECT& a, const RECT& b);
BOOL UnionRect(RECT* dst, const RECT& a, const RECT& b);
BOOL EqualRect(const RECT& a, const RECT& b);

class CRect : public RECT {
public:
    constexpr CRect() : RECT{0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& r) : RECT(r) {}
    // The far corner is topLeft plus size: (10,20) with size 30 by 40 gives (10,20,40,60).
    constexpr CRect(POINT topLeft, SIZE size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    constexpr CRect(POINT topLeft, POINT bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // Negative for a reversed rectangle; call NormalizeRect first where the order of the corners
    // is not known.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    // This corner lies just outside the area, so PtInRect is false for it.
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Rounds toward zero, as the class library's integer division does.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // The :: is needed in these forwarders: inside the class the bare name finds the member and
    // hides the free function.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(*this); }
    // Stricter than empty: (5,5,5,5) is empty but not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT p) const { return ::PtInRect(*this, p); }

    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void NormalizeRect();
    // Both sides move, so the width grows by twice dx: (10,10,20,20) inflated by 2 and 3 becomes
    // (8,7,22,23), 14 wide.
    void InflateRect(int dx, int dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
    void InflateRect(const SIZE& s) { InflateRect(s.cx, s.cy); }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    // Nothing stops at zero size: (0,0,4,4) deflated by 3 becomes (3,3,1,1), which is reversed and
    // counts as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(const SIZE& s) { InflateRect(-s.cx, -s.cy); }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void OffsetRect(const POINT& p) { OffsetRect(p.x, p.y); }
    void OffsetRect(const SIZE& s) { OffsetRect(s.cx, s.cy); }
    // Keeps the size: (10,10,30,20) moved to (5,0) shifts by -5 and -10 and becomes (5,0,25,10).
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    // Replaces this rectangle, which may itself be one of the arguments; with no overlap it
    // becomes (0,0,0,0).
    BOOL IntersectRect(const RECT& a, const RECT& b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(const RECT& a, const RECT& b) { return ::UnionRect(this, a, b); }
    BOOL EqualRect(const RECT& r) const { return ::EqualRect(*this, r); }

    friend bool operator==(const CRect& a, const CRect& b) { return ::EqualRect(a, b) != 0; }
    CRect& operator&=(const RECT& r) { ::IntersectRect(this, *this, r); return *this; }
    // An empty rectangle adds nothing, so a default CRect is a good start for gathering a bounding
    // box.
    CRect& operator|=(const RECT& r) { ::UnionRect(this, *this, r); return *this; }
    CRect operator&(const RECT& r) const { CRect x; ::IntersectRect(&x, *this, r); return x; }
    CRect operator|(const RECT& r) const { CRect x; ::UnionRect(&x, *this, r); return x; }
    // Adding or subtracting a point shifts the whole rectangle and leaves its size alone.
    CRect operator+(const POINT& p) const { CRect x(*this); x.OffsetRect(p); return x; }
    CRect operator-(const POINT& p) const { CRect x(*this); x.OffsetRect(-p.x, -p.y); return x; }
    CRect& operator+=(const POINT& p) { OffsetRect(p); return *this; }
    CRect& operator-=(const POINT& p) { OffsetRect(-p.x, -p.y); return *this; }
};
