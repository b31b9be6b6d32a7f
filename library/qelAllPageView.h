#pragma once

// The page overview: every live page of the document as a 300 x 300
// thumbnail in rows. A click makes a page current, a drag puts the current
// page before or after another one, a double-click or the context menu
// goes back to the editing view. The view orders only its own items; the
// frame applies their order to the document when it leaves the overview.

#include "platform/base/Types.h"

#include <QAbstractScrollArea>

#include <functional>
#include <memory>
#include <vector>

class CDibImage;
class QMenu;
class kvoCanvas;
class kvoPaper;

class qelAllPageItem {
public:
    // Draws the thumbnail at once.
    qelAllPageItem(kvoPaper* page, int cx, int cy, int index);
    virtual ~qelAllPageItem();
    qelAllPageItem(const qelAllPageItem&) = delete;
    qelAllPageItem& operator=(const qelAllPageItem&) = delete;

    void CreateThumbnail(kvoPaper* page, int cx, int cy, int index);
    BOOL IsLive() const;
    BOOL IsCurrent() const;
    void SetCurrent(BOOL current);
    void SetRect(const RECT& r) { m_rect = r; }
    const RECT& GetRect() const { return m_rect; }
    kvoPaper* GetPage() const { return m_pPage; }
    int GetIndex() const { return m_nIndex; }
    CDibImage* GetThumbnail() const { return m_pThumbnail.get(); }

private:
    kvoPaper* m_pPage = nullptr;
    int m_nIndex = -1;
    std::unique_ptr<CDibImage> m_pThumbnail;
    RECT m_rect{0, 0, 0, 0};
};

class qelAllPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kMargin = 20;
    static constexpr int kThumbnail = 300;

    explicit qelAllPageView(QWidget* parent = nullptr);
    ~qelAllPageView() override;

    void SetCanvas(kvoCanvas* canvas) { m_pCanvas = canvas; }
    // Where the document's canvas is asked for before every paint and
    // click: when it or its pages changed under the view (another document
    // opened), the items are built anew instead of pointing at freed pages.
    void SetCanvasSource(std::function<kvoCanvas*()> source) { m_canvasSource = std::move(source); }
    // Builds the items.
    void OnInitialUpdate();
    void RebuildItems();
    void FreeItems();
    void LayoutItems();
    // The canvas's pages in the items' order, none deleted: what the frame
    // does when it leaves the overview.
    void ApplyOrderTo(kvoCanvas* canvas) const;

    int GetItemCount() const { return int(m_items.size()); }
    kvoPaper* GetItemPage(int i) const;
    qelAllPageItem* GetItem(int i) const;
    int GetColumns() const { return m_nColumns; }
    int GetRows() const { return m_nRows; }
    QSize GetScrollSize() const { return m_scrollSize; }
    // List index of the last item whose page is current, -1 for none.
    int GetCurrentIndex() const;
    // Whether item m takes the point (logical: pixels plus scroll position):
    // its thumbnail, the gap on the side away from the current page, the
    // row's outer edges, and for the last item everything after it.
    BOOL HitTest(int m, const POINT& logical) const;

    // Commands the view sends (1188 back to the editing view, 1217 delete
    // the current page); the frame routes them.
    std::function<void(UINT id)> m_postCommand;
    // The context menu last shown, for whoever drives it.
    QMenu* GetContextMenu() const { return m_pMenu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // FALSE when the items were built anew.
    BOOL CheckCanvas();
    POINT ToLogical(const QPoint& device) const;
    RECT LogicalClient() const;
    void OnLButtonDown(const POINT& p);
    void OnMouseMove(const POINT& p, bool leftDown);
    void OnLButtonUp(const POINT& p);
    void OnRButtonDown(const POINT& p, const QPoint& global);
    void UpdateScrollBars();

    kvoCanvas* m_pCanvas = nullptr;
    std::function<kvoCanvas*()> m_canvasSource;
    std::vector<std::unique_ptr<qelAllPageItem>> m_items;
    int m_nColumns = 0;
    int m_nRows = 0;
    QSize m_scrollSize{100, 100};
    // The drag: idle, or the current page's frame following the mouse.
    bool m_idle = true;
    int m_nDropTarget = -1;
    POINT m_lastPoint{0, 0};
    RECT m_dragRect{0, 0, 0, 0};
    QMenu* m_pMenu = nullptr;
};
