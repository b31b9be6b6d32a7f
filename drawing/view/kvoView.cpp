/*
 * Ties a document's canvas, the current tool and the window together for showing and editing a
 * page. SetDocument runs Initialize, which resets zoom and fitting, installs a fresh tool, clears
 * the selection and prepares the back buffer. The selection is kept as a flag on the page's
 * children, so the queries walk the page instead of a list. Changes either mark device pixels as
 * invalid for a later paint or call Redraw to paint at once. Those that alter what the page shows
 * also call ForgetKept, so that scrolling does not reuse an outdated image.
 */
#include "drawing/view/kvoView.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/view/kvoFrameWnd.h"
#include "drawing/view/kvoMouseTool.h"
#include "drawing/view/kvoPreviewView.h"

#include <QScrollBar>

namespace {

// The classic button-shadow grey around the page.
constexpr COLORREF kButtonShadow = RGB(160, 160, 160);
constexpr int kInitialMinMargin = 100;

// Asks for visible and live as well, since an object kept for the undo history may still carry the
// selected flag.
BOOL IsSelectedShown(kvoGraphicObject* o)
{
    return o && o->HasFlags(KVO_SELECTED | KVO_VISIBLE | KVO_LIVE);
}

} // namespace

kvoView::ToolFactory kvoView::s_defaultToolFactory = nullptr;

// Takes effect at the next Initialize; a view keeps the tool it already has. The old factory is
// returned so that a caller can put it back.
kvoView::ToolFactory kvoView::SetDefaultToolFactory(ToolFactory factory)
{
    ToolFactory old = s_defaultToolFactory;
    s_defaultToolFactory = factory;
    return old;
}

// --- surface ------------------------------------------------------------------------

void kvoViewSurface::ScheduleRepaint(const QRect& deviceRect)
{
    if (!deviceRect.isNull()) {
        m_view->InvalidateDeviceRect(deviceRect);
        return;
    }
    // Drawn on by a client DC: only show it, unless the paint itself drew.
    if (!m_painting)
        m_view->viewport()->update();
}

void kvoViewSurface::Resize(const QSize& size)
{
    // Never smaller than 1 by 1, because a QImage of size zero is null and cannot be painted on.
    const QSize s = size.expandedTo(QSize(1, 1));
    if (s == m_image.size())
        return;
    m_image = QImage(s, QImage::Format_RGB32);
    m_image.fill(Qt::white);
    // The new picture holds nothing of the page yet, so all of it is due for repainting.
    m_invalid = QRegion(m_image.rect());
}

// --- construction ---------------------------------------------------------------------

kvoView::kvoView(QWidget* parent) : QAbstractScrollArea(parent), m_surface(this), m_viewport(&m_surface)
{
    m_viewport.m_pOwnerView = this;
    m_viewport.m_minMarginX = kInitialMinMargin;
    m_viewport.m_minMarginY = kInitialMinMargin;
    // Objects from the factory refer to this viewport, so the destructor has to withdraw it again.
    kvoObjectFactory::GetInstance()->SetOwnerViewport(&m_viewport);
    // Without tracking, Qt reports moves only while a button is down, and the cursor could not
    // follow what lies under the pointer.
    viewport()->setMouseTracking(true);
    // Qt then does not clear the area before a paint, so the paint has to cover every pixel
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    m_surface.Resize(viewport()->size());
}

// The tool goes first, while the other members still exist. The factory is looked up without
// creating one, as there is nothing to forget if none was made.
kvoView::~kvoView()
{
    // The tool's destructor still talks to this view.
    delete m_pTool;
    m_pTool = nullptr;
    delete m_pPreview;
    m_pPreview = nullptr;
    // Neither the prototypes nor objects made later may point to a viewport
    // that is gone.
    if (kvoObjectFactory* factory = kvoObjectFactory::GetExistingInstance())
        factory->ForgetViewport(&m_viewport);
}

void kvoView::SetDocument(kvoDocument* doc)
{
    // The canvas taken from the old document goes with it.
    if (m_pDocument && m_pCanvas == m_pDocument->GetCanvas())
        m_pCanvas = nullptr;
    // The test above reads the old document, which must therefore still exist when it is replaced.
    m_pDocument = doc;
    Initialize();
}

