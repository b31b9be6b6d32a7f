/*
 * Shows the pages of a canvas as a grid of thumbnails and lets the mouse select, reorder or open
 * them. RebuildItems makes the items, LayoutItems gives the live ones their rectangles, and
 * painting and hit testing share those logical coordinates, with ToLogical adding the scroll
 * position to mouse points. The current page is not stored in the view: it is a flag on the page
 * itself, read and written through the items. A drag changes only the order of m_items until
 * ApplyOrderTo carries it to the canvas. The items do not own their pages, so CheckCanvas must run
 * before an event or a paint touches them.
 */
#include "library/qelAllPageView.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoPaper.h"
#include "library/qelDocumentPreview.h"
#include "platform/image/CDibImage.h"
#include "platform/ui/SysColors.h"
#include "resources/MainMenu.h"
#include "resources/OpenDialogIds.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

QColor Colour(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Left and top edges inside, right and bottom outside.
bool Inside(LONG left, LONG top, LONG right, LONG bottom, const POINT& p)
{
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

bool Inside(const RECT& r, const POINT& p)
{
    return Inside(r.left, r.top, r.right, r.bottom, p);
}

// QRect takes its corners as inside, RECT its right and bottom as outside: 20..320 becomes
// 20..319, still 300 wide.
QRect ToQRect(const RECT& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

} // namespace

qelAllPageItem::qelAllPageItem(kvoPaper* page, int cx, int cy, int index)
{
    CreateThumbnail(page, cx, cy, index);
}

qelAllPageItem::~qelAllPageItem() = default;

void qelAllPageItem::CreateThumbnail(kvoPaper* page, int cx, int cy, int index)
{
    // A refused argument leaves the item unchanged. A new item then has no page, so it counts as
    // not live and is neither laid out nor painted.
    if (!page || cx <= 0 || cy <= 0 || index == -1)
        return;
    m_pPage = page;
    m_nIndex = index;
    // The function returns a picture the caller owns, or null when drawing failed; paintEvent
    // skips an item without one.
    m_pThumbnail.reset(
        qelDocumentPreview::DrawPageThumbnail(page, cx, cy, GetSysColor(COLOR_BTNFACE), TRUE));
}

BOOL qelAllPageItem::IsLive() const
{
    return m_pPage && (m_pPage->GetFlags() & KVO_LIVE);
}

// A page that is no longer live can still carry the visible flag, so both flags are asked for.
BOOL qelAllPageItem::IsCurrent() const
{
    return IsLive() && (m_pPage->GetFlags() & KVO_VISIBLE);
}

void qelAllPageItem::SetCurrent(BOOL current)
{
    if (!m_pPage)
        return;
    // Only the visible bit changes; the page's other flags are written back as they were. The
    // change is made to the document's page at once, unlike a change of order.
    const DWORD flags = m_pPage->GetFlags();
    m_pPage->SetFlags(current ? flags | KVO_VISIBLE : flags & ~KVO_VISIBLE);
}

qelAllPageView::qelAllPageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setAccessibleName(QStringLiteral("ページ一覧"));
    setFrameShape(QFrame::NoFrame);
    // Qt does not erase the viewport before a paint, so paintEvent has to fill all of it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(false);
}

qelAllPageView::~qelAllPageView()
{
    FreeItems();
}

void qelAllPageView::OnInitialUpdate()
{
    RebuildItems();
}

// Redraws every thumbnail, so it is the costly step; a resize or a drop needs only LayoutItems.
void qelAllPageView::RebuildItems()
{
    m_items.clear();
    if (m_pCanvas) {
        // The item keeps the child's position in the canvas, which stops matching its position in
        // m_items once a drag reorders the list.
        for (int i = 0; i < m_pCanvas->GetChildCount(); ++i)
            if (auto* page = dynamic_cast<kvoPaper*>(m_pCanvas->GetChild(i)))
                m_items.push_back(std::make_unique<qelAllPageItem>(page, kThumbnail, kThumbnail, i));
    }
    // LayoutItems returns early when no page is live, so the size is reset and the scroll bars are
    // set here first.
    m_scrollSize = QSize(100, 100);
    UpdateScrollBars();
    LayoutItems();
    // A drag under way is given up, because its indices belong to the old list.
    m_idle = true;
    m_nDropTarget = -1;
    viewport()->update();
}

void qelAllPageView::FreeItems()
{
    m_items.clear();
}

void qelAllPageView::ApplyOrderTo(kvoCanvas* canvas) const
{
    if (!canvas)
        return;
    // The full order is gathered before RemovePages empties the canvas, since the second loop
    // still reads the canvas's children.
    std::vector<kvoPaper*> pages;
    for (const auto& item : m_items)
        pages.push_back(item->GetPage());
    // A page the items do not know keeps its place after them.
    for (int i = 0; i < canvas->GetChildCount(); ++i)
        if (auto* page = dynamic_cast<kvoPaper*>(canvas->GetChild(i)); page && std::find(pages.begin(), pages.end(), page) == pages.end())
            pages.push_back(page);
    canvas->RemovePages(FALSE);
    for (kvoPaper* page : pages)
        canvas->AddPage(page);
}

kvoPaper* qelAllPageView::GetItemPage(int i) const
{
    const qelAllPageItem* item = GetItem(i);
    return item ? item->GetPage() : nullptr;
}

qelAllPageItem* qelAllPageView::GetItem(int i) const
{
    return i >= 0 && i < GetItemCount() ? m_items[size_t(i)].get() : nullptr;
}

int qelAllPageView::GetCurrentIndex() const
{
    // The loop does not stop at the first match, so the last current item wins.
    int current = -1;
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_items[size_t(i)]->IsCurrent())
            current = i;
    return current;
}

