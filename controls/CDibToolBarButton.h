#pragma once

// A flat push button showing one of three bitmaps (normal, hover,
// disabled): raised while the mouse is over it, sunken while pressed or
// latched. The property bars use it for their style toggles.

#include "platform/base/Geometry.h"
#include "platform/gdi/GdiObjects.h"

#include <QAbstractButton>
#include <QTimer>

class CDC;

class CDibToolBarButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CDibToolBarButton(QWidget* parent = nullptr, int id = 0);

    // Takes over the control id, place and size of an item of a dialog
    // (which is deleted); FALSE when parent has no such item.
    BOOL SubclassDlgItem(int id, QWidget* parent);

    // Keeps only the ids: each paint loads the bitmap it needs and drops it.
    void SetBitmapIDs(UINT normal, UINT hover, UINT disabled);
    // Loads each bitmap not loaded yet; the ids are not kept.
    void LoadBitmaps(UINT normal, UINT hover, UINT disabled);
    // Takes over the three bitmaps (NULL leaves that state without one).
    void SetBitmaps(CBitmap* normal, CBitmap* hover, CBitmap* disabled);
    void SetCheck(BOOL latched);
    BOOL GetCheck() const { return m_bLatched; }
    void SetDropDown(BOOL on) { m_bDropDown = on; }
    BOOL GetDropDown() const { return m_bDropDown; }
    // 0 at rest, 1 under the mouse, 2 pressed.
    int GetState() const { return m_nState; }
    void SetImageOffset(int x, int y) { m_nImageX = x; m_nImageY = y; }
    QTimer* HoverTimer() { return &m_timer; }
    int PaintCount() const { return m_nPaints; }

    // The owner-drawn face on a DC of the client size.
    void DrawItem(CDC* dc);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnHoverTimer();
    void SetState(int state);

    int m_nImageX = 3;
    int m_nImageY = 3;
    BOOL m_bDropDown = FALSE;
    CRect m_rcClient{0, 0, 0, 0};
    int m_nState = 0;
    CBitmap m_bmpNormal, m_bmpHover, m_bmpDisabled;
    UINT m_nNormalId = 0, m_nHoverId = 0, m_nDisabledId = 0;
    BOOL m_bLatched = FALSE;
    QTimer m_timer;
    int m_nPaints = 0;
};
