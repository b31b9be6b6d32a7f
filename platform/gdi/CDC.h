#pragma once

// The device context every painter, handle, tool and view draws through.
//
// Coordinates given to a DC are logical; each point is turned into whole
// device pixels with the mapping mode's integer rounding before it is drawn,
// so that screen, memory image, printer and PDF show the same pixels the
// program computes with LPtoDP. Clip regions are kept in device pixels.
//
// Targets: a QImage (our own image DC), a memory DC (the bitmap selected into
// it), a window's back buffer (CClientDC), a printer or PDF writer, and the
// print preview (CPreviewDC: the printer's mapping, drawn scaled on screen).
// Raster operations (SetROP2, BitBlt codes other than copies) need pixels to
// work on; on printers and PDF they fall back to the nearest plain drawing.

#include "platform/base/Geometry.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/text/CString.h"

#include <QPainterPath>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QImage;
class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QPdfWriter;
class QFont;
class CPreviewDC;

// What a window offers to a client DC: the back buffer it shows, and a way to
// get it repainted, so that tools can draw feedback outside a paint event.
class GdiWindowSurface {
public:
    virtual ~GdiWindowSurface() = default;
    // Format_RGB32, the size of the client area.
    virtual QImage* BackBuffer() = 0;
    virtual void ScheduleRepaint(const QRect& deviceRect) = 0;
};

class PixelRuns;