void qelAllPageView::LayoutItems()
{
    const int live = int(std::count_if(m_items.begin(), m_items.end(), [](const auto& item) { return item->IsLive(); }));
    if (live == 0)
        return;
    const int step = kThumbnail + kMargin;
    // At least one column, even in a viewport narrower than a thumbnail. Example: width 1000 and
    // step 320 give 3 columns, and 7 live pages give (7 + 2) / 3 = 3 rows.
    m_nColumns = std::max(1, viewport()->width() / step);
    m_nRows = (live + m_nColumns - 1) / m_nColumns;
    int k = 0;
    for (const auto& item : m_items) {
        // A page that is not live takes no cell and keeps its old rectangle, so code using
        // rectangles must check IsLive first.
        if (!item->IsLive())
            continue;
        // k counts live items only. With 3 columns, k = 4 is column 1 of row 1: left and top are
        // both 20 + 320 = 340.
        const int left = kMargin + (k % m_nColumns) * step;
        const int top = kMargin + (k / m_nColumns) * step;
        item->SetRect(RECT{left, top, left + kThumbnail, top + kThumbnail});
        ++k;
    }
    m_scrollSize = QSize(2 * kMargin + m_nColumns * step, 2 * kMargin + m_nRows * step);
    UpdateScrollBars();
    viewport()->update();
}