// A document takes precedence, even when it has no canvas; m_pCanvas counts only without one.
kvoCanvas* kvoView::GetCanvas()
{
    if (m_pDocument)
        return m_pDocument->GetCanvas();
    return m_pCanvas;
}

kvoPaper* kvoView::GetCurrentPage()
{
    kvoCanvas* canvas = GetCanvas();
    return canvas ? canvas->GetCurrentPage() : nullptr;
}

CSize* kvoView::GetPageSize(CSize* out)
{
    kvoPaper* page = GetCurrentPage();
    *out = page ? page->GetPaperSize() : CSize(0, 0);
    return out;
}

void kvoView::SetModifiedFlag(BOOL modified)
{
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(modified);
    // An edit: whatever it did not repaint is drawn anew on the next scroll.
    if (modified)
        ForgetKept();
}

BOOL kvoView::Redraw()
{
    InvalidateDeviceRect(viewport()->rect());
    // Painted now, whether or not the window is on screen.
    RenderInvalid();
    // A hidden widget ignores repaint(), which is why the rendering above does not rely on it.
    viewport()->repaint();
    return TRUE;
}

// --- tools ----------------------------------------------------------------------------

void kvoView::SetCurrentTool(kvoMouseTool* tool)
{
    // Setting the same tool again must not delete it, or the view would be left with a dangling
    // pointer.
    if (tool == m_pTool)
        return;
    kvoMouseTool* old = m_pTool;
    // Cleared before the delete, so that a destructor calling back into the view finds no current
    // tool instead of one half destroyed. The new tool's constructor has already run by now.
    m_pTool = nullptr;
    delete old;
    m_pTool = tool;
}

void kvoView::OnCurrentPageChanged()
{
    if (kvoFrameWnd* frame = kvoFrameWnd::FrameOf(this))
        frame->OnCurrentPageChanged();
}

int kvoView::GetCurrentToolId()
{
    return m_pTool ? m_pTool->GetToolId() : 0;
}

// Maps a tool to the command that picks it. NULL and tools without an entry give the last command
// id back: after the polygon command 32878, the vertex tool still yields 32878, so the repeat
// command keeps its meaning.
UINT kvoView::ToolCommandId(kvoMouseTool* tool)
{
    if (!tool)
        return m_nLastToolCommandId;
    switch (tool->GetToolId()) {
    case KVO_TOOL_LINE: return 32848;
    case KVO_TOOL_RECT: return 32849;
    case KVO_TOOL_ROUND_RECT: return 32851;
    case KVO_TOOL_ELLIPSE: return 32852;
    case KVO_TOOL_STEP: return 32853;
    case KVO_TOOL_CHORD: return 32854;
    case KVO_TOOL_ARC: return 32855;
    case KVO_TOOL_TEXT: return 32863;
    case KVO_TOOL_BANNER: return 32864;
    case KVO_TOOL_POLYLINE: return 32877;
    case KVO_TOOL_POLYGON: return 32878;
    case KVO_TOOL_SHAPE: return 32892;
    case KVO_TOOL_LINE_TEXT: return 32900;
    case KVO_TOOL_SYMBOL: return 32943;
    case KVO_TOOL_FAVORITE: return 32944;
    case KVO_TOOL_MAP: return 124;
    case KVO_TOOL_PORTRAIT: return 1216;
    case KVO_TOOL_COMPANY: return 32997;
    default: return m_nLastToolCommandId;
    }
}

void kvoView::OnRepeatTool()
{
    // Zero means that no tool command has been recorded yet.
    if (m_nLastToolCommandId != 0)
        emit commandPosted(m_nLastToolCommandId);
}

void kvoView::SetMouseCapture()
{
    viewport()->grabMouse();
}

void kvoView::ReleaseMouseCapture()
{
    // Tools call this at the end of a gesture whether or not they hold the capture; a grab by
    // another widget is left alone.
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
}

// --- flags, zoom, guides -----------------------------------------------------------------

void kvoView::SetZoom(double zoom)
{
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(zoom > 0))
        return;
    m_viewport.m_zoom = zoom;
    m_bFitToWindow = FALSE;
    UpdateScrollSizes(viewport()->width(), viewport()->height());
    InvalidateDeviceRect(viewport()->rect());
}