class CDC {
public:
    CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    // --- targets ---
    // Our own: draws straight into the image (kept Format_RGB32 or
    // ARGB32_Premultiplied by the caller). Screen metrics.
    BOOL CreateForImage(QImage* image);
    BOOL CreateForPrinter(QPrinter* printer);
    BOOL CreateForPdf(QPdfWriter* writer);
    BOOL CreateForWindow(GdiWindowSurface* surface);
    // A memory DC with a 1 x 1 monochrome bitmap until one is selected.
    BOOL CreateCompatibleDC(CDC* dc);
    // Only "DISPLAY" is known: a screen DC to make compatible DCs and bitmaps.
    BOOL CreateDC(const char* driver, const char* device, const char* output, const void* initData);
    BOOL DeleteDC();
    BOOL IsPrinting() const { return m_printing; }
    BOOL IsPreviewDC() const { return m_preview; }
    // Our own: whether what this DC draws is drawn again and again at the
    // same mapping (a view's page), so that costly drawing may keep its
    // pixels between paints. Off unless the owner says so.
    void SetKeepsPixels(bool keeps) { m_keepsPixels = keeps; }
    bool KeepsPixels() const { return m_keepsPixels && !m_printing && !m_preview; }
    // The printer side of printing: a page per StartPage/EndPage.
    int StartDoc(const char* docName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    // Ends the painter so that the target's pixels are complete and
    // the target may be read or handed on.
    void Flush();

    // --- state ---
    int SaveDC();
    BOOL RestoreDC(int savedDC);

    CGdiObject* SelectStockObject(int index);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectObject(CGdiObject* object);
    // Selecting a region sets it as the clip region (a copy, device units).
    int SelectObject(CRgn* rgn) { return SelectClipRgn(rgn, RGN_COPY); }
    // Handle forms; the handle must belong to a live wrapper or stock object.
    HGDIOBJ SelectObject(HGDIOBJ object);
    HGDIOBJ GetCurrentObject(UINT kind) const;
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;
    CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
    UINT RealizePalette();

    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_state.textColor; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_state.bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_state.bkMode; }
    int SetROP2(int rop);
    int GetROP2() const { return m_state.rop2; }
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const { return m_state.polyFillMode; }
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const { return m_state.textAlign; }
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return m_state.stretchMode; }
    int SetArcDirection(int dir);
    int GetArcDirection() const { return m_state.arcDirection; }
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
    CPoint GetBrushOrg() const { return m_state.brushOrg; }

    int GetDeviceCaps(int index) const;
    const DeviceCaps& Caps() const { return m_caps; }

    // --- mapping ---
    int SetMapMode(int mode);
    int GetMapMode() const { return m_state.mapMode; }
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const { return m_state.winOrg; }
    CPoint OffsetWindowOrg(int dx, int dy);
    CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
    CSize GetWindowExt() const { return m_state.winExt; }
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const { return m_state.vpOrg; }
    CPoint OffsetViewportOrg(int dx, int dy);
    CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
    CSize GetViewportExt() const { return m_state.vpExt; }

    // Points and rectangles: origin and extents, each coordinate rounded by
    // MulDiv. Sizes: MulDiv by the absolute extents, no origins.
    void LPtoDP(POINT* points, int count = 1) const;
    void LPtoDP(RECT* rect) const;
    void LPtoDP(SIZE* size) const;
    void DPtoLP(POINT* points, int count = 1) const;
    void DPtoLP(RECT* rect) const;
    void DPtoLP(SIZE* size) const;
    // HIMETRIC (0.01 mm) and device pixels, through LOGPIXELS.
    void HIMETRICtoDP(SIZE* size) const;
    void DPtoHIMETRIC(SIZE* size) const;

    // --- lines and shapes ---
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_state.curPos; }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    // Our own: MoveTo(points[0]) and LineTo each further point (and back to
    // the first when close is set), each segment stroked on its own as
    // LineTo strokes it, with the painter set up once for the run.
    void LineRun(const POINT* points, int count, bool close);
    BOOL Polyline(const POINT* points, int count);
    BOOL PolylineTo(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    BOOL PolyPolygon(const POINT* points, const int* counts, int polygons);
    BOOL PolyBezier(const POINT* points, int count);
    BOOL PolyBezierTo(const POINT* points, int count);
    BOOL Rectangle(int l, int t, int r, int b);
    BOOL Rectangle(const RECT* rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int ellipseWidth, int ellipseHeight);
    BOOL RoundRect(const RECT* rect, POINT ellipse);
    BOOL Ellipse(int l, int t, int r, int b);
    BOOL Ellipse(const RECT* rect) { return Ellipse(rect->left, rect->top, rect->right, rect->bottom); }
    // Arcs, chords and pies run from the radial through start to the radial
    // through end, in the arc direction (counter-clockwise on screen unless set).
    BOOL Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2);
    BOOL Arc(const RECT* rect, POINT start, POINT end);
    BOOL ArcTo(int l, int t, int r, int b, int x1, int y1, int x2, int y2);
    BOOL Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2);
    BOOL Chord(const RECT* rect, POINT start, POINT end);
    BOOL Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2);
    BOOL Pie(const RECT* rect, POINT start, POINT end);
    void FillRect(const RECT* rect, CBrush* brush);
    // Our own: FillRect with a solid brush of color, without a brush object;
    // a rectangle that covers no pixel of a raster target draws nothing.
    void FillRectColor(const RECT* rect, COLORREF color);
    // FillRectColor of each rectangle in turn, with the same pixels: on a
    // picture, many small ones (a gradient's strips) are set together
    // rather than each through the painter.
    void FillRectsColor(const RECT* rects, const COLORREF* colors, int count);
    void FillSolidRect(const RECT* rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(const RECT* rect, CBrush* brush);
    void InvertRect(const RECT* rect);
    void DrawFocusRect(const RECT* rect);
    COLORREF SetPixel(int x, int y, COLORREF color);
    BOOL SetPixelV(int x, int y, COLORREF color);
    BOOL SetPixelV(POINT p, COLORREF color) { return SetPixelV(p.x, p.y, color); }
    COLORREF GetPixel(int x, int y) const;

    // --- text (CP932 bytes) ---
    BOOL TextOut(int x, int y, const char* text, int count);
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text.GetString(), text.GetLength()); }
    // Single characters of `text` (CP932), the i-th `lengths[i]` bytes from
    // `offsets[i]`, each at its own reference point: the same as an
    // ExtTextOut for each in turn, with the painter and font set up once.
    // A font whose face is named with a leading @ draws the characters the
    // face has vertical-writing forms of in those forms, upright.
    BOOL GlyphRunOut(const POINT* points, const char* text, const int* offsets, const int* lengths, int count);
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, int count, const int* dx = nullptr);
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const CString& text, const int* dx = nullptr)
    {
        return ExtTextOut(x, y, options, rect, text.GetString(), text.GetLength(), dx);
    }
    // The height of the text drawn, in logical units; with DT_CALCRECT the
    // rectangle is fitted to the text and nothing is drawn.
    int DrawText(const char* text, int count, RECT* rect, UINT format);
    int DrawText(const CString& text, RECT* rect, UINT format) { return DrawText(text.GetString(), text.GetLength(), rect, format); }
    // One line as the platform measures it: the width of the characters and
    // the cell height of the font; an empty text still has the cell height.
    CSize GetTextExtent(const char* text, int count) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    BOOL GetTextMetrics(TEXTMETRIC* tm) const;
    int GetTextFace(int count, char* faceName) const;

    // --- regions and clipping (device units) ---
    // NULL removes the clip region. RGN_COPY and NULL ignore the mode.
    int SelectClipRgn(CRgn* rgn);
    int SelectClipRgn(CRgn* rgn, int mode);
    // 1 and a copy of the clip region in rgn, 0 when there is none, -1 on error.
    int GetClipRgn(CRgn* rgn) const;
    // Logical rectangles.
    int IntersectClipRect(int l, int t, int r, int b);
    int IntersectClipRect(const RECT* rect) { return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b);
    int ExcludeClipRect(const RECT* rect) { return ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom); }
    int OffsetClipRgn(int dx, int dy);
    // The visible part of the drawing surface, in logical units.
    int GetClipBox(RECT* rect) const;
    BOOL RectVisible(const RECT* rect) const;
    BOOL PtVisible(int x, int y) const;
    // The region's coordinates are logical, as for every drawing call.
    BOOL PaintRgn(CRgn* rgn);
    BOOL FillRgn(CRgn* rgn, CBrush* brush);
    BOOL FrameRgn(CRgn* rgn, CBrush* brush, int width, int height);
    BOOL InvertRgn(CRgn* rgn);

    // --- paths (recorded in device units) ---
    BOOL BeginPath();
    BOOL EndPath();
    BOOL AbortPath();
    BOOL CloseFigure();
    BOOL StrokePath();
    BOOL FillPath();
    BOOL StrokeAndFillPath();
    BOOL SelectClipPath(int mode);
    // The closed path as a region in device units; the path is discarded.
    BOOL PathToRegion(QRegion* out);
    bool InPath() const { return m_pathState == PathState::Open; }

    // --- bit-block transfers (logical coordinates on both DCs) ---
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, DWORD rop);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    // Our own: a picture stretched into a logical rectangle with a raster
    // operation; the device-independent bitmaps draw through it. unchanging:
    // the caller vouches that no one draws into image while it lives (a
    // bitmap's kept conversion), so its scaled copy is found by its cache
    // key alone, without comparing its pixels.
    BOOL StretchImage(int x, int y, int width, int height, const QImage& image, const QRect& srcRect, DWORD rop,
                      bool unchanging = false);
    // The pixels drawn so far; a null image for printers and PDF.
    QImage* RasterTarget() const;
    // Our own: the part of the target (device units) whose pixels are kept,
    // as a band of a page drawn in bands; pictures are scaled and copied only
    // there, whatever the clip. Empty, the default: the whole target.
    void SetKeptArea(const QRect& area) { m_keptArea = area; }
    // Our own: kept pixels in device units, their picture's top-left corner
    // at (x, y), through the clip. False, with nothing drawn, where the
    // target takes no pixels straight (no picture of 32 bits of its own).
    bool DrawPixelRuns(int x, int y, const PixelRuns& runs);

