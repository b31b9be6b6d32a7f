#pragma once

// The scrolling page view: shows the current page of a document's canvas at
// a zoom, double-buffered; turns every mouse message into logical units
// (0.1 mm) and hands it to the current tool and then to the current page;
// keeps the selection queries the whole program uses; prints pages.
//
// Conversions between pixels and logical units go through a mapping cached
// from the zoom, the client size, the page size and the scroll position; it
// is the same mapping OnPrepareDC gives a device context, so a point drawn
// through a DC and a point converted here land on the same pixel.

#include "drawing/model/kvoViewInterface.h"
#include "drawing/model/kvoViewport.h"
#include "drawing/view/kvoInput.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class kvoCanvas;
class kvoDocument;
class kvoGraphicObject;
class kvoGuideSource;
class kvoKeyManager;
class kvoMouseTool;
class kvoPaper;
class kvoPreviewView;
class kvoView;

// The seven mouse messages the view routes.
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;

// View flags.
constexpr DWORD KVO_VIEW_SNAP_TO_GRID = 0x8;

// The repeat-last-tool command.
constexpr UINT ID_KVO_REPEAT_TOOL = 32969;

// One print job as the printing hooks see it.
struct kvoPrintInfo {
    BOOL m_bPreview = FALSE;
    UINT m_nMinPage = 1, m_nMaxPage = 1;  // what the dialog offers
    UINT m_nFromPage = 1, m_nToPage = 1;  // what is printed
    UINT m_nCurPage = 1;                  // from 1
    BOOL m_bContinuePrinting = TRUE;
};

// What the view's window shows: the client-sized picture the paint copies
// the back buffer into. Client DCs draw on it too (tool feedback between
// paints). A null rectangle asks only for the picture to be shown again; any
// other rectangle is an invalidation, repainted from the page at the next
// paint.
class kvoViewSurface : public GdiWindowSurface {
public:
    explicit kvoViewSurface(kvoView* view) : m_view(view) {}
    QImage* BackBuffer() override { return &m_image; }
    void ScheduleRepaint(const QRect& deviceRect) override;
    void Resize(const QSize& size);

    QImage m_image{1, 1, QImage::Format_RGB32};
    QRegion m_invalid;
    bool m_painting = false;

private:
    kvoView* m_view;
};

class kvoView : public QAbstractScrollArea, public kvoViewInterface {
    Q_OBJECT
public:
    // A new tool of the kind the view starts with (the select tool);
    // without one the view uses a plain tool that does nothing.
    using ToolFactory = kvoMouseTool* (*)(kvoView* view);
    static ToolFactory SetDefaultToolFactory(ToolFactory factory);

    explicit kvoView(QWidget* parent = nullptr);
    ~kvoView() override;

    // The document this view shows; not owned. Runs Initialize.
    void SetDocument(kvoDocument* doc);
    kvoDocument* GetDocument() const { return m_pDocument; }
    // Without a document the view shows this canvas; not owned.
    void SetCanvas(kvoCanvas* canvas) { m_pCanvas = canvas; }
    kvoCanvas* GetCanvas();
    kvoPaper* GetCurrentPage();
    CSize* GetPageSize(CSize* out);
    void SetModifiedFlag(BOOL modified = TRUE);
    BOOL Redraw();

    // --- tools ---
    kvoMouseTool* GetCurrentTool() const { return m_pTool; }
    // Deletes the tool held before; tool is owned from now on (NULL allowed).
    void SetCurrentTool(kvoMouseTool* tool);
    int GetCurrentToolId() override;
    // Passed on to the frame: the printer's paper follows the page.
    void OnCurrentPageChanged() override;
    void SetDragMode(int mode) { m_nDragMode = mode; }
    int GetDragMode() const { return m_nDragMode; }
    UINT ToolCommandId(kvoMouseTool* tool);
    UINT GetLastToolCommandId() const { return m_nLastToolCommandId; }
    void SetLastToolCommandId(UINT id) { m_nLastToolCommandId = id; }
    // The repeat command posts this id to whoever listens.
    void OnRepeatTool();
    BOOL OnUpdateRepeatTool() const { return m_nLastToolCommandId != 0; }
    void SetMouseCapture();
    void ReleaseMouseCapture();
    // After the tool, key messages go here; not owned.
    void SetKeyManager(kvoKeyManager* manager) { m_pKeyManager = manager; }
    kvoKeyManager* GetKeyManager() const { return m_pKeyManager; }

