#pragma once

// A button the user drags sideways to move a splitter. It tells its parent
// of the press, of each move and of the release, with the mouse position in
// the parent's client coordinates; the parent's answers decide whether the
// button looks pressed and whether it follows the mouse.

#include "platform/base/Geometry.h"

#include <QWidget>

// What the parent of a CResizeButton answers.
class CResizeButtonOwner {
public:
    virtual ~CResizeButtonOwner() = default;
    // message: WM_RESIZEBUTTON_DOWN, _MOVE or _UP; x, y in the owner's client
    // pixels. DOWN: nonzero draws the button pressed. MOVE: nonzero lets the
    // button move, zero ends the drag. UP: ignored.
    virtual LRESULT OnResizeButton(UINT message, int x, int y) = 0;
};

class CResizeButton : public QWidget {
    Q_OBJECT
public:
    explicit CResizeButton(QWidget* parent = nullptr);

    // Positions whose left edge is at or left of the limit are refused.
    void SetLeftLimit(int x) { m_nLeftLimit = x; }
    int GetLeftLimit() const { return m_nLeftLimit; }
    BOOL IsDragging() const { return m_bDragging; }
    BOOL IsDrawnPressed() const { return m_bDrawnPressed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    LRESULT Tell(UINT message, CPoint p);
    CPoint InParent(const QPointF& local) const;
    void DrawPressed(BOOL pressed);
    void EndDrag();

    CPoint m_current{0, 0};
    CPoint m_previous{0, 0};
    int m_nLeftLimit = 0;
    BOOL m_bDragging = FALSE;
    BOOL m_bDrawnPressed = FALSE;
};
