#pragma once

// A window showing one picture scaled to fit and centred, framed in red when
// selected. The owner keeps the picture alive and sets both fields directly.

#include "platform/base/Types.h"

#include <QAbstractButton>
#include <QWidget>

class QTimer;

class CBaseImage;
class CDC;

class CDibWnd : public QWidget {
    Q_OBJECT
public:
    explicit CDibWnd(QWidget* parent = nullptr);

    void Draw(CDC* dc);

    BOOL m_bSelected = FALSE;
    CBaseImage* m_pImage = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A simple bitmap button with hover tracking; it owns its three pictures.
// A 300 ms timer returns it to rest once the cursor has left. The folder
// frame keeps one that is never shown.
class CDibButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHoverCheckMs = 300;

    explicit CDibButton(QWidget* parent = nullptr);
    CDibButton(const CDibButton&) = delete;
    CDibButton& operator=(const CDibButton&) = delete;
    ~CDibButton() override;

    // The picture of the state, nothing for a state without one.
    void Draw(CDC* dc);
    // What the timer does: back to rest when the cursor is outside.
    void CheckHover(const QPoint& cursor);
    bool IsHoverTimerRunning() const;

    int m_nState = 0; // 0 at rest, 1 under the mouse, 2 pressed
    RECT m_rcClient{0, 0, 0, 0};
    CBaseImage* m_pNormal = nullptr;
    CBaseImage* m_pHover = nullptr;
    CBaseImage* m_pPressed = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void SetState(int state, bool repaint);
    QTimer* m_pTimer = nullptr;
};
