#pragma once

// The two rulers around the page view: millimetre labels and ticks that
// follow the view's zoom and scrolling, and the guide lines of their axis,
// dragged out of the ruler, moved along it and removed through its menu.
// Guides belong to one page; only the current page's guides are drawn, hit,
// offered in the menu and used for snapping.

#include "drawing/view/kvoGuideSource.h"
#include "platform/base/Geometry.h"
#include "platform/text/CString.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class kvoRectToolTip;
class QMenu;
class QPainter;
class kvoCanvas;
class kvoLineDraw;
class kvoPaper;
class kvoRulerBar;
class kvoView;

// Creation styles that make a ruler vertical (left/right alignment or border).
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD KVO_RULER_VERTICAL_STYLES = 0x5500;

// The step of the ruler's labels (logical units): minStep, or the first
// multiple of it beyond the width of the widest label.
int kvoRulerLabelStep(int labelWidth, int minStep);
// v rounded to a multiple of step; halves round away from zero.
int kvoRulerRoundToStep(int v, int step);

class kvoRulerGuide {
public:
    kvoRulerGuide(kvoRulerBar* ruler, POINT pos, kvoPaper* page);

    // The guide's page among the active view's pages; -1 when the page has
    // left the canvas or there is no view. The page is never dereferenced.
    int GetPageIndex() const;
    BOOL IsOnCurrentPage() const;
    // The marker in ruler client pixels.
    RECT GetMarkerRect() const;
    // A point of the ruler on this guide's marker, across the whole ruler.
    BOOL HitTest(QPoint rulerPoint) const;
    // The line across the view, in style's colour set to magenta for the call.
    void DrawLine(CDC* viewDC, kvoLineDraw* style);
    void DrawMarker(QPainter* painter) const;

    POINT m_pos;
    BOOL m_bShown = TRUE;
    kvoRulerBar* m_pRuler;
    BOOL m_bHighlight = FALSE;
    int m_nMarkerOffset = 13;
    kvoPaper* m_pPage;
};

class kvoRulerBar : public QWidget, public kvoGuideSource {
    Q_OBJECT
public:
    // Picks the command of a shown menu (0 for none); tests answer menus.
    using MenuHook = std::function<UINT(QMenu* menu, QPoint globalPos)>;
    static MenuHook SetMenuHook(MenuHook hook);

    explicit kvoRulerBar(QWidget* parent = nullptr);
    ~kvoRulerBar() override;

    // The frame's ruler factory: a ruler window, top TRUE for the horizontal one.
    static QWidget* MakeRuler(QWidget* parent, BOOL top, UINT id);

    BOOL Create(QWidget* parent, DWORD style, UINT id);
    BOOL IsVertical() const { return m_nOrientation == 2; }
    UINT GetId() const { return m_nId; }
    // The thickness across the axis: 28 pixels high or 29 wide.
    QSize CalcFixedLayout() const;

    // --- guides ---
    int GetGuideCount() override { return int(m_guides.size()); }
    int GetGuidePosition(int i) override;
    kvoGraphicObject* GetGuidePage(int i) override;
    BOOL IsRulerVisible() override { return !isHidden(); }
    void DrawGuides(CDC* dc) override;
    void AddGuide(int pos, int nPage) override;
    int GetPageIndex(int i) override;
    void SyncWithView() override;
    kvoRulerGuide* GetGuide(int i) const;
    void DeleteGuide(kvoRulerGuide* guide);
    void DeleteAllGuides();
    // Drops guides whose page has left the canvas.
    void ForgetDeadGuides();
    void UpdateToolTips();
    kvoRectToolTip* GetToolTips() const { return m_pToolTip.get(); }
    // The tip of tool id: a guide's position in millimetres.
    CString GetTipText(UINT id);

    // --- measures of the last paint ---
    int GetLabelStep(int minStep = 100);
    int GetSnapStep() const { return m_nSnapStep; }
    RECT GetActiveRange() const { return m_rcActive; }
    BOOL HasPainted() const { return m_bPainted; }
    // A ruler point clamped into the active range and snapped, in logical units.
    POINT SnapGuidePoint(QPoint rulerPoint);

    // --- mouse, as the window's messages deliver them (ruler client pixels) ---
    void OnLButtonDown(QPoint point);
    void OnMouseMove(BOOL leftDown, QPoint point);
    void OnLButtonUp(QPoint point);
    void OnRButtonDown(QPoint point);
    // The items of menu 228 or 229.
    static void FillMenu(UINT menuId, QMenu* menu);

    // The labels' font, 9 points of the ruler's Gothic face.
    QFont LabelFont() const;
    kvoView* GetActiveView() const;
    kvoPaper* GetCurrentPage() const;
    // A logical position along the axis in ruler client pixels.
    int AxisPixel(int logical) const;

    // Used by the frame's commands.
    std::vector<std::unique_ptr<kvoRulerGuide>> m_guides;
    BOOL m_bGuidesEnabled = TRUE;
    kvoRulerGuide* m_pDragGuide = nullptr;
    kvoRulerGuide* m_pMenuGuide = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sizeHint() const override { return CalcFixedLayout(); }

private:
    friend class kvoRulerGuide;
    void DrawRuler(QPainter* p);
    void DrawMarkers(QPainter* p);
    BOOL InActiveRange(QPoint point) const;
    kvoRulerGuide* HitGuide(QPoint point, BOOL lowestIndex) const;
    // The view's DC on its window, for feedback lines between paints.
    void DrawFeedback(kvoRulerGuide* guide);
    void RedrawViewNow();
    int LengthToPixels(int logical) const;
    int PixelsToLength(int pixels) const;

    static MenuHook s_menuHook;

    UINT m_nId = 0;
    DWORD m_dwStyle = 0;
    int m_nOrientation = 1;
    double m_cachedZoom = -1;
    int m_cachedScroll = 0, m_cachedOrigin = 0, m_cachedExtent = 0;
    QSize m_cachedSize;
    std::unique_ptr<kvoRectToolTip> m_pToolTip;
    int m_nSnapStep = 0;
    RECT m_rcActive{0, 0, 0, 0};
    BOOL m_bPainted = FALSE;
};
