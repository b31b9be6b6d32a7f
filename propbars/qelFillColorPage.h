#pragma once

// The page "色" of the fill tabs: 40 fixed colours in 5 rows of 8, a button
// for any other colour and one for no fill. The page paints everything
// itself; a pick goes to the tab at once as a solid brush, or NULL.

#include "propbars/qelFillTab.h"

#include <QRect>

#include <memory>

class kvoBrushDraw;

// The grid, row by row; the lightest grey of the black ramp is not white.
extern const COLORREF qelFillGridColors[40];

class qelColorPage : public qelFillTabPage {
    Q_OBJECT
public:
    static constexpr int kRows = 5;
    static constexpr int kColumns = 8;
    static constexpr int kCell = 20;

    explicit qelColorPage(QWidget* parent = nullptr);
    ~qelColorPage() override;

    void SetFill(kvoFillDraw* fill) override;
    void ResetSelection() override;

    // The cell of colour in row-major order, -1 when the grid lacks it.
    static int FindGridCell(COLORREF colour);
    QRect GetCellRect(int row, int column) const;
    QRect GetOtherButtonRect() const { return m_rcOther; }
    QRect GetNoneButtonRect() const { return m_rcNone; }
    QRect GetSelectedRect() const { return m_rcSelected; }
    BOOL IsSelected() const { return m_bSelected; }
    // NULL after "透明".
    kvoBrushDraw* GetBrush() const { return m_pBrush.get(); }

    void OnLButtonDown(QPoint point);
    void OnMouseMove(QPoint point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    int VerticalGap() const;
    int ButtonHeight() const;
    // The grid cell of the brush colour, else the other-colour button; the
    // "透明" button without a brush.
    QRect RectForBrush() const;
    void DrawItem(QPainter* p, const QRect& r) const;
    void SetBrushColor(COLORREF colour);

    std::unique_ptr<kvoBrushDraw> m_pBrush;
    BOOL m_bSelected = FALSE;
    BOOL m_bHover = FALSE;
    BOOL m_bCapture = FALSE;
    QRect m_rcSelected;
    QRect m_rcHover;
    QRect m_rcOther;
    QRect m_rcNone;
    QString m_strOther;
    QString m_strNone;
};
