#pragma once

// The pair of arrows left of the page tabs. A press on an arrow posts
// WM_QEL_PAGETABSCROLL to the parent (wParam 0 left, 1 right) at once and
// again every 300 ms while the button is held.

#include "platform/base/Types.h"

#include <QTimer>
#include <QWidget>

class CTabScrollButton : public QWidget {
    Q_OBJECT
public:
    explicit CTabScrollButton(QWidget* parent = nullptr);

    // -1 none, 0 the left arrow, 1 the right arrow.
    int GetPressedHalf() const { return m_nPressed; }
    // The half under x of the client area, -1 when none.
    int HalfAt(int x) const;
    QTimer* RepeatTimer() { return &m_timer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Press(int x);
    void PostScroll() const;

    int m_nPressed = -1;
    QTimer m_timer;
};