    // --- flags, zoom, guides ---
    DWORD GetViewFlags() const { return m_dwViewFlags; }
    void SetViewFlags(DWORD flags) { m_dwViewFlags = flags; }
    double GetZoom() const { return m_viewport.m_zoom; }
    // Percent; the fit-to-window flag is cleared and the view repainted.
    void SetZoom(double zoom);
    BOOL GetFitToWindow() const { return m_bFitToWindow; }
    void SetFitToWindow(BOOL on);
    kvoViewport* GetViewport() { return &m_viewport; }
    COLORREF GetBackgroundColor() const { return m_background; }
    // How many threads draw a large repaint of the page, program-wide: 0
    // (the default) as many as the machine has cores, at most 8; 1 draws on
    // the painting thread alone. Returns the number set before.
    static int SetPaintThreads(int threads);
    void SetBackgroundColor(COLORREF c)
    {
        m_background = c;
        ForgetKept();
    }
    BOOL IsSuspended() const { return m_bSuspended; }
    // The rulers' guides: x positions from the top ruler, y from the left;
    // not owned, NULL for none.
    void SetGuideSources(kvoGuideSource* top, kvoGuideSource* left);
    kvoGuideSource* GetTopGuides() const;
    kvoGuideSource* GetLeftGuides() const;
    // Subtracted from the printable-area offset when printing (0.1 mm).
    void SetPrintPositionOffset(CPoint offset) { m_printPositionOffset = offset; }
    CPoint GetPrintPositionOffset() const { return m_printPositionOffset; }
    CPoint GetCenterPoint() const { return m_centerPoint; }
    // Logical; the next scroll-size update scrolls it to the client's centre.
    void SetCenterPoint(CPoint p) { m_centerPoint = p; }
    // The zoom list the base ZoomStep walks (percent, ascending); the
    // application's view steps through its own.
    void SetZoomSteps(std::vector<int> steps) { m_zoomSteps = std::move(steps); }
    CPoint GetScrollPosition() const;
    // Pixels; kept inside the scroll range.
    void ScrollToPosition(CPoint pixels);

    // --- selection ---
    void SelectObject(kvoGraphicObject* obj, BOOL notify);
    void DeselectObject(kvoGraphicObject* obj, BOOL unused = FALSE);
    void DeselectAll();
    int GetSelectedCount();
    kvoGraphicObject* GetSelected(int n);
    // The shown selection in page order, in one walk (GetSelected(i) over
    // all i walks the page for each).
    std::vector<kvoGraphicObject*> GetSelectedObjects();
    BOOL PtInClient(CPoint pixels) const;
    CPoint* GetClientCenter(CPoint* out);

    // --- conversions (client pixels, scrolling applied) ---
    CPoint* DeviceToLogical(CPoint* out, POINT* inout);
    CPoint* LogicalToDevice(CPoint* out, POINT* inout);
    void DeviceToLogicalRect(RECT* rect);
    void LogicalToDeviceRect(RECT* rect);
    CSize* DeviceToLogicalSize(CSize* out, SIZE* inout) override;
    CSize* LogicalToDeviceSize(CSize* out, SIZE* inout) override;
    int LogicalToDeviceX(int length);
    int DeviceToLogicalX(int length);
    int LogicalToDeviceY(int length);
    int DeviceToLogicalY(int length);

    // --- the view's own virtual operations ---
    virtual void Initialize();
    virtual void ZoomStep(BOOL zoomIn);
    virtual void OnSelectObject(kvoGraphicObject* obj);
    virtual void InvalidateObjects(const std::vector<kvoGraphicObject*>& objects);
    virtual void Suspend();
    virtual void Resume();
    virtual void OnObjectCreated(kvoGraphicObject* obj);
    virtual void UpdateScrollSizes(int cx, int cy);

    // --- drawing ---
    // Prepares a window, memory, printer or preview DC for this view.
    virtual void OnPrepareDC(CDC* dc, kvoPrintInfo* info = nullptr);
    virtual void OnDraw(CDC* dc);
    // Marks device pixels of the client area for repainting from the page.
    void InvalidateDeviceRect(const QRect& rect);
    // The client area as the window shows it (paints first when needed).
    const QImage& GetClientImage();
    // What client DCs draw on (tool feedback between paints).
    GdiWindowSurface* GetWindowSurface() { return &m_surface; }

    // --- mouse and keys, as the window's messages deliver them ---
    // point in client pixels.
    void DispatchMouse(UINT message, UINT nFlags, CPoint point);
    void DispatchKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void DispatchKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);

    // --- printing ---
    // The print dialog with the added-margin page; FALSE when cancelled.
    virtual BOOL OnPreparePrinting(kvoPrintInfo* info);
    virtual void OnBeginPrinting(CDC* dc, kvoPrintInfo* info);
    virtual void OnPrint(CDC* dc, kvoPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, kvoPrintInfo* info);
    // The whole job on printer: dialog, pages from..to, each drawn through
    // OnPrint. FALSE when cancelled or the printer cannot be started.
    BOOL DoPrint(QPrinter* printer);
    // The File / Print command on the application's printer.
    void OnFilePrint();
    // The print preview in this view's place, and back.
    void OnFilePrintPreview();
    void OnEndPrintPreview();
    kvoPreviewView* GetPreview() const { return m_pPreview; }
    // The printer a preview stands for; without one, the application's.
    void SetPreviewPrinter(const DeviceCaps* caps);

