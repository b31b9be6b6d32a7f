#pragma once

// The drawing library's free-standing geometry helpers. Angles in "clock
// degrees" run 0..359 clockwise from 12 o'clock on a y-down page; the arc
// generator works in radians from the positive x axis towards positive y.

#include "platform/base/Types.h"
#include "platform/gdi/GdiTypes.h"

#include <cstddef>
#include <memory>
#include <vector>

class CDC;
class kvoFillDraw;
class kvoGraphicObject;
struct BITMAPINFOHEADER;

class kvoLibrary {
public:
    virtual ~kvoLibrary() = default;

    // Clock degrees of the direction from -> to; identical points give 90.
    static double GetLineAngle(const POINT& from, const POINT& to);
    // Clock degrees of p about the centre of the ellipse inscribed in bounds,
    // measured as if the ellipse were a circle. Normalises bounds in place.
    static double GetEllipseAngle(RECT& bounds, const POINT& p);
    static POINT GetPolarPoint(int cx, int cy, int angle, int radius);

    // Where the two infinite lines cross; parallel lines give no defined point.
    static POINT GetLineIntersection(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // Touching end points count as an intersection.
    static BOOL SegmentsIntersect(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // Within half the width of the segment, and strictly inside its x or y span.
    static BOOL IsPointNearLine(int px, int py, int x1, int y1, int x2, int y2, int width);
    static double GetDistance(int x1, int y1, int x2, int y2);

    // r (in: the shape whose aspect to keep) becomes the largest rectangle of
    // that aspect centred in a frame of frame's size placed at (0, 0).
    static void FitRectKeepAspect(RECT& r, const RECT& frame);

    // A new packed DIB holding the uncompressed bottom-up packed DIB dib (size
    // bytes: header, colour table or masks, rows) turned by angle radians,
    // counter-clockwise on the screen for a positive angle; pixels the source
    // does not cover get the background. Empty for top-down, compressed or
    // damaged input.
    static std::vector<BYTE> RotateDib(const BITMAPINFOHEADER* dib, size_t size, float angle, COLORREF background);

    // Draws the bitmap at (x, y) of dc, leaving dc's pixels where the bitmap
    // has the transparent colour. The bitmap itself comes back unchanged.
    static void DrawTransparentBitmap(CDC* dc, HBITMAP bitmap, short x, short y, COLORREF transparent);

    // A file name base + number (no folder, no extension) for which nothing of
    // folder\name.extension exists, trying start + 1 .. 10000; NULL when none is
    // free. The result lives in one buffer that the next call overwrites.
    static const char* GetUniqueFileName(const char* folder, const char* base, const char* extension, int start);

    // At most n points along an arc of the ellipse about (0, 0) with radii
    // rx, ry, turned by rotation; both end points are always included, so
    // n below 2 gives no points.
    static std::unique_ptr<POINT[]> GetEllipseArcPoints(int& count, float start, float end, int n, float rx,
                                                        float ry, float rotation);

    // A new, empty fill painter for the kind word of a stored fill record
    // (the caller owns it), or NULL for a kind no painter answers to. The
    // first of the eight painter bits in the factory's order decides; a bit
    // whose painter is not registered gives NULL, never another painter.
    static kvoFillDraw* CreateFillDraw(DWORD kind);
    // Replaces the whole factory (test doubles do); NULL puts back the
    // painters' own. Returns the factory it replaces.
    using FillDrawFactory = kvoFillDraw* (*)(DWORD kind);
    static FillDrawFactory SetFillDrawFactory(FillDrawFactory factory);
    // A painter registers the maker of its empty painter for its kind bit
    // (one of the eight); returns the maker it replaces, NULL for any other bit.
    using FillDrawMaker = kvoFillDraw* (*)();
    static FillDrawMaker RegisterFillDraw(DWORD kindBit, FillDrawMaker maker);

    // Callbacks of the undo history after it has hidden or revived an
    // object: they keep exactly one live page of the canvas current. Only
    // pages are looked at; the step is not used.
    static void OnPageHidden(kvoGraphicObject* object, int step);
    static void OnPageRevived(kvoGraphicObject* object, int step);
};
