/*
 * Implements a ruler beside the view and the guides that are dragged out of it. Guides hold
 * logical positions and a page; the active view converts them to pixels whenever they are drawn,
 * hit or given a tip. A left press takes up a guide or makes one, moves snap it and the release
 * drops it, while a right press opens a menu and passes the command to the frame. m_guides owns
 * the guides; m_pDragGuide and m_pMenuGuide merely point into it and are cleared when their guide
 * is deleted.
 */
#include "drawing/view/kvoRulerBar.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoLineDraw.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoRectToolTip.h"
#include "drawing/view/kvoFrameWnd.h"
#include "drawing/view/kvoView.h"
#include "resources/view/ViewIds.h"

#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cstdio>

namespace {

// One table serves both menus: FillMenu takes the rows whose menu id matches, in table order.
struct MenuItem {
    UINT menu;
    UINT command;
    const char* text;
};

const MenuItem kMenuItems[] = {
    {IDR_KVO_GUIDE_MENU, ID_KVO_GUIDE_DELETE, "選択ガイドの削除(&D)"},
    {IDR_KVO_GUIDE_MENU, ID_KVO_GUIDE_DELETE_ALL, "ガイドをすべて削除(&A)"},
    {IDR_KVO_GUIDE_MENU, ID_KVO_GUIDE_SHOW, "ガイド表示/非表示(&H)"},
    {IDR_KVO_GUIDE_MENU, ID_KVO_RULER_SHOW, "ルーラーの表示(&S)"},
    {IDR_KVO_RULER_MENU, ID_KVO_GUIDE_DELETE_ALL, "ガイドをすべて削除(&A)"},
    {IDR_KVO_RULER_MENU, ID_KVO_GUIDE_SHOW, "ガイド表示/非表示(&H)"},
    {IDR_KVO_RULER_MENU, ID_KVO_RULER_SHOW, "ルーラーの表示(&R)"},
};

UINT RunMenu(QMenu* menu, QPoint globalPos)
{
    QAction* chosen = menu->exec(globalPos);
    // 0 stands for a menu closed without a choice, so no command may have the id 0.
    return chosen ? chosen->data().toUInt() : 0;
}

// Compares pointers without dereferencing page, so it can also be asked about a page that has
// already left the canvas.
bool PageInCanvas(kvoCanvas* canvas, const kvoPaper* page, int* index)
{
    if (!canvas || !page)
        return false;
    for (int i = 0; i < canvas->GetPageCount(); ++i)
        if (canvas->GetPage(i) == page) {
            if (index)
                *index = i;
            return true;
        }
    return false;
}

} // namespace

// The smallest multiple of minStep that is wider than the label, up to 99 steps. With a step of
// 100, a width of 100 gives 100, a width of 200 gives 300 because a multiple must exceed the
// label, and a width of 250 also gives 300. A step of zero or less counts as 100.
int kvoRulerLabelStep(int labelWidth, int minStep)
{
    if (minStep <= 0)
        minStep = 100;
    if (labelWidth <= minStep)
        return minStep;
    for (int k = 2; k <= 99; ++k)
        if (k * minStep > labelWidth)
            return k * minStep;
    return 99 * minStep;
}

int kvoRulerRoundToStep(int v, int step)
{
    if (step <= 0)
        return v;
    const int r = v % step;
    int out = v - r;
    // Half a step rounds up: with step 50, 74 becomes 50 and 75 becomes 100. The test for r != 0
    // matters for step 1, where step / 2 is 0 and an exact value would otherwise move on by one.
    if (r >= step / 2 && r != 0)
        out += step;
    return out;
}

// --- guides ------------------------------------------------------------------------

kvoRulerGuide::kvoRulerGuide(kvoRulerBar* ruler, POINT pos, kvoPaper* page)
    : m_pos(pos), m_pRuler(ruler), m_pPage(page)
{
}

int kvoRulerGuide::GetPageIndex() const
{
    kvoView* view = m_pRuler ? m_pRuler->GetActiveView() : nullptr;
    int index = -1;
    if (!view || !PageInCanvas(view->GetCanvas(), m_pPage, &index))
        return -1;
    return index;
}

