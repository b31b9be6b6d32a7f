#pragma once

// A push button drawn entirely from bitmaps: normal, hot, pressed and
// disabled, each also in a checked variant. Owners set m_bChecked to make a
// group of these act like radio buttons. It follows the pointer through
// enter, leave and press events and hands a click to its parent at once, as
// WM_COMMAND with its control id and BN_CLICKED.

#include "platform/base/Types.h"
#include "platform/gdi/GdiObjects.h"

#include <QWidget>

constexpr WORD BN_CLICKED = 0;

class CImageButtonEx : public QWidget {
    Q_OBJECT
public:
    enum Role { Normal, Hot, Pressed, Disabled, CheckedNormal, CheckedHot, CheckedPressed, CheckedDisabled, RoleCount };

    explicit CImageButtonEx(QWidget* parent = nullptr);

    BOOL Create(const RECT& rect, QWidget* parent, UINT id);
    // Bitmap resource ids, 0 for none. A role whose id an earlier role has
    // shares that role's bitmap. FALSE without a normal bitmap (the button
    // is then left without any) or when a requested bitmap is missing.
    BOOL LoadBitmaps(UINT normal, UINT hot = 0, UINT pressed = 0, UINT disabled = 0, UINT checked = 0,
                     UINT checkedHot = 0, UINT checkedPressed = 0, UINT checkedDisabled = 0);
    // The size of the normal bitmap, keeping the place.
    void SizeToContent();
    void Redraw();
    void ResetStates();

    // The role drawn now, -1 when there is nothing to draw.
    int CurrentRole() const;
    const CBitmap* StateBitmap(int role) const { return m_pStateBitmaps[role]; }
    BOOL IsHot() const { return m_bHot; }
    BOOL IsPressed() const { return m_bPressed; }

    int m_bChecked = FALSE;

signals:
    // Besides WM_COMMAND, for owners that are not message targets.
    void clicked(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void DeleteBitmaps();
    void Press();
    void NotifyClick();

    int m_bHot = FALSE;
    int m_bPressed = FALSE;
    CBitmap m_bitmaps[RoleCount];
    CBitmap* m_pStateBitmaps[RoleCount] = {};
};