void qelAllPageView::UpdateScrollBars()
{
    const QSize view = viewport()->size();
    // The range is the part that does not fit, so it is 0 when the content is smaller than the
    // viewport.
    horizontalScrollBar()->setRange(0, std::max(0, m_scrollSize.width() - view.width()));
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    verticalScrollBar()->setRange(0, std::max(0, m_scrollSize.height() - view.height()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
}

POINT qelAllPageView::ToLogical(const QPoint& device) const
{
    return POINT{device.x() + horizontalScrollBar()->value(), device.y() + verticalScrollBar()->value()};
}

RECT qelAllPageView::LogicalClient() const
{
    const POINT origin = ToLogical(QPoint(0, 0));
    return RECT{origin.x, origin.y, origin.x + viewport()->width(), origin.y + viewport()->height()};
}

BOOL qelAllPageView::CheckCanvas()
{
    // Without a source, the canvas given to SetCanvas is taken as it is.
    if (!m_canvasSource)
        return TRUE;
    kvoCanvas* canvas = m_canvasSource();
    // Page addresses are only compared here, not followed, because the pages behind the items may
    // already be freed.
    bool same = canvas == m_pCanvas && canvas && canvas->GetChildCount() == GetItemCount();
    for (int i = 0; same && i < GetItemCount(); ++i) {
        kvoPaper* page = m_items[size_t(i)]->GetPage();
        bool found = false;
        // Each page is looked for at any position: after a drag the items' order differs from the
        // canvas's, and that alone must not rebuild them and lose the new order.
        for (int j = 0; j < canvas->GetChildCount() && !found; ++j)
            found = canvas->GetChild(j) == page;
        same = found;
    }
    if (same)
        return TRUE;
    m_pCanvas = canvas;
    RebuildItems();
    return FALSE;
}

BOOL qelAllPageView::HitTest(int m, const POINT& p) const
{
    const qelAllPageItem* item = GetItem(m);
    if (!item || !item->IsLive())
        return FALSE;
    const RECT& r = item->GetRect();
    if (Inside(r, p))
        return TRUE;
    // Rows and edges go by the live pages, as they are laid out; the client
    // area is taken in the same scrolled coordinates as the point.
    int k = 0, lastLive = -1;
    for (int i = 0; i < GetItemCount(); ++i) {
        if (!m_items[size_t(i)]->IsLive())
            continue;
        // k becomes the number of live items before m, the same count LayoutItems used for the
        // cell.
        if (i < m)
            ++k;
        lastLive = i;
    }
    const int s = GetCurrentIndex();
    const RECT client = LogicalClient();
    // The gap tested is where paintEvent draws the drop marker. With item m at 340..640, it is
    // 320..340 when the current page comes later, else 640..660. With no current page, s is -1 and
    // the right gap is used.
    LONG gapLeft = m < s ? r.left - kMargin : r.right;
    LONG gapRight = m < s ? r.left : r.right + kMargin;
    if (Inside(gapLeft, r.top, gapRight, r.bottom, p))
        return TRUE;
    if (m == lastLive) {
        // The extra 1000 lets a captured mouse that has left the viewport still hit the end of the
        // row.
        if (Inside(r.right, r.top, client.right + 1000, r.bottom, p))
            return TRUE;
        if (Inside(client.left, r.bottom, client.right, client.bottom, p))
            return TRUE;
    }
    const int columns = std::max(1, m_nColumns);
    const int c = k % columns;
    // The last column also takes what lies to its right. In a single column the widened gapRight
    // is used again by the left-edge test below, so the item takes its whole row.
    if (c == columns - 1) {
        gapRight = client.right + 1000;
        if (Inside(gapLeft, r.top, gapRight, r.bottom, p))
            return TRUE;
    }
    if (c != 0)
        return FALSE;
    // First column: from beyond the left edge up to gapRight, which is the thumbnail's left edge
    // when the current page comes later.
    return Inside(client.left - 1000, r.top, gapRight, r.bottom, p);
}

void qelAllPageView::OnLButtonDown(const POINT& p)
{
    qelAllPageItem* previous = nullptr;
    qelAllPageItem* hit = nullptr;
    // Marks change while HitTest, which depends on the current index, is running. The result stays
    // the same: items before the old current page are tested while it is still marked, and for
    // later ones an index of -1 or of an earlier hit selects the same right-hand gap.
    for (int i = 0; i < GetItemCount(); ++i) {
        qelAllPageItem* item = m_items[size_t(i)].get();
        if (item->IsCurrent()) {
            item->SetCurrent(FALSE);
            previous = item;
        }
        if (HitTest(i, p)) {
            item->SetCurrent(TRUE);
            hit = item;
        }
    }
    if (!hit) {
        // A document keeps a current page: the one before, else the first.
        if (!previous)
            for (const auto& item : m_items)
                if (item->IsLive()) {
                    previous = item.get();
                    break;
                }
        if (previous)
            previous->SetCurrent(TRUE);
    }
    viewport()->update();
}

void qelAllPageView::OnMouseMove(const POINT& p, bool leftDown)
{
    if (m_idle && leftDown) {
        // A drag starts only on the current page, which the preceding press has normally just set.
        // There is no minimum distance, but a drop on the page itself changes nothing.
        const int s = GetCurrentIndex();
        if (s < 0 || !HitTest(s, p))
            return;
        m_dragRect = m_items[size_t(s)]->GetRect();
        m_nDropTarget = s;
        m_lastPoint = p;
        m_idle = false;
    }
    if (!m_idle && leftDown) {
        const LONG dx = p.x - m_lastPoint.x, dy = p.y - m_lastPoint.y;
        m_dragRect = RECT{m_dragRect.left + dx, m_dragRect.top + dy, m_dragRect.right + dx, m_dragRect.bottom + dy};
        m_lastPoint = p;
        // Over no item the last target stays, so the marker does not flicker. OnLButtonUp tests
        // the point afresh and does not rely on this value.
        for (int i = 0; i < GetItemCount(); ++i)
            if (i != m_nDropTarget && HitTest(i, p))
                m_nDropTarget = i;
        viewport()->update();
    }
}

void qelAllPageView::OnLButtonUp(const POINT& p)
{
    if (m_idle) {
        viewport()->update();
        return;
    }
    int t = -1;
    for (int i = 0; i < GetItemCount(); ++i)
        if (HitTest(i, p))
            t = i;
    const int s = GetCurrentIndex();
    if (s != -1 && t != -1 && t != s) {
        // The page lands where the target stood: after it when the target
        // lay after the page, before it otherwise.
        std::unique_ptr<qelAllPageItem> moved = std::move(m_items[size_t(s)]);
        // Both cases use the same index t. In A B C D E, moving B (1) onto D (3) gives A C D B E;
        // moving D (3) onto B (1) gives A D B C E.
        m_items.erase(m_items.begin() + s);
        m_items.insert(m_items.begin() + t, std::move(moved));
        LayoutItems();
    }
    m_idle = true;
    m_nDropTarget = -1;
    viewport()->update();
}

void qelAllPageView::OnRButtonDown(const POINT& p, const QPoint& global)
{
    qelAllPageItem* hit = nullptr;
    // Only the thumbnail itself counts here, without the gaps and edges HitTest adds, so a right
    // click beside a page opens no menu.
    for (const auto& item : m_items)
        if (item->IsLive() && Inside(item->GetRect(), p))
            hit = item.get();
    if (!hit)
        return;
    for (const auto& item : m_items)
        item->SetCurrent(FALSE);
    hit->SetCurrent(TRUE);
    viewport()->update();
    delete m_pMenu;
    m_pMenu = new QMenu(this);
    m_pMenu->setTitle(QStringLiteral("プレビュー時のポップアップメニュー"));
    const struct {
        UINT id;
        const char* text;
    } entries[] = {{ID_PAGE_LIST, "通常表示へ(&N)"}, {ID_PAGE_DELETE, "ページ削除(&D)"}};
    for (const auto& entry : entries) {
        QAction* action = m_pMenu->addAction(QString::fromUtf8(entry.text));
        action->setData(entry.id);
        const UINT id = entry.id;
        // popup returns before a choice is made, so the id is captured by value and m_postCommand
        // is checked when the action fires.
        connect(action, &QAction::triggered, this, [this, id] {
            if (m_postCommand)
                m_postCommand(id);
        });
    }
    m_pMenu->popup(global);
}

void qelAllPageView::mousePressEvent(QMouseEvent* event)
{
    // The click was aimed at the old layout, so after a rebuild it is dropped.
    if (!CheckCanvas())
        return;
    const POINT p = ToLogical(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(p);
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(p, event->globalPosition().toPoint());
}

void qelAllPageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!CheckCanvas())
        return;
    OnMouseMove(ToLogical(event->position().toPoint()), event->buttons() & Qt::LeftButton);
}

void qelAllPageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!CheckCanvas())
        return;
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(ToLogical(event->position().toPoint()));
}

void qelAllPageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Queued, so that the view is not deleted under its own event.
    if (m_postCommand)
        QMetaObject::invokeMethod(this, [this] { m_postCommand(ID_PAGE_LIST); }, Qt::QueuedConnection);
}

void qelAllPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Needed apart from LayoutItems, which leaves the scroll bars alone when no page is live.
    UpdateScrollBars();
    LayoutItems();
}

void qelAllPageView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void qelAllPageView::paintEvent(QPaintEvent*)
{
    // The result is not needed: after a rebuild the new items are simply painted.
    CheckCanvas();
    QPainter p(viewport());
    // From here on everything is drawn in the logical coordinates of the item rectangles.
    p.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const QColor face = Colour(GetSysColor(COLOR_BTNFACE));
    p.fillRect(QRect(0, 0, std::max(viewport()->width(), m_scrollSize.width()) + horizontalScrollBar()->value(),
                     std::max(viewport()->height(), m_scrollSize.height()) + verticalScrollBar()->value()),
               face);
    for (const auto& item : m_items) {
        if (!item->IsLive() || !item->GetThumbnail())
            continue;
        const QRect r = ToQRect(item->GetRect());
        p.fillRect(r, face);
        p.drawImage(r, item->GetThumbnail()->GetDib()->ToImage());
        if (item->IsCurrent()) {
            // Dark top and left edges with light bottom and right ones make the current page look
            // pressed in.
            p.setPen(Colour(GetSysColor(COLOR_BTNSHADOW)));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(Colour(GetSysColor(COLOR_BTNHIGHLIGHT)));
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        }
    }
    if (m_idle)
        return;
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(ToQRect(m_dragRect));
    const int s = GetCurrentIndex();
    if (const qelAllPageItem* target = GetItem(m_nDropTarget); target && m_nDropTarget != s) {
        const RECT& r = target->GetRect();
        // The marker stands in the middle of the 20-pixel gap, on the side where OnLButtonUp would
        // insert the page.
        const int x = m_nDropTarget >= s ? r.right + kMargin / 2 : r.left - kMargin / 2;
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(x, r.top, x, r.bottom);
    }
}