BOOL kvoRulerGuide::IsOnCurrentPage() const
{
    kvoPaper* current = m_pRuler ? m_pRuler->GetCurrentPage() : nullptr;
    // The null test keeps a guide without a page from matching when there is no current page
    // either.
    return current && current == m_pPage;
}

RECT kvoRulerGuide::GetMarkerRect() const
{
    const bool vertical = m_pRuler->IsVertical();
    const QSize size = vertical ? QSize(12, 9) : QSize(9, 11);
    const int at = m_pRuler->AxisPixel(vertical ? m_pos.y : m_pos.x);
    // The odd size puts the guide's pixel in the middle: at 100 with 9 pixels the marker covers 96
    // to 104, and the edge 105 is excluded.
    if (vertical)
        return RECT{m_nMarkerOffset, at - size.height() / 2, m_nMarkerOffset + size.width(),
                    at - size.height() / 2 + size.height()};
    return RECT{at - size.width() / 2, m_nMarkerOffset, at - size.width() / 2 + size.width(),
                m_nMarkerOffset + size.height()};
}

BOOL kvoRulerGuide::HitTest(QPoint p) const
{
    if (!IsOnCurrentPage())
        return FALSE;
    // Only the place along the ruler counts; across it the whole thickness takes the press, not
    // just the marker.
    RECT r = GetMarkerRect();
    if (m_pRuler->IsVertical()) {
        r.left = 0;
        r.right = m_pRuler->width();
    } else {
        r.top = 0;
        r.bottom = m_pRuler->height();
    }
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

void kvoRulerGuide::DrawLine(CDC* dc, kvoLineDraw* style)
{
    if (!dc || !style || !m_pRuler->m_bGuidesEnabled || !IsOnCurrentPage())
        return;
    kvoView* view = m_pRuler->GetActiveView();
    if (!view)
        return;
    CPoint a, b;
    // The corners of the viewport are converted to logical units, so the line spans exactly the
    // visible part at any scroll position and zoom.
    POINT tl{0, 0}, br{view->viewport()->width(), view->viewport()->height()};
    view->DeviceToLogical(&a, &tl);
    view->DeviceToLogical(&b, &br);
    POINT from, to;
    if (m_pRuler->IsVertical()) {
        from = POINT{a.x, m_pos.y};
        to = POINT{b.x, m_pos.y};
    } else {
        from = POINT{m_pos.x, a.y};
        to = POINT{m_pos.x, b.y};
    }
    // The style is a shared line object, so its colour is borrowed for this one line and put back.
    const COLORREF old = style->GetColor();
    style->SetColor(0xFF00FF);
    style->DrawLine(dc, &from, &to);
    style->SetColor(old);
}

// --- the ruler ---------------------------------------------------------------------

kvoRulerBar::MenuHook kvoRulerBar::s_menuHook;

// Hands back the previous hook so that the caller can restore it. While a hook is set it runs in
// place of the menu, and its result is taken as the chosen command.
kvoRulerBar::MenuHook kvoRulerBar::SetMenuHook(MenuHook hook)
{
    MenuHook old = std::move(s_menuHook);
    s_menuHook = std::move(hook);
    return old;
}

kvoRulerBar::kvoRulerBar(QWidget* parent) : QWidget(parent)
{
    // Moves must arrive without a pressed button too: OnMouseMove uses them to end a drag whose
    // release was not seen.
    setMouseTracking(true);
    // Qt no longer clears the background, so painting has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

kvoRulerBar::~kvoRulerBar() = default;

QWidget* kvoRulerBar::MakeRuler(QWidget* parent, BOOL top, UINT id)
{
    // Created without a parent; Create attaches it, and from then on the parent widget owns it.
    auto* ruler = new kvoRulerBar;
    const DWORD style = top ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT;
    if (!ruler->Create(parent, style, id)) {
        delete ruler;
        return nullptr;
    }
    return ruler;
}

BOOL kvoRulerBar::Create(QWidget* parent, DWORD style, UINT id)
{
    // Style and orientation come first, since IsVertical decides the names and the fixed size
    // below.
    m_dwStyle = style;
    m_nOrientation = (style & KVO_RULER_VERTICAL_STYLES) ? 2 : 1;
    m_nId = id;
    setParent(parent);
    setObjectName(IsVertical() ? QStringLiteral("kvoRulerBar-left") : QStringLiteral("kvoRulerBar-top"));
    setAccessibleName(IsVertical() ? QStringLiteral("縦ルーラー") : QStringLiteral("横ルーラー"));
    const QSize s = CalcFixedLayout();
    if (IsVertical())
        setFixedWidth(s.width());
    else
        setFixedHeight(s.height());
    show();
    return TRUE;
}

QSize kvoRulerBar::CalcFixedLayout() const
{
    // The 0 is the side left to the layout; Create fixes only the other one.
    return IsVertical() ? QSize(29, 0) : QSize(0, 28);
}

kvoView* kvoRulerBar::GetActiveView() const
{
    kvoFrameWnd* frame = kvoFrameWnd::FrameOf(this);
    return frame ? frame->GetRulerView() : nullptr;
}

kvoPaper* kvoRulerBar::GetCurrentPage() const
{
    kvoView* view = GetActiveView();
    return view ? view->GetCurrentPage() : nullptr;
}

int kvoRulerBar::AxisPixel(int logical) const
{
    kvoView* view = GetActiveView();
    if (!view)
        return 0;
    CPoint device;
    // The same value goes into x and y, because only the ruler's own axis is read from the result.
    POINT p{logical, logical};
    view->LogicalToDevice(&device, &p);
    // The view's viewport and the ruler are different widgets, so the pixel travels through global
    // coordinates.
    const QPoint here = mapFromGlobal(view->viewport()->mapToGlobal(QPoint(device.x, device.y)));
    return IsVertical() ? here.y() : here.x();
}

// Converts a distance, not a place: unlike AxisPixel it takes no account of the viewport's offset
// from the ruler.
int kvoRulerBar::LengthToPixels(int logical) const
{
    kvoView* view = GetActiveView();
    if (!view)
        return 0;
    return IsVertical() ? view->LogicalToDeviceY(logical) : view->LogicalToDeviceX(logical);
}

int kvoRulerBar::PixelsToLength(int pixels) const
{
    kvoView* view = GetActiveView();
    if (!view)
        return 0;
    return IsVertical() ? view->DeviceToLogicalY(pixels) : view->DeviceToLogicalX(pixels);
}

int kvoRulerBar::GetGuidePosition(int i)
{
    kvoRulerGuide* g = GetGuide(i);
    return g ? (IsVertical() ? g->m_pos.y : g->m_pos.x) : 0;
}

kvoGraphicObject* kvoRulerBar::GetGuidePage(int i)
{
    kvoRulerGuide* g = GetGuide(i);
    kvoView* view = GetActiveView();
    // The stored page is checked against the canvas first, so a page that was removed is not
    // handed out.
    if (!g || !view || !PageInCanvas(view->GetCanvas(), g->m_pPage, nullptr))
        return nullptr;
    return g->m_pPage;
}

kvoRulerGuide* kvoRulerBar::GetGuide(int i) const
{
    return i >= 0 && i < int(m_guides.size()) ? m_guides[size_t(i)].get() : nullptr;
}

int kvoRulerBar::GetPageIndex(int i)
{
    kvoRulerGuide* g = GetGuide(i);
    return g ? g->GetPageIndex() : -1;
}

void kvoRulerBar::DrawGuides(CDC* dc)
{
    if (!m_bGuidesEnabled)
        return;
    for (int i = int(m_guides.size()) - 1; i >= 0; --i) {
        kvoRulerGuide* g = m_guides[size_t(i)].get();
        // The guide being dragged is left out because DrawFeedback draws it with the inverting
        // line.
        if (g->m_bShown && g != m_pDragGuide)
            g->DrawLine(dc, &kvoDotLine);
    }
}

void kvoRulerBar::AddGuide(int pos, int nPage)
{
    kvoView* view = GetActiveView();
    kvoCanvas* canvas = view ? view->GetCanvas() : nullptr;
    // A page number out of range leaves the guide without a page: it is not drawn or hit, and
    // ForgetDeadGuides drops it.
    kvoPaper* page = canvas && nPage >= 0 && nPage < canvas->GetPageCount() ? canvas->GetPage(nPage) : nullptr;
    // The position fills both coordinates, so it holds for either orientation.
    m_guides.push_back(std::make_unique<kvoRulerGuide>(this, POINT{pos, pos}, page));
    UpdateToolTips();
}

void kvoRulerBar::DeleteGuide(kvoRulerGuide* guide)
{
    if (!guide)
        return;
    // Both pointers are cleared before the guide is destroyed, so neither is left dangling.
    if (m_pDragGuide == guide)
        m_pDragGuide = nullptr;
    if (m_pMenuGuide == guide)
        m_pMenuGuide = nullptr;
    std::erase_if(m_guides, [guide](const auto& g) { return g.get() == guide; });
    // Tips are identified by the guide's index, and an erased guide shifts those after it.
    UpdateToolTips();
    update();
}

void kvoRulerBar::DeleteAllGuides()
{
    m_pDragGuide = nullptr;
    m_pMenuGuide = nullptr;
    m_guides.clear();
    UpdateToolTips();
    update();
}

void kvoRulerBar::ForgetDeadGuides()
{
    kvoView* view = GetActiveView();
    kvoCanvas* canvas = view ? view->GetCanvas() : nullptr;
    // Collected first and deleted afterwards, because DeleteGuide erases from m_guides and would
    // upset the loop over it. Without an active view there is no canvas, so all guides count as
    // dead.
    std::vector<kvoRulerGuide*> dead;
    for (const auto& g : m_guides)
        if (!PageInCanvas(canvas, g->m_pPage, nullptr))
            dead.push_back(g.get());
    for (kvoRulerGuide* g : dead)
        DeleteGuide(g);
}

CString kvoRulerBar::GetTipText(UINT id)
{
    kvoRulerGuide* g = GetGuide(int(id));
    if (!g)
        return CString();
    char buf[32];
    // Positions are tenths of a millimetre and the fraction is cut off: 1239 shows as 123mm.
    std::snprintf(buf, sizeof buf, "%dmm", (IsVertical() ? g->m_pos.y : g->m_pos.x) / 10);
    return CString(buf);
}

void kvoRulerBar::UpdateToolTips()
{
    // Rebuilt from nothing each time, since the ids are indices and the rectangles are pixels. The
    // reset comes before the test, so a hidden ruler or one with guides off keeps no old tips.
    m_pToolTip.reset();
    if (!m_bGuidesEnabled || isHidden() || !GetActiveView())
        return;
    m_pToolTip = std::make_unique<kvoRectToolTip>(this, [this](UINT id) { return GetTipText(id); });
    for (int i = int(m_guides.size()) - 1; i >= 0; --i) {
        kvoRulerGuide* g = m_guides[size_t(i)].get();
        if (g->IsOnCurrentPage())
            AddToolTipForRect(m_pToolTip.get(), this, LPSTR_TEXTCALLBACK, g->GetMarkerRect(), UINT(i));
    }
}

void kvoRulerBar::SyncWithView()
{
    kvoView* view = GetActiveView();
    if (!view || !GetCurrentPage())
        return;
    CSize page;
    view->GetPageSize(&page);
    const CPoint scroll = view->GetScrollPosition();
    const double zoom = view->GetZoom();
    const int scrollPos = IsVertical() ? scroll.y : scroll.x;
    // The pixel of logical 0 also reveals a shift between viewport and ruler that scroll position
    // and zoom do not show.
    const int origin = AxisPixel(0);
    const int extent = IsVertical() ? page.cy : page.cx;
    bool changed = false;
    // Compared with the values of the last call, so calling this often costs a repaint only when
    // something has changed.
    if (zoom != m_cachedZoom || scrollPos != m_cachedScroll || origin != m_cachedOrigin || extent != m_cachedExtent) {
        m_cachedZoom = zoom;
        m_cachedScroll = scrollPos;
        m_cachedOrigin = origin;
        m_cachedExtent = extent;
        changed = true;
    }
    if (size() != m_cachedSize) {
        m_cachedSize = size();
        changed = true;
    }
    if (changed) {
        update();
        UpdateToolTips();
    }
}

POINT kvoRulerBar::SnapGuidePoint(QPoint point)
{
    kvoView* view = GetActiveView();
    if (!view)
        return POINT{0, 0};
    QPoint p = point;
    if (IsVertical()) {
        // Held within the measured range, so a drag beyond the page stops at its edge. The far
        // edge itself can be reached here, although InActiveRange excludes it for a press.
        p.setY(std::clamp(p.y(), int(m_rcActive.top), int(m_rcActive.bottom)));
        p.setX(m_rcActive.left);
    } else {
        p.setX(std::clamp(p.x(), int(m_rcActive.left), int(m_rcActive.right)));
        p.setY(m_rcActive.bottom);
    }
    const QPoint client = view->viewport()->mapFromGlobal(mapToGlobal(p));
    POINT d{client.x(), client.y()};
    CPoint logical;
    view->DeviceToLogical(&logical, &d);
    // Both coordinates are rounded, but the ruler reads just the one along its axis.
    return POINT{kvoRulerRoundToStep(logical.x, m_nSnapStep), kvoRulerRoundToStep(logical.y, m_nSnapStep)};
}

// --- mouse -------------------------------------------------------------------------

BOOL kvoRulerBar::InActiveRange(QPoint p) const
{
    // Nothing is measured before the first paint: no range, no snap step.
    if (!m_bPainted || m_nSnapStep <= 0)
        return FALSE;
    if (IsVertical())
        return p.y() >= m_rcActive.top && p.y() < m_rcActive.bottom;
    return p.x() >= m_rcActive.left && p.x() < m_rcActive.right;
}

// Where markers overlap, the walk from the end finds the highest index first and stops there; with
// lowestIndex it goes on to the lowest. With guides 1 and 3 under the pointer, a left press gets 3
// and a right press 1.
kvoRulerGuide* kvoRulerBar::HitGuide(QPoint point, BOOL lowestIndex) const
{
    kvoRulerGuide* hit = nullptr;
    for (int i = int(m_guides.size()) - 1; i >= 0; --i) {
        kvoRulerGuide* g = m_guides[size_t(i)].get();
        if (g->HitTest(point)) {
            hit = g;
            if (!lowestIndex)
                break;
        }
    }
    return hit;
}

void kvoRulerBar::RedrawViewNow()
{
    if (kvoView* view = GetActiveView()) {
        // Invalidating alone would leave the old picture until the next paint; asking for the
        // client image brings it up to date now.
        view->InvalidateDeviceRect(view->viewport()->rect());
        view->GetClientImage();
    }
}

void kvoRulerBar::DrawFeedback(kvoRulerGuide* guide)
{
    kvoView* view = GetActiveView();
    if (!view || !guide)
        return;
    // The view's picture must be current, or the next paint would cover the line.
    view->GetClientImage();
    CClientDC dc(view->GetWindowSurface());
    view->OnPrepareDC(&dc);
    guide->DrawLine(&dc, &kvoFeedbackLine);
}

void kvoRulerBar::OnLButtonDown(QPoint point)
{
    if (!m_bGuidesEnabled || !InActiveRange(point) || !GetCurrentPage())
        return;
    if (kvoRulerGuide* hit = HitGuide(point, FALSE)) {
        // Must be set before RedrawViewNow: DrawGuides then leaves this guide out, and the
        // inverting line goes onto a picture without its dotted line.
        m_pDragGuide = hit;
        hit->m_bHighlight = TRUE;
        repaint();
        RedrawViewNow();
        DrawFeedback(hit);
        return;
    }
    const POINT at = SnapGuidePoint(point);
    // A new guide has not been drawn in the view yet, so no redraw is needed before its feedback
    // line.
    m_guides.push_back(std::make_unique<kvoRulerGuide>(this, at, GetCurrentPage()));
    m_pDragGuide = m_guides.back().get();
    m_pDragGuide->m_bHighlight = TRUE;
    repaint();
    DrawFeedback(m_pDragGuide);
    UpdateToolTips();
}

void kvoRulerBar::OnMouseMove(BOOL leftDown, QPoint point)
{
    if (!m_bGuidesEnabled)
        return;
    kvoRulerGuide* g = m_pDragGuide;
    if (!g)
        return;
    // The button went up without a release arriving here, so the guide is dropped where it stands.
    if (!leftDown) {
        g->m_bHighlight = FALSE;
        m_pDragGuide = nullptr;
        update();
        return;
    }
    const POINT p = SnapGuidePoint(point);
    const int now = IsVertical() ? g->m_pos.y : g->m_pos.x;
    const int want = IsVertical() ? p.y : p.x;
    // Moves within the same snap step end here, which spares the line from being erased and drawn
    // again.
    if (now == want)
        return;
    g->m_bShown = FALSE;
    UpdateToolTips();
    repaint();
    // Drawn a second time, the inverting line goes away.
    DrawFeedback(g);
    // The position may change only now, since the old line has to be drawn over at its old place.
    g->m_pos = p;
    g->m_bShown = TRUE;
    repaint();
    DrawFeedback(g);
}

void kvoRulerBar::OnLButtonUp(QPoint)
{
    if (!m_bGuidesEnabled || !m_pDragGuide)
        return;
    m_pDragGuide->m_bHighlight = FALSE;
    m_pDragGuide = nullptr;
    repaint();
    // The tips were last built before the final move set its position, so their rectangles are
    // renewed here.
    UpdateToolTips();
}

void kvoRulerBar::FillMenu(UINT menuId, QMenu* menu)
{
    for (const MenuItem& item : kMenuItems) {
        if (item.menu != menuId)
            continue;
        QAction* a = menu->addAction(QString::fromUtf8(item.text));
        // RunMenu reads the command back from this data.
        a->setData(item.command);
        a->setObjectName(QString::number(item.command));
    }
}

void kvoRulerBar::OnRButtonDown(QPoint point)
{
    // The guides need not be enabled, so the menu with the command to show them stays within
    // reach.
    if (!InActiveRange(point) || !GetActiveView())
        return;
    // A right press ends a drag in progress and leaves the guide at its last position.
    if (m_pDragGuide) {
        m_pDragGuide->m_bHighlight = FALSE;
        m_pDragGuide = nullptr;
    }
    // Keeps its value after the menu has closed, so the guide is still known when the frame
    // handles the command. It is null when the press hit no marker.
    m_pMenuGuide = HitGuide(point, TRUE);
    UINT menuId = IDR_KVO_RULER_MENU;
    if (m_pMenuGuide) {
        m_pMenuGuide->m_bHighlight = TRUE;
        repaint();
        menuId = IDR_KVO_GUIDE_MENU;
    }
    QMenu menu(this);
    menu.setObjectName(QString::number(menuId));
    FillMenu(menuId, &menu);
    const QPoint global = mapToGlobal(point);
    const UINT command = s_menuHook ? s_menuHook(&menu, global) : RunMenu(&menu, global);
    // The highlight ends before the command is sent, so the guide is not touched here once the
    // frame has acted on it.
    if (m_pMenuGuide) {
        m_pMenuGuide->m_bHighlight = FALSE;
        repaint();
    }
    if (command)
        if (kvoFrameWnd* frame = kvoFrameWnd::FrameOf(this))
            frame->OnRulerCommand(command);
}

void kvoRulerBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(event->position().toPoint());
}

void kvoRulerBar::mouseMoveEvent(QMouseEvent* event)
{
    // A move event names no button of its own, so the state of the held buttons is read instead.
    OnMouseMove((event->buttons() & Qt::LeftButton) != 0, event->position().toPoint());
}

void kvoRulerBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint());
}