void kvoView::SetFitToWindow(BOOL on)
{
    m_bFitToWindow = on;
    UpdateScrollSizes(viewport()->width(), viewport()->height());
    InvalidateDeviceRect(viewport()->rect());
}

void kvoView::SetGuideSources(kvoGuideSource* top, kvoGuideSource* left)
{
    m_pTopGuides = top;
    m_pLeftGuides = left;
}

kvoGuideSource* kvoView::GetTopGuides() const
{
    // A source set on the view wins; otherwise the frame is asked anew on each call, so nothing of
    // it is stored here.
    if (m_pTopGuides)
        return m_pTopGuides;
    const kvoFrameWnd* frame = kvoFrameWnd::FrameOf(this);
    return frame ? frame->GetTopGuides() : nullptr;
}

kvoGuideSource* kvoView::GetLeftGuides() const
{
    if (m_pLeftGuides)
        return m_pLeftGuides;
    const kvoFrameWnd* frame = kvoFrameWnd::FrameOf(this);
    return frame ? frame->GetLeftGuides() : nullptr;
}

// --- selection ---------------------------------------------------------------------------

void kvoView::SelectObject(kvoGraphicObject* obj, BOOL notify)
{
    // Hidden objects and those off the page cannot be selected. Other selected objects stay so; a
    // caller wanting a single selection calls DeselectAll first.
    if (!obj || !obj->HasFlags(KVO_VISIBLE | KVO_LIVE))
        return;
    obj->SetFlags(obj->GetFlags() | KVO_SELECTED);
    // Handles appear wherever the caller repaints; the kept page image no
    // longer shows the selection truly.
    ForgetKept();
    if (notify)
        OnSelectObject(obj);
}

// Repaints at once, unlike SelectObject and DeselectAll, which leave that to the caller.
void kvoView::DeselectObject(kvoGraphicObject* obj, BOOL)
{
    if (!obj)
        return;
    obj->SetFlags(obj->GetFlags() & ~KVO_SELECTED);
    ForgetKept();
    Redraw();
}

void kvoView::DeselectAll()
{
    kvoPaper* page = GetCurrentPage();
    if (!page)
        return;
    // Clears the flag on hidden and dead children too, so that none comes back selected when it is
    // shown again.
    for (int i = 0; i < page->GetChildCount(); ++i)
        if (kvoGraphicObject* child = page->GetChild(i))
            child->SetFlags(child->GetFlags() & ~KVO_SELECTED);
    ForgetKept();
}

int kvoView::GetSelectedCount()
{
    kvoPaper* page = GetCurrentPage();
    if (!page)
        return 0;
    int n = 0;
    for (int i = 0; i < page->GetChildCount(); ++i)
        if (IsSelectedShown(page->GetChild(i)))
            ++n;
    return n;
}

std::vector<kvoGraphicObject*> kvoView::GetSelectedObjects()
{
    std::vector<kvoGraphicObject*> out;
    kvoPaper* page = GetCurrentPage();
    for (int i = 0; page && i < page->GetChildCount(); ++i)
        if (kvoGraphicObject* child = page->GetChild(i); IsSelectedShown(child))
            out.push_back(child);
    return out;
}

kvoGraphicObject* kvoView::GetSelected(int n)
{
    kvoPaper* page = GetCurrentPage();
    if (!page || n < 0)
        return nullptr;
    for (int i = 0; i < page->GetChildCount(); ++i) {
        kvoGraphicObject* child = page->GetChild(i);
        // n counts down only on selected children, because && skips the decrement for the others.
        // With the first and third child selected, GetSelected(1) lowers n to 0 at the first,
        // passes the second and returns the third.
        if (IsSelectedShown(child) && n-- == 0)
            return child;
    }
    return nullptr;
}

BOOL kvoView::PtInClient(CPoint p) const
{
    const CSize c = ClientSize();
    // The right and bottom limits are exclusive: in a client 800 pixels wide, x = 799 is inside
    // and 800 is not.
    return p.x >= 0 && p.y >= 0 && p.x < c.cx && p.y < c.cy;
}

CPoint* kvoView::GetClientCenter(CPoint* out)
{
    const CSize c = ClientSize();
    // Halves are cut off: a client of 800 by 601 pixels has its centre at (400, 300), which is
    // then converted to logical units.
    POINT p{c.cx / 2, c.cy / 2};
    return DeviceToLogical(out, &p);
}

