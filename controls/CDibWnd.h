#pragma once

// A window showing one picture scaled to fit and centred, framed in red when
// selected. The owner keeps the picture alive and sets both fields directly.

#include "platform/base/Types.h"

#include <QWidget>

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
// The folder frame keeps one that never gets a window.
class CDibButton {
public:
    CDibButton() = default;
    CDibButton(const CDibButton&) = delete;
    CDibButton& operator=(const CDibButton&) = delete;
    ~CDibButton();

    int m_nState = 0; // 0 at rest, 1 under the mouse, 2 pressed
    RECT m_rcClient{0, 0, 0, 0};
    CBaseImage* m_pNormal = nullptr;
    CBaseImage* m_pHover = nullptr;
    CBaseImage* m_pPressed = nullptr;
};