protected:
    enum class Kind { None, Image, Memory, Window, Paged };
    enum class PathState { None, Open, Closed };

    struct State {
        int mapMode = MM_TEXT;
        CPoint winOrg{0, 0};
        CSize winExt{1, 1};
        CPoint vpOrg{0, 0};
        CSize vpExt{1, 1};
        std::shared_ptr<GdiObjectData> pen, brush, font, palette, bitmap;
        COLORREF textColor = 0;
        COLORREF bkColor = 0xFFFFFF;
        int bkMode = OPAQUE;
        int rop2 = R2_COPYPEN;
        int polyFillMode = ALTERNATE;
        UINT textAlign = 0;
        int stretchMode = BLACKONWHITE;
        int arcDirection = AD_COUNTERCLOCKWISE;
        CPoint curPos{0, 0};
        CPoint brushOrg{0, 0};
        std::optional<QRegion> clip;
    };

    // Logical to output pixels. Equal to LPtoDP except on the print preview,
    // where the printer pixels are scaled onto the screen.
    virtual QPoint ToOutput(POINT p) const;
    virtual POINT FromOutput(QPoint p) const;
    // A logical length along x or y in output pixels (absolute).
    virtual double OutputScaleX() const;
    virtual double OutputScaleY() const;

    QPainter* Painter();
    void EndPainter();
    void Touched();
    void ResetState();
    void ApplyClip(QPainter* p);
    void ApplyRop(QPainter* p, bool forText = false);
    bool RasterOpsWork() const;
    QRect SurfaceRect() const;
    // The part of the surface drawing may write: the kept area where one is
    // set. Nothing outside it is read, and over a page at print resolution a
    // shape's own clip would otherwise have every band write the whole shape.
    QRect WritableRect() const;
    QRect OutputRect(int l, int t, int r, int b) const; // normalised, right/bottom exclusive
    bool PenInsideFrame() const;
    int PenOutputWidth() const;

    const PenData* CurPen() const;
    const BrushData* CurBrush() const;
    const FontData* CurFont() const;
    QPen MakeQPen() const;
    QBrush MakeQBrush(const BrushData* brush) const;
    // attribute: sized for the attribute side (the printer of a preview), for measuring.
    QFont MakeQFont(bool attribute = false) const;
    static QFont MakeQFont(const LOGFONTA& lf, double sx, double sy, int logPixelsY);
    void DrawTextLine(QPainter* p, const QFont& font, QPoint ref, int dx, int baselineDy, const QString& s,
                      const int* advances, int advanceCount);
    void StrokePolyline(const QPolygon& points, bool closed, bool skipLast);
    void OutputLineRun(const QPolygon& points, bool startsFigure);
    enum class BoxKind { Rectangle, Ellipse, RoundRect };
    BOOL BoxShape(BoxKind kind, const QRect& box, double rx, double ry);
    // The visible output pixels grown by how far a stroke of pen reaches
    // from its line (joins: with the pen's joins too). False where every
    // call must stay (printers, PDF, previews); empty when nothing is visible.
    bool StrokeReachBox(const QPen& pen, bool joins, QRect* box) const;
    // Draws with the painter's pen as set up; a styled pen on an opaque
    // background first draws the gaps in the background colour.
    void StrokeWithGaps(QPainter* p, const QPoint* points, int count, bool closed);
    // Segments from each point to the next, each stroked on its own with
    // the painter's pen, drawn from the pixels kept for them where this DC
    // keeps pixels and they stand for the painter's own (CDC_Lines.cpp);
    // false, with nothing drawn, where not.
    bool DrawKeptSegments(QPainter* p, const QPoint* points, int count);
    // The path stroked with the painter's pen, the same way.
    bool DrawKeptPath(QPainter* p, const QPainterPath& path);
    // extent: of the points stroked; key: what the stroke depends on besides
    // the pen; stroke: draws it on the painter it is given.
    bool DrawKeptStroke(QPainter* p, const QRectF& extent, std::string key,
                        const std::function<void(QPainter*)>& stroke);
    BOOL ArcShape(int kind, int l, int t, int r, int b, int x1, int y1, int x2, int y2);
    void FillOutputRegion(const QRegion& region, const QBrush& brush, bool useRop);
    QRegion OutputRegion(const QRegion& logical) const;
    bool IsMonochrome() const;
    // The raster operation on the output rectangle d; source (when the
    // operation uses one) is already d's size and in this DC's colours.
    BOOL Blit(const QRect& d, const QImage* source, DWORD rop);
    CGdiObject* WrapperFor(const std::shared_ptr<GdiObjectData>& data) const;
    // unclipped: the painter gets no clip at all, for callers that keep
    // within the clip themselves.
    QPainter* Setup(bool withPen, bool withBrush, bool useRop = true, bool unclipped = false);
    void PathMoveTo(QPoint p);
    void PathLineTo(QPoint from, QPoint to);
    void PathAddClosed(const QPainterPath& figure);

    Kind m_kind = Kind::None;
    DeviceCaps m_caps;
    QImage* m_image = nullptr;                 // Kind::Image
    GdiWindowSurface* m_surface = nullptr;     // Kind::Window
    QPagedPaintDevice* m_paged = nullptr;      // Kind::Paged
    bool m_printing = false;
    bool m_preview = false;
    bool m_keepsPixels = false;
    bool m_pageOpen = false;
    bool m_pageEnded = false;
    std::unique_ptr<QPainter> m_painter;
    QPaintDevice* m_painterDevice = nullptr;
    bool m_clipApplied = false;
    QRect m_keptArea;

    State m_state;
    std::vector<State> m_saved;

    PathState m_pathState = PathState::None;
    QPainterPath m_path; // device units
    bool m_figureOpen = false;

    // Wrappers for data whose own wrapper is gone, handed out by SelectObject,
    // by their data: a DC that draws a page of objects hands out thousands.
    mutable std::unordered_map<const GdiObjectData*, std::unique_ptr<CGdiObject>> m_temporaries;
};

// A DC on a window's client area: drawing lands in the window's back buffer
// and schedules a repaint.
class CClientDC : public CDC {
public:
    explicit CClientDC(GdiWindowSurface* surface) { CreateForWindow(surface); }
};

// The print preview: attribute side the printer (its capabilities, its
// mapping, LPtoDP in printer pixels), output on a screen image at a scale.
class CPreviewDC : public CDC {
public:
    // output: the preview window's image; num/den: screen pixels per printer
    // pixel on each axis; origin: where printer pixel (0, 0) lands on screen.
    CPreviewDC(const DeviceCaps& printerCaps, QImage* output, CSize num, CSize den, CPoint outputOrigin);
    // Printer pixels to screen pixels of the page (no origin added).
    void PrinterDPtoScreenDP(POINT* p) const;
    // The viewport origin of the output side: the page's position on screen.
    CPoint GetOutputViewportOrg() const;

protected:
    QPoint ToOutput(POINT p) const override;
    POINT FromOutput(QPoint p) const override;
    double OutputScaleX() const override;
    double OutputScaleY() const override;

private:
    CSize m_num, m_den;
    CPoint m_origin;
};