signals:
    // A command the view asks its owner to run (the repeat-last-tool command).
    void commandPosted(unsigned id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // The printed page at 100 %, with the added margin or fitted to the
    // paper as the settings say; content draws the page (the canvas when
    // empty) in the mapping made for it.
    void DrawPrinted(CDC* dc, const std::function<void(CDC*)>& content);

private:
    friend class kvoViewSurface;

    // The mapping of the screen as OnPrepareDC sets it, cached.
    struct Mapping {
        int windowExt = 1, viewportExt = 1;
        CPoint windowOrg{0, 0}, viewportOrg{0, 0};
    };
    struct MappingKey {
        double zoom = 0;
        int clientCx = -1, clientCy = -1, pageCx = -1, pageCy = -1;
        int horzSize = 0, vertSize = 0, horzRes = 0, vertRes = 0;
        bool operator==(const MappingKey&) const = default;
    };
    const Mapping& CurrentMapping();
    // The scroll view's part: MM_TEXT, viewport origin at minus the scroll position.
    void PrepareScrollDC(CDC* dc) const;
    void UpdateCursor(const POINT& logical);
    void DrawScreen(CDC* dc);
    void DrawPrinted(CDC* dc);
    void SetScrollSizes(CSize total);
    void ScrollCenterTo(CPoint center);
    void RenderInvalid();
    void EnsureBackBuffer();
    // The kept page image: the client area as last drawn from the page, at
    // m_keptScroll. A scroll shifts it and leaves only the uncovered strip
    // to draw; m_stale is what it no longer shows truly.
    void ScrollKept(int dx, int dy);
    void ForgetKept();
    void RenderKept(CDC* dc, const QRect& part);
    // Draws the page's objects over part of the kept image in bands on
    // several threads, each band's pixels straight into it; false (nothing
    // drawn) when part is too small for threads to pay.
    bool RenderBands(CDC* dc, const QRect& part);
    // The pixels of area from one picture to the same place in another, a
    // large area on the band threads: a scroll copies the window's pixels
    // twice, and one thread takes about half a millisecond for each.
    static void CopyPixels(QImage& to, const QImage& from, const QRect& area);
    CSize ClientSize() const;
    // The corner of the printable area from the paper's corner, 0.1 mm.
    static POINT PrintableOffsetOf(const CDC& dc);

    static ToolFactory s_defaultToolFactory;

    int m_nDragMode = 0;
    DWORD m_dwViewFlags = 0;
    BOOL m_bSuspended = FALSE;
    kvoCanvas* m_pCanvas = nullptr;
    kvoViewSurface m_surface;
    kvoViewport m_viewport;
    BOOL m_bFitToWindow = FALSE;
    CBitmap m_backBuffer;
    CBitmap m_kept;
    QRegion m_stale;
    CPoint m_keptScroll{0, 0};
    MappingKey m_keptMapping;
    const void* m_keptPage = nullptr;
    QRect m_repainting; // device pixels RenderInvalid is drawing
    QRect m_composed;   // what of them the back buffer holds for the window

    COLORREF m_background = 0x808080;
    CPoint m_pageOffset{0, 0};
    CPoint m_printPositionOffset{0, 0};
    CSize m_pagePixels{0, 0};
    int m_nPageBeforePrinting = 0;
    kvoMouseTool* m_pTool = nullptr;
    CSize m_backBufferSize{0, 0};
    CDC m_displayDC;
    bool m_displayDCMade = false;
    UINT m_nLastToolCommandId = 0;
    CPoint m_scrollBarPosition{0, 0};
    CPoint m_centerPoint{0, 0};

    kvoDocument* m_pDocument = nullptr;
    kvoKeyManager* m_pKeyManager = nullptr;
    kvoGuideSource* m_pTopGuides = nullptr;
    kvoGuideSource* m_pLeftGuides = nullptr;
    bool m_scrollSizesSet = false;
    CSize m_scrollTotal{0, 0};
    Mapping m_mapping;
    MappingKey m_mappingKey;
    bool m_blockScrollNotify = false;
    kvoPreviewView* m_pPreview = nullptr;
    std::vector<int> m_zoomSteps;
    std::optional<DeviceCaps> m_previewPrinter;
};