CSize kvoView::ClientSize() const
{
    return CSize(viewport()->width(), viewport()->height());
}

// --- the view's own operations -------------------------------------------------------------

void kvoView::Initialize()
{
    m_viewport.m_zoom = 100.0;
    m_bFitToWindow = TRUE;
    m_background = kButtonShadow;
    m_bSuspended = FALSE;
    // The old tool is deleted before the new one is made, so that its destructor cannot disturb
    // what the new constructor sets on the view.
    SetCurrentTool(nullptr);
    kvoMouseTool* tool = s_defaultToolFactory ? s_defaultToolFactory(this) : nullptr;
    // The plain tool stands in when there is no factory or it returns NULL, so a tool is current
    // after this.
    SetCurrentTool(tool ? tool : new kvoMouseTool(this));
    SetScrollSizes(CSize(0, 0));
    m_scrollSizesSet = true;
    DeselectAll();
    if (m_pDocument)
        m_pCanvas = m_pDocument->GetCanvas();
    // Without a canvas there is no page to centre or buffer, so the window is just repainted.
    if (!m_pCanvas) {
        InvalidateDeviceRect(viewport()->rect());
        return;
    }
    CPoint center;
    GetClientCenter(&center);
    m_scrollBarPosition = center;
    EnsureBackBuffer();
    UpdateScrollSizes(viewport()->width(), viewport()->height());
    InvalidateDeviceRect(viewport()->rect());
}

void kvoView::ZoomStep(BOOL zoomIn)
{
    // The next step beyond the zoom; the zoom is left at either end.
    const double zoom = m_viewport.m_zoom;
    double next = zoom;
    // Relies on ascending steps. With 50, 100 and 200 at zoom 120, zooming in stops at the first
    // larger step, 200, while zooming out runs on to the last smaller one, 100. An empty list
    // leaves the zoom unchanged.
    if (zoomIn) {
        for (int s : m_zoomSteps)
            if (s > zoom) {
                next = s;
                break;
            }
    } else {
        for (int s : m_zoomSteps)
            if (s < zoom)
                next = s;
    }
    // Unlike SetZoom, this neither updates the scroll sizes nor repaints.
    m_viewport.m_zoom = next;
    m_bFitToWindow = FALSE;
}

void kvoView::OnSelectObject(kvoGraphicObject*) {}

// Repaints one rectangle around all the objects, including the space between them: objects
// spanning 0 to 100 and 500 to 600 mark everything from 0 to 600. NULL entries are skipped.
void kvoView::InvalidateObjects(const std::vector<kvoGraphicObject*>& objects)
{
    bool any = false;
    RECT u{0, 0, 0, 0};
    for (kvoGraphicObject* o : objects) {
        if (!o)
            continue;
        RECT r;
        o->GetFrameHandleBounds(&r);
        // The bounds are widened by the line width and one unit more, so that thick outlines are
        // covered.
        const int grow = o->GetLineDraw()->GetWidth() + 1;
        r.left -= grow;
        r.top -= grow;
        r.right += grow;
        r.bottom += grow;
        // The first rectangle is taken as it is; uniting it with the zero start value would
        // stretch the area to the origin.
        if (!any) {
            u = r;
            any = true;
        } else {
            u.left = std::min(u.left, r.left);
            u.top = std::min(u.top, r.top);
            u.right = std::max(u.right, r.right);
            u.bottom = std::max(u.bottom, r.bottom);
        }
    }
    if (!any)
        return;
    LogicalToDeviceRect(&u);
    // The corners are sorted because the conversion may swap their order, and QRect expects top
    // left first.
    QRect q(QPoint(std::min(u.left, u.right), std::min(u.top, u.bottom)),
            QPoint(std::max(u.left, u.right), std::max(u.top, u.bottom)));
    InvalidateDeviceRect(q.adjusted(-10, -10, 10, 10));
}

void kvoView::Suspend()
{
    // A plain flag, not a count: one Resume ends the suspension however often Suspend was called.
    m_bSuspended = TRUE;
}

void kvoView::Resume()
{
    m_bSuspended = FALSE;
}

// Does nothing here; a derived view can override it.
void kvoView::OnObjectCreated(kvoGraphicObject*) {}
