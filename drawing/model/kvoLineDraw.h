#pragma once

#include <functional>

// The pen painter: the line attributes of every object and the drawing of
// segments, outlines, Bezier runs, ellipses and arcs with them.
//
// A line is drawn in one of three ways, decided at the start of every drawing
// operation: not at all (style 5 or width 0); with an ordinary pen (width 1,
// or a solid style); or dashed, where the dashes are cut by kvoDashPath,
// collected in a path and stroked once with a geometric pen.

#include "drawing/model/kvoHitEpoch.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/text/CString.h"

#include <vector>

class CDC;
class CFile;
class CGdiObject;
class CPen;
class CRgn;
class kvoDashPath;
class kvoFileHeader;
class kvoGeometryData;
class kvoGraphicObject;

class kvoLineDraw {
public:
    kvoLineDraw(int width, COLORREF color, UINT style, BOOL useRop, int rop2, const char* name);
    // Copies the attributes, never the pen or dash path of a drawing in progress.
    kvoLineDraw(const kvoLineDraw& other);
    kvoLineDraw& operator=(const kvoLineDraw&) = delete;
    virtual ~kvoLineDraw();

    void SetColor(COLORREF c) { m_logPen.lopnColor = c; }
    COLORREF GetColor() const { return m_logPen.lopnColor; }
    void SetWidth(int w)
    {
        // The width sets an outline's near zone for hit tests. The pen names
        // itself: a page's index knows its children's pens.
        if (m_logPen.lopnWidth.x != w)
            kvoHitEpoch::Bump(this);
        m_logPen.lopnWidth = POINT{w, w};
    }
    int GetWidth() const { return m_logPen.lopnWidth.x; }
    void SetStyle(UINT s) { m_logPen.lopnStyle = s; }
    UINT GetStyle() const { return m_logPen.lopnStyle; }
    void SetName(const char* name) { m_name = name ? name : ""; }
    CString GetName() const { return m_name; }
    int SetAttributes(int width, COLORREF color, UINT style, BOOL useRop, int rop2, const char* name);
    kvoLineDraw* CopyFrom(const kvoLineDraw& other);

    BOOL UsesRop() const { return m_useRop; }
    int GetRop() const { return m_rop2; }
    BOOL HasRoundCaps() const { return m_roundCaps; }

    virtual void DrawPolyline(CDC* dc, const kvoGeometryData* points, BOOL open);
    virtual void DrawObject(CDC* dc, kvoGraphicObject* object);
    virtual void DrawPoints(CDC* dc, const POINT* points, int count, BOOL open);
    virtual void DrawRect(CDC* dc, const RECT* rect);
    virtual void DrawLine(CDC* dc, const POINT* from, const POINT* to);
    virtual void DrawRoundRect(CDC* dc, const RECT* rect, int cornerWidth, int cornerHeight, int angle);
    virtual void DrawEllipse(CDC* dc, const RECT* rect, double angle);
    // points[0] is the first control point of the first curve; the curve
    // starts at the DC's current point, so callers MoveTo points[0] first.
    virtual void DrawBezier(CDC* dc, const POINT* points, int count, BOOL close);
    virtual void DrawBezierGeometry(CDC* dc, const kvoGeometryData* points, BOOL close);
    // Angles in clock degrees; closeMode 2 adds the radii of a pie, 3 the chord.
    virtual void DrawArc(CDC* dc, RECT* rect, int start, int end, int angle, int closeMode);
    // The 20-byte line record: style, width, width again, colour, rop flag.
    virtual BOOL Read(CFile* file, kvoFileHeader* header);
    virtual BOOL Write(CFile* file, kvoFileHeader* header);
    virtual void SelectPen(CDC* dc);
    virtual void RestorePen(CDC* dc);

    // Outline regions of the ellipse and rounded-rectangle objects.
    BOOL GetEllipseRegion(CDC* dc, CRgn* out, const RECT* bounds, int angle);
    BOOL GetRoundRectRegion(CDC* dc, CRgn* out, const RECT* bounds, int cornerWidth, int cornerHeight, int angle);

    // The arc as one-degree steps, turned by angle about centre.
    void DrawArcSteps(CDC* dc, RECT* bounds, int start, int end, int angle, const POINT* centre, BOOL moveFirst,
                      int closeMode);

    // True while a drawing operation on this thread is between SelectPen
    // and RestorePen.
    BOOL IsDrawing() const;

private:
    BOOL NoLine() const { return m_logPen.lopnStyle == PS_NULL || GetWidth() == 0; }
    BOOL Dashed() const { return GetWidth() != 1 && m_logPen.lopnStyle != PS_SOLID; }
    void DrawThrough(CDC* dc, const POINT* points, int n, BOOL close);
    // Draws through the pixels kept for a view (kvoKeptPixels) where the
    // line allows it; false, with nothing drawn, where not.
    bool DrawKept(CDC* dc, char what, const POINT* points, int count, BOOL flag, bool fromPosition,
                  const std::function<void(CDC*)>& draw);
    BOOL RegionFromPath(CDC* dc, CRgn* out, kvoGeometryData& points);

    // What a drawing operation keeps between SelectPen and RestorePen. Kept
    // per thread, not in the object: pages are drawn in bands on several
    // threads, and the styles shared by many objects draw on each.
    struct Drawing {
        const kvoLineDraw* owner = nullptr;
        int depth = 0; // SelectPen calls not yet restored; nested ones share it
        CGdiObject* savedPen = nullptr;
        CPen* pen = nullptr;
        int savedRop = 0;
        int savedBkMode = 0;
        kvoDashPath* dashPath = nullptr;
    };
    // One, or two while a line nests a drawing of its own (a rounded
    // rectangle's curves).
    static thread_local std::vector<Drawing> s_drawings;
    Drawing& CurrentDrawing() const;
    void EndDrawing() const;
    // The dash path of the drawing in progress on this thread, if any.
    kvoDashPath* DashPath() const;

    LOGPEN m_logPen;
    BOOL m_useRop = FALSE;
    int m_rop2 = R2_COPYPEN;
    CString m_name;
    BOOL m_roundCaps = TRUE;
    BOOL m_closeLast = TRUE;
};

// The named styles in the order the style pickers list them, then the two
// drag-feedback styles of the tools (dotted and solid, drawn inverting).
extern kvoLineDraw kvoNoLine;
extern kvoLineDraw kvoSolidLine;
extern kvoLineDraw kvoDotLine;
extern kvoLineDraw kvoDashLine;
extern kvoLineDraw kvoDashDotLine;
extern kvoLineDraw kvoDashDotDotLine;
extern kvoLineDraw kvoFeedbackLine;
extern kvoLineDraw kvoFeedbackSolidLine;
// The six named styles, "なし" first.
const kvoLineDraw* const* GetNamedLineStyles(int* count);

// Cuts lines and cubic curves into dashes of a repeating pattern (entry
// lengths in logical units; even entries are dashes, odd ones gaps) and draws
// them on the DC, normally into an open path.
class kvoDashPath {
public:
    // One call a figure's curves make on the DC: a move to q[0], or a curve.
    struct Step {
        bool move;
        POINT q[3];
    };

    kvoDashPath(CDC* dc, const UINT* pattern, UINT count);
    kvoDashPath(const kvoDashPath&) = delete;
    kvoDashPath& operator=(const kvoDashPath&) = delete;

    // Count 0 means no pattern: lines and curves are drawn whole.
    void SetPattern(const UINT* pattern, UINT count);
    void Reset();
    // Starts a figure with a full first dash.
    void MoveTo(int x, int y);
    // The pattern runs on across the segments of one figure.
    void LineTo(int x, int y);
    void BezierTo(const POINT* p);
    // A figure of whole curves: MoveTo points[0], then BezierTo each three
    // points. Its dashes depend on the pattern and the points alone, so
    // they are kept, and the same figure drawn again takes them rather than
    // walking the curves anew.
    void Curves(const POINT* points, int count);

    UINT GetIndex() const { return m_index; }
    UINT GetUnitsLeft() const { return m_left; }

private:
    // A long segment is walked only where it is near the clip box; the
    // pattern is carried over the rest. False when the DC has no clip box.
    bool SkipOutsideClip(int x, int y, bool xMajor, int64_t M, int64_t m, int sx, int sy);
    void Advance(int64_t units);
    // What a curve hands the DC, noted too while a figure is being kept.
    void PutMove(POINT at);
    void PutCurve(const POINT* q);

    CDC* m_pDC;
    std::vector<Step>* m_noting = nullptr;
    UINT m_index = 0;
    UINT m_count = 0;
    UINT m_left = 0;
    std::vector<UINT> m_pattern;
    int m_x = 0, m_y = 0;
    // Dashes of curves drawn since the figure began (MoveTo).
    int64_t m_curveDashes = 0;
};

// The dash pattern of a pen style kind (0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot) for width w; returns the number of entries written (at most 6).
UINT BuildDashPattern(UINT* out, BOOL roundCaps, UINT width, int kind);

struct kvoBezierCurve {
    double x[4], y[4];
};

// The parameter t at which the arc length along curve reaches unitsLeft
// (within half a unit); unitsLeft is lowered by the whole units covered and
// stays 0 or more. A curve shorter than unitsLeft gives t = 1.
double FindBezierParam(const kvoBezierCurve& curve, UINT& unitsLeft);
